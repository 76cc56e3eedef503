// vk_sndgen: the sound steps of the asset build, one subcommand per step, each from files to files.
// Run without arguments for the list; every failure prints one line naming the file and exits 1.
#include "dsp.h"
#include "error.h"
#include "midi.h"
#include "music_loop.h"
#include "piano.h"
#include "recipe.h"
#include "synth.h"
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace sndgen;

namespace {

// Turns the command line into one step of work: run picks the step by its name and file count, and
// the step reads its inputs, processes them in memory and writes its result or prints a table. The
// finishing and looping steps first split options from file names with takeOptions, then cut the
// sound before levelling it, since the cut decides what is measured. Errors travel as ToolError
// from wherever they arise up to main, the usage text included.
const char* const kUsage =
    "usage: vk_sndgen synth RECIPE OUT.wav           effect from a tone recipe\n"
    "       vk_sndgen finish [LEVEL] IN.wav OUT.wav  rendered effect: from its attack to its tail, levelled\n"
    "       vk_sndgen loop [LEVEL] [--under RECIPE] SONG.mid RENDER.wav OUT.wav\n"
    "                                                second pass of a two-pass render, as a seamless loop\n"
    "       vk_sndgen piano-midi RECIPE KEYS OUT.mid every piano key in turn, for one render\n"
    "       vk_sndgen piano-split RECIPE KEYS RENDER.wav OUTDIR\n"
    "                                                OUTDIR/key_000.wav ...: one levelled sample per key\n"
    "       vk_sndgen measure FILE.wav...            length, peak, loudness, edges and loop seam\n"
    "LEVEL: --peak DBFS (default -1) and --loudness LUFS (loudest 400 ms) or --integrated LUFS (EBU R128;\n"
    "       music); default: up to the peak\n";

// Finished sounds stop where they have fallen 60 dB below their peak, the usual limit of hearing a
// decay under any other sound, and fade out over their last tenth of a second.
constexpr double kTailBelowPeakDb = 60;
constexpr double kFinishFadeSeconds = 0.1;
// 50 dB below the peak is about 0.0032 of it, low enough to keep a soft onset and skip the near
// silence before it.
constexpr double kFinishAttackBelowPeakDb = 50;
// One millisecond, 44 frames at 44.1 kHz, gives the fade-in room to start from zero without a
// heard delay.
constexpr double kFinishPrerollSeconds = 0.001;

// The peak is a cap in dBFS. With no loudness set, the sound is raised or lowered to that cap;
// with one set, `measure` says which reading is compared with it.
struct Level {
    double peak = -1;
    std::optional<double> loudness;
    Loudness measure = Loudness::loudestWindow;
};

double parseNumber(const std::string& text) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "12x" leaves `end` on the x and is
    // refused. Empty text leaves `end` on the terminator, which looks like success, hence its own
    // test.
    if (text.empty() || *end) fail("'" + text + "' is not a number");
    return v;
}

// Separates the options this step knows from its file arguments.
std::vector<std::string> takeOptions(std::vector<std::string> args, Level& level, std::string* under) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option in last place has no value, matches none of the option branches and is
        // reported as unknown.
        bool hasValue = i + 1 < args.size();
        if (args[i] == "--peak" && hasValue)
            level.peak = parseNumber(args[++i]);
        else if (args[i] == "--loudness" && hasValue)
            level.loudness = parseNumber(args[++i]);
        else if (args[i] == "--integrated" && hasValue) {
            // Both loudness options fill the same target; this one also switches the reading to
            // the integrated one.
            level.loudness = parseNumber(args[++i]);
            level.measure = Loudness::integrated;
        } else if (under && args[i] == "--under" && hasValue)
            *under = args[++i];
        else if (args[i].rfind("--", 0) == 0)
            fail("unknown option " + args[i]);
        else
            rest.push_back(args[i]);
    }
    // File names keep their order, and options may stand anywhere among them. The value after an
    // option is taken as it is, so the minus sign in "--peak -3" causes no confusion.
    return rest;
}

int parseKeys(const std::string& text) {
    double keys = parseNumber(text);
    // NaN slips through both range tests but not the last one, as it is unequal even to itself.
    if (keys < 1 || keys > 128 || keys != std::floor(keys)) fail("KEYS must be a whole number from 1 to 128");
    return int(keys);
}

void finish(const std::vector<std::string>& args) {
    Level level;
    auto files = takeOptions(args, level, nullptr);
    if (files.size() != 2) fail(kUsage);
    Audio render = readWav(files[0]);
    // Tested here because fromAttack would also refuse silence, but without naming the file.
    if (peak(render) <= 0) fail(files[0] + ": the render is silent");
    Audio audio =
        fromAttack(render, kFinishAttackBelowPeakDb, secondsToFrames(kFinishPrerollSeconds, render.rate));
    // The threshold is a thousandth of the peak. `end` is one past the last frame reaching it, so
    // it serves directly as the new length.
    size_t end = endOfFramesAbove(audio, peak(audio) * dbToGain(-kTailBelowPeakDb));
    audio = slice(audio, 0, end);
    // The fade follows the cut so that the new last frame is zero. A sound shorter than the fade
    // is faded over its whole length.
    fadeOut(audio, secondsToFrames(kFinishFadeSeconds, audio.rate));
    // Levelling comes last because the cut and the fade can both change what is measured.
    applyGain(audio, levelGain(audio, level.loudness, level.peak));
    writeWav(files[1], audio);
}

