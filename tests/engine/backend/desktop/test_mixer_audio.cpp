// The SDL_mixer backend on SDL's dummy audio driver: a real device that plays into nothing, so every
// call runs the real mixer. Looping sounds keep "playing" states independent of how fast time passes.
#include "engine/backend/desktop/mixer_audio.h"
#include "tests/support/backend_support.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>
#include <string>
#include <filesystem>
#include <fstream>

namespace vk {
namespace {

// Each test gets its own MixerAudio on the dummy driver and drives it through its public calls,
// then compares what it reports with SDL_mixer's global state: channels playing, paused music,
// volumes. Since that state belongs to the process and not to the object, the tests can see
// effects the class itself does not expose. UnderrunWatch is tested apart from any device, on
// invented request times, and the last test builds a MixerAudio whose driver cannot start. Log
// lines are counted throughout, because one line per problem is part of the behaviour.
class Mixer : public ::testing::Test {
protected:
    // Overwrite is 0, so a driver already chosen in the environment wins. This has to run before
    // the first MixerAudio, as SDL reads the variable when its audio subsystem starts.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
    void SetUp() override {
        audio_ = std::make_unique<MixerAudio>();
        // A fatal failure in SetUp keeps the test body from running, so the tests need not check
        // for a closed device.
        ASSERT_TRUE(audio_->isOpen());
    }
    std::unique_ptr<MixerAudio> audio_;
    const std::string ogg_ = test::fixture("beep.ogg");
    const std::string wav_ = test::fixture("beep.wav");
};

TEST_F(Mixer, OpensTheDeviceAsTheGameNeedsIt) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // Mix_QuerySpec returns 0 when no device is open, in which case the three values would mean
    // nothing.
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    EXPECT_EQ(rate, kMixerRate);
    EXPECT_EQ(channels, 2);
    // An argument of -1 only asks for the number of channels and changes nothing.
    EXPECT_GE(Mix_AllocateChannels(-1), 32);
    EXPECT_EQ(audio_->bufferSamples(), 256) << "the dummy device takes the small buffer";
}

TEST_F(Mixer, FallingBackToTheLargerBufferKeepsTheSongAndTheDecodedEffects) {
    audio_->setMusicVolume(0.5f);
    ASSERT_TRUE(audio_->loadEffect(wav_));
    audio_->playEffect(wav_, true);
    audio_->playMusic(ogg_, true);
    audio_->pauseMusic();
    // The seek comes after the pause, so the position cannot move on while the device is being
    // reopened. 0.25 s lies inside the half-second fixture.
    ASSERT_EQ(Mix_SetMusicPosition(0.25), 0);
    // The position is read back and not taken to be exactly 0.25, so the check below measures only
    // what the fallback changes.
    const double at = audio_->musicPositionSeconds();

    ASSERT_TRUE(audio_->fallBack());
    EXPECT_EQ(audio_->bufferSamples(), kMixerFallbackBufferSamples);
    // SDL_mixer counts paused music as playing, so this line shows that a song is still there and
    // the next one that it is still paused.
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_PausedMusic(), 1) << "a paused song stays paused";
    EXPECT_NEAR(audio_->musicPositionSeconds(), at, 0.001) << "and where it was";
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    EXPECT_EQ(Mix_AllocateChannels(-1), kMixerChannels);
    EXPECT_EQ(Mix_Playing(-1), 0) << "the effects that sounded have stopped";

    // The capture starts after the fallback. An effect that had to be decoded at play time would
    // log a line, so an empty log shows that the cache survived.
    test::LogCapture log;
    EXPECT_EQ(audio_->cachedEffects(), 1u);
    EXPECT_GT(audio_->playEffect(wav_, false), 0);
    EXPECT_EQ(log.lines().size(), 0u) << "the decoded effect was kept, not decoded again";
    EXPECT_FALSE(audio_->fallBack()) << "there is nothing larger to go to";
}

TEST_F(Mixer, AnEffectPlayedBeforeItsPreloadIsLoggedOnce) {
    test::LogCapture log;
    ASSERT_TRUE(audio_->loadEffect(wav_));
    audio_->playEffect(wav_, false);
    EXPECT_TRUE(log.lines().empty()) << "preloaded: nothing to say";
    // Only the first of the three plays finds the file undecoded and logs it; the other two use
    // what that play cached.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(audio_->playEffect(ogg_, false), 0) << "it still plays";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(ogg_), std::string::npos) << log.lines()[0];
}

// The alarm from the times a device asks for 256 samples at 44.1 kHz (5.805 ms a buffer): a
// timeline of request gaps, repeated.
constexpr double kBuffer = 256.0 / 44100;

