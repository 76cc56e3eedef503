// settings.ini: what the reader takes, what it refuses (each refusal keeps the default and is named
// once), and that the writer's file reads back as the same settings.
#include "platform/linux/desktop_settings.h"
#include "engine/backend/common/key_names.h"
#include "tests/support/backend_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vk {
namespace {

DesktopSettings parsed(const std::string& text, std::vector<std::string>& problems) {
    DesktopSettings s;
    parseSettings(text, s, problems);
    return s;
}

TEST(DesktopSettings, WrittenFileReadsBackTheSame) {
    DesktopSettings custom;
    custom.keys.lanes[0] = {'a', 's', ';', 'l'};
    custom.keys.fever = {keys::kSpace};
    custom.offsetMs = -35;
    custom.fullscreen = true;
    custom.width = 1920, custom.height = 1080;
    for (const DesktopSettings& s : {DesktopSettings{}, custom}) {
        std::vector<std::string> problems;
        const DesktopSettings back = parsed(formatSettings(s), problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
        EXPECT_TRUE(back == s) << formatSettings(s);
    }
}

TEST(DesktopSettings, ReadsTheKeysAsThePlayerWritesThem) {
    std::vector<std::string> problems;
    const DesktopSettings s = parsed("[Keys]\n"
                                     "  LANES4 =  a ,s,  Left Shift ,Right Ctrl  # remapped\r\n"
                                     "fever=Tab\n"
                                     "[audio]\n"
                                     "offset_ms = +40\n"
                                     "[window]\n"
                                     "fullscreen = YES\n"
                                     "width = 480\n"
                                     "height = 320\n",
                                     problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(s.keys.lanesFor(4), (std::vector<KeyCode>{'a', 's', keys::kLeftShift, (1 << 30) | 228}));
    EXPECT_EQ(s.keys.lanesFor(5), KeyBindings::defaults().lanesFor(5));
    EXPECT_EQ(s.keys.fever, (std::vector<KeyCode>{keys::kTab}));
    EXPECT_EQ(s.offsetMs, 40);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.width, 480);
    EXPECT_EQ(s.height, 320);
}

// Each line is refused with one problem naming its line, and what it tried to set keeps its default.
TEST(DesktopSettings, EachBadLineIsNamedOnceAndKeepsTheDefault) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"[keys]\nlanes4 = D, F, J\n", "line 2: bad value 'D, F, J' for keys.lanes4"},
        {"[keys]\nlanes4 = D, F, J, K, L\n", "bad value"},
        {"[keys]\nlanes4 = D, D, J, K\n", "bad value"},       // one key for two lanes
        {"[keys]\nlanes5 = D, F, Nope, J, K\n", "bad value"}, // no such key
        // SDL reads an over-long "S" as capital S, a code no key sends: a dead lane.
        {"[keys]\nlanes6 = \xc1S, D, F, S, K, L\n", "bad value"},
        {"[keys]\nfever = \xe0\x81\x93\n", "bad value"},
        {"[keys]\nlanes4 = D, F, Escape, K\n", "bad value"}, // back is the game's
        {"[keys]\nfever = Return\n", "bad value"},           // so is Enter
        {"[keys]\nfever =\n", "bad value"},
        {"[keys]\nlanes7 = A, B, C, D, E, F, G\n", "unknown setting 'keys.lanes7'"},
        {"[audio]\noffset_ms = 1001\n", "bad value '1001' for audio.offset_ms"},
        {"[audio]\noffset_ms = 4O\n", "bad value"},
        {"[audio]\noffset_ms = 99999999999999\n", "bad value"},
        {"[window]\nwidth = 479\n", "bad value '479' for window.width"},
        {"[window]\nheight = 0x200\n", "bad value"},
        {"[window]\nfullscreen = maybe\n", "bad value"},
        {"volume = 3\n", "line 1: unknown setting 'volume'"},
        {"[sound]\nvolume = 3\noffset_ms = 5\n", "line 1: unknown section '[sound]'"},
        {"[keys\n", "line 1: bad section"},
        {"[window]\nfullscreen\n", "line 2: expected name = value"},
        {"[audio]\noffset_ms = \x01\xff\n", "bad value '?"
                                            "?'"}, // raw bytes stay out of the log
    };
    const DesktopSettings defaults;
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        const DesktopSettings s = parsed(c.text, problems);
        ASSERT_EQ(problems.size(), 1u) << c.text;
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        EXPECT_TRUE(s == defaults) << c.text;
    }
}

