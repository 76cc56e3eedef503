// The program playing songs end to end, headless: the perfect player's script reaches the result with
// every note perfect and the bests saved; an auto play sounds every note's sample as it meets the line;
// a play left from the pause menu does nothing more; random touches, lifts, pauses and trips to the
// background never bring the program down.
// (bench/perfect_all.sh plays every shipped song this way; these are a few of them.)
#include "e2e_support.h"
#include "nel_reader.h"

#include "NeL/PlayRules.h"
#include "NeL/RecordList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::builtSongs;
using e2e::kBestRateAt;
using e2e::kBestScoreAt;
using e2e::readText;
using e2e::recordInt;
using e2e::shellQuoted;

constexpr double kFrameSeconds = 1.0 / 60.0;

// A song's place in the catalogue, its chart's events as the game times them, and their sample paths.
struct Song {
    int number = -1;
    struct Event {
        float ms;
        std::string sample; // full path, as the audio log names it
    };
    std::vector<Event> events;
};

Song loadSong(const std::string& name) {
    Song song;
    song.number = vkchart::visitCatalogueChart(VK_RESOURCES_DIR, name, [&](const CRecordData& chart) {
        for (int i = 0; i < chart.GetSelCnt(); ++i) {
            const CSel& e = *chart.GetSel(i);
            song.events.push_back(
                {PlayRules::EventMs(chart.GetInfoMsPerBeat(), chart.GetInfoBeat(), e.m_nBar, e.m_nTick),
                 std::string(VK_RESOURCES_DIR) + "/" +
                     PlayRules::PlayedSoundPath(chart.GetEffFilePath(i).c_str())});
        }
    });
    return song;
}

// One line of the audio log: "<seconds> <call> [<path>] ...".
struct AudioLine {
    double seconds = 0;
    std::string call, path;
};

std::vector<AudioLine> audioLog(const fs::path& file) {
    std::vector<AudioLine> out;
    std::istringstream in(readText(file));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        AudioLine a;
        fields >> a.seconds >> a.call >> a.path;
        out.push_back(a);
    }
    return out;
}

