// The scheduler: per-frame updates, interval callbacks that keep the remainder and catch up, keyed
// unscheduling from inside a callback, pausing a subtree, and the order of one frame's work.
#include "engine/core/actions.h"

#include "engine_test.h"

#include <cmath>
#include <functional>

namespace vk::test {
namespace {

class SchedulerTest : public EngineTest {
protected:
    Node* runningNode() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
};

// Six 0.1 s ticks, the sixth unscheduling itself, as a count-in does. "End" is the frame of the
// sixth call: the first frame at least 0.6 s after the frame the ticks were scheduled in. At 60 fps
// that is exactly 0.6 s; at 7 fps frames fall at k/7 s, so it is 5/7 s (4/7 s is still short).
TEST_F(SchedulerTest, SixTenthSecondTicksEndAtTheFirstFrameAtOrAfterSixTenths) {
    struct Case {
        double fps;
        int endFrame;
        std::vector<int> ticksPerFrame; // calls in frames 1, 2, …
    } cases[] = {
        {60, 36, {}}, {7, 5, {1, 1, 2, 1, 1}}, // frame 3 (0.43 s) catches up with two calls
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        director().setAnimationInterval(1 / c.fps);
        Node* n = runningNode();
        int ticks = 0;
        double argSum = 0;
        std::vector<int> perFrame;
        int endFrame = 0;
        n->schedule(
            "ready",
            [&](float elapsed) {
                argSum += elapsed;
                if (++ticks == 6) {
                    n->unschedule("ready");
                    endFrame = int(perFrame.size()) + 1;
                }
            },
            0.1f);
        for (int frame = 1; frame <= 60; ++frame) {
            const int before = ticks;
            frames(1);
            perFrame.push_back(ticks - before);
        }
        EXPECT_EQ(ticks, 6) << "no call after the unschedule";
        EXPECT_EQ(endFrame, c.endFrame);
        EXPECT_NEAR(argSum, endFrame / c.fps, 1e-5) << "the calls receive all the time since scheduling";
        if (!c.ticksPerFrame.empty()) {
            perFrame.resize(c.ticksPerFrame.size());
            EXPECT_EQ(perFrame, c.ticksPerFrame);
        }
        scene->removeChild(n);
    }
}

TEST_F(SchedulerTest, ALongFrameGivesTheFirstCatchUpCallAllTheTimeAndTheRestZero) {
    director().setAnimationInterval(0.25);
    Node* n = runningNode();
    std::vector<float> args;
    n->schedule(
        "t", [&](float e) { args.push_back(e); }, 0.1f);
    frames(2); // 0.25 s: two calls, remainder 0.05; 0.5 s: three more (0.3 s since the last call)
    ASSERT_EQ(args.size(), 5u);
    EXPECT_NEAR(args[0], 0.25f, 1e-6f);
    EXPECT_EQ(args[1], 0.0f);
    EXPECT_NEAR(args[2], 0.25f, 1e-6f);
    EXPECT_EQ(args[3], 0.0f);
    EXPECT_EQ(args[4], 0.0f);
}

TEST_F(SchedulerTest, IntervalZeroAndTheUpdateRunEveryFrameWithDt) {
    Node* n = runningNode();
    struct Updating : Node {
        std::vector<float> dts;
        void update(float dt) override { dts.push_back(dt); }
    };
    auto* u = new Updating;
    u->autorelease();
    scene->addChild(u);
    u->scheduleUpdate();
    u->scheduleUpdate(); // a second call changes nothing
    std::vector<float> args;
    n->schedule(
        "every", [&](float e) { args.push_back(e); }, 0);
    frames(3);
    EXPECT_EQ(u->dts, (std::vector<float>(3, float(1.0 / 60))));
    EXPECT_EQ(args, (std::vector<float>(3, float(1.0 / 60))));
    EXPECT_TRUE(u->isUpdateScheduled());
    u->unscheduleUpdate();
    frames(1);
    EXPECT_EQ(u->dts.size(), 3u);
}

TEST_F(SchedulerTest, OneFrameRunsUpdatesThenTimersThenActionsEachInTheOrderStarted) {
    std::vector<std::string> order;
    struct Updating : Node {
        std::vector<std::string>* order;
        std::string name;
        void update(float) override { order->push_back(name); }
    };
    auto make = [&](const std::string& name) {
        auto* u = new Updating;
        u->autorelease();
        u->order = &order;
        u->name = name;
        scene->addChild(u);
        return u;
    };
    Updating* a = make("update a");
    Updating* b = make("update b");
    a->runAction(CallNode::create([&](Node*) { order.push_back("action a"); }));
    b->schedule(
        "t", [&](float) { order.push_back("timer b"); }, 0);
    a->schedule(
        "t", [&](float) { order.push_back("timer a"); }, 0);
    b->scheduleUpdate();
    a->scheduleUpdate();
    b->runAction(CallNode::create([&](Node*) { order.push_back("action b"); }));
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"update b", "update a", "timer b", "timer a", "action a",
                                               "action b"}));
}