// A key name is taken only when the key it names is called by that name, so what the game writes its
// next start reads back the same.
TEST(DesktopSettings, KeyNamesAreTakenOnlyWhenTheyReadBackTheSame) {
    const struct {
        const char* name;
        KeyCode key; // 0: refused
    } cases[] = {
        {"d", 'd'},
        {"D", 'd'},
        {"left SHIFT", keys::kLeftShift},
        {"Keypad Enter", keys::kKeypadEnter},
        {"\xc3\xbc", 0xFC}, // a key of its own on German keyboards
        {"\xc1\x44", 0},    // an over-long "D"
        {"\xc1S", 0},
        {"\xf0\x80\x81\x93", 0},
        {"Nope", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyCode key = 7;
        EXPECT_EQ(keyFromName(c.name, key), c.key != 0);
        EXPECT_EQ(key, c.key != 0 ? c.key : 7);
    }

    std::vector<std::string> problems;
    const DesktopSettings s = parsed("[keys]\nlanes4=\xc1"
                                     "D,F,J,K",
                                     problems);
    EXPECT_EQ(problems.size(), 1u);
    std::vector<std::string> again;
    EXPECT_TRUE(parsed(formatSettings(s), again) == s);
    EXPECT_TRUE(again.empty()) << again.front();
}

// A setting given twice is named: the last one counts, as before, but no longer silently.
TEST(DesktopSettings, ASettingGivenTwiceIsNamed) {
    std::vector<std::string> problems;
    const DesktopSettings s = parsed("[keys]\nlanes4 = A, S, D, F\n[window]\nwidth = 800\n"
                                     "[Keys]\nLANES4 = Q, W, E, R\n",
                                     problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("line 6: keys.lanes4 is given again (first on line 2)"), std::string::npos)
        << problems[0];
    EXPECT_EQ(s.keys.lanesFor(4), (std::vector<KeyCode>{'q', 'w', 'e', 'r'}));
    EXPECT_EQ(s.width, 800);
}

// A settings.ini that is there but cannot be read (a folder, or one of mode 000 for an ordinary user) is
// named once and left as it is: the defaults are used and nothing is written over it.
TEST(DesktopSettings, ASettingsFileThatCannotBeReadIsNamedAndKept) {
    test::ScratchDir dir("settings-folder");
    const std::string path = dir.file(kSettingsFileName);
    std::filesystem::create_directories(path + "/kept");
    testing::LogCapture log;
    DesktopSettings s;
    s.width = 800;
    const SettingsLoad load = loadSettings(path, s);
    EXPECT_FALSE(load.found);
    EXPECT_TRUE(load.unreadable);
    EXPECT_EQ(s.width, 800);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(path), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("Is a directory"), std::string::npos) << log.lines()[0];
}

TEST(DesktopSettings, AFileFarTooLargeIsNoSettingsFile) {
    std::vector<std::string> problems;
    const DesktopSettings s =
        parsed("[audio]\noffset_ms = 5\n" + std::string(kMaxSettingsBytes, '#'), problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_FALSE(s.offsetMs.has_value());
}

TEST(DesktopSettings, LoadReportsEachProblemOnceWithTheFileName) {
    test::ScratchDir dir("settings");
    const std::string path = dir.file(kSettingsFileName);
    testing::LogCapture log;
    DesktopSettings s;
    EXPECT_FALSE(loadSettings(path, s).found); // none yet: nothing to say
    EXPECT_TRUE(log.lines().empty());

    std::ofstream(path) << "[audio]\noffset_ms = 12\nbogus = 1\n[window]\nwidth = 1\n";
    const SettingsLoad load = loadSettings(path, s);
    EXPECT_TRUE(load.found);
    EXPECT_TRUE(load.repaired);
    EXPECT_EQ(s.offsetMs, 12);
    EXPECT_EQ(s.width, 1024);
    EXPECT_EQ(log.count(path), 2u);
    EXPECT_EQ(log.count("bogus"), 1u);

    // Written back, the file has lost its problems and keeps what was good.
    ASSERT_TRUE(saveSettings(path, s));
    log.clear();
    DesktopSettings again;
    EXPECT_FALSE(loadSettings(path, again).repaired);
    EXPECT_TRUE(again == s);
    EXPECT_TRUE(log.lines().empty());
}

TEST(DesktopSettings, ManyProblemsAreCountedNotListed) {
    test::ScratchDir dir("settings-many");
    const std::string path = dir.file(kSettingsFileName);
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "junk\n";
    std::ofstream(path) << text;
    testing::LogCapture log;
    DesktopSettings s;
    loadSettings(path, s);
    EXPECT_EQ(log.lines().size(), kMaxSettingsProblems + 1);
    EXPECT_EQ(log.count("40 more problems"), 1u);
}

} // namespace
} // namespace vk