TEST(UnderrunWatch, TellsADeviceThatCannotKeepUpFromOneThatDrifts) {
    // A run of requests, each coming gapSeconds after the one before it.
    struct Span {
        int requests;
        double gapSeconds;
    };
    // The count and the alarm are expected separately: three underruns trip the watch when they
    // are close together, and six spread over ten minutes do not.
    struct Case {
        const char* what;
        std::vector<Span> timeline;
        int underruns;
        bool tripped;
    };
    const auto stall = [](double seconds) { return Span{1, seconds}; };
    // The division is cut to whole requests: steady(1) is 1 / 0.005805 = 172.27, so 172 requests.
    const auto steady = [](double seconds, double gap = kBuffer) { return Span{int(seconds / gap), gap}; };
    // The slow clock falls 600 s x 0.0001 = 60 ms behind in all, which costs 6 underruns but no
    // alarm. In the last two cases the first and third stalls are about 6 s and 24 s apart, and
    // only the closer set trips.
    const Case cases[] = {
        {"on time for a minute", {steady(60)}, 0, false},
        {"asking early, as a driver that plays nowhere does", {steady(60, 0.005)}, 0, false},
        {"a clock 100 ppm slow of ours for ten minutes", {steady(600, kBuffer * 1.0001)}, 6, false},
        {"late, but by less than the buffer in flight",
         {steady(1), stall(1.4 * kBuffer), steady(1)},
         0,
         false},
        {"one stall of 50 ms", {steady(1), stall(0.05), steady(1)}, 1, false},
        {"three stalls within ten seconds",
         {steady(1), stall(0.05), steady(3), stall(0.05), steady(3), stall(0.05), steady(1)},
         3,
         true},
        {"three stalls twelve seconds apart",
         {steady(1), stall(0.05), steady(12), stall(0.05), steady(12), stall(0.05), steady(1)},
         3,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnderrunWatch watch;
        double t = 100; // any steady-clock origin
        bool tripped = false;
        for (const Span& span : c.timeline) {
            for (int i = 0; i < span.requests; ++i) {
                t += span.gapSeconds;
                // Each answer replaces the one before, so only the last request decides. In the
                // tripping case a second of steady requests follows the third stall, and the alarm
                // must still be reported after it.
                tripped = watch.request(int64_t(t * 1e9), 256);
            }
        }
        EXPECT_EQ(watch.underruns(), c.underruns);
        EXPECT_EQ(tripped, c.tripped);
    }
}

TEST_F(Mixer, MusicPlaysPausesResumesAndStops) {
    ASSERT_TRUE(audio_->loadMusic(ogg_));
    EXPECT_FALSE(audio_->isMusicPlaying());
    audio_->playMusic(ogg_, true);
    EXPECT_TRUE(audio_->isMusicPlaying());
    audio_->pauseMusic();
    // Unlike Mix_PlayingMusic, isMusicPlaying is false for a paused song; the next line shows that
    // the song is paused and not stopped.
    EXPECT_FALSE(audio_->isMusicPlaying());
    EXPECT_EQ(Mix_PausedMusic(), 1);
    audio_->resumeMusic();
    EXPECT_TRUE(audio_->isMusicPlaying());
    audio_->stopMusic();
    EXPECT_FALSE(audio_->isMusicPlaying());
    EXPECT_EQ(audio_->cachedMusic(), 1u) << "stop keeps the decoded music";
    audio_->playMusic(ogg_, true);
    EXPECT_TRUE(audio_->isMusicPlaying()) << "and it plays again";
}

TEST_F(Mixer, VolumesMapZeroToOneOntoTheMixersScale) {
    struct Case {
        float volume;
        int mixer;
    };
    // The mixer's scale ends at 128, so 0.5 becomes 64. Values outside 0 to 1 are clamped: -1
    // gives 0 and 2 gives 128.
    for (const Case c : {Case{0.0f, 0}, Case{0.5f, 64}, Case{1.0f, 128}, Case{-1.0f, 0}, Case{2.0f, 128}}) {
        audio_->setMusicVolume(c.volume);
        audio_->setEffectsVolume(c.volume);
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mixer) << c.volume;
        for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
            ASSERT_EQ(Mix_Volume(ch, -1), c.mixer) << c.volume;
    }
    audio_->setMusicVolume(0.25f);
    audio_->playMusic(ogg_, false);
    // 0.25 x 128 = 32, set before the song was started.
    EXPECT_EQ(Mix_VolumeMusic(-1), 32) << "a new song keeps the volume";
}

