// The input-script parser: every kind of line it accepts, and every kind it refuses with a message
// that names the line.
#include "engine/backend/headless/input_script.h"
#include "engine/core/keys.h"
#include "tests/support/backend_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace vk {
namespace {

using Kind = InputEvent::Kind;

TEST(InputScript, ReadsEveryKindOfLine) {
    const char* text = "# a tap and a drag\n"
                       "0.5 down 0 100 200\n"
                       "0.55   move\t0 110.5 190   # trailing comment\n"
                       "\n"
                       "0.6 up 0 120 180\n"
                       "1 cancel 9 -5 0.25\n"
                       "2.000001 back\n"
                       "3 suspend\r\n"
                       "4 resume\n"
                       "5 quit";
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(parseInputScript(text, "s.txt", events, error)) << error;
    struct Want {
        int64_t at;
        Kind kind;
        int id;
        float x, y;
        int line;
    };
    // Events that carry no touch still have their id and position checked, and these must be zero.
    // The cancel line uses 9, the highest id accepted, and a negative x, which is allowed because
    // a position may lie outside the window.
    const Want want[] = {
        {500000, Kind::TouchDown, 0, 100, 200, 2}, {550000, Kind::TouchMove, 0, 110.5f, 190, 3},
        {600000, Kind::TouchUp, 0, 120, 180, 5},   {1000000, Kind::TouchCancel, 9, -5, 0.25f, 6},
        {2000001, Kind::Back, 0, 0, 0, 7},         {3000000, Kind::Suspend, 0, 0, 0, 8},
        {4000000, Kind::Resume, 0, 0, 0, 9},       {5000000, Kind::Quit, 0, 0, 0, 10},
    };
    // This has to stop the test on a mismatch, because the loop below runs to events.size() and
    // would read past the end of want if the parser returned too many.
    ASSERT_EQ(events.size(), std::size(want));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].atMicros, want[i].at) << i;
        EXPECT_EQ(events[i].event.kind, want[i].kind) << i;
        EXPECT_EQ(events[i].event.touchId, want[i].id) << i;
        EXPECT_FLOAT_EQ(events[i].event.window.x, want[i].x) << i;
        EXPECT_FLOAT_EQ(events[i].event.window.y, want[i].y) << i;
        EXPECT_EQ(events[i].line, want[i].line) << i;
    }
}

// A key name is the rest of the line up to the comment, so it may hold a space, as "left shift"
// does. Letters map to the lower-case code: "D" gives 'd'. The first two lines share the time 0.5,
// so equal times are accepted and keep their order. In the last line the first "up" is the action
// and the second is the arrow key.
TEST(InputScript, ReadsKeysBySdlName) {
    const char* text = "0.5 key down D\n"
                       "0.5 key down left shift   # names are matched without case\n"
                       "0.6 key up Left Shift\n"
                       "0.7 key down Space\n"
                       "0.8 key down Return\n"
                       "0.9 key up Up\n";
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(parseInputScript(text, "s.txt", events, error)) << error;
    const std::pair<Kind, KeyCode> want[] = {
        {Kind::KeyDown, 'd'},          {Kind::KeyDown, keys::kLeftShift}, {Kind::KeyUp, keys::kLeftShift},
        {Kind::KeyDown, keys::kSpace}, {Kind::KeyDown, keys::kReturn},    {Kind::KeyUp, keys::kUp},
    };
    ASSERT_EQ(events.size(), std::size(want));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].event.kind, want[i].first) << i;
        EXPECT_EQ(events[i].event.key, want[i].second) << i;
    }
}

// A script without events is a success with an empty list, not an error, so a caller can't take an
// empty result as a sign of failure.
TEST(InputScript, EmptyAndCommentOnlyScriptsHaveNoEvents) {
    for (const char* text : {"", "\n\n", "# nothing\n   # at all\n"}) {
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_TRUE(parseInputScript(text, "s", events, error)) << text;
        EXPECT_TRUE(events.empty());
    }
}