size_t countCalls(const std::vector<AudioLine>& log, const std::string& call, const std::string& pathEnd) {
    return size_t(std::count_if(log.begin(), log.end(), [&](const AudioLine& a) {
        return a.call == call && a.path.size() >= pathEnd.size() &&
               a.path.compare(a.path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0;
    }));
}

struct ProgramRun {
    int status = -1;
    fs::path dir;
    std::string log;
};

// vinylkeys headless with a fresh data folder under the build's e2e output.
ProgramRun play(const std::string& test, const std::string& song, int level, const std::string& size,
                const std::string& scriptText, const std::string& extra = "") {
    ProgramRun r;
    r.dir = fs::path(VK_E2E_OUT) / test / (song + "-" + std::to_string(level) + "-" + size);
    fs::remove_all(r.dir);
    fs::create_directories(r.dir / "data");
    std::ofstream(r.dir / "input.txt") << scriptText;
    const std::string command =
        std::string("'") + VK_PROGRAM + "' --headless --size " + size + " --resources '" + VK_RESOURCES_DIR +
        "' --data-dir " + shellQuoted(r.dir / "data") + " --play " + song + " --level " +
        std::to_string(level) + " " + extra + " --input " + shellQuoted(r.dir / "input.txt") +
        " --audio-log " + shellQuoted(r.dir / "audio.txt") + " > " + shellQuoted(r.dir / "log.txt") + " 2>&1";
    r.status = std::system(command.c_str());
    r.log = readText(r.dir / "log.txt");
    return r;
}

// ---- The perfect player ----

// The perfect player's script for a song (vkchart perfect); "" with a test failure when it cannot plan.
std::string perfectScript(const std::string& song, int level, const std::string& size) {
    const fs::path script =
        fs::path(VK_E2E_OUT) / "perfect_scripts" / (song + "-" + std::to_string(level) + "-" + size);
    fs::create_directories(script.parent_path());
    const std::string plan = std::string("'") + VKCHART_EXE + "' perfect " + song + " --level " +
                             std::to_string(level) + " --size " + size + " --resources '" + VK_RESOURCES_DIR +
                             "' -o " + shellQuoted(script) + " 2> " + shellQuoted(script.string() + ".err");
    const int status = std::system(plan.c_str());
    EXPECT_EQ(status, 0) << readText(script.string() + ".err");
    EXPECT_EQ(readText(script.string() + ".err"), "") << "the planner expects a note to be lost";
    return status == 0 ? readText(script) : "";
}

struct PerfectCase {
    const char* song;
    const char* size;
};
void PrintTo(const PerfectCase& c, std::ostream* out) {
    *out << c.song << " at " << c.size;
}

class PerfectPlayE2E : public ::testing::TestWithParam<PerfectCase> {};

// Long notes and drag chains on five lanes, long notes on short ticks, and a four-lane song of holds.
TEST_P(PerfectPlayE2E, EveryLevelEndsOnAPerfectResultWithTheBestsSaved) {
    if (!builtSongs()) GTEST_SKIP() << "no songs built in " << VK_RESOURCES_DIR;
    const PerfectCase c = GetParam();
    const Song song = loadSong(c.song);
    ASSERT_GE(song.number, 0) << c.song << " is not in the catalogue";
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string script = perfectScript(c.song, level, c.size);
        ASSERT_FALSE(script.empty());
        const ProgramRun r = play("perfect", c.song, level, c.size, script);
        ASSERT_EQ(r.status, 0) << r.log;
        const std::vector<AudioLine> audio = audioLog(r.dir / "audio.txt");
        // The result screen: music and effects stop, and an accuracy of 96 or more sounds rank S's
        // fanfare, once.
        EXPECT_EQ(countCalls(audio, "playEffect", "sound/rank_s_a.ogg"), 1u);
        EXPECT_EQ(countCalls(audio, "playEffect", "sound/rank_b_c.ogg"), 0u);
        EXPECT_EQ(countCalls(audio, "playEffect", "sound/rank_d_f.ogg"), 0u);
        // Every note sounded its sample: taps and drags when hit, long notes when their head is.
        size_t samples = 0;
        for (const AudioLine& a : audio)
            samples += a.call == "playEffect" && a.path.find("/NeL_Data/") != std::string::npos;
        EXPECT_EQ(samples, song.events.size());
        EXPECT_EQ(r.log.find("Vibration"), std::string::npos) << "a miss vibrated";

        // The song's row of the save record: accuracy 100 (no miss, nothing below perfect) and a score.
        const std::string record = readText(r.dir / "data" / "newData.dat");
        ASSERT_EQ(record.size(), 484u);
        EXPECT_EQ(recordInt(record, kBestRateAt + 4 * song.number), 100);
        // Every note and every held piece is worth 240 or 120 without a fever.
        const int32_t score = recordInt(record, kBestScoreAt + 4 * song.number);
        EXPECT_GE(score, int32_t(120 * song.events.size()));
        EXPECT_EQ(score % 120, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, PerfectPlayE2E,
                         ::testing::Values(PerfectCase{"mountain_king", "1024x768"},
                                           PerfectCase{"mountain_king", "800x480"},
                                           PerfectCase{"kleine_nachtmusik", "1024x768"},
                                           PerfectCase{"kleine_nachtmusik", "800x480"},
                                           PerfectCase{"lullaby", "800x480"}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.song) + "_" + info.param.size;
                             std::replace(name.begin(), name.end(), 'x', '_');
                             return name;
                         });

// ---- A play left from the pause menu ----

// A perfect play of twinkle paused just before its result and left from the pause menu, the over step
// falling due in the fade; and one left early, with a trip to the background in the fade. The left play
// does nothing more: no rank sound, no best kept, no replay, and the sound of what comes next is not
// stopped or ended by it.
TEST(LeftPlayE2E, APlayLeftFromThePauseMenuTouchesNothingOfWhatComesNext) {
    if (!builtSongs()) GTEST_SKIP() << "no songs built in " << VK_RESOURCES_DIR;
    const std::string perfect = perfectScript("twinkle", 2, "1024x768");
    const std::string resultMark = "# the result screen from ";
    const size_t mark = perfect.find(resultMark);
    ASSERT_NE(mark, std::string::npos) << "the planner no longer tells when the result comes";
    const double result = std::stod(perfect.substr(mark + resultMark.size()));
    // Every line of the perfect script before `until` seconds.
    const auto before = [&](double until) {
        std::istringstream in(perfect);
        std::string line, out;
        while (std::getline(in, line))
            if (line.empty() || line[0] == '#' || std::stod(line) < until) out += line + "\n";
        return out;
    };
    // The back key opens the pause menu; a tap on a button of it (the menu's row is at y 422) leaves.
    const auto leave = [](double backAt, double pressAt, int x) {
        std::ostringstream s;
        s << backAt << " back\n"
          << pressAt << " down 0 " << x << " 422\n"
          << pressAt + 0.02 << " up 0 " << x << " 422\n";
        return s.str();
    };
    constexpr int kRetryX = 358, kSongsX = 512;
    // Just before the result comes: its over step falls due in the fade.
    const double late = result - 0.1667, quit = result + 4;
    const struct {
        const char* name;
        std::string script;
    } cases[] = {
        {"songs", before(late) + leave(late, late + 0.1, kSongsX) + std::to_string(quit) + " quit\n"},
        {"retry", before(late) + leave(late, late + 0.1, kRetryX) + std::to_string(quit) + " quit\n"},
        {"suspend", before(30) + leave(30, 31, kSongsX) + "31.06 suspend\n32 resume\n34 quit\n"},
    };
    const Song song = loadSong("twinkle");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = play(std::string("left-") + c.name, "twinkle", 2, "1024x768", c.script);
        ASSERT_EQ(r.status, 0) << r.log;
        const std::vector<AudioLine> audio = audioLog(r.dir / "audio.txt");
        // The pause button sounds first, then the menu's button: what follows is the next scene's.
        size_t buttons = 0, i = 0;
        for (; i < audio.size() && buttons < 2; ++i)
            buttons += audio[i].call == "playEffect" && audio[i].path.ends_with("sound/button.ogg");
        ASSERT_EQ(buttons, 2u) << "the pause menu was not left";
        for (; i < audio.size(); ++i)
            for (const char* call : {"stopMusic", "stopAllEffects", "end"})
                EXPECT_NE(audio[i].call, call) << "at " << audio[i].seconds << " s";
        EXPECT_EQ(countCalls(audio, "playEffect", "sound/rank_s_a.ogg") +
                      countCalls(audio, "playEffect", "sound/rank_b_c.ogg") +
                      countCalls(audio, "playEffect", "sound/rank_d_f.ogg"),
                  0u);
        EXPECT_FALSE(fs::exists(r.dir / "data" / "replays") && !fs::is_empty(r.dir / "data" / "replays"))
            << "a replay of the left play was written";
        const std::string record = readText(r.dir / "data" / "newData.dat");
        ASSERT_EQ(record.size(), 484u);
        for (int number : {0, song.number}) {
            EXPECT_EQ(recordInt(record, kBestScoreAt + 4 * number), 0) << "song " << number;
            EXPECT_LE(recordInt(record, kBestRateAt + 4 * number), 0) << "song " << number;
        }
    }
}

