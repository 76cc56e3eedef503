// The whole game through the song select, headless: from the logo, START, the controls guide closed, a
// record change with the jog, a song turned to, level 3 and manual set, the first press of play showing
// how to play, then the song played with the perfect player's script, and back from the result screen to
// the select, whose panel shows rank S and the best score, as the save record keeps them. Once for a
// shipped song on record 2, once for a song of the player's own, imported onto record 3.
//
// The perfect script counts from the start of the song's music; a first run of the same touches finds
// when that is (the virtual clock makes every run alike), the second plays the song.
#include "e2e_support.h"

#include "engine/backend/headless/headless_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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
using e2e::differing;
using e2e::kBestRateAt;
using e2e::kBestScoreAt;
using e2e::readRgb;
using e2e::readText;
using e2e::recordInt;
using e2e::Region;
using e2e::RgbImage;
using e2e::shellQuoted;

constexpr double kFrame = 1.0 / 60;

// The touches of a run, in window pixels; positions are given in GL pixels (from the bottom left).
struct Script {
    int width, height;
    std::ostringstream text;
    double hs() const { return height / 768.0; }
    void touch(double seconds, const char* kind, double x, double y) {
        char line[96];
        std::snprintf(line, sizeof line, "%.4f %s 0 %.2f %.2f\n", seconds, kind, x, height - y);
        text << line;
    }
    void tap(double seconds, double fx, double fy) {
        touch(seconds, "down", fx * width, fy * height);
        touch(seconds + 0.05, "up", fx * width, fy * height);
    }
    // Down, then moves by (dx, dy) one frame apart, then up where it ended; answers the time it ends.
    double drag(double seconds, double x, double y, double dx, double dy, int moves) {
        touch(seconds, "down", x, y);
        for (int i = 1; i <= moves; ++i)
            touch(seconds + 1.2 * kFrame * i, "move", x + dx * i, y + dy * i);
        const double end = seconds + 1.2 * kFrame * (moves + 1);
        touch(end, "up", x + dx * moves, y + dy * moves);
        return end;
    }
};

// How the player reaches the song on the select.
struct Route {
    int jogDirection; // +1 up (next record), -1 down (previous)
    int turns;        // slots to turn on from the record's first one (0 or 1)
};

// From the logo to the press of play that starts the song; answers the time of that press.
double selectAndPlay(Script& s, const Route& route) {
    const double W = s.width, H = s.height, hs = s.hs();
    s.tap(2.0, 0.85, 0.10); // START
    s.tap(2.8, 0.92, 0.90); // close the controls guide
    // The jog: a swipe of 10 pixels an event; the record change is over within a second.
    s.drag(3.2, 0.60 * W, 0.15 * H, 0, 10 * route.jogDirection, 2);
    double t = 4.6;
    if (route.turns > 0) {
        // Downwards 8 pixels an event: the next slot comes down onto the centre line and is selected,
        // the release lets it snap there.
        s.drag(t, 0.2 * W, 0.8 * H, 0, -8, 30);
        t += 2.0;
    }
    // The dial to auto and back to manual.
    s.drag(t, 0.80 * W, 0.70 * H, 10, 0, 1);
    s.drag(t + 0.4, 0.80 * W, 0.70 * H, -10, 0, 1);
    // The knob from the middle stop past the right one: level 3.
    const double knobX = 0.93 * W - 110 * hs;
    s.drag(t + 0.8, knobX, 0.245 * H, 10 * hs, 0, 14);
    t += 1.8;
    // Play: the first press shows how to play; closed, the second starts the song.
    const double playX = (0.99 * W - 110 * hs) / W, playY = (0.02 * H + 55 * hs) / H;
    s.tap(t, playX, playY);
    s.tap(t + 0.6, 0.92, 0.80);
    s.tap(t + 1.2, playX, playY);
    return t + 1.2;
}

struct GameRun {
    int status = -1;
    std::string log;
};

GameRun runGame(const fs::path& dir, const std::string& resources, int width, int height,
                const std::string& script, const std::string& shots) {
    std::ofstream(dir / "input.txt") << script;
    const std::string command =
        std::string("'") + VK_PROGRAM + "' --headless --size " + std::to_string(width) + "x" +
        std::to_string(height) + " --resources '" + resources + "' --data-dir " + shellQuoted(dir / "data") +
        " --input " + shellQuoted(dir / "input.txt") +
        (shots.empty() ? "" : " --shot " + shots + " --shots " + shellQuoted(dir)) + " --audio-log " +
        shellQuoted(dir / "audio.txt") + " > " + shellQuoted(dir / "log.txt") + " 2>&1";
    GameRun r;
    r.status = std::system(command.c_str());
    r.log = readText(dir / "log.txt");
    return r;
}