TEST(InputScript, RefusesBadLinesNamingThem) {
    struct Case {
        const char* line;
        const char* says; // part of the message after "s.txt:2: "
    };
    // Some rows mark the edges of the grammar. Times take no exponent, yet "1." is a good time, so
    // that row fails on the missing event instead. Event names are case-sensitive, unlike key
    // names. The words of a key name are joined again with one space, which is why two spaces
    // between "Left" and "Shiftt" come back as one.
    const Case cases[] = {
        {"soon down 0 1 2", "bad time 'soon'"},
        {"-1 back", "bad time '-1'"},
        {"1e3 back", "bad time '1e3'"},
        {"1,5 back", "bad time '1,5'"},
        {"nan back", "bad time 'nan'"},
        {"99999999 back", "bad time '99999999'"},
        {"1.", "missing event"},
        {"1 jump", "unknown event 'jump'"},
        {"1 DOWN 0 1 2", "unknown event 'DOWN'"},
        {"1 down 0 1", "down needs <id> <x> <y>"},
        {"1 move", "move needs <id> <x> <y>"},
        {"1 down 0 1 2 3", "unexpected '3' after down"},
        {"1 back now", "unexpected 'now' after back"},
        {"1 down 10 1 2", "bad touch id '10'"},
        {"1 down -1 1 2", "bad touch id '-1'"},
        {"1 down a 1 2", "bad touch id 'a'"},
        {"1 down 1.5 1 2", "bad touch id '1.5'"},
        {"1 up 0 x 2", "bad x 'x'"},
        {"1 up 0 1 inf", "bad y 'inf'"},
        {"1 up 0 1 2px", "bad y '2px'"},
        {"1 up 0 1e400 2", "bad x '1e400'"},
        {"1 key", "key needs down or up and a key name"},
        {"1 key down", "key needs down or up and a key name"},
        {"1 key press D", "expected down or up after key, found 'press'"},
        {"1 key down Dee", "unknown key 'Dee'"},
        {"1 key up Left  Shiftt", "unknown key 'Left Shiftt'"},
        {"1 key down Escape", "Escape is the back key"},
    };
    for (const Case& c : cases) {
        // The list starts with one event so that a change can be seen. "0 back" is valid and is
        // read before the bad line; had it been added straight to the output, the size would be 2
        // instead of 1.
        std::vector<ScriptEvent> events{ScriptEvent{}};
        std::string error;
        const std::string text = std::string("0 back\n") + c.line + "\n3 quit\n";
        EXPECT_FALSE(parseInputScript(text, "s.txt", events, error)) << c.line;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // "starts with" test.
        EXPECT_EQ(error.rfind("s.txt:2: ", 0), 0u) << c.line << " -> " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.line << " -> " << error;
        EXPECT_EQ(events.size(), 1u) << "a refused script leaves the output as it was";
    }
}

// A script is outside input: whatever a field holds, the message echoes a short, printable prefix of it
// and goes on to say what was expected.
TEST(InputScript, EchoedFieldsAreShortAndPrintable) {
    const std::string huge(1 << 20, '7');
    struct Case {
        const char* name;
        std::string line;
        std::string says;
    };
    // One '?' replaces each unprintable byte, so ESC, 0xFF and 0x01 give three of them, while the
    // printable "[2J" stays. Echoes stop after 64 characters and add "...". The escaped question
    // marks keep the compiler from reading two of them and the quote as a trigraph. The zero-byte
    // row passes a length because a plain C string would end at that byte.
    const Case cases[] = {
        {"a megabyte of time", huge + " back", "bad time '" + huge.substr(0, 64) + "...' (seconds, 0 to "},
        {"raw bytes as the event", "1 \x1b[2J\xff\x01", "unknown event '?[2J\?\?' (expected down"},
        {"a zero byte in the touch id", std::string("1 down 4\0 1 2", 14), "bad touch id '4?' (0 to 9)"},
        {"a long extra word", "1 back " + std::string(100, 'z'),
         "unexpected '" + std::string(64, 'z') + "...' after back"},
        {"a long binary y", "1 up 0 1 " + std::string(70, '\x80'), "bad y '" + std::string(64, '?') + "...'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(parseInputScript(c.line + "\n", "s.txt", events, error));
        EXPECT_EQ(error.rfind("s.txt:1: " + c.says, 0), 0u) << error;
        EXPECT_LT(error.size(), 200u);
        // Both limits are needed whichever way char is signed: a byte from 0x80 up is negative and
        // fails the first, or is large and fails the second.
        EXPECT_TRUE(std::all_of(error.begin(), error.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; }))
            << error;
    }
}

TEST(InputScript, LoadsFilesAndNamesOnesThatCannotBeRead) {
    test::ScratchDir dir("script");
    const std::string path = dir.file("in.txt");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // loader opens the file.
    std::ofstream(path) << "0.25 down 3 10 20\n0.5 up 3 10 20\n";
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(loadInputScript(path, events, error)) << error;
    EXPECT_EQ(events.size(), 2u);

    std::ofstream(path) << "0.25 down 3 10 20\n0.5 hop\n";
    EXPECT_FALSE(loadInputScript(path, events, error));
    // The error begins with the path just as the caller gave it, then the line number.
    EXPECT_EQ(error.rfind(path + ":2: ", 0), 0u) << error;

    // A folder is tried as well as a missing file because on Linux opening a folder for reading
    // can succeed, with only the read failing.
    for (const std::string& bad : {dir.file("missing.txt"), dir.path().string()}) {
        EXPECT_FALSE(loadInputScript(bad, events, error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

} // namespace
} // namespace vk