// ---- Auto play ----

TEST(AutoPlayE2E, EverySampleSoundsOneToThreeFramesAfterItsTimeInTheMusic) {
    if (!builtSongs()) GTEST_SKIP() << "no songs built in " << VK_RESOURCES_DIR;
    const Song song = loadSong("william_tell");
    ASSERT_FALSE(song.events.empty());
    for (int level : {1, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const float travel = PlayRules::TravelSeconds(level - 1);
        // Long enough for the last note to leave and the play to hand over.
        const double end = song.events.back().ms / 1000 + travel * 1.4 + 4 + 2;
        const ProgramRun r =
            play("auto", "william_tell", level, "1024x768",
                 std::string(PlayRules::kSongTimesHeader) + "\n" + std::to_string(end) + " quit\n", "--auto");
        ASSERT_EQ(r.status, 0) << r.log;
        const std::vector<AudioLine> audio = audioLog(r.dir / "audio.txt");
        double music = -1;
        std::vector<const AudioLine*> samples;
        for (const AudioLine& a : audio) {
            if (a.call == "playMusic" && a.path.find("/NeL_Data/") != std::string::npos && music < 0)
                music = a.seconds;
            if (a.call == "playEffect" && a.path.find("/NeL_Data/") != std::string::npos)
                samples.push_back(&a);
        }
        ASSERT_GE(music, 0) << "the song's music never started";
        ASSERT_EQ(samples.size(), song.events.size());
        // Due one travel time early, flown for the travel time and a frame, spawn and arrival rounded
        // up to frames; the whole-millisecond song clock may bring it up to 1 ms forward.
        std::vector<bool> used(samples.size(), false);
        int outside = 0;
        for (size_t i = 0; i < song.events.size(); ++i) {
            const double earliest = music + song.events[i].ms / 1000 + kFrameSeconds - 0.001 - 1e-6;
            const double latest = music + song.events[i].ms / 1000 + 3 * kFrameSeconds + 1e-6;
            bool found = false;
            for (size_t k = 0; k < samples.size() && !found; ++k) {
                if (used[k] || samples[k]->path != song.events[i].sample) continue;
                if (samples[k]->seconds >= earliest && samples[k]->seconds <= latest) used[k] = found = true;
            }
            if (!found && ++outside <= 5)
                ADD_FAILURE() << "event " << i << " (" << song.events[i].ms << " ms, "
                              << song.events[i].sample << ") did not sound within its window";
        }
        EXPECT_EQ(outside, 0);
        // No result screen in a demonstration: no rank sound, and the game moves on to the song select.
        EXPECT_EQ(countCalls(audio, "playEffect", "sound/rank_s_a.ogg") +
                      countCalls(audio, "playEffect", "sound/rank_b_c.ogg") +
                      countCalls(audio, "playEffect", "sound/rank_d_f.ogg"),
                  0u);
        EXPECT_GE(countCalls(audio, "playMusic", "sound/selectbgm.ogg"), 1u);
    }
}

// ---- Random play ----

// A small generator of our own, so a seed gives the same script on every standard library.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(state_ >> 33);
    }
    int below(int n) { return int(next() % uint32_t(n)); }
    double unit() { return next() / 2147483648.0; }