TEST_F(Mixer, EffectsAreDecodedOncePerPath) {
    ASSERT_TRUE(audio_->loadEffect(wav_));
    ASSERT_TRUE(audio_->loadEffect(wav_));
    ASSERT_TRUE(audio_->loadEffect(ogg_));
    // Three loads of two paths leave two entries, and the hundred plays below add none.
    EXPECT_EQ(audio_->cachedEffects(), 2u);
    for (int i = 0; i < 100; ++i)
        audio_->playEffect(wav_, false);
    EXPECT_EQ(audio_->cachedEffects(), 2u);
}

TEST_F(Mixer, EffectsPauseResumeAndStopTogether) {
    // Run first thing after the device opened, as here, a pause once fell in SDL's millisecond 0 and
    // did not take.
    ASSERT_GT(audio_->playEffect(wav_, true), 0);
    ASSERT_GT(audio_->playEffect(ogg_, true), 0);
    // Mix_Playing counts paused channels too, so Mix_Paused is what tells the pause from the
    // resume.
    EXPECT_EQ(Mix_Playing(-1), 2);
    audio_->pauseAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 2);
    audio_->resumeAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(Mix_Playing(-1), 2);
    audio_->stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(Mixer, ANewEffectTakesTheOldestVoiceWhenAllAreBusy) {
    std::vector<int> ids;
    for (int i = 0; i < kMixerChannels; ++i)
        ids.push_back(audio_->playEffect(wav_, true));
    EXPECT_EQ(Mix_Playing(-1), kMixerChannels);
    // With every channel looping none comes free by itself, so this play has to take one over and
    // the count stays the same.
    const int extra = audio_->playEffect(ogg_, true);
    ASSERT_GT(extra, 0);
    EXPECT_EQ(Mix_Playing(-1), kMixerChannels);
    // This id belongs to the voice that was taken over. Stopping it must not silence the new sound
    // on that channel, so the count does not drop.
    audio_->stopEffect(ids.front());
    EXPECT_EQ(Mix_Playing(-1), kMixerChannels) << "the oldest gave way, and its id went with it";
    audio_->stopEffect(extra);
    EXPECT_EQ(Mix_Playing(-1), kMixerChannels - 1);
    audio_->stopEffect(ids.back());
    EXPECT_EQ(Mix_Playing(-1), kMixerChannels - 2) << "the newest of the first plays was kept";
}

TEST_F(Mixer, StopEffectSilencesExactlyThatVoice) {
    const int a = audio_->playEffect(wav_, true);
    const int b = audio_->playEffect(wav_, true);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b) << "one id per play, even of the same sound";
    audio_->stopEffect(a);
    EXPECT_EQ(Mix_Playing(-1), 1);
    // The freed channel is the first free one, so the next sound takes it: a's id must not reach it.
    const int c = audio_->playEffect(ogg_, true);
    // The ids tried are one already stopped, zero, the -1 of a failed play, and one not handed
    // out. None may touch b or c.
    for (int stale : {a, 0, -1, c + 1000})
        audio_->stopEffect(stale);
    EXPECT_EQ(Mix_Playing(-1), 2);
    audio_->stopEffect(c);
    audio_->stopEffect(b);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(Mixer, TheMusicPositionIsZeroUnlessASongPlays) {
    EXPECT_EQ(audio_->musicPositionSeconds(), 0);
    audio_->playMusic(ogg_, true);
    audio_->pauseMusic(); // a paused decoder stays where it is
    const double at = audio_->musicPositionSeconds();
    EXPECT_GE(at, 0) << "the format tells its position";
    EXPECT_LE(at, 0.5) << "within the half-second fixture";
    // Two reads agree exactly only because the song is paused.
    EXPECT_EQ(audio_->musicPositionSeconds(), at);
    audio_->stopMusic();
    EXPECT_EQ(audio_->musicPositionSeconds(), 0);
    audio_->playMusicFrom(ogg_, 0.25); // picked up where it stopped
    audio_->pauseMusic();
    // The tolerance leaves room for what is played between the start and the pause.
    EXPECT_NEAR(audio_->musicPositionSeconds(), 0.25, 0.02);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    audio_->stopMusic();
    audio_->playMusic(test::fixture("no-such-music.ogg"), true);
    EXPECT_EQ(audio_->musicPositionSeconds(), 0);
}

TEST_F(Mixer, EndStopsEverythingAndStartsAfresh) {
    audio_->playMusic(ogg_, true);
    audio_->playEffect(wav_, true);
    audio_->end();
    EXPECT_FALSE(audio_->isMusicPlaying());
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(audio_->cachedEffects(), 0u);
    EXPECT_EQ(audio_->cachedMusic(), 0u);
    // The same object is used again after end(), which empties both caches but does not finish it
    // for good.
    EXPECT_GE(audio_->playEffect(wav_, false), 0) << "later effects start afresh";
    audio_->playMusic(ogg_, true);
    EXPECT_TRUE(audio_->isMusicPlaying());
}

