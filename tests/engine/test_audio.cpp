// The audio front (resource paths, clamped volumes, no backend) and the recording audio backend
// (virtual-time stamps, missing files, one decode per effect). Sound files are stand-ins on disk.
#include "engine/core/audio.h"
#include "engine/base/files.h"
#include "engine/backend/headless/recording_audio.h"

#include "engine_test.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <unistd.h>

namespace vk::test {
namespace {

namespace fs = std::filesystem;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("vk-audio-test-" + std::to_string(getpid()));
        fs::create_directories(root / "sound");
        for (const char* name : {"sound/button.ogg", "sound/bgm.ogg"})
            std::ofstream(root / name) << "stand-in";
        savedRoot = Files::shared().resourceRoot();
        Files::shared().setResourceRoot(root.string());
    }
    void TearDown() override {
        Files::shared().setResourceRoot(savedRoot);
        fs::remove_all(root);
    }
    std::string full(const char* relative) { return (root / relative).string(); }
    RecordingAudio& audio() { return engine.audio(); }

    fs::path root;
    std::string savedRoot;
    testing::TestEngine engine; // wires its RecordingAudio into Audio::shared()
};

TEST_F(AudioTest, TheFrontResolvesResourcePathsAndForwardsEachCall) {
    Audio& a = Audio::shared();
    a.preloadMusic("sound/bgm.ogg");
    a.playMusic("sound/bgm.ogg", true);
    a.pauseMusic();
    a.resumeMusic();
    a.stopMusic();
    a.preloadEffect("sound/button.ogg");
    const int once = a.playEffect("sound/button.ogg");
    const int looping = a.playEffect("sound/button.ogg", true);
    EXPECT_GT(once, 0);
    EXPECT_GT(looping, 0);
    EXPECT_NE(once, looping);
    a.stopEffect(looping);
    a.pauseAllEffects();
    a.resumeAllEffects();
    a.stopAllEffects();
    std::vector<std::string> lines;
    for (const AudioCall& c : audio().calls())
        lines.push_back(c.name + " " + c.path + (c.loop ? " loop" : ""));
    const std::string bgm = full("sound/bgm.ogg"), button = full("sound/button.ogg");
    EXPECT_EQ(lines, (std::vector<std::string>{"loadMusic " + bgm, "playMusic " + bgm + " loop",
                                               "pauseMusic ", "resumeMusic ", "stopMusic ",
                                               "loadEffect " + button, "playEffect " + button,
                                               "playEffect " + button + " loop", "stopEffect ",
                                               "pauseAllEffects ", "resumeAllEffects ", "stopAllEffects "}));
    EXPECT_EQ(audio().calls()[8].id, looping);
}

TEST_F(AudioTest, VolumesAreClampedToZeroToOne) {
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {-1, 0}, {2, 1},
                                             {0, 0},       {1, 1},  {std::nanf(""), 0}};
    for (auto [given, kept] : cases) {
        SCOPED_TRACE(given);
        Audio::shared().setMusicVolume(given);
        Audio::shared().setEffectsVolume(given);
        EXPECT_EQ(Audio::shared().musicVolume(), kept);
        EXPECT_EQ(audio().musicVolume(), kept);
        EXPECT_EQ(audio().effectsVolume(), kept);
    }
}

TEST_F(AudioTest, EndStopsEverythingButKeepsThePlayersVolumes) {
    Audio::shared().setMusicVolume(0.25f);
    Audio::shared().setEffectsVolume(0.75f);
    Audio::shared().playMusic("sound/bgm.ogg", false);
    EXPECT_TRUE(audio().isMusicPlaying());
    audio().clearCalls();
    Audio::shared().end();
    EXPECT_FALSE(audio().isMusicPlaying());
    EXPECT_EQ(audio().decodedEffects(), 0u);
    ASSERT_EQ(audio().calls().size(), 3u);
    EXPECT_EQ(audio().calls()[0].name, "end");
    EXPECT_EQ(audio().musicVolume(), 0.25f);
    EXPECT_EQ(audio().effectsVolume(), 0.75f);
}

TEST_F(AudioTest, WithoutABackendEveryCallDoesNothing) {
    Audio::shared().setBackend(nullptr);
    Audio::shared().playMusic("sound/bgm.ogg", true);
    EXPECT_EQ(Audio::shared().playEffect("sound/button.ogg"), -1);
    Audio::shared().stopEffect(1);
    EXPECT_EQ(Audio::shared().musicPositionSeconds(), 0);
    Audio::shared().setMusicVolume(3);
    EXPECT_EQ(Audio::shared().musicVolume(), 1) << "the volume is still kept";
    Audio::shared().end();
    EXPECT_TRUE(audio().calls().empty());
}

