// The whole way from the title to a result on the keyboard alone, headless: Return on the title, Return
// to close the controls guide, Escape back to the title and Return again; on the select Page Up, Page
// Down and Page Down (round to record 2), Up, Up and Down (slot 1: song 11), Right, Left and Right (level
// 3); Return shows how to play, Return closes it, Return plays. No lane key is pressed, so the gauge runs
// out and the game-over result comes, with the song's row in the save record.
#include "e2e_support.h"

#include <gtest/gtest.h>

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
using e2e::readRgb;
using e2e::readText;
using e2e::recordInt;
using e2e::RgbImage;
using e2e::shellQuoted;

// The save record's flags: whether how to play is still to be shown, and whether the guide was seen.
constexpr int kShowPlayHelpAt = 204, kGuideSeenAt = 205;
constexpr int kSong = 11; // record 2, slot 1
constexpr const char* kSongMusic = "/NeL_Data/entertainer/";

// What the player presses, in order: an SDL key name, or the back key.
struct Press {
    double seconds;
    const char* key; // null: the back key (Escape)
};
constexpr Press kRoute[] = {
    {2.0, "Return"},                                        // START
    {2.8, "Return"},                                        // the controls guide closes
    {3.3, nullptr},                                         // home
    {4.2, "Return"},                                        // START again: no guide this time
    {5.0, "PageUp"},  {6.0, "PageDown"}, {7.0, "PageDown"}, // records 2, 1, and round to 2
    {8.0, "Up"},      {8.1, "Up"},       {8.2, "Down"},     // slot 2 aimed at, then back to 1
    {10.0, "Right"},  {10.2, "Left"},    {10.4, "Right"},   // level 3, 2, 3
    {10.8, "Return"},                                       // how to play
    {11.4, "Return"},                                       // closed
    {12.0, "Return"},                                       // the song starts
};
constexpr double kBeforeLevels = 9.9, kAfterLevels = 10.7;
constexpr double kQuitAt = 40;

std::string script() {
    std::ostringstream out;
    char line[64];
    for (const Press& p : kRoute) {
        if (!p.key) {
            std::snprintf(line, sizeof line, "%.3f back\n", p.seconds);
        } else {
            std::snprintf(line, sizeof line, "%.3f key down %s\n%.3f key up %s\n", p.seconds, p.key,
                          p.seconds + 0.05, p.key);
        }
        out << line;
    }
    out << kQuitAt << " quit\n";
    return out.str();
}

// How many audio calls of a kind name a path containing `part`.
size_t calls(const std::string& audioLog, const std::string& kind, const std::string& part) {
    std::istringstream in(audioLog);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line))
        n += line.find(" " + kind + " ") != std::string::npos && line.find(part) != std::string::npos;
    return n;
}

std::string shotName(double seconds) {
    char name[32];
    std::snprintf(name, sizeof name, "shot-%07.3f.png", seconds);
    return name;
}

class SelectKeysE2E : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SelectKeysE2E, FromTheTitleToAResultOnTheKeyboardAlone) {
    const auto [width, height] = GetParam();
    const std::string resources = VK_RESOURCES_DIR;
    if (!fs::exists(fs::path(resources) / "NeL_Data/list.xml") ||
        !fs::exists(fs::path(resources) / "image/bg_select.png"))
        GTEST_SKIP() << "no songs or art built in " << resources;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const fs::path dir = fs::path(VK_E2E_OUT) / "select_keys" / size;
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::ofstream(dir / "input.txt") << script();
    char shots[32];
    std::snprintf(shots, sizeof shots, "%.3f,%.3f", kBeforeLevels, kAfterLevels);
    const std::string command =
        std::string("'") + VK_PROGRAM + "' --headless --size " + size + " --resources '" + resources +
        "' --data-dir " + shellQuoted(dir / "data") + " --input " + shellQuoted(dir / "input.txt") +
        " --shot " + shots + " --shots " + shellQuoted(dir) + " --audio-log " +
        shellQuoted(dir / "audio.txt") + " > " + shellQuoted(dir / "log.txt") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readText(dir / "log.txt");

    const std::string audio = readText(dir / "audio.txt");
    EXPECT_EQ(calls(audio, "playMusic", "sound/selectbgm.ogg"), 2u) << "Escape did not lead home and back";
    EXPECT_EQ(calls(audio, "playEffect", "sound/knob.ogg"), 3u) << "three record changes";
    EXPECT_EQ(calls(audio, "playMusic", kSongMusic), 1u) << "not song 11 on record 2";
    EXPECT_EQ(calls(audio, "playEffect", "sound/rank_d_f.ogg"), 1u) << "no result screen";

    const std::string record = readText(dir / "data" / "newData.dat");
    ASSERT_EQ(record.size(), 484u);
    EXPECT_EQ(record[kShowPlayHelpAt], 0) << "how to play was shown";
    EXPECT_EQ(record[kGuideSeenAt], 1) << "the guide was closed";
    for (int song = 0; song < 50; ++song)
        EXPECT_EQ(recordInt(record, kBestRateAt + 4 * song), song == kSong ? 0 : -1) << "song " << song;

    // The level keys moved the light from label 2 to label 3 and left label 1 alone.
    const RgbImage before = readRgb(dir / shotName(kBeforeLevels)),
                   after = readRgb(dir / shotName(kAfterLevels));
    ASSERT_EQ(before.width, width);
    ASSERT_EQ(after.width, width);
    const double labelBottom = 0.29, labelTop = 0.36;
    EXPECT_GT(differing(before, after, {0.88, labelBottom, 0.97, labelTop}), 50) << "label 3 did not light";
    EXPECT_GT(differing(before, after, {0.79, labelBottom, 0.86, labelTop}), 50) << "label 2 is still lit";
    EXPECT_EQ(differing(before, after, {0.66, labelBottom, 0.76, labelTop}), 0) << "label 1 changed";
}

INSTANTIATE_TEST_SUITE_P(Windows, SelectKeysE2E, ::testing::Values(std::pair{1024, 768}, std::pair{800, 480}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

} // namespace
