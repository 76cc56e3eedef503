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
#include <iterator>
#include <unistd.h>

namespace vk::test {
namespace {

namespace fs = std::filesystem;

// Gives each test its own resource root on disk and an engine whose recorder logs what the audio
// front passes on. Tests call Audio::shared() and then read audio() to see what arrived.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from deleting each other's
        // files.
        root = fs::temp_directory_path() / ("vk-audio-test-" + std::to_string(getpid()));
        fs::create_directories(root / "sound");
        // The contents are plain text, not sound. That is enough here because the recorder looks
        // at the bytes only after setCheckSounds(true).
        for (const char* name : {"sound/button.ogg", "sound/bgm.ogg"})
            std::ofstream(root / name) << "stand-in";
        // Files is shared by the whole process, so the old root is kept and put back in TearDown.
        // Otherwise later tests would look in a deleted directory.
        savedRoot = Files::shared().resourceRoot();
        Files::shared().setResourceRoot(root.string());
    }
    void TearDown() override {
        Files::shared().setResourceRoot(savedRoot);
        fs::remove_all(root);
    }
    // The absolute path the recorder is expected to log for a resource path given to the front.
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
    // Two plays of one file need different ids, or stopEffect could not tell them apart.
    EXPECT_NE(once, looping);
    a.stopEffect(looping);
    a.pauseAllEffects();
    a.resumeAllEffects();
    a.stopAllEffects();
    std::vector<std::string> lines;
    // Flattens a call to name, path and loop flag. A call without a path keeps the space after its
    // name, hence "pauseMusic " in the expected list.
    for (const AudioCall& c : audio().calls())
        lines.push_back(c.name + " " + c.path + (c.loop ? " loop" : ""));
    const std::string bgm = full("sound/bgm.ogg"), button = full("sound/button.ogg");
    EXPECT_EQ(lines, (std::vector<std::string>{"loadMusic " + bgm, "playMusic " + bgm + " loop",
                                               "pauseMusic ", "resumeMusic ", "stopMusic ",
                                               "loadEffect " + button, "playEffect " + button,
                                               "playEffect " + button + " loop", "stopEffect ",
                                               "pauseAllEffects ", "resumeAllEffects ", "stopAllEffects "}));
    // Index 8 is the stopEffect call, the ninth in the list. Its id is checked here because the
    // flattened lines leave it out.
    EXPECT_EQ(audio().calls()[8].id, looping);
}

TEST_F(AudioTest, VolumesAreClampedToZeroToOne) {
    // NaN has its own case because every comparison with it is false, so an ordinary clamp would
    // let it through. It must end as 0, like -1, while 2 becomes 1.
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {-1, 0}, {2, 1},
                                             {0, 0},       {1, 1},  {std::nanf(""), 0}};
    for (auto [given, kept] : cases) {
        SCOPED_TRACE(given);
        Audio::shared().setMusicVolume(given);
        Audio::shared().setEffectsVolume(given);
        // The front's own copy and the value the backend received must both be the clamped one.
        EXPECT_EQ(Audio::shared().musicVolume(), kept);
        EXPECT_EQ(audio().musicVolume(), kept);
        EXPECT_EQ(audio().effectsVolume(), kept);
    }
}

TEST_F(AudioTest, EndStopsEverythingButKeepsThePlayersVolumes) {
    // 0.25 and 0.75 are exact in binary, so the checks at the end can compare floats for equality.
    Audio::shared().setMusicVolume(0.25f);
    Audio::shared().setEffectsVolume(0.75f);
    Audio::shared().playMusic("sound/bgm.ogg", false);
    EXPECT_TRUE(audio().isMusicPlaying());
    // Drops the volume and play calls made so far, so that the three calls counted below come from
    // end() alone.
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
    // Only the front lets go of the recorder. The engine still owns it, so the last check can read
    // its log and find that nothing arrived.
    Audio::shared().setBackend(nullptr);
    Audio::shared().playMusic("sound/bgm.ogg", true);
    EXPECT_EQ(Audio::shared().playEffect("sound/button.ogg"), -1);
    Audio::shared().stopEffect(1);
    EXPECT_EQ(Audio::shared().musicPositionSeconds(), 0);
    // The volume is clamped and stored by the front itself, so 3 becomes 1 even with nobody to
    // forward it to.
    Audio::shared().setMusicVolume(3);
    EXPECT_EQ(Audio::shared().musicVolume(), 1) << "the volume is still kept";
    Audio::shared().end();
    EXPECT_TRUE(audio().calls().empty());
}

