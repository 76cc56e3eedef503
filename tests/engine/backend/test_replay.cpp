// Replay files: what the writer writes the reader reads back the same, and any damage is refused whole
// with the line it is on. The recorder and the player as frame hooks: a play is recorded frame for frame
// and its replay gives the scene the same input at the same times.
#include "platform/linux/replay.h"
#include "test_support.h"

#include "engine/core/clock.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vk {
namespace {

using Kind = InputEvent::Kind;

// Builds the replay that the file tests share. The damage cases search its written text for exact
// pieces such as "level 3" or "f 29001", so a value changed here must be changed there too.
Replay sample() {
    Replay r;
    r.song = "ode_to_joy";
    r.level = 3;
    r.width = 800, r.height = 480;
    r.offsetMs = -12;
    // These letters are written as their character codes, which is why the damage cases look for
    // "keys4 97 115 107 108".
    r.keys.lanes[0] = {'a', 's', 'k', 'l'};
    // Too large for 32 bits, so a start time narrowed anywhere on the way through the text would
    // come back different.
    r.startMicros = 1'700'000'001'234'567;
    // The first frame has to be at 0, as the reader refuses any other start. It also covers a
    // frame without events.
    r.frames.push_back({0, {}});
    ReplayFrame f{16'667, {}};
    // 0.1f has no exact binary form, so the writer must put out enough digits for the reader to
    // arrive at the very same float. 512.25 is exact.
    f.events.push_back({Kind::TouchDown, 3, {512.25f, 0.1f}});
    f.events.push_back({Kind::KeyDown, 0, {}, keys::kLeftShift});
    f.events.push_back({Kind::Back, 0, {}});
    r.frames.push_back(f);
    ReplayFrame g{29'001, {}}; // a desktop frame: not one interval after the last
    // A negative and a large coordinate: positions outside the 800 by 480 window must survive as
    // well.
    g.events.push_back({Kind::TouchUp, 3, {-4.5f, 1.0e5f}});
    g.events.push_back({Kind::KeyUp, 0, {}, 'd'});
    g.events.push_back({Kind::Suspend, 0, {}});
    g.events.push_back({Kind::Resume, 0, {}});
    r.frames.push_back(g);
    r.result = {25200, 200, 8, 1, 1, 0, 150, "A"};
    return r;
}

// Coordinates are compared exactly, without a tolerance, since a replay has to give back the same
// floats. The sizes are compared first so that the loop can index both lists.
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
    // This has to stop the test on a mismatch, because the loop below indexes both lists by the
    // same number.
    ASSERT_EQ(back.frames.size(), r.frames.size());
    for (size_t i = 0; i < r.frames.size(); ++i) {
        EXPECT_EQ(back.frames[i].micros, r.frames[i].micros);
        EXPECT_TRUE(sameEvents(back.frames[i].events, r.frames[i].events)) << "frame " << i;
    }
    EXPECT_TRUE(back.result == r.result);
    // Writing the parsed replay again must give the same text byte for byte, which also covers
    // whatever the text holds beyond the fields compared above.
    EXPECT_EQ(formatReplay(back), text);
}

// Each damage, made to the sample's text, is refused with its line.
TEST(ReplayFile, DamageIsRefusedWithItsLine) {
    const std::string good = formatReplay(sample());
    // Changes the first place where the piece occurs. A piece that is not in the text fails the
    // test by itself; otherwise the case would quietly run on an undamaged replay.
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
        // A mark set before parsing: if the reader filled the output while still checking, the
        // song would no longer be "kept" after the refusal.
        out.song = "kept";
        std::string error;
        EXPECT_FALSE(parseReplay(c.text, out, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Searching backwards from position 0 can match just at the start, so this asks that every
        // message begins with "line ".
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
        EXPECT_EQ(out.song, "kept") << "a refused file leaves the output as it was";
    }
}

TEST(ReplayFile, TooManyEventsInOneFrameAreRefused) {
    Replay r = sample();
    // One event over the limit, all of a valid kind, so the count is the one thing wrong. The
    // writer puts them all out and the refusal comes from the reader.
    r.frames[1].events.assign(kMaxReplayEventsPerFrame + 1, {Kind::Back, 0, {}});
    Replay out;
    std::string error;
    EXPECT_FALSE(parseReplay(formatReplay(r), out, error));
    EXPECT_NE(error.find("events in one frame"), std::string::npos) << error;
}

// What a scene got: each touch and key with the clock the game read as it arrived.
class Watcher : public Layer {
public:
    // The watcher is autoreleased, so the caller does not own it; the scene it is added to keeps
    // it alive. A pointer to it is good while that scene lives.
    static Watcher* create() {
        auto* w = new Watcher;
        w->init();
        w->setTouchEnabled(true);
        w->setKeyboardEnabled(true);
        w->autorelease();
        return w;
    }
    void ccTouchesBegan(const TouchSet& t, TouchEvent*) override { note("down", t); }
    void ccTouchesEnded(const TouchSet& t, TouchEvent*) override { note("up", t); }
    bool keyPressed(KeyCode key) override {
        // The clock is read at the moment of delivery, so one string holds both what arrived and
        // when.
        seen.push_back("key " + std::to_string(key) + " at " + std::to_string(nowMicros()));
        return true;
    }
    // Plain strings in order of arrival, so a play and its replay can be compared with a single
    // equality.
    std::vector<std::string> seen;

private:
    void note(const char* what, const TouchSet& touches) {
        for (Touch* touch : touches)
            seen.push_back(std::string(what) + " " + std::to_string(touch->id()) + " at " +
                           std::to_string(nowMicros()));
    }
};

// A scene with a watcher, on a fresh test engine.
struct Stage {
    // The engine is a member and so is ready before this body runs, which the director needs to
    // run the scene.
    Stage() {
        Scene* scene = Scene::create();
        watcher = Watcher::create();
        scene->addChild(watcher);
        Director::shared().runWithScene(scene);
    }
    testing::TestEngine engine;
    Watcher* watcher = nullptr;
};

// The frames before the play are not the play's; a late frame keeps its own time; the replay, begun
// after another number of frames, gives the scene the same input at the same clock, drops what the
// backend sends meanwhile, and ends the run once the recorded result is reached again.
TEST(ReplayHooks, APlayIsRecordedAndPlayedBackFrameForFrame) {
    test::ScratchDir dir("replay-hooks");
    const PlayInfo info{"ode_to_joy", 2, false};
    const PlayResult result{1200, 3, 0, 0, 0, 0, 3, "S"};
    std::vector<std::string> played;
    int64_t start = 0;
    std::string written;
    {
        // This block ends the first engine before the second stage is built. What the replay is
        // compared with is copied to the variables outside it.
        Stage stage;
        testing::TestBackend& backend = stage.engine.backend();
        ReplayRecorder recorder(dir.file("replays"));
        Director::shared().addFrameHook(&recorder);
        backend.touchDown(5, {1, 1}); // before the play
        stage.engine.frames(3);
        recorder.playBegan(info);
        // No frame runs between playBegan and this line, so it reads the same clock value the
        // recorder took as the start.
        start = nowMicros();
        backend.touchDown(0, {10, 20});
        stage.engine.frames(1);
        // Makes the next frame 4 ms late. The recorder must keep that time and not assume even
        // frames.
        backend.advance(0.004);
        backend.send({InputEvent::Kind::KeyDown, 0, {}, 'd'});
        stage.engine.frames(1);
        backend.touchUp(0, {10, 20});
        stage.engine.frames(2);
        recorder.playEnded(result);
        // The recorder is local to this block and has to leave the director before it is
        // destroyed.
        Director::shared().removeFrameHook(&recorder);
        played = stage.watcher->seen;
        ASSERT_EQ(recorder.written().size(), 1u);
        written = recorder.written()[0];
    }
    ASSERT_EQ(played.size(), 4u) << "the touch before the play, then the play's three";
    // The touch sent before playBegan reached the watcher but is not part of the play, so it is
    // dropped before the comparison.
    played.erase(played.begin());

    std::ifstream in(written);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Replay replay;
    std::string error;
    ASSERT_TRUE(parseReplay(text, replay, error)) << error << "\n" << text;
    EXPECT_EQ(replay.startMicros, start);
    ASSERT_EQ(replay.frames.size(), 5u) << "the frame that began the play and the four after it";
    // Frames are 1/60 s apart, with the 4 ms added before the third: 16,666.7 rounds to 16,667,
    // then 2 x 16,666.7 + 4,000 = 37,333, then 54,000 and 70,667. Rounding applies to the total,
    // not to each step, so errors do not add up.
    const int64_t want[] = {0, 16'667, 37'333, 54'000, 70'667};
    for (size_t i = 0; i < replay.frames.size(); ++i)
        EXPECT_EQ(replay.frames[i].micros, want[i]) << "frame " << i;
    // The touch down, the key and the touch up were each sent just before a frame of their own, so
    // frames 1 to 3 hold one event each.
    EXPECT_EQ(replay.frames[1].events.size(), 1u);
    EXPECT_EQ(replay.frames[2].events.size(), 1u);
    EXPECT_EQ(replay.frames[3].events.size(), 1u);

    Stage stage;
    ReplayPlayer player(replay, false);
    Director::shared().addFrameHook(&player);
    // Seven frames instead of the recording's three put this engine's clock elsewhere. The times
    // can match later only if the player brings back the recorded clock.
    stage.engine.frames(7); // another way to the play
    player.playBegan(info);
    // Had this touch reached the scene, the watcher would hold an extra entry and the comparison
    // below would fail.
    stage.engine.backend().touchDown(3, {50, 50}); // the backend's own input plays no part
    // Covers the four recorded frames after the one that began the play.
    stage.engine.frames(4);
    EXPECT_EQ(stage.watcher->seen, played);
    // Playing all the input back is not enough for a verdict; that waits for the result given to
    // playEnded.
    EXPECT_EQ(player.verdict(), ReplayPlayer::Verdict::Pending);
    player.playEnded(result);
    EXPECT_EQ(player.verdict(), ReplayPlayer::Verdict::Match);
    // The run is checked for its end after one more frame, in which the player's hook can act on
    // the verdict.
    stage.engine.frames(1);
    EXPECT_TRUE(Director::shared().isEnding()) << "the run ends with the verdict";
    Director::shared().removeFrameHook(&player);
}

} // namespace
} // namespace vk
