// The built sounds against what the game plays: every effect and menu loop, all 120 built-in piano keys
// and every "sound/....ogg" the game code names, decoded through SDL_mixer as the game's audio does.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// Full scale is 1.0; Vorbis may overshoot its input by a few tenths of a dB, so a sound has to keep
// half a dB clear of full scale to be sure it never clips on a device.
const double kHighestPeak = std::pow(10.0, -0.5 / 20.0);
// Below -30 dBFS a sound would be lost under the music: a render that failed or came out silent.
const double kLowestPeak = std::pow(10.0, -30.0 / 20.0);
// First and last samples of a one-shot sound: a step up to -34 dBFS from silence is inaudible
// (Vorbis leaves about that much pre-echo before a hard attack); a sound cut mid-wave starts far higher.
constexpr double kEdgeLimit = 0.02;

struct Sound {
    std::vector<float> samples; // interleaved stereo at kRate
    size_t frames() const { return samples.size() / kChannels; }
    double seconds() const { return double(frames()) / kRate; }
    double peak() const {
        double p = 0;
        for (float s : samples)
            p = std::max(p, double(std::fabs(s)));
        return p;
    }
    double edge(size_t frame) const {
        return std::max(std::fabs(samples[frame * kChannels]), std::fabs(samples[frame * kChannels + 1]));
    }
    // RMS over frames [first, first + count) of both channels.
    double rms(size_t first, size_t count) const {
        double sum = 0;
        for (size_t i = first * kChannels; i < (first + count) * kChannels; ++i)
            sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double(count * kChannels));
    }
};

double toDb(double gain) {
    return 20.0 * std::log10(gain);
}

class SoundsManifest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_OGG);
        // Float stereo at the game's rate and no changes allowed: chunks come back as plain samples.
        ASSERT_EQ(Mix_OpenAudioDevice(kRate, AUDIO_F32SYS, kChannels, 512, nullptr, 0), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }

    // Decodes a resource the way the game's effects are loaded; an empty sound when it cannot.
    static Sound load(const std::string& relative) {
        Sound sound;
        fs::path path = fs::path(VK_RESOURCES_DIR) / relative;
        Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
        if (!chunk) {
            ADD_FAILURE() << relative << " does not load: " << Mix_GetError();
            return sound;
        }
        const float* data = reinterpret_cast<const float*>(chunk->abuf);
        sound.samples.assign(data, data + chunk->alen / sizeof(float));
        Mix_FreeChunk(chunk);
        return sound;
    }

    static void expectLevelAndEdges(const std::string& name, const Sound& s) {
        EXPECT_LT(s.peak(), kHighestPeak) << name << " peaks at " << toDb(s.peak()) << " dBFS";
        EXPECT_GT(s.peak(), kLowestPeak) << name << " is nearly silent";
        if (s.frames() < 2) return;
        EXPECT_LE(s.edge(0), kEdgeLimit) << name << " starts with a click";
        EXPECT_LE(s.edge(s.frames() - 1), kEdgeLimit) << name << " ends with a click";
    }
};

TEST_F(SoundsManifest, EffectsAreShortCleanAndBelowFullScale) {
    struct Effect {
        const char* path;
        double shortest, longest; // seconds
    };
    const Effect effects[] = {
        {"sound/button.ogg", 0.03, 0.3},    // a click on every button
        {"sound/select.ogg", 0.02, 0.15},   // a tick per cover, repeated while the turntable spins
        {"sound/knob.ogg", 0.1, 0.6},       // a dial turn of a few detents
        {"sound/neon.ogg", 1.0, 3.0},       // follows the neon flicker, lit for good after 0.85 s
        {"sound/title_menu.ogg", 0.3, 3.0}, // a chime
        {"sound/rank_s_a.ogg", 1.0, 8.0},   // result fanfares: bright,
        {"sound/rank_b_c.ogg", 1.0, 8.0},   // neutral,
        {"sound/rank_d_f.ogg", 1.0, 8.0},   // sad
        {"sound/FeverBtn.ogg", 0.5, 3.0},   // a swell as the fever starts
    };
    for (const Effect& e : effects) {
        SCOPED_TRACE(e.path);
        Sound s = load(e.path);
        EXPECT_GE(s.seconds(), e.shortest);
        EXPECT_LE(s.seconds(), e.longest);
        expectLevelAndEdges(e.path, s);
    }
}

