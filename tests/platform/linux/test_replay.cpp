// Replay files: what the writer writes the reader reads back the same, and any damage is refused whole
// with the line it is on.
#include "platform/linux/replay.h"

#include "tests/support/backend_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <string>

namespace vk {
namespace {

using Kind = InputEvent::Kind;

// A recording with values that are easy to lose in text: a negative offset, fractional and
// negative coordinates, an empty frame and uneven frame times. DamageIsRefusedWithItsLine searches
// for pieces of its written form, so changing a value here means changing the matching case there.
Replay sample() {
    Replay r;
    r.song = "ode_to_joy";
    r.level = 3;
    r.width = 800, r.height = 480;
    r.offsetMs = -12;
    // Written as character codes, so this lane set appears in the file as "keys4 97 115 107 108".
    r.keys.lanes[0] = {'a', 's', 'k', 'l'};
    r.startMicros = 1'700'000'001'234'567;
    // The reader refuses a recording whose first frame is not at 0.
    r.frames.push_back({0, {}});
    ReplayFrame f{16'667, {}};
    // 0.1f has no exact binary value, so the writer must give enough digits for the reader to
    // arrive at the same float.
    f.events.push_back({Kind::TouchDown, 3, {512.25f, 0.1f}});
    f.events.push_back({Kind::KeyDown, 0, {}, keys::kLeftShift});
    f.events.push_back({Kind::Back, 0, {}});
    r.frames.push_back(f);
    ReplayFrame g{29'001, {}}; // a desktop frame: not one interval after the last
    g.events.push_back({Kind::TouchUp, 3, {-4.5f, 1.0e5f}});
    g.events.push_back({Kind::KeyUp, 0, {}, 'd'});
    g.events.push_back({Kind::Suspend, 0, {}});
    g.events.push_back({Kind::Resume, 0, {}});
    r.frames.push_back(g);
    r.result = {25200, 200, 8, 1, 1, 0, 150, "A"};
    return r;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Coordinates are compared exactly, with no tolerance, because a replay must give the game the
// very same input. The sizes are compared first to keep the indexing in range.
bool sameEvents(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].touchId != b[i].touchId || a[i].key != b[i].key ||
            a[i].window.x != b[i].window.x || a[i].window.y != b[i].window.y)
            return false;
    return true;
}

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
    const Replay r = sample();
    const std::string text = formatReplay(r);
    Replay back;
    std::string error;
    ASSERT_TRUE(parseReplay(text, back, error)) << error << "\n" << text;
    EXPECT_EQ(back.song, r.song);
    EXPECT_EQ(back.level, r.level);
    EXPECT_EQ(back.width, r.width);
    EXPECT_EQ(back.height, r.height);
    EXPECT_EQ(back.offsetMs, r.offsetMs);
    EXPECT_TRUE(back.keys == r.keys);
    EXPECT_EQ(back.startMicros, r.startMicros);
    // The loop below indexes both lists, so a difference in length has to stop the test here.
    ASSERT_EQ(back.frames.size(), r.frames.size());
    for (size_t i = 0; i < r.frames.size(); ++i) {
        EXPECT_EQ(back.frames[i].micros, r.frames[i].micros);
        EXPECT_TRUE(sameEvents(back.frames[i].events, r.frames[i].events)) << "frame " << i;
    }
    EXPECT_TRUE(back.result == r.result);
    // Writing the parsed replay again must give identical text, which also covers any written
    // field the comparisons above leave out.
    EXPECT_EQ(formatReplay(back), text);
}

// Plays named alike (the headless clock starts every run at the same second) each get a file of their
// own: a name taken gains a counter, past any count, and no file is ever replaced.
TEST(ReplayFile, ANameTakenGainsACounterAndNoFileIsReplaced) {
    test::ScratchDir dir("replay-names");
    const std::string replays = dir.file("replays");
    Replay r = sample();
    const std::string first = writeReplayFile(replays, r);
    ASSERT_FALSE(first.empty());
    // The first file carries no counter, so its path without ".txt" is the stem that the numbered
    // names build on.
    const std::string base = first.substr(0, first.size() - std::string(".txt").size());
    // The next 998 names are taken already: the next plays come after them.
    for (int n = 2; n < 1000; ++n)
        std::ofstream(base + "-" + std::to_string(n) + ".txt") << "taken " << n;
    std::vector<std::string> written;
    // The scores differ so that each file can be matched to the write that made it.
    for (int score : {1, 2}) {
        r.result.score = score;
        written.push_back(writeReplayFile(replays, r));
    }
    // Names -2 to -999 are taken, so the counter has to go on into four digits: -1000, then -1001.
    EXPECT_EQ(written, (std::vector<std::string>{base + "-1000.txt", base + "-1001.txt"}));
    for (int n = 2; n < 1000; ++n)
        ASSERT_EQ(readText(base + "-" + std::to_string(n) + ".txt"), "taken " + std::to_string(n));
    for (int score : {1, 2}) {
        Replay back;
        std::string error;
        ASSERT_TRUE(parseReplay(readText(written[size_t(score - 1)]), back, error)) << error;
        EXPECT_EQ(back.result.score, score);
    }
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(replays))
        files += entry.path().extension() == ".txt";
    // One first file, 998 taken names and two later plays make 1001.
    EXPECT_EQ(files, 1001u) << "no temporary is left";
}

// Each damage, made to the sample's text, is refused with its line.
TEST(ReplayFile, DamageIsRefusedWithItsLine) {
    const std::string good = formatReplay(sample());
    // Changes the first occurrence only. A piece missing from the sample fails the test, so a case
    // cannot pass on text that was never damaged.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"empty", "", "line 1: not a replay"},
        {"another program's file", "hello\n", "line 1: not a replay"},
        {"a later version", replaced("vinylkeys-replay 1", "vinylkeys-replay 2"), "version '2'"},
        {"a song name that is a path", replaced("song ode_to_joy", "song ../../etc"), "bad song name"},
        {"level 4", replaced("level 3", "level 4"), "line 3: bad level"},
        {"no window", replaced("window 800 480\n", ""), "expected 'window'"},
        {"a huge window", replaced("window 800 480", "window 99999 480"), "bad window size"},
        {"an offset past a second", replaced("offset -12", "offset 5000"), "bad offset"},
        {"three keys for four lanes", replaced("keys4 97 115 107 108", "keys4 97 115 107"), "keys4"},
        {"a key code of 0", replaced("keys4 97", "keys4 0"), "bad key codes"},
        {"more frames than said", replaced("frames 3", "frames 2"), "more frames"},
        {"fewer frames than said", replaced("frames 3", "frames 9"), "fewer frames"},
        {"too many frames said", replaced("frames 3", "frames 999999999"), "bad frame count"},
        {"time going back", replaced("f 29001", "f 100"), "bad frame time"},
        {"a first frame not at 0", replaced("f 0\n", "f 5\n"), "bad frame time"},
        {"a touch id of 10", replaced("e touch down 3", "e touch down 10"), "bad event"},
        {"a coordinate that is no number", replaced("512.25", "nan"), "bad event"},
        {"an unknown event", replaced("e back", "e jump"), "bad event"},
        {"a result without its rank", replaced(" rank A", ""), "bad result"},
        {"a lower-case rank", replaced("rank A", "rank a"), "bad result"},
        {"no end", replaced("\nend\n", "\n"), "expected 'end'"},
        {"more after the end", good + "f 1\n", "more after 'end'"},
        {"a stray word", replaced("f 16667\n", "f 16667\nbogus\n"), "unexpected 'bogus'"},
        {"binary junk", replaced("song ode_to_joy", std::string("song \x01\xff", 7)), "bad song name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Replay out;
        // A marker value: if the reader filled in the output while parsing, a file damaged near
        // its end would have replaced it with "ode_to_joy".
        out.song = "kept";
        std::string error;
        EXPECT_FALSE(parseReplay(c.text, out, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with "line ".
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
        EXPECT_EQ(out.song, "kept") << "a refused file leaves the output as it was";
    }
}

TEST(ReplayFile, TooManyEventsInOneFrameAreRefused) {
    Replay r = sample();
    // One event over the limit. The writer does not enforce the limit, so the oversized frame
    // reaches the reader, which must refuse it.
    r.frames[1].events.assign(kMaxReplayEventsPerFrame + 1, {Kind::Back, 0, {}});
    Replay out;
    std::string error;
    EXPECT_FALSE(parseReplay(formatReplay(r), out, error));
    EXPECT_NE(error.find("events in one frame"), std::string::npos) << error;
}

} // namespace
} // namespace vk