// Seconds since the run started of the first start of a song's music, from the audio log; -1 if none.
double songMusicStart(const fs::path& audioLog) {
    std::istringstream in(readText(audioLog));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string seconds, call, path;
        fields >> seconds >> call >> path;
        if (call == "playMusic" && path.find("/NeL_Data/") != std::string::npos)
            return std::atof(seconds.c_str()) - double(vk::kHeadlessEpochMicros) / 1e6;
    }
    return -1;
}

size_t effectCount(const fs::path& audioLog, const std::string& tail) {
    std::istringstream in(readText(audioLog));
    std::string line;
    size_t n = 0;
    while (std::getline(in, line))
        n += line.find(" playEffect ") != std::string::npos && line.find(tail) != std::string::npos;
    return n;
}

// The perfect player's touches, moved to start at `offset`; resultAt gets the time its result screen is up.
std::string shiftedPerfectScript(const std::string& script, double offset, double& resultAt) {
    std::istringstream in(script);
    std::ostringstream out;
    std::string line;
    resultAt = -1;
    const std::string resultMark = "# the result screen from ";
    while (std::getline(in, line)) {
        if (line.rfind(resultMark, 0) == 0) resultAt = offset + std::atof(line.c_str() + resultMark.size());
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double seconds = 0;
        std::string kind, rest;
        fields >> seconds >> kind;
        if (kind == "quit") continue;
        std::getline(fields, rest);
        char head[64];
        std::snprintf(head, sizeof head, "%.4f %s", seconds + offset, kind.c_str());
        out << head << rest << "\n";
    }
    return out.str();
}

struct Case {
    const char* name;
    const char* song; // its folder name
    int number;       // its place in the catalogue: 10 × LP + slot
    Route route;
    bool imported;
    int width, height;
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name << " at " << c.width << "x" << c.height;
}

class SelectE2E : public ::testing::TestWithParam<Case> {};