TEST_F(AudioTest, CallsAreStampedWithTheVirtualClock) {
    // 30 frames at 1/60 s move the clock by 500,000 microseconds, which the log line prints as
    // .500000 after the seconds.
    engine.frames(30);
    Audio::shared().playEffect("sound/button.ogg");
    ASSERT_EQ(audio().calls().size(), 1u);
    const AudioCall& c = audio().calls()[0];
    EXPECT_EQ(c.micros, testing::TestBackend::kStartMicros + 500'000);
    EXPECT_EQ(c.line(),
              "1700000000.500000 playEffect " + full("sound/button.ogg") + " once #" + std::to_string(c.id));
}

// Plays one file on three voices, so stopping by path instead of by id would show up as silence on
// the wrong one.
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
    // Ids that must be ignored: one already stopped, given twice, then 0 and -1, which no
    // successful play returns, and one far beyond those handed out.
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
    // The plays loop so that no voice falls free by itself and the next play has to take one over.
    for (int i = 0; i < kEffectVoices; ++i)
        ids.push_back(Audio::shared().playEffect("sound/button.ogg", true));
    const int newest = Audio::shared().playEffect("sound/button.ogg", true);
    EXPECT_FALSE(audio().isEffectSounding(ids.front()));
    // The first id is dead, but its voice now carries the newest sound. Stopping by voice without
    // comparing ids would silence that sound.
    Audio::shared().stopEffect(ids.front());
    EXPECT_TRUE(audio().isEffectSounding(newest));
    // Starts at 1 because only the oldest play gave up its voice.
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
    // The steps build on each other, so their order matters. Play runs 60 frames to 1.0 s, the
    // pause holds it there, and two resumed stretches of 30 frames reach 1.5 and 2.0. The song
    // started at 12.5 s reaches 13.0 after 30 frames.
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
        // The position is read only after the frames have run, so each expected value includes the
        // time that passed in its own step.
        engine.frames(s.frames);
        // The virtual clock counts whole microseconds.
        EXPECT_NEAR(a.musicPositionSeconds(), s.seconds, 2e-6);
    }
}

TEST_F(AudioTest, AMissingFileLogsOneLineAndPlaysNothing) {
    testing::LogCapture log;
    // Every attempt returns -1, yet the log names the file once: a key pressed again and again
    // must not flood it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Audio::shared().playEffect("sound/gone.ogg"), -1);
    Audio::shared().preloadMusic("sound/gone_bgm.ogg");
    Audio::shared().playMusic("sound/gone_bgm.ogg", true);
    EXPECT_FALSE(audio().isMusicPlaying());
    // Neither file name contains the other, so each count sees only its own line.
    EXPECT_EQ(log.count("sound/gone.ogg"), 1u);
    EXPECT_EQ(log.count("sound/gone_bgm.ogg"), 1u);
    EXPECT_EQ(log.lines().size(), 2u);
    // Failed calls are still recorded, marked not ok, so the log shows what was asked for as well
    // as what played.
    for (const AudioCall& c : audio().calls())
        EXPECT_FALSE(c.ok) << c.line();
    // "missing" has seven letters, so this compares just the end of the line.
    EXPECT_EQ(audio().calls().back().line().substr(audio().calls().back().line().size() - 7), "missing");
}

