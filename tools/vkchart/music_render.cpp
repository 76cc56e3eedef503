// The music chain fluidsynth -> sox -> oggenc, run without a shell in a temporary folder. Only the end of
// the render is cut: the start stays where the MIDI starts, so the music keeps the chart's timing.
#include "music_render.h"

#include "failure.h"
#include "output_file.h"
#include "process.h"

#include <ebur128.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace vkchart {

namespace {

// The synth's default gain (0.2) leaves the music far quieter than the piano samples; 1.0 matches them.
constexpr const char* kSynthGain = "1.0";
constexpr const char* kSampleRate = "44100";
constexpr int kRate = 44100, kChannels = 2;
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

// The trimmed render passes between the sox steps as raw 32-bit little-endian float stereo, which needs no
// reader of its own here.
std::vector<std::string> rawFormat() {
    return {"-t", "raw",      "-e", "floating-point", "-b", "32", "-L", "-c", std::to_string(kChannels),
            "-r", kSampleRate};
}

std::vector<float> readRawFloats(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> samples(bytes.size() / 4);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::uint32_t bits = 0;
        for (int b = 3; b >= 0; --b)
            bits = bits << 8 | static_cast<unsigned char>(bytes[i * 4 + static_cast<std::size_t>(b)]);
        std::memcpy(&samples[i], &bits, sizeof bits);
    }
    return samples;
}

struct Meter {
    explicit Meter(unsigned channels, unsigned long rate)
        : state(ebur128_init(channels, rate, EBUR128_MODE_I)) {
        if (!state) fail("cannot start a loudness measurement");
    }
    ~Meter() { ebur128_destroy(&state); }
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;
    void add(const float* frames, std::size_t count) {
        if (ebur128_add_frames_float(state, frames, count) != EBUR128_SUCCESS)
            fail("cannot measure the loudness");
    }
    double integrated() {
        double lufs = -HUGE_VAL;
        ebur128_loudness_global(state, &lufs);
        return lufs;
    }
    ebur128_state* state;
};

// The gain in dB that brings interleaved stereo to the loudness, lowered where its peak would pass
// kMusicPeakDbfs; 0 for silence, which no gain can level.
double levellingDb(const std::vector<float>& samples, double loudnessLufs) {
    Meter meter(kChannels, kRate);
    meter.add(samples.data(), samples.size() / kChannels);
    const double lufs = meter.integrated();
    float peak = 0;
    for (float v : samples)
        peak = std::max(peak, std::fabs(v));
    if (!std::isfinite(lufs) || peak <= 0) return 0;
    return std::min(loudnessLufs - lufs, kMusicPeakDbfs - 20.0 * std::log10(peak));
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
    const std::string rendered = folder.file("rendered.wav"), trimmed = folder.file("trimmed.f32"),
                      levelled = folder.file("levelled.wav");
    runProgram({"fluidsynth", "-ni", "-q", "-g", kSynthGain, "-r", kSampleRate, "-T", "wav", "-O", "float",
                "-F", rendered, soundfont, midiPath},
               folder.file("fluidsynth.log"));
    // -R: repeatable, -D: no dither, so the same render gives the same samples. pad makes sure the render
    // reaches the length even when the synth stops early; trim and fade end it there.
    std::vector<std::string> trim = {"sox", "-R", "-D", rendered};
    const std::vector<std::string> raw = rawFormat();
    trim.insert(trim.end(), raw.begin(), raw.end());
    trim.insert(trim.end(), {trimmed, "pad", "0", seconds(kReleaseSeconds), "trim", "0", seconds(length),
                             "fade", "t", "0", seconds(length), seconds(kFadeSeconds)});
    runProgram(trim, folder.file("sox.log"));
    // Levelled in float, so nothing clips on the way; oggenc encodes the float samples as they are.
    char gain[32];
    std::snprintf(gain, sizeof gain, "%.6f", levellingDb(readRawFloats(trimmed), options.loudnessLufs));
    std::vector<std::string> level = {"sox", "-R", "-D"};
    level.insert(level.end(), raw.begin(), raw.end());
    level.insert(level.end(), {trimmed, "-e", "floating-point", "-b", "32", levelled, "gain", gain});
    runProgram(level, folder.file("sox-gain.log"));
    createParentFolders(oggPath);
    const std::string temporary = temporaryNameFor(oggPath);
    try {
        runProgram({"oggenc", "-Q", "-q", kOggQuality, "-s", std::to_string(options.serial), "-o", temporary,
                    levelled},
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

double oggLoudness(const std::string& path) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) fail("%s: not an Ogg Vorbis file", path.c_str());
    const std::unique_ptr<OggVorbis_File, int (*)(OggVorbis_File*)> closer(&file, ov_clear);
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1) fail("%s: the Ogg Vorbis file has no channels", path.c_str());
    Meter meter(static_cast<unsigned>(info->channels), static_cast<unsigned long>(info->rate));
    std::vector<float> frames;
    float** pcm = nullptr;
    int section = 0;
    for (long n; (n = ov_read_float(&file, &pcm, 4096, &section)) != 0;) {
        if (n < 0) fail("%s: the Ogg Vorbis file is damaged", path.c_str());
        frames.resize(static_cast<std::size_t>(n * info->channels));
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < info->channels; ++c)
                frames[static_cast<std::size_t>(i * info->channels + c)] = pcm[c][i];
        meter.add(frames.data(), static_cast<std::size_t>(n));
    }
    return meter.integrated();
}

} // namespace vkchart
