// Frame hooks: a recorder sees each frame's time and input in order, as the scene gets them; what a
// player supplies in their place is what the scene sees (its input, its clock, its dt); hooks follow one
// another in the order they were added; every other call stays the backend's.
#include "engine/core/clock.h"
#include "engine/core/frame_hook.h"

#include "engine_test.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace vk::test {
namespace {

using Kind = InputEvent::Kind;
constexpr int64_t kStart = testing::TestBackend::kStartMicros;

// The test backend's clock after this much virtual time.
int64_t at(double seconds) {
    return kStart + std::llround(seconds * 1e6);
}

// "down 3", "key 100", "back": enough of an event to tell the frames apart.
std::string describe(const InputEvent& e) {
    switch (e.kind) {
    case Kind::TouchDown:
        return "down " + std::to_string(e.touchId);
    case Kind::TouchUp:
        return "up " + std::to_string(e.touchId);
    case Kind::KeyDown:
        return "key " + std::to_string(e.key);
    case Kind::Back:
        return "back";
    default:
        return "other";
    }
}

struct SeenFrame {
    int64_t micros;
    std::vector<std::string> events;
    bool operator==(const SeenFrame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SeenFrame& f) {
    out << f.micros - kStart << ":";
    for (const std::string& e : f.events)
        out << " " << e;
    return out;
}

// A replay recorder's part: it only looks.
class Recorder : public FrameHook {
public:
    void frame(int64_t& micros, std::vector<InputEvent>& events) override {
        SeenFrame f{micros, {}};
        for (const InputEvent& e : events)
            f.events.push_back(describe(e));
        frames.push_back(f);
    }
    std::vector<SeenFrame> frames;
};

// A replay player's part: each frame's time and input come from its table, the backend's are dropped.
class Player : public FrameHook {
public:
    struct Frame {
        int64_t micros;
        std::vector<InputEvent> events;
    };
    std::vector<Frame> table;
    double waitAnswer = -1; // what pace answers; -1: the interval it was asked about
    std::vector<double> paceAsked;

    double pace(double intervalSeconds) override {
        paceAsked.push_back(intervalSeconds);
        return waitAnswer < 0 ? intervalSeconds : waitAnswer;
    }
    void frame(int64_t& micros, std::vector<InputEvent>& events) override {
        if (next_ == table.size()) return;
        micros = table[next_].micros;
        events = table[next_].events;
        ++next_;
    }

private:
    size_t next_ = 0;
};

// What the scene gets: touches and keys with the clock the game reads as they arrive, and each frame's
// update with its dt and that clock.
class Watcher : public RecordingLayer {
public:
    static Watcher* create() {
        auto* w = new Watcher;
        w->init();
        w->setTouchEnabled(true);
        w->setKeyboardEnabled(true);
        w->scheduleUpdate();
        w->autorelease();
        return w;
    }
    bool keyPressed(KeyCode key) override {
        events.push_back("key " + std::to_string(key));
        clockAtInput.push_back(nowMicros());
        return true;
    }
    void ccTouchesBegan(const TouchSet& t, TouchEvent* e) override {
        RecordingLayer::ccTouchesBegan(t, e);
        clockAtInput.push_back(nowMicros());
    }
    void update(float dt) override {
        dts.push_back(dt);
        clockAtUpdate.push_back(nowMicros());
    }
    std::vector<int64_t> clockAtInput, clockAtUpdate;
    std::vector<float> dts;
};

class FrameHookTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        watcher = Watcher::create();
        scene->addChild(watcher);
    }
    void TearDown() override {
        for (FrameHook* hook : added)
            director().removeFrameHook(hook);
    }
    void add(FrameHook& hook) {
        director().addFrameHook(&hook);
        added.push_back(&hook);
    }
    void step() { director().step(); }

    Watcher* watcher = nullptr;
    std::vector<FrameHook*> added;
};

TEST_F(FrameHookTest, ARecorderSeesEachFramesTimeAndInputInOrder) {
    Recorder recorder;
    add(recorder);
    testing::TestBackend& backend = engine.backend();
    backend.touchDown(1, {10, 10});
    backend.key(Kind::Back);
    backend.send({Kind::KeyDown, 0, {}, 'd'});
    step();
    step(); // a frame without input is seen too
    backend.touchUp(1, {10, 10});
    backend.advance(0.005); // a late frame: its time is the clock as it reads after the wait
    step();
    const std::vector<SeenFrame> want = {
        {at(1 / 60.0), {"down 1", "back", "key 100"}}, {at(2 / 60.0), {}}, {at(3 / 60.0 + 0.005), {"up 1"}}};
    ASSERT_EQ(recorder.frames.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(recorder.frames[i], want[i]) << "frame " << i;
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"began 1", "key 100", "ended 1"}))
        << "what was recorded is what the scene got";
}