TEST_F(SoundsManifest, MenuMusicLoopsWithoutGapOrJump) {
    for (const char* path : {"sound/Title.ogg", "sound/selectbgm.ogg"}) {
        SCOPED_TRACE(path);
        Sound s = load(path);
        ASSERT_GE(s.seconds(), 60.0);
        ASSERT_LE(s.seconds(), 120.0);
        EXPECT_LT(s.peak(), kHighestPeak);
        EXPECT_GT(s.peak(), kLowestPeak);

        // No gap: both ends play at the level of the music, not faded or silent, so the loop does not dip.
        size_t tenth = kRate / 10;
        double whole = s.rms(0, s.frames());
        EXPECT_GT(toDb(s.rms(0, tenth)), toDb(whole) - 20) << "the loop fades in or starts late";
        EXPECT_GT(toDb(s.rms(s.frames() - tenth, tenth)), toDb(whole) - 20)
            << "the loop fades out or ends early";

        // No jump: the step from the last sample back to the first bends the wave no more than the
        // steps inside the music commonly do (99 of 100 second differences are at least as large).
        // A cut at an arbitrary point lands far above that about half the time, a clean seam near the middle.
        for (int c = 0; c < kChannels; ++c) {
            auto at = [&](size_t frame) { return double(s.samples[frame * kChannels + size_t(c)]); };
            std::vector<double> bends;
            for (size_t i = 2; i < s.frames(); ++i)
                bends.push_back(std::fabs(at(i) - 2 * at(i - 1) + at(i - 2)));
            size_t rank = bends.size() * 99 / 100;
            std::nth_element(bends.begin(), bends.begin() + ptrdiff_t(rank), bends.end());
            size_t n = s.frames();
            double seam = std::fabs(at(0) - 2 * at(n - 1) + at(n - 2));
            EXPECT_LE(seam, bends[rank]) << "channel " << c;
        }
    }
}

TEST_F(SoundsManifest, BuiltInPianoHasEveryKeyImmediateAndEven) {
    static const char* const kSemitones[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The soundfont's grand piano itself covers MIDI keys 21 to 108 (the real instrument's range); the
    // keys below are its lowest samples played slower, those above octave-raised renderings.
    constexpr int kRealLowest = 21, kRealHighest = 108;
    // A hit has to sound at once: audible (within 40 dB of the key's peak) inside 4 ms, and within 20 dB
    // inside 15 ms. The soundfont's own hammer attacks take up to 2.4 ms and 11 ms for these; its
    // lowest keys, played slower, are the slow ones.
    constexpr size_t kAudibleWithin = kRate * 4 / 1000, kStrongWithin = kRate * 15 / 1000;
    constexpr size_t kLoudnessWindow = kRate * 2 / 5; // the first 400 ms, where a hit is heard
    std::vector<double> level(120, NAN);              // NAN for a key that did not load (already reported)
    for (int k = 0; k < 120; ++k) {
        char path[80];
        std::snprintf(path, sizeof path, "NeL_Data/built_in/Piano/Piano_%03d_%s%d.ogg", k, kSemitones[k % 12],
                      k / 12);
        SCOPED_TRACE(path);
        Sound s = load(path);
        if (s.frames() == 0) continue;
        // Held for the longest hold a chart has (4 s) and a little more, then released.
        EXPECT_GE(s.seconds(), 4.5);
        EXPECT_LE(s.seconds(), 5.2);
        expectLevelAndEdges(path, s);
        const double peak = s.peak(); // once: the samples are seconds long
        auto reaches = [&](double fraction) {
            size_t frame = 0;
            while (frame < s.frames() && s.edge(frame) < fraction * peak)
                ++frame;
            return frame;
        };
        EXPECT_LT(reaches(0.01), kAudibleWithin) << "silence before the attack";
        EXPECT_LT(reaches(0.1), kStrongWithin) << "the attack swells in";
        level[size_t(k)] = toDb(s.rms(0, kLoudnessWindow));
    }
    // Even: neighbours sound alike, and across the real piano's range no key stands far out. Plain RMS
    // is a rough stand-in for loudness (it overrates the bass), hence the room; unlevelled, the
    // soundfont's keys spread over 11 dB in this range.
    for (int k = 1; k < 120; ++k) {
        if (!std::isnan(level[size_t(k)]) && !std::isnan(level[size_t(k - 1)])) {
            EXPECT_LT(std::fabs(level[size_t(k)] - level[size_t(k - 1)]), 3.0)
                << "keys " << k - 1 << " and " << k;
        }
    }
    int quietest = kRealLowest, loudest = kRealLowest;
    for (int k = kRealLowest; k <= kRealHighest; ++k) {
        if (level[size_t(k)] < level[size_t(quietest)]) quietest = k;
        if (level[size_t(k)] > level[size_t(loudest)]) loudest = k;
    }
    EXPECT_LT(level[size_t(loudest)] - level[size_t(quietest)], 8.0)
        << "key " << loudest << " against key " << quietest;
}

TEST_F(SoundsManifest, EverySoundTheGameNamesIsBuilt) {
    // Effects and music are named by string literals in the game code; each one must be a built file.
    std::set<std::string> named;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VK_SOURCE_DIR) / "Classes")) {
        std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t open = text.find("\"sound/"); open != std::string::npos;
             open = text.find("\"sound/", open + 1)) {
            size_t close = text.find_first_of("\"\n", open + 1);
            std::string name = text.substr(open + 1, close - open - 1);
            if (close != std::string::npos && text[close] == '"' && name.size() > 4 &&
                name.compare(name.size() - 4, 4, ".ogg") == 0)
                named.insert(name);
        }
    }
    ASSERT_FALSE(named.empty()) << "no sound named under " << VK_SOURCE_DIR << "/Classes";
    for (const std::string& path : named) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(fs::is_regular_file(fs::path(VK_RESOURCES_DIR) / path)) << path << " is not built";
        EXPECT_FALSE(load(path).samples.empty());
    }
}

} // namespace