private:
    uint64_t state_;
};

// Touches, moves, lifts and cancels of up to ten fingers, most of them on the field near the judgment
// line and the rest anywhere (the pause button and the menus' buttons included), now and then the back
// key and a trip to the background, from the logo on.
std::string monkeyScript(uint64_t seed, int width, int height, double seconds) {
    Random rnd(seed);
    std::ostringstream s;
    bool down[10] = {};
    for (double t = 0.05; t < seconds; t += 0.01 + rnd.unit() * 0.1) {
        const int id = rnd.below(10);
        const bool field = rnd.below(10) < 7;
        const double x = rnd.unit() * width, y = (field ? 0.7 + 0.3 * rnd.unit() : rnd.unit()) * height;
        const int what = rnd.below(1000);
        if (what < 4) {
            s << t << " back\n";
        } else if (what < 6) {
            s << t << " suspend\n" << t + 0.3 + rnd.unit() << " resume\n";
            t += 1.4;
        } else if (!down[id] && what < 250) {
            // A tap: what presses a button.
            s << t << " down " << id << ' ' << x << ' ' << y << '\n'
              << t + 0.05 << " up " << id << ' ' << x << ' ' << y << '\n';
            t += 0.05;
        } else if (!down[id] && what < 550) {
            s << t << " down " << id << ' ' << x << ' ' << y << '\n';
            down[id] = true;
        } else if (down[id] && what < 800) {
            s << t << " move " << id << ' ' << x << ' ' << y << '\n';
        } else if (down[id]) {
            s << t << (what < 970 ? " up " : " cancel ") << id << ' ' << x << ' ' << y << '\n';
            down[id] = false;
        }
    }
    return s.str();
}

TEST(MonkeyE2E, RandomTouchesPausesAndTripsAwayNeverBringItDown) {
    if (!builtSongs()) GTEST_SKIP() << "no songs built in " << VK_RESOURCES_DIR;
    struct Case {
        uint64_t seed;
        const char* song;
        int level;
        int width, height;
    } cases[] = {
        {1, "william_tell", 3, 1024, 768},
        {2, "kleine_nachtmusik", 1, 800, 480},
        {3, "mountain_king", 2, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const ProgramRun r =
            play("monkey", c.song, c.level, size, monkeyScript(c.seed, c.width, c.height, 40));
        EXPECT_EQ(r.status, 0) << r.log.substr(r.log.size() > 4000 ? r.log.size() - 4000 : 0);
        EXPECT_EQ(r.log.find("runtime error"), std::string::npos);
        EXPECT_EQ(r.log.find("Sanitizer"), std::string::npos);
    }
}

} // namespace
