// The music chain fluidsynth -> sox -> oggenc, run without a shell in a temporary folder. Only the end of
// the render is cut: the start stays where the MIDI starts, so the music keeps the chart's timing.
#include "music_render.h"

#include "failure.h"
#include "output_file.h"
#include "process.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace vkchart {

namespace {

// The synth's default gain (0.2) leaves the music far quieter than the piano samples; 1.0 matches them.
constexpr const char* kSynthGain = "1.0";
constexpr const char* kSampleRate = "44100";
// What follows the last event: the release of the last notes and the reverb's tail, faded out over
// kFadeSeconds.
constexpr double kReleaseSeconds = 1.5;
constexpr double kFadeSeconds = 0.5;
// oggenc quality 5 (about 160 kbit/s) keeps a solo piano clean.
constexpr const char* kOggQuality = "5";

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", s);
    return text;
}

// A path from the command line handed to a program as an absolute path, so that a name starting with '-'
// can never be read as one of the program's options.
std::string absolute(const std::string& path) {
    return std::filesystem::absolute(path).string();
}

} // namespace

double secondsAt(const MidiSong& song, int pulses) {
    double total = 0;
    int from = 0;
    int usPerQuarter = song.tempos.empty() ? 500000 : song.tempos.front().usPerQuarter;
    for (std::size_t i = 1; i < song.tempos.size() && song.tempos[i].pulses < pulses; ++i) {
        total += (song.tempos[i].pulses - from) * static_cast<double>(usPerQuarter) / song.ppqn / 1e6;
        from = song.tempos[i].pulses;
        usPerQuarter = song.tempos[i].usPerQuarter;
    }
    return total + (pulses - from) * static_cast<double>(usPerQuarter) / song.ppqn / 1e6;
}

double musicSecondsFor(double lastEventSeconds) {
    return lastEventSeconds + kReleaseSeconds;
}

void renderMusic(const std::string& midiFile, const std::string& oggFile, const MusicOptions& options) {
    const std::string midiPath = absolute(midiFile), oggPath = absolute(oggFile),
                      soundfont = absolute(options.soundfont);
    if (!std::filesystem::is_regular_file(soundfont))
        fail("the soundfont %s is missing (Debian package fluid-soundfont-gm)", soundfont.c_str());
    const MidiSong song = loadMidi(midiPath);
    int last = 0;
    for (const MidiTrack& t : song.tracks)
        for (const MidiEvent& e : t.events)
            last = std::max(last, e.pulses);
    const double length = musicSecondsFor(secondsAt(song, last));

    const TemporaryFolder folder;
    const std::string rendered = folder.file("rendered.wav"), trimmed = folder.file("trimmed.wav");
    runProgram({"fluidsynth", "-ni", "-q", "-g", kSynthGain, "-r", kSampleRate, "-T", "wav", "-O", "s16",
                "-F", rendered, soundfont, midiPath},
               folder.file("fluidsynth.log"));
    // -R: repeatable, -D: no dither, so the same render gives the same samples. pad makes sure the render
    // reaches the length even when the synth stops early; trim and fade end it there.
    runProgram({"sox", "-R", "-D", rendered, trimmed, "pad", "0", seconds(kReleaseSeconds), "trim", "0",
                seconds(length), "fade", "t", "0", seconds(length), seconds(kFadeSeconds)},
               folder.file("sox.log"));
    createParentFolders(oggPath);
    const std::string temporary = temporaryNameFor(oggPath);
    try {
        runProgram({"oggenc", "-Q", "-q", kOggQuality, "-s", std::to_string(options.serial), "-o", temporary,
                    trimmed},
                   folder.file("oggenc.log"));
    } catch (...) {
        std::remove(temporary.c_str());
        throw;
    }
    replaceFile(temporary, oggPath);
}

double oggSeconds(const std::string& path) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) fail("%s: not an Ogg Vorbis file", path.c_str());
    const double total = ov_time_total(&file, -1);
    ov_clear(&file);
    if (total < 0) fail("%s: the Ogg Vorbis file has no length", path.c_str());
    return total;
}

} // namespace vkchart