TEST_F(AudioTest, CallsAreStampedWithTheVirtualClock) {
    engine.frames(30);
    Audio::shared().playEffect("sound/button.ogg");
    ASSERT_EQ(audio().calls().size(), 1u);
    const AudioCall& c = audio().calls()[0];
    EXPECT_EQ(c.micros, testing::TestBackend::kStartMicros + 500'000);
    EXPECT_EQ(c.line(),
              "1700000000.500000 playEffect " + full("sound/button.ogg") + " once #" + std::to_string(c.id));
}

TEST_F(AudioTest, StopEffectSilencesExactlyThatPlay) {
    Audio& a = Audio::shared();
    const int hold = a.playEffect("sound/button.ogg", true);
    const int other = a.playEffect("sound/button.ogg", true);
    const int once = a.playEffect("sound/button.ogg");
    a.stopEffect(hold);
    EXPECT_FALSE(audio().isEffectSounding(hold));
    EXPECT_TRUE(audio().isEffectSounding(other)) << "the same sound on another voice plays on";
    EXPECT_TRUE(audio().isEffectSounding(once));
    EXPECT_EQ(audio().calls().back().line(), "1700000000.000000 stopEffect #" + std::to_string(hold));

    // The freed voice goes to the next sound; the old id must not reach it.
    const int next = a.playEffect("sound/button.ogg", true);
    for (int stale : {hold, hold, 0, -1, next + 1000})
        a.stopEffect(stale);
    for (int id : {other, once, next})
        EXPECT_TRUE(audio().isEffectSounding(id)) << id;

    a.stopAllEffects();
    for (int id : {other, once, next})
        EXPECT_FALSE(audio().isEffectSounding(id)) << id;
}

TEST_F(AudioTest, AnIdOfAVoiceTakenByANewerSoundStopsNothing) {
    // Every voice busy: the next play takes the oldest voice, and the oldest play's id dies with it.
    std::vector<int> ids;
    for (int i = 0; i < kEffectVoices; ++i)
        ids.push_back(Audio::shared().playEffect("sound/button.ogg", true));
    const int newest = Audio::shared().playEffect("sound/button.ogg", true);
    EXPECT_FALSE(audio().isEffectSounding(ids.front()));
    Audio::shared().stopEffect(ids.front());
    EXPECT_TRUE(audio().isEffectSounding(newest));
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_TRUE(audio().isEffectSounding(ids[i])) << i;
}

TEST_F(AudioTest, TheMusicPositionFollowsTheVirtualClock) {
    Audio& a = Audio::shared();
    struct Step {
        const char* what;
        std::function<void()> act;
        int frames; // then run this many frames (1/60 s each)
        double seconds;
    };
    const Step steps[] = {
        {"nothing played yet", [] {}, 30, 0.0},
        {"play", [&] { a.playMusic("sound/bgm.ogg", true); }, 60, 1.0},
        {"pause holds", [&] { a.pauseMusic(); }, 45, 1.0},
        {"pausing twice changes nothing", [&] { a.pauseMusic(); }, 15, 1.0},
        {"resume goes on from there", [&] { a.resumeMusic(); }, 30, 1.5},
        {"resuming twice changes nothing", [&] { a.resumeMusic(); }, 30, 2.0},
        {"stop is 0", [&] { a.stopMusic(); }, 30, 0.0},
        {"a new play starts at 0", [&] { a.playMusic("sound/bgm.ogg", false); }, 15, 0.25},
        {"a song picked up where it stopped", [&] { a.playMusicFrom("sound/bgm.ogg", 12.5); }, 30, 13.0},
        {"end is 0", [&] { a.end(); }, 15, 0.0},
        {"a missing song is 0", [&] { a.playMusic("sound/gone.ogg", true); }, 15, 0.0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        engine.frames(s.frames);
        // The virtual clock counts whole microseconds.
        EXPECT_NEAR(a.musicPositionSeconds(), s.seconds, 2e-6);
    }
}

TEST_F(AudioTest, AMissingFileLogsOneLineAndPlaysNothing) {
    testing::LogCapture log;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Audio::shared().playEffect("sound/gone.ogg"), -1);
    Audio::shared().preloadMusic("sound/gone_bgm.ogg");
    Audio::shared().playMusic("sound/gone_bgm.ogg", true);
    EXPECT_FALSE(audio().isMusicPlaying());
    EXPECT_EQ(log.count("sound/gone.ogg"), 1u);
    EXPECT_EQ(log.count("sound/gone_bgm.ogg"), 1u);
    EXPECT_EQ(log.lines().size(), 2u);
    for (const AudioCall& c : audio().calls())
        EXPECT_FALSE(c.ok) << c.line();
    EXPECT_EQ(audio().calls().back().line().substr(audio().calls().back().line().size() - 7), "missing");
}

TEST_F(AudioTest, AnEffectPlayedBeforeItsPreloadIsLoggedOnce) {
    std::ofstream(root / "sound/late.ogg") << "stand-in";
    testing::LogCapture log;
    Audio::shared().preloadEffect("sound/button.ogg");
    Audio::shared().playEffect("sound/button.ogg");
    EXPECT_TRUE(log.lines().empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(Audio::shared().playEffect("sound/late.ogg"), 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count(full("sound/late.ogg")), 1u);
}

TEST_F(AudioTest, EachEffectIsDecodedOnceHoweverOftenItIsLoaded) {
    for (int i = 0; i < 1000; ++i)
        Audio::shared().preloadEffect("sound/button.ogg");
    Audio::shared().playEffect("sound/button.ogg");
    EXPECT_EQ(audio().decodedEffects(), 1u);
    audio().unloadAllEffects();
    EXPECT_EQ(audio().decodedEffects(), 0u);
}

TEST_F(AudioTest, TheLogCanBeStreamedAndWritten) {
    std::vector<std::string> streamed;
    audio().setOnCall([&](const AudioCall& c) { streamed.push_back(c.name); });
    Audio::shared().setMusicVolume(0.5f);
    Audio::shared().stopAllEffects();
    EXPECT_EQ(streamed, (std::vector<std::string>{"setMusicVolume", "stopAllEffects"}));
    EXPECT_EQ(audio().calls()[0].line(), "1700000000.000000 setMusicVolume 0.500");

    const fs::path file = root / "audio.log";
    ASSERT_TRUE(audio().writeLog(file.string()));
    std::ifstream in(file);
    std::string first, second, extra;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, audio().calls()[0].line());
    EXPECT_EQ(second, audio().calls()[1].line());
    EXPECT_FALSE(std::getline(in, extra));
    EXPECT_FALSE(audio().writeLog((root / "no/such/dir/audio.log").string()));
}

} // namespace
} // namespace vk::test