void loop(const std::vector<std::string>& args) {
    Level level;
    std::string under;
    auto files = takeOptions(args, level, &under);
    if (files.size() != 3) fail(kUsage);
    Audio render = readWav(files[1]);
    // The span is computed in frames at the render's own rate, so that it can index the render
    // directly.
    LoopSpan span = findLoop(readMidi(files[0]), files[0], render.rate);
    Audio music = cutLoop(render, span);
    if (peak(music) <= 0) fail(files[1] + ": the second pass is silent");
    // The music is levelled before the bed goes in, so the bed meets it at a set level however
    // loud the render was.
    applyGain(music, levelGain(music, level.loudness, level.peak, level.measure));
    if (!under.empty()) {
        // The bed is made exactly as long as the loop; its first channel is added to every channel
        // of the music.
        Audio bed = synthesize(Recipe::load(under), span.frames);
        for (size_t i = 0; i < music.frames(); ++i)
            for (int c = 0; c < music.channels; ++c)
                music.at(i, c) += bed.at(i, 0);
        // The bed adds to the loudness and may lift a peak: the mix is levelled again, the limit winning.
        applyGain(music, levelGain(music, level.loudness, level.peak, level.measure));
    }
    writeWav(files[2], music);
}

void measure(const std::vector<std::string>& files) {
    std::printf("%-28s %8s %3s %8s %8s %9s %9s %9s %9s\n", "file", "seconds", "ch", "peak", "LUFS", "first",
                "last", "seam", "step99.9");
    for (const std::string& path : files) {
        Audio a = readWav(path);
        size_t n = a.frames();
        // At least two frames are needed for one step between neighbours.
        if (n < 2) fail(path + ": too short to measure");
        // Each figure is the largest over the channels, so a click in one channel is not averaged
        // away.
        double first = 0, last = 0, seam = 0;
        std::vector<double> steps;
        for (int c = 0; c < a.channels; ++c) {
            first = std::max(first, double(std::fabs(a.at(0, c))));
            last = std::max(last, double(std::fabs(a.at(n - 1, c))));
            seam = std::max(seam, double(std::fabs(a.at(0, c) - a.at(n - 1, c))));
            for (size_t i = 1; i < n; ++i)
                steps.push_back(std::fabs(a.at(i, c) - a.at(i - 1, c)));
        }
        // The seam of a loop is one more step; compare it with the largest steps inside the sound.
        size_t rank = steps.size() * 999 / 1000;
        // Puts the value of that rank in place without a full sort. Of 2000 steps the rank is
        // 1998, the second largest, so a few lone jumps do not set the yardstick.
        std::nth_element(steps.begin(), steps.begin() + ptrdiff_t(rank), steps.end());
        // Without a slash the search gives npos, and adding 1 wraps to 0, which keeps the whole
        // name.
        std::string name = path.substr(path.find_last_of('/') + 1);
        // The LUFS column is the loudest 400 ms window, for music too.
        std::printf("%-28s %8.3f %3d %8.2f %8.2f %9.6f %9.6f %9.6f %9.6f\n", name.c_str(), double(n) / a.rate,
                    a.channels, gainToDb(peak(a)), loudness(a), first, last, seam, steps[rank]);
    }
}

// The name and the number of files must both fit; a known step with the wrong count falls through
// to the usage text. Steps that take options check their count themselves, after the options are
// removed.
void run(const std::vector<std::string>& a) {
    if (a.empty()) fail(kUsage);
    std::vector<std::string> rest(a.begin() + 1, a.end());
    const std::string& step = a[0];
    if (step == "synth" && rest.size() == 2)
        writeWav(rest[1], synthesize(Recipe::load(rest[0])));
    else if (step == "finish")
        finish(rest);
    else if (step == "loop")
        loop(rest);
    else if (step == "piano-midi" && rest.size() == 3)
        writePianoMidi(planPiano(Recipe::load(rest[0]), parseKeys(rest[1])), rest[2]);
    else if (step == "piano-split" && rest.size() == 4)
        splitPiano(planPiano(Recipe::load(rest[0]), parseKeys(rest[1])), readWav(rest[2]), rest[3]);
    else if (step == "measure" && !rest.empty())
        measure(rest);
    else
        fail(kUsage);
}

} // namespace

int main(int argc, char** argv) {
    try {
        // Skips the program name. With no arguments the list is empty, and run answers with the
        // usage text as a failure.
        run(std::vector<std::string>(argv + 1, argv + argc));
        return 0;
    } catch (const ToolError& e) {
        std::fprintf(stderr, "vk_sndgen: %s\n", e.what());
        return 1;
    }
}