TEST_P(SelectE2E, FromTheLogoThroughTheSelectToAPerfectPlayAndBack) {
    const Case c = GetParam();
    std::string resources = VK_RESOURCES_DIR;
    if (!fs::exists(fs::path(resources) / "NeL_Data/list.xml") ||
        !fs::exists(fs::path(resources) / "image/bg_select.png"))
        GTEST_SKIP() << "no songs or art built in " << resources;
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const fs::path out = fs::path(VK_E2E_OUT) / "select" / (std::string(c.name) + "-" + size);
    fs::remove_all(out);
    fs::create_directories(out);

    if (c.imported) {
        // A resources tree of links to the built one, with catalogue files and folders of its own, and the
        // player's song imported into it.
        const fs::path tree = out / "resources";
        for (const auto& entry : fs::recursive_directory_iterator(resources)) {
            const fs::path to = tree / fs::relative(entry.path(), resources);
            if (entry.is_directory()) {
                fs::create_directories(to);
            } else if (entry.path().extension() == ".xml") {
                fs::copy_file(entry.path(), to);
            } else {
                fs::create_symlink(entry.path(), to);
            }
        }
        resources = tree.string();
        const std::string import = std::string("'") + VKCHART_EXE + "' import '" + VK_TEST_DATA_DIR +
                                   "/tools/golden.mid' --name " + c.song +
                                   " --title 'My Golden Tune' --track 2 --onset-delay 1 --resources '" +
                                   resources + "' > " + shellQuoted(out / "import.txt") + " 2>&1";
        ASSERT_EQ(std::system(import.c_str()), 0) << readText(out / "import.txt");
    }

    const fs::path plan = out / "perfect.txt";
    const std::string perfect = std::string("'") + VKCHART_EXE + "' perfect " + c.song +
                                " --level 3 --size " + size + " --resources '" + resources + "' -o " +
                                shellQuoted(plan) + " 2> " + shellQuoted(out / "perfect.err");
    ASSERT_EQ(std::system(perfect.c_str()), 0) << readText(out / "perfect.err");

    // Run 1: up to the play, to find when the song's music starts.
    const fs::path first = out / "timing";
    fs::create_directories(first / "data");
    Script s1{c.width, c.height, {}};
    const double playAt = selectAndPlay(s1, c.route);
    s1.text << playAt + 3 << " quit\n";
    ASSERT_EQ(runGame(first, resources, c.width, c.height, s1.text.str(), "").status, 0)
        << readText(first / "log.txt");
    const double musicAt = songMusicStart(first / "audio.txt");
    ASSERT_GT(musicAt, playAt) << "the song did not start: " << readText(first / "log.txt");

    // Run 2: the same, the perfect play, the result screen's button back to the song list.
    const fs::path second = out / "play";
    fs::create_directories(second / "data");
    Script s2{c.width, c.height, {}};
    selectAndPlay(s2, c.route);
    const double beforePlay = playAt - 0.4;
    double resultAt = -1;
    s2.text << shiftedPerfectScript(readText(plan), musicAt, resultAt);
    ASSERT_GT(resultAt, musicAt);
    s2.tap(resultAt + 1.0, 0.30, 0.13);
    const double backAt = resultAt + 3.0;
    s2.text << backAt + 0.2 << " quit\n";
    char shots[64];
    std::snprintf(shots, sizeof shots, "%.3f,%.3f,%.3f", beforePlay, resultAt + 0.5, backAt);
    const GameRun played = runGame(second, resources, c.width, c.height, s2.text.str(), shots);
    ASSERT_EQ(played.status, 0) << played.log;

    const fs::path audio = second / "audio.txt";
    EXPECT_EQ(effectCount(audio, "sound/rank_s_a.ogg"), 1u) << "no rank S fanfare";
    EXPECT_EQ(effectCount(audio, "sound/rank_b_c.ogg") + effectCount(audio, "sound/rank_d_f.ogg"), 0u);
    const std::string record = readText(second / "data" / "newData.dat");
    ASSERT_EQ(record.size(), 484u);
    EXPECT_EQ(recordInt(record, kBestRateAt + 4 * c.number), 100) << "the song's own row";
    const int32_t best = recordInt(record, kBestScoreAt + 4 * c.number);
    EXPECT_GT(best, 0);
    EXPECT_EQ(record[204], 0) << "how to play was shown once";
    EXPECT_EQ(record[205], 1) << "the guide was closed";
    for (int i = 0; i < 50; ++i) {
        if (i == c.number) continue;
        EXPECT_EQ(recordInt(record, kBestRateAt + 4 * i), -1) << "song " << i << " got a best";
    }

    // The panel after the return shows a letter and the score where, before the play, it showed neither;
    // and it is the very panel a save record with those bests shows.
    char name[64];
    std::snprintf(name, sizeof name, "shot-%07.3f.png", beforePlay);
    const RgbImage before = readRgb(second / name);
    std::snprintf(name, sizeof name, "shot-%07.3f.png", backAt);
    const RgbImage after = readRgb(second / name);
    ASSERT_EQ(before.width, c.width) << name;
    ASSERT_EQ(after.width, c.width) << name;
    const Region rank{0.91, 0.37, 0.99, 0.48}, score{0.60, 0.39, 0.72, 0.45};
    EXPECT_GT(differing(before, after, rank), 50) << "no rank letter appeared";
    EXPECT_GT(differing(before, after, score), 50) << "no best score appeared";

    // Run 3: a fresh start with the bests already saved, to the same song.
    const fs::path third = out / "reference";
    fs::create_directories(third / "data");
    std::string saved = record;
    saved[205] = 0; // the guide again, as on a first start, so the same touches reach the same place
    saved[204] = 1;
    std::ofstream(third / "data" / "newData.dat", std::ios::binary) << saved;
    Script s3{c.width, c.height, {}};
    selectAndPlay(s3, c.route);
    s3.text << beforePlay + 0.3 << " quit\n";
    char shot3[32];
    std::snprintf(shot3, sizeof shot3, "%.3f", beforePlay);
    ASSERT_EQ(runGame(third, resources, c.width, c.height, s3.text.str(), shot3).status, 0);
    std::snprintf(name, sizeof name, "shot-%07.3f.png", beforePlay);
    const RgbImage reference = readRgb(third / name);
    ASSERT_EQ(reference.width, c.width);
    EXPECT_EQ(differing(reference, after, rank), 0)
        << "the panel's letter is not the S of a best rate of 100";
    EXPECT_EQ(differing(reference, after, score), 0) << "the panel's score is not the saved best";
}

INSTANTIATE_TEST_SUITE_P(Songs, SelectE2E,
                         ::testing::Values(Case{"shipped", "entertainer", 11, {+1, 1}, false, 1024, 768},
                                           Case{"shipped", "entertainer", 11, {+1, 1}, false, 800, 480},
                                           Case{"imported", "my_golden_tune", 20, {-1, 0}, true, 1024, 768}),
                         [](const auto& info) {
                             return std::string(info.param.name) + "_" + std::to_string(info.param.width) +
                                    "_" + std::to_string(info.param.height);
                         });

} // namespace