// Every song played would keep its opened file for the run: past kMixerMusicKept the one asked for
// longest ago is closed, never the one playing; one closed plays again when asked.
TEST_F(Mixer, OpenedMusicIsKeptForAFewFilesOnly) {
    test::ScratchDir dir("mixer-music");
    std::vector<std::string> songs;
    for (int i = 0; i < 7; ++i) {
        // Copies under different names are needed because music is cached by path.
        songs.push_back(dir.file("song" + std::to_string(i) + ".ogg"));
        std::filesystem::copy_file(ogg_, songs.back());
    }
    audio_->playMusic(songs[0], true);
    for (size_t i = 1; i < songs.size(); ++i)
        EXPECT_TRUE(audio_->loadMusic(songs[i])) << i;
    // songs[0] was asked for longest ago and would be the first to go, but it is playing and so is
    // passed over.
    EXPECT_EQ(audio_->cachedMusic(), kMixerMusicKept);
    EXPECT_TRUE(audio_->isMusicPlaying()) << "the song playing stays open";
    // songs[1] is the next oldest request, so it is the first to be closed once the limit is
    // passed. Playing it again must not push the count over the limit.
    audio_->playMusic(songs[1], false);
    EXPECT_TRUE(audio_->isMusicPlaying());
    EXPECT_EQ(audio_->cachedMusic(), kMixerMusicKept);
}

TEST_F(Mixer, AMissingSoundLogsOneLineAndPlaysNothing) {
    test::LogCapture log;
    const std::string missing = test::fixture("no-such.ogg");
    EXPECT_FALSE(audio_->loadEffect(missing));
    EXPECT_EQ(audio_->playEffect(missing, false), -1);
    EXPECT_EQ(audio_->playEffect(missing, false), -1);
    EXPECT_FALSE(audio_->loadMusic(test::fixture("no-such-music.ogg")));
    audio_->playMusic(test::fixture("no-such-music.ogg"), true);
    EXPECT_FALSE(audio_->isMusicPlaying());
    EXPECT_EQ(Mix_Playing(-1), 0);
    // Three attempts on the missing effect and two on the missing song give one line each, in the
    // order they were first tried.
    ASSERT_EQ(log.lines().size(), 2u) << "one line per missing file";
    EXPECT_NE(log.lines()[0].find("no-such.ogg"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[1].find("no-such-music.ogg"), std::string::npos) << log.lines()[1];
}

TEST(MixerWithoutDevice, IsSilentAndSaysSoOnce) {
    // SDL's audio driver choice is read when the audio subsystem starts.
    const char* saved = getenv("SDL_AUDIODRIVER");
    // Copied into a string, because the pointer from getenv may no longer hold the old value after
    // setenv.
    const std::string previous = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        // The capture is made before the MixerAudio so that it catches the line logged for the
        // failed device. Both end with this block, before the variable is put back.
        test::LogCapture log;
        MixerAudio audio;
        EXPECT_FALSE(audio.isOpen());
        EXPECT_FALSE(audio.loadEffect(test::fixture("beep.wav")));
        EXPECT_EQ(audio.playEffect(test::fixture("beep.wav"), false), -1);
        audio.stopEffect(1);
        audio.playMusic(test::fixture("beep.ogg"), true);
        EXPECT_EQ(audio.musicPositionSeconds(), 0);
        audio.end();
        // The calls above add no line of their own, though each of them does nothing for want of a
        // device.
        EXPECT_EQ(log.lines().size(), 1u);
        // Nothing decodes a preload here, so its first bytes are judged: a damaged file is named, once.
        test::ScratchDir dir("mixer-no-device");
        const std::string damaged = dir.file("damaged.ogg");
        // The file opens with the Ogg signature, so the damage only shows in the bytes after it.
        std::ofstream(damaged, std::ios::binary) << "OggS and then noise";
        EXPECT_FALSE(audio.loadEffect(damaged));
        EXPECT_FALSE(audio.loadEffect(damaged));
        // An intact file is refused as well, as nothing can play it, but it adds no line: the
        // count below stays at one for the device and one for the damaged file.
        EXPECT_FALSE(audio.loadMusic(test::fixture("beep.ogg")));
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_NE(log.lines()[1].find(damaged), std::string::npos) << log.lines()[1];
    }
    // A variable that was not set is removed again, since leaving it set to an empty string would
    // be a different state for later tests.
    if (saved) {
        setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}

} // namespace
} // namespace vk