TEST_F(AudioTest, AnEffectPlayedBeforeItsPreloadIsLoggedOnce) {
    // This file exists but is never preloaded. Its plays succeed, and the single log line reports
    // the late load, not a failure.
    std::ofstream(root / "sound/late.ogg") << "stand-in";
    testing::LogCapture log;
    Audio::shared().preloadEffect("sound/button.ogg");
    Audio::shared().playEffect("sound/button.ogg");
    // A sound that was preloaded first plays without a word in the log, so the line expected below
    // can only be about the late one.
    EXPECT_TRUE(log.lines().empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(Audio::shared().playEffect("sound/late.ogg"), 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count(full("sound/late.ogg")), 1u);
}

// A chart whose samples are missing is one fault: its preloads name them in one line, with how many
// and the first; later plays of them, and a second preload, add nothing.
TEST_F(AudioTest, APreloadBatchNamesItsFailuresInOneLine) {
    testing::LogCapture log;
    {
        // The batch lasts as long as this object: its destructor writes the summary, so the inner
        // braces decide when the line appears.
        const Audio::PreloadBatch batch(Audio::shared());
        // Keys 60 to 76 are 17 files, each asked for twice. The summary must say 17 and not 34,
        // since it counts files and not calls.
        for (int key = 60; key < 77; ++key)
            for (int twice = 0; twice < 2; ++twice)
                Audio::shared().preloadEffect("piano/" + std::to_string(key) + ".ogg");
        Audio::shared().preloadEffect("sound/button.ogg");
        EXPECT_TRUE(log.lines().empty()) << "named when the batch ends";
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("17 sounds, the first " + full("piano/60.ogg") + ": no such file"),
              std::string::npos)
        << log.lines()[0];
    // The batch has already named these files, so playing them fails quietly and the log stays at
    // one line.
    for (int key = 60; key < 77; ++key)
        EXPECT_EQ(Audio::shared().playEffect("piano/" + std::to_string(key) + ".ogg"), -1);
    {
        const Audio::PreloadBatch batch(Audio::shared());
        // Key 61 was named by the first batch and does not count again. Only 99 is new, which
        // makes this a batch with one failure.
        Audio::shared().preloadEffect("piano/61.ogg");
        Audio::shared().preloadEffect("piano/99.ogg");
    }
    ASSERT_EQ(log.lines().size(), 2u) << "a batch with one failure names it as a single load does";
    EXPECT_EQ(log.lines()[1],
              "cannot load sound " + full("piano/99.ogg") + ": no such file; it plays nothing");
}

// Samples preloaded in a batch belong to the scene that preloaded them: once a newer scene is made they
// go when removeUnusedSamples is called, unless that scene preloaded them again (a retry of the same
// chart). Effects preloaded outside a batch stay.
TEST_F(AudioTest, SamplesGoOnceANewerSceneDoesNotPreloadThem) {
    for (const char* name : {"sound/a.ogg", "sound/b.ogg", "sound/c.ogg"})
        std::ofstream(root / name) << "stand-in";
    Audio& a = Audio::shared();
    // Collects the paths of all unload calls so far. The list is never cleared, so each check
    // below expects the earlier ones again.
    const auto unloaded = [&] {
        std::vector<std::string> paths;
        for (const AudioCall& c : audio().callsNamed("unloadEffect"))
            paths.push_back(c.path);
        return paths;
    };
    a.preloadEffect("sound/button.ogg");
    // Making a scene is enough to start a new owner for the samples; none of these scenes is ever
    // run.
    Scene::create();
    {
        const Audio::PreloadBatch batch(a);
        a.preloadEffect("sound/a.ogg");
        a.preloadEffect("sound/b.ogg");
        // The button was first preloaded outside a batch, and naming it in one does not turn it
        // into a sample. It therefore survives every cleanup.
        a.preloadEffect("sound/button.ogg");
    }
    a.removeUnusedSamples();
    EXPECT_TRUE(unloaded().empty()) << "the newest scene's own samples stay";
    Scene::create(); // a retry: the same chart's samples, and one more
    {
        const Audio::PreloadBatch batch(a);
        a.preloadEffect("sound/b.ogg");
        a.preloadEffect("sound/c.ogg");
    }
    // Of the first scene's samples only a.ogg goes: b.ogg was preloaded again by the retry and now
    // belongs to the newer scene.
    a.removeUnusedSamples();
    EXPECT_EQ(unloaded(), std::vector<std::string>{full("sound/a.ogg")});
    Scene::create(); // a menu
    // The menu preloads nothing, so both samples of the retry go, b.ogg before c.ogg.
    a.removeUnusedSamples();
    EXPECT_EQ(unloaded(),
              (std::vector<std::string>{full("sound/a.ogg"), full("sound/b.ogg"), full("sound/c.ogg")}));
    EXPECT_EQ(audio().decodedEffects(), 1u) << "the button's sound is not a sample";
}

// Where nothing decodes the sounds, their first bytes are judged: a damaged Ogg file is named.
TEST_F(AudioTest, SoundFilesAreJudgedByTheirFirstBytes) {
    const std::string beep = std::string(VK_TEST_DATA_DIR) + "/engine/backend/beep.ogg";
    std::ifstream in(beep, std::ios::binary);
    const std::string ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops the test if the file could not be read, which would leave an empty string, and makes
    // sure bytes 5 and 40 exist before they are changed.
    ASSERT_GT(ogg.size(), 100u);
    std::string flipped = ogg;
    // A single flipped bit leaves the length and the page marks intact, so only the checksum can
    // give it away.
    flipped[40] = char(flipped[40] ^ 0x10);
    std::string notBos = ogg;
    // Byte 5 of an Ogg page holds its flags, among them the one for the start of a stream.
    // Clearing it spoils the checksum too, so expecting "not the start" means the flag is judged
    // first.
    notBos[5] = 0;
    // 40 bytes hold the fixed 27-byte page header but not the whole first page, hence "cut short".
    // The WAV bytes are given with their length of 16 because they contain zeros, which would end
    // a plain C string. The mp3 case passes with any content, as that format is not judged.
    const struct {
        const char* name;
        std::string bytes;
        const char* problem; // "" when whole
    } cases[] = {
        {"whole.ogg", ogg, ""},
        {"UPPER.OGG", ogg, ""},
        {"noise.ogg", "\x12\x34 random bytes, no stream", "not an Ogg stream"},
        {"empty.ogg", "", "not an Ogg stream"},
        {"cut.ogg", ogg.substr(0, 40), "cut short"},
        {"flipped.ogg", flipped, "checksum"},
        {"middle.ogg", notBos, "not the start"},
        {"whole.wav", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), ""},
        {"noise.wav", "RIFX....WAVE", "RIFF/WAVE"},
        {"other.mp3", "anything", ""},
    };
    for (const auto& c : cases) {
        const fs::path file = root / c.name;
        std::ofstream(file, std::ios::binary) << c.bytes;
        const std::string problem = soundFileProblem(file.string());
        // The whole files need their own check for equality: searching for an empty string
        // succeeds in any text and would prove nothing.
        if (*c.problem == 0) {
            EXPECT_EQ(problem, "") << c.name;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        }
    }
    // A path with no file behind it is a problem of its own, told apart from an empty file, which
    // is "not an Ogg stream".
    EXPECT_EQ(soundFileProblem((root / "gone.ogg").string()), "no such file");

    // The headless recorder checks so; a file that fails plays nothing, and is named once.
    audio().setCheckSounds(true);
    testing::LogCapture log;
    Audio::shared().preloadEffect("whole.ogg");
    Audio::shared().preloadEffect("flipped.ogg");
    // The preload has already failed and been logged, so this play returns -1 without adding a
    // line. That leaves two lines: one for flipped.ogg and one for the music.
    EXPECT_EQ(Audio::shared().playEffect("flipped.ogg"), -1);
    EXPECT_GT(Audio::shared().playEffect("whole.ogg"), 0);
    Audio::shared().preloadMusic("noise.ogg");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("sound " + full("flipped.ogg")), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[1].find("music " + full("noise.ogg")), std::string::npos) << log.lines()[1];
}

TEST_F(AudioTest, EachEffectIsDecodedOnceHoweverOftenItIsLoaded) {
    // However many loads are asked for, the decoded sound is kept by file, so 1000 preloads and a
    // play still count as one.
    for (int i = 0; i < 1000; ++i)
        Audio::shared().preloadEffect("sound/button.ogg");
    Audio::shared().playEffect("sound/button.ogg");
    EXPECT_EQ(audio().decodedEffects(), 1u);
    audio().unloadAllEffects();
    EXPECT_EQ(audio().decodedEffects(), 0u);
}

TEST_F(AudioTest, TheLogCanBeStreamedAndWritten) {
    std::vector<std::string> streamed;
    // Called for each recorded call as it happens, so a reader can follow along without waiting
    // for the log file.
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
    // A third read must fail, which shows that the file holds one line per call and nothing after
    // them.
    EXPECT_FALSE(std::getline(in, extra));
    // Missing directories are not created; the write reports false instead.
    EXPECT_FALSE(audio().writeLog((root / "no/such/dir/audio.log").string()));
}

} // namespace
} // namespace vk::test
