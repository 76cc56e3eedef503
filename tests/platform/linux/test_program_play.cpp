// The program's play options: --play, --level and --auto checked before anything opens, the song found
// in the catalogue by its folder name, and input scripts timed from the song's start.
#include "platform/linux/program.h"
#include "platform/linux/replay.h"
#include "tests/support/backend_support.h"

#include "engine/core/audio.h"
#include "engine/core/clock.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/base/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vk {
namespace {

// The game's fixture catalogue: songs "short", a long name, and "gap".
std::string catalogueFixture() {
    return std::string(VK_TEST_DATA_DIR) + "/game/resources";
}

struct PlayRun {
    int status = -1;
    std::string out, err;
    RunDescription seen; // what the application factory was given
};

// Runs the whole program in-process with the given options. A factory wrapped around make keeps a
// copy of the run description before forwarding it, so tests can inspect it after the run. If the
// options are refused before the factory is called, seen keeps its default values.
PlayRun runWith(std::vector<std::string> args, const RunApplicationFactory& make) {
    // The program name goes in first because argv[0] is not an option. It has to precede the loop
    // below, since inserting later could move the strings that argv points into.
    args.insert(args.begin(), "vinylkeys");
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    PlayRun r;
    std::ostringstream out, err;
    r.status =
        runProgram(int(argv.size()), argv.data(), RunApplicationFactory([&](const RunDescription& run) {
                       // The copy is taken before make runs, so it holds what the program handed
                       // over, whatever the application does afterwards.
                       r.seen = run;
                       return make(run);
                   }),
                   out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// An application with one touch layer that notes when touches begin and plays music on a timetable.
class TimedApp : public Application {
public:
    struct Cue {
        float at; // seconds after launch
        std::string music;
    };
    explicit TimedApp(std::vector<Cue> cues) : cues_(std::move(cues)) {}

    bool onLaunched() override {
        // Sixty frames a second. The one-frame tolerance of 16'667 microseconds in
        // EventsCountFromTheSongsMusic depends on this interval.
        Director::shared().setAnimationInterval(1.0 / 60.0);
        Scene* scene = Scene::create();
        Layer* layer = new Watcher(*this);
        layer->init();
        layer->autorelease();
        scene->addChild(layer);
        for (size_t i = 0; i < cues_.size(); ++i) {
            // Copied because the callback runs long after this loop has moved on.
            const Cue cue = cues_[i];
            // The index keeps the keys distinct even when two cues share a time or a piece of
            // music, so unscheduling one leaves the others waiting.
            const std::string key = "cue" + std::to_string(i);
            layer->schedule(
                key,
                [this, layer, key, cue](float) {
                    // A scheduled callback repeats at its interval, so the cue removes itself
                    // first and plays its music once.
                    layer->unschedule(key);
                    Audio::shared().playMusic(cue.music, false);
                    // Read from the same clock as the touches, which lets a test subtract one from
                    // the other.
                    musicAt.push_back(nowMicros());
                },
                cue.at);
        }
        Director::shared().runWithScene(scene);
        return true;
    }

    std::vector<int64_t> touchesAt; // clock readings of each touch-began event
    // One reading per cue, in the order they fire: with cues at 0.2 s and 0.5 s, musicAt[1]
    // belongs to the second.
    std::vector<int64_t> musicAt;

private:
    class Watcher : public Layer {
    public:
        explicit Watcher(TimedApp& app) : app_(app) {}
        bool init() override {
            if (!Layer::init()) return false;
            setTouchEnabled(true);
            return true;
        }
        // Adds one reading per callback, not per finger, and ignores moves and releases. A
        // script's "up" line therefore adds nothing to touchesAt.
        void ccTouchesBegan(const TouchSet&, TouchEvent*) override { app_.touchesAt.push_back(nowMicros()); }

    private:
        TimedApp& app_;
    };
    std::vector<Cue> cues_;
};

// An application that never plays music, for tests that look only at the options. With it, a
// script timed from the song waits for a start that does not come.
RunApplicationFactory plain() {
    return [](const RunDescription&) { return std::make_unique<TimedApp>(std::vector<TimedApp::Cue>{}); };
}

TEST(PlayOptions, SongLevelAndMode) {
    struct Case {
        std::vector<std::string> args;
        // The level as the player types it, 1 to 3. It passes through LevelOfShown before being
        // compared with the description.
        int level;
        bool autoPlay;
    } cases[] = {
        {{"--play", "gap"}, 2, false},
        {{"--play=gap", "--level", "3", "--auto"}, 3, true},
        {{"--level=1", "--play", "gap"}, 1, false},
    };
    for (const Case& c : cases) {
        // The play options stand before --resources on the command line, so the song must be
        // looked up after all options are read, not as --play is met.
        std::vector<std::string> args = c.args;
        for (const char* a : {"--headless", "--frames", "1", "--resources"})
            args.push_back(a);
        args.push_back(catalogueFixture());
        const PlayRun r = runWith(args, plain());
        ASSERT_EQ(r.status, 0) << r.err;
        // An assertion rather than an expectation, because the next lines dereference play.
        ASSERT_TRUE(r.seen.play);
        EXPECT_EQ(r.seen.play->song, 2); // "gap", the third record of the catalogue
        EXPECT_EQ(r.seen.play->level, PlayRules::LevelOfShown(c.level));
        EXPECT_EQ(r.seen.play->autoPlay, c.autoPlay);
    }
    // Without --play the description carries no play at all, rather than one with default values.
    const PlayRun none = runWith({"--headless", "--frames", "1"}, plain());
    EXPECT_FALSE(none.seen.play);
}

TEST(PlayOptions, BadValuesAreNamedWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"--play"}, "--play"},
        {{"--play="}, "--play"},
        {{"--play", "gap", "--level", "0"}, "'0'"},
        {{"--play", "gap", "--level", "4"}, "'4'"},
        {{"--play", "gap", "--level", "two"}, "two"},
        {{"--play", "gap", "--auto=yes"}, "--auto"},
        {{"--level", "2"}, "--level needs --play"},
        {{"--auto"}, "--auto needs --play"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The added options are all valid, so the case's own options are the only reason for a
        // refusal. They also mean a bare --play is followed by --headless, not by the end of the
        // line.
        args.insert(args.end(), {"--headless", "--frames", "1", "--resources", catalogueFixture()});
        const PlayRun r = runWith(args, plain());
        EXPECT_EQ(r.status, kExitUsage) << c.args.front();
        // Exactly one newline means one line of error, with no usage text after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
}

TEST(PlayOptions, AnUnknownSongNamesTheSongsThereAre) {
    // The folder is "short", so this also shows that song names are matched by case.
    const PlayRun r = runWith(
        {"--headless", "--frames", "1", "--resources", catalogueFixture(), "--play", "Short"}, plain());
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_NE(r.err.find("unknown song 'Short'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("songs: short, record_list_name_long"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(", gap)"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);

    // The name is echoed escaped and cut, as the log shows outside text: one line, of a readable length.
    const struct {
        // The newline and the escape character each become '?', while the printable "[2J" stays.
        // The long name is cut to kLogTextMax characters and "..." marks the cut.
        std::string name, shown;
    } hostile[] = {{"fur\nelise\x1b[2J", "unknown song 'fur?elise?[2J'"},
                   {std::string(100'000, 'x'), "unknown song '" + std::string(kLogTextMax, 'x') + "...'"}};
    for (const auto& c : hostile) {
        const PlayRun bad = runWith(
            {"--headless", "--frames", "1", "--resources", catalogueFixture(), "--play", c.name}, plain());
        EXPECT_EQ(bad.status, kExitUsage);
        // The message is shortened here so that a failure with the 100,000-character name does not
        // flood the test output.
        EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err.substr(0, 200);
        EXPECT_NE(bad.err.find(c.shown), std::string::npos) << bad.err.substr(0, 200);
        EXPECT_LT(bad.err.size(), 300u);
    }

    // A resource folder without a catalogue is refused with the same status, but the message says
    // so instead of offering an empty list of songs.
    test::ScratchDir empty("no-catalogue");
    const PlayRun bare =
        runWith({"--headless", "--frames", "1", "--resources", empty.path(), "--play", "gap"}, plain());
    EXPECT_EQ(bare.status, kExitUsage);
    EXPECT_NE(bare.err.find("the catalogue lists no songs"), std::string::npos) << bare.err;
}

// What the application is handed: the offset of settings.ini, the player's data folder and a watcher of
// the plays; for a replay, the offset and song it was recorded with and a copy of the save record.
TEST(RunDescription, OffsetDataFolderAndSongComeFromTheSettingsOrTheReplay) {
    namespace fs = std::filesystem;
    test::ScratchDir dir("run-description");
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the program reads it. The offset of 40 differs from the replay's -25, which shows
    // which source was used.
    std::ofstream(data / "settings.ini") << "[audio]\noffset_ms = 40\n";
    std::ofstream(data / "newData.dat") << "the player's record";
    const std::vector<std::string> common = {"--headless",       "--frames",   "1",          "--resources",
                                             catalogueFixture(), "--data-dir", data.string()};

    const PlayRun played = runWith(common, plain());
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.seen.audioOffsetMs, 40);
    // Compares the folders themselves, so another spelling of the same path passes.
    EXPECT_TRUE(fs::equivalent(played.seen.dataDir, data)) << played.seen.dataDir;
    EXPECT_NE(played.seen.observer, nullptr) << "the recorder watches every play";

    Replay replay;
    replay.song = "gap";
    replay.level = 3;
    replay.offsetMs = -25;
    // The smallest recording used here: one frame at time 0 without input.
    replay.frames = {{0, {}}};
    const fs::path file = dir.path() / "replay.txt";
    std::ofstream(file) << formatReplay(replay);
    std::string copied;
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--replay", file.string()});
    // The save record is read inside the factory, while the run is still on, so the check does not
    // depend on the copied folder outliving it.
    const PlayRun replayed = runWith(args, [&](const RunDescription& run) {
        std::ifstream in(fs::path(run.dataDir) / "newData.dat");
        copied.assign(std::istreambuf_iterator<char>(in), {});
        return plain()(run);
    });
    // The plain application never plays the song, so the recorded result cannot be reached and the
    // program has to say so.
    EXPECT_NE(replayed.err.find("did not reach its result"), std::string::npos) << replayed.err;
    EXPECT_EQ(replayed.seen.audioOffsetMs, -25) << "the replay's offset, not the settings'";
    ASSERT_TRUE(replayed.seen.play);
    EXPECT_EQ(replayed.seen.play->song, 2);
    EXPECT_EQ(replayed.seen.play->level, PlayRules::LevelOfShown(3));
    EXPECT_NE(replayed.seen.observer, nullptr) << "the replay player watches its play";
    EXPECT_FALSE(fs::equivalent(replayed.seen.dataDir, data)) << "a replay plays on a copy";
    EXPECT_EQ(copied, "the player's record");
}

TEST(SongTimedScripts, EventsCountFromTheSongsMusic) {
    test::ScratchDir dir("song-times");
    const std::string script = dir.file("song.txt");
    std::ofstream(script) << kSongTimesHeader << "\n0.1 down 0 10 10\n0.1 up 0 10 10\n1.25 down 1 20 20\n";
    // Menu music does not start the song's clock; the song's music (under NeL_Data) does.
    const std::vector<TimedApp::Cue> cues = {{0.2f, "sound/menu.ogg"}, {0.5f, "NeL_Data/gap/gap.ogg"}};
    std::vector<int64_t> touches, music;
    // The run owns the application and destroys it before runWith returns. The destructor
    // therefore copies the readings into the test's vectors, which must outlive the run; the base
    // class members are still intact at that point.
    struct Reporting : TimedApp {
        Reporting(std::vector<Cue> c, std::vector<int64_t>& t, std::vector<int64_t>& m)
            : TimedApp(std::move(c)), t_(t), m_(m) {}
        ~Reporting() override {
            t_ = touchesAt;
            m_ = musicAt;
        }
        std::vector<int64_t>& t_;
        std::vector<int64_t>& m_;
    };
    // No --frames is given, so the end of the script is what stops the run.
    const PlayRun r =
        runWith({"--headless", "--input", script, "--resources", catalogueFixture(), "--play", "gap"},
                [&](const RunDescription&) { return std::make_unique<Reporting>(cues, touches, music); });
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(music.size(), 2u);
    ASSERT_EQ(touches.size(), 2u) << "the run ends by itself once the script is played";
    const int64_t songStart = music[1], frame = 16'667;
    // With the song starting at 0.5 s the touches are due at 0.6 s and 1.75 s. Counted from the
    // menu music at 0.2 s, the first would come at 0.3 s and fail the check below.
    const int64_t due[] = {songStart + 100'000, songStart + 1'250'000};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_GE(touches[i], due[i]) << "touch " << i;
        // Each touch must arrive on the first frame at or after its due time. For one due at
        // 600,000, a reading of 616,666 passes and 616,667 fails.
        EXPECT_LT(touches[i] - frame, due[i]) << "touch " << i << " came a frame late";
    }
}

TEST(SongTimedScripts, NeedPlayAndGiveUpWhenTheSongNeverStarts) {
    test::ScratchDir dir("song-times-bad");
    const std::string script = dir.file("song.txt");
    // The header ends in a carriage return and newline here, so it must be recognised with either
    // line ending.
    std::ofstream(script) << kSongTimesHeader << "\r\n1 down 0 10 10\n";
    const PlayRun noPlay = runWith({"--headless", "--input", script}, plain());
    EXPECT_EQ(noPlay.status, kExitUsage);
    EXPECT_NE(noPlay.err.find("--play"), std::string::npos) << noPlay.err;

    // Created after the first run, so it counts only what the second run logs.
    test::LogCapture log;
    const PlayRun never = runWith(
        {"--headless", "--input", script, "--resources", catalogueFixture(), "--play", "gap"}, plain());
    // Giving up on the song still ends the run with status 0; the log line is the only sign of it.
    EXPECT_EQ(never.status, 0) << never.err;
    EXPECT_EQ(log.count("did not start within 60 s"), 1u);
}

} // namespace
} // namespace vk