TEST_F(SchedulerTest, WorkAddedDuringAFrameStartsCountingInTheNextFrame) {
    Node* n = runningNode();
    int late = 0;
    n->schedule(
        "first",
        [&](float) {
            n->unschedule("first");
            n->schedule(
                "late", [&](float) { ++late; }, 0);
        },
        0);
    frames(1);
    EXPECT_EQ(late, 0) << "scheduled during the timer pass";
    frames(1);
    EXPECT_EQ(late, 1);
}

TEST_F(SchedulerTest, UnschedulingFromInsideACallbackIsSafe) {
    Node* n = runningNode();
    Node* other = runningNode();
    std::vector<std::string> calls;
    n->schedule(
        "self",
        [&](float) {
            calls.push_back("self");
            n->unschedule("self");
            other->unschedule("later"); // scheduled after this one: it must not run in this frame either
        },
        0);
    other->schedule(
        "later", [&](float) { calls.push_back("later"); }, 0);
    frames(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"self"}));
    EXPECT_FALSE(n->isScheduled("self"));
}

TEST_F(SchedulerTest, ACallbackMayRemoveItsOwnNodeWithCleanup) {
    CountedNode::alive = 0;
    CountedNode* n = CountedNode::create();
    scene->addChild(n);
    int calls = 0;
    n->schedule(
        "bye",
        [&](float) {
            ++calls;
            n->removeFromParent(true);
            EXPECT_EQ(CountedNode::alive, 1) << "kept alive until its callback returns";
        },
        0.1f);
    frames(60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(CountedNode::alive, 0);
}

TEST_F(SchedulerTest, ReschedulingAKeyChangesItsIntervalAndKeepsItsTime) {
    Node* n = runningNode();
    std::vector<int> callFrames;
    int frame = 0;
    n->schedule(
        "k", [&](float) { callFrames.push_back(frame); }, 0.5f);
    for (frame = 1; frame <= 12; ++frame)
        frames(1); // 0.2 s towards the 0.5 s interval
    n->schedule(
        "k", [&](float) { callFrames.push_back(frame); }, 0.25f);
    for (; frame <= 40; ++frame)
        frames(1);
    EXPECT_EQ(callFrames, (std::vector<int>{15, 30})) << "0.25 s from the start, then every 0.25 s";
    EXPECT_TRUE(n->isScheduled("k"));
}

TEST_F(SchedulerTest, ACallbackMayRescheduleItsOwnKeyWithAnotherFunction) {
    struct Context {
        Node* node;
        std::vector<int> calls;
    } ctx{runningNode(), {}};
    std::vector<int>& calls = ctx.calls;
    // Closures this small live inside the function object: replacing it under the running one
    // would make the running code read the new closure's captures.
    ctx.node->schedule(
        "k",
        [c = &ctx, id = 1](float) {
            c->node->schedule(
                "k", [c, id = 2](float) { c->calls.push_back(id); }, 0);
            c->calls.push_back(id);
        },
        0);
    frames(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST_F(SchedulerTest, MemberFunctionsScheduleUnderTheirOwnKey) {
    struct Counter : Node {
        int a = 0, b = 0;
        void tickA(float) { ++a; }
        void tickB(float) {
            if (++b == 2) unschedule(&Counter::tickB);
        }
    };
    auto* c = new Counter;
    c->autorelease();
    scene->addChild(c);
    c->schedule(&Counter::tickA, 0.1f);
    c->schedule(&Counter::tickB, 0.1f);
    frames(60);
    EXPECT_EQ(c->a, 10);
    EXPECT_EQ(c->b, 2);
    EXPECT_TRUE(c->isScheduled(&Counter::tickA));
    EXPECT_FALSE(c->isScheduled(&Counter::tickB));
}

// A node that counts its per-frame updates.
struct UpdateCounter : Node {
    static UpdateCounter* create() {
        auto* u = new UpdateCounter;
        u->autorelease();
        return u;
    }
    int updates = 0;
    void update(float) override { ++updates; }
};

// The pause of a play: the field freezes (its own and its descendants' actions, updates and
// interval callbacks, children added while paused too) while the rest of the scene moves on and
// every frame is still drawn. Moves run at 60 px/s, one pixel per frame.
TEST_F(SchedulerTest, APausedSubtreeFreezesFrameForFrameWhileTheRestMovesAndDraws) {
    engine.renderer().addImage("image/a.png", 10, 10);
    UpdateCounter* field = UpdateCounter::create();
    scene->addChild(field);
    Sprite* note = Sprite::create("image/a.png");
    field->addChild(note);
    Node* effect = Node::create();
    note->addChild(effect);
    Sprite* menu = Sprite::create("image/a.png"); // a sibling of the field
    scene->addChild(menu);
    int fieldTicks = 0, effectTicks = 0;
    field->scheduleUpdate();
    field->schedule(
        "t", [&](float) { ++fieldTicks; }, 0.1f);
    effect->schedule(
        "t", [&](float) { ++effectTicks; }, 0.1f);
    note->runAction(MoveTo::create(1, {60, 0}));
    menu->runAction(MoveTo::create(1, {0, 60}));

    frames(30);
    field->pause();
    EXPECT_TRUE(field->isPaused());
    EXPECT_FALSE(note->isPaused());
    EXPECT_TRUE(note->isPausedInTree());
    EXPECT_FALSE(menu->isPausedInTree());
    Node* late = Node::create(); // joins the frozen field while it is paused
    field->addChild(late);
    late->runAction(MoveTo::create(1, {60, 0}));
    for (int frame = 31; frame <= 45; ++frame) {
        SCOPED_TRACE(frame);
        const int drawn = engine.renderer().framesDrawn();
        frames(1);
        EXPECT_EQ(field->updates, 30);
        EXPECT_EQ(fieldTicks, 5);
        EXPECT_EQ(effectTicks, 5);
        EXPECT_NEAR(note->position().x, 30, kPixelTolerance);
        EXPECT_EQ(late->position().x, 0);
        EXPECT_NEAR(menu->position().y, float(frame), kPixelTolerance);
        EXPECT_EQ(engine.renderer().framesDrawn(), drawn + 1);
        EXPECT_EQ(engine.renderer().quadsOf("image/a.png").size(), 2u) << "the frozen note is drawn";
    }

    field->resume();
    EXPECT_FALSE(note->isPausedInTree());
    frames(30);
    EXPECT_EQ(field->updates, 60);
    EXPECT_EQ(fieldTicks, 10) << "the paused time does not count";
    EXPECT_EQ(effectTicks, 10);
    EXPECT_NEAR(note->position().x, 60, kPixelTolerance);
    EXPECT_NEAR(late->position().x, 30, kPixelTolerance);
}

// Pauses nest: a node runs only once neither it nor any ancestor is paused, whatever the order of
// the resumes; taking a node out of a paused subtree lets it run.
TEST_F(SchedulerTest, ANodeRunsOnlyOnceNoPauseAboveItIsLeft) {
    struct Case {
        const char* name;
        std::function<void(Node*outer, Node*inner, Node*leaf)> pause, resume;
    } cases[] = {
        {"the ancestor resumes first",
         [](Node* outer, Node* inner, Node*) { outer->pause(), inner->pause(); },
         [](Node* outer, Node* inner, Node*) { outer->resume(), inner->resume(); }},
        {"the inner node resumes first",
         [](Node* outer, Node* inner, Node*) { outer->pause(), inner->pause(); },
         [](Node* outer, Node* inner, Node*) { inner->resume(), outer->resume(); }},
        {"the leaf leaves the paused subtree", [](Node* outer, Node*, Node*) { outer->pause(); },
         [this](Node*, Node*, Node* leaf) {
             RefPtr<Node> keep(leaf);
             leaf->removeFromParent(false);
             scene->addChild(leaf);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* outer = runningNode();
        Node* inner = Node::create();
        outer->addChild(inner);
        Node* leaf = Node::create();
        inner->addChild(leaf);
        leaf->runAction(MoveTo::create(1, {60, 0}));
        frames(10);
        c.pause(outer, inner, leaf);
        frames(10);
        c.resume(outer, inner, leaf);
        EXPECT_FALSE(leaf->isPausedInTree());
        frames(10);
        EXPECT_NEAR(leaf->position().x, 20, kPixelTolerance);
        scene->removeChild(outer);
        scene->removeChild(leaf);
    }
    Node* outer = runningNode();
    Node* inner = Node::create();
    outer->addChild(inner);
    inner->runAction(MoveTo::create(1, {60, 0}));
    outer->pause();
    inner->pause();
    inner->resume();
    frames(10);
    EXPECT_EQ(inner->position().x, 0) << "its own resume does not lift the ancestor's pause";
    outer->resume();
    frames(10);
    EXPECT_NEAR(inner->position().x, 10, kPixelTolerance);
}

TEST_F(SchedulerTest, CallbacksOfANodeNotYetRunningWaitForOnEnter) {
    Node* n = Node::create();
    n->retain();
    int ticks = 0;
    n->schedule(
        "t", [&](float) { ++ticks; }, 0.1f);
    frames(30);
    EXPECT_EQ(ticks, 0);
    scene->addChild(n);
    frames(6);
    EXPECT_EQ(ticks, 1) << "0.1 s after entering";
    n->release();
}

TEST_F(SchedulerTest, UnscheduleAllStopsTheUpdateAndEveryKey) {
    struct Updating : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    auto* u = new Updating;
    u->autorelease();
    scene->addChild(u);
    int ticks = 0;
    u->scheduleUpdate();
    u->schedule(
        "a", [&](float) { ++ticks; }, 0);
    u->schedule(
        "b", [&](float) { ++ticks; }, 0);
    frames(1);
    u->unscheduleAll();
    frames(2);
    EXPECT_EQ(u->updates, 1);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(u->isUpdateScheduled());
}

} // namespace
} // namespace vk::test