// The backend's input and clock play no part once a player supplies its own: the scene gets the
// player's events, the clock reads the player's time for the whole frame (whatever the backend's does
// meanwhile), and dt counts between the player's times.
TEST_F(FrameHookTest, WhatAPlayerSuppliesIsWhatTheSceneSees) {
    Player player;
    const int64_t t0 = 5'000'000'000, t1 = t0 + 40'000, t2 = t1 + 10'000;
    player.table = {{t0, {}},
                    {t1, {{Kind::TouchDown, 4, {20, 30}}, {Kind::KeyDown, 0, {}, 'j'}}},
                    {t2, {{Kind::TouchUp, 4, {20, 30}}}}};
    add(player);
    engine.backend().touchDown(7, {1, 1}); // the backend's own input, dropped
    step();
    step();
    engine.backend().advance(3.0); // the backend's clock moves; the frame's does not
    EXPECT_EQ(nowMicros(), t1);
    EXPECT_EQ(director().inputMicros(), t1) << "no event delivered: the frame's time";
    step();
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"began 4", "key 106", "ended 4"}));
    EXPECT_EQ(watcher->clockAtInput, (std::vector<int64_t>{t1, t1}));
    EXPECT_EQ(watcher->clockAtUpdate, (std::vector<int64_t>{t0, t1, t2}));
    ASSERT_EQ(watcher->dts.size(), 3u);
    EXPECT_FLOAT_EQ(watcher->dts[1], 0.04f);
    EXPECT_FLOAT_EQ(watcher->dts[2], 0.01f);
    EXPECT_NEAR(director().totalTime(), 1 / 60.0 + 0.05, 1e-6) << "the first frame counts one interval";
}

// A player that keeps its own pace asks the backend for no wait; one that takes the clock over in
// mid-frame (Director::retime) is read from there on, and the next dt counts from its time.
TEST_F(FrameHookTest, APlayerPacesTheBackendAndRetimesTheFrame) {
    Player player;
    add(player);
    step();
    EXPECT_EQ(player.paceAsked, (std::vector<double>{1 / 60.0}));
    EXPECT_NEAR(engine.backend().seconds(), 1 / 60.0, 1e-9);
    player.waitAnswer = 0;
    step();
    EXPECT_NEAR(engine.backend().seconds(), 1 / 60.0, 1e-9) << "the backend was asked for no wait";

    const int64_t taken = 9'000'000'000;
    director().retime(taken);
    EXPECT_EQ(nowMicros(), taken);
    player.table = {{taken + 20'000, {}}};
    step();
    EXPECT_EQ(watcher->clockAtUpdate.back(), taken + 20'000);
    EXPECT_FLOAT_EQ(watcher->dts.back(), 0.02f);
}

// A player added before a recorder: the recorder sees what the player supplied, and the backend's clock
// is what the player was given.
TEST_F(FrameHookTest, HooksFollowOneAnotherInTheOrderAdded) {
    struct Adder : FrameHook {
        void frame(int64_t& micros, std::vector<InputEvent>& events) override {
            given = micros;
            micros += 1000;
            events.push_back({Kind::Back, 0, {}});
        }
        int64_t given = 0;
    } first;
    Recorder recorder;
    add(first);
    add(recorder);
    add(first); // added once only
    engine.backend().touchDown(2, {5, 5});
    step();
    EXPECT_EQ(first.given, at(1 / 60.0));
    ASSERT_EQ(recorder.frames.size(), 1u);
    EXPECT_EQ(recorder.frames[0], (SeenFrame{at(1 / 60.0) + 1000, {"down 2", "back"}}));
}

// Without a hook the clock is the backend's as it reads now; with one, the frame's until the next.
TEST_F(FrameHookTest, OnlyAHookFixesTheClockForTheFrame) {
    step();
    engine.backend().advance(0.5);
    EXPECT_EQ(nowMicros(), at(1 / 60.0 + 0.5));
    Recorder recorder;
    add(recorder);
    step();
    const int64_t frameTime = at(2 / 60.0 + 0.5);
    engine.backend().advance(0.5);
    EXPECT_EQ(nowMicros(), frameTime);
    director().removeFrameHook(&recorder);
    EXPECT_EQ(nowMicros(), at(2 / 60.0 + 1.0));
}

// Calls a hook has no part in reach the backend as they are: the keyboard, for one.
TEST_F(FrameHookTest, TheBackendStillAnswersEverythingElse) {
    Recorder recorder;
    add(recorder);
    for (const bool keys : {false, true}) {
        engine.backend().setKeyboard(keys);
        EXPECT_EQ(director().hasKeyboard(), keys);
    }
}

} // namespace
} // namespace vk::test
