// Actions: each action's exact value at chosen frames (60 fps), easing with a rate, spawn and
// sequence ends, repeats with carried-over time, frame animation, call-backs at the right
// frame, waiting for onEnter, and a node removed with cleanup from inside its own call-back.
#include "engine/core/actions.h"

#include "engine_test.h"

#include <cmath>
#include <functional>

namespace vk::test {
namespace {

// Gives the action tests a running scene and one known image, so that a sprite made by
// runningSprite is on stage and its actions advance with each call of frames.
class ActionTest : public EngineTest {
protected:
    // The base SetUp has to be called here because this override replaces it; without it scene
    // stays null and runningSprite has nothing to add its sprite to.
    void SetUp() override {
        EngineTest::SetUp();
        // 30 by 10 holds three cells of 10 by 10 side by side, which the animation tests cut out
        // of it.
        engine.renderer().addImage("image/strip.png", 30, 10);
    }
    // Adds the sprite to the scene that is already running, so an action started on it shows its
    // start value at once and moves from the next frame on. The caller gets a plain pointer, to be
    // used only while the sprite is still in the tree.
    Sprite* runningSprite() {
        Sprite* s = Sprite::create("image/strip.png");
        scene->addChild(s);
        return s;
    }
};

// The node values an action can change, used both to set up a case and to check it. Cases fill it
// by position, so the field order matters: {{5, 5}, 2, 2, 9, 45} is position (5, 5), scale 2 by 2,
// opacity 9 and rotation 45. Fields left out keep these defaults, so each case also checks that
// its action left the other values alone.
struct State {
    Vec2 position;
    float scaleX = 1, scaleY = 1;
    // Has to stay within 0 to 255, as the test narrows it to uint8_t when it sets the sprite.
    int opacity = 255;
    float rotation = 0;
    Color3 colour{255, 255, 255};
};

constexpr Color3 kWhite{255, 255, 255};

// Runs each row on a sprite of its own: set the start state, start the action, step the given
// number of frames, then compare every field of State and whether the action is still running.
TEST_F(ActionTest, EachActionHasItsValueAtTheChosenFrame) {
    // Frames at 60 fps: 15 is 0.25 s, 30 is 0.5 s, 60 the end of a 1 s action.
    struct Case {
        const char* name;
        // A factory rather than an action, so each action is made only when its case runs and need
        // not outlive the frames of the cases before it.
        std::function<FiniteAction*()> make;
        State start;
        // Frames stepped after runAction; with 0 the sprite is checked as runAction left it.
        int frames;
        State expected;
    } cases[] = {
        {"move to, a quarter",
         [] {
             // A quarter of the way from (0, 0) to (60, 30) is (15, 7.5).
             return MoveTo::create(1, {60, 30});
         },
         {},
         15,
         {{15, 7.5f}}},
        {"move to, the end",
         [] {
             // Starting at (5, 5) shows that the target is absolute: the end is (60, 30), not (65,
             // 35).
             return MoveTo::create(1, {60, 30});
         },
         {{5, 5}},
         60,
         {{60, 30}}},
        {"Bezier to, half way",
         [] {
             // The first two points are the control points and the last is the end. At t = 0.5 the
             // weights are 1/8, 3/8, 3/8, 1/8, so x = 37.5 + 12.5 = 50 and y = 37.5 + 37.5 = 75.
             return BezierTo::create(1, {0, 100}, {100, 100}, {100, 0});
         },
         {},
         30,
         {{50, 75}}},
        {"Bezier to, a quarter",
         [] {
             // At t = 0.25 the second control point weighs 9/64 and the end 1/64, so x = 14.0625 +
             // 1.5625 = 15.625; the first weighs 27/64, so y = 42.1875 + 14.0625 = 56.25.
             return BezierTo::create(1, {0, 100}, {100, 100}, {100, 0});
         },
         {},
         15,
         {{15.625f, 56.25f}}},
        {"scale to", [] { return ScaleTo::create(1, 4); }, {{}, 2, 2}, 15, {{}, 2.5f, 2.5f}},
        {"scale to per axis", [] { return ScaleTo::create(1, 3, 5); }, {}, 30, {{}, 2, 3}},
        {"scale by multiplies the start", [] { return ScaleBy::create(1, 3); }, {{}, 2, 2}, 30, {{}, 4, 4}},
        {"scale by per axis, the end",
         [] { return ScaleBy::create(1, 2, 0.5f); },
         {{}, 1, 4},
         60,
         {{}, 2, 2}},
        {"fade in starts from 0", [] { return FadeIn::create(1); }, {{}, 1, 1, 200}, 15, {{}, 1, 1, 64}},
        {"fade out starts from 255", [] { return FadeOut::create(1); }, {{}, 1, 1, 20}, 15, {{}, 1, 1, 191}},
        {"fade to", [] { return FadeTo::create(1, 55); }, {}, 15, {{}, 1, 1, 205}},
        {"ease in, rate 2",
         [] {
             // Easing in raises the time to the power of the rate: 0.5 squared is 0.25, so the
             // move is at 25.
             return EaseIn::create(MoveTo::create(1, {100, 0}), 2);
         },
         {},
         30,
         {{25, 0}}},
        {"ease in, rate 1.5",
         [] {
             // 0.5 to the power 1.5 is 0.35355, which shows that rates need not be whole numbers.
             return EaseIn::create(MoveTo::create(1, {100, 0}), 1.5f);
         },
         {},
         30,
         {{35.355339f, 0}}},
        {"ease out, rate 2",
         [] {
             // Easing out uses the inverse of the rate as its power: 0.25 to the power 1/2 is 0.5,
             // so the move is already half done after a quarter of the time.
             return EaseOut::create(MoveTo::create(1, {100, 0}), 2);
         },
         {},
         15,
         {{50, 0}}},
        {"ease out, rate 3",
         [] {
             // 0.5 to the power 1/3 is 0.7937.
             return EaseOut::create(MoveTo::create(1, {100, 0}), 3);
         },
         {},
         30,
         {{79.370053f, 0}}},
        {"ease in of a spawn eases both parts",
         [] {
             // Both parts get the same eased time, 0.35355: the move is at 35.355 and the scale at
             // 1 + 7 × 0.35355 = 3.47487.
             return EaseIn::create(Spawn::create({MoveTo::create(1, {100, 0}), ScaleBy::create(1, 8)}), 1.5f);
         },
         {},
         30,
         {{35.355339f, 0}, 3.4748737f, 3.4748737f}},
        {"ease in, rate 0, jumps to the end",
         [] { return EaseIn::create(FadeIn::create(0.3f), 0); },
         {},
         1,
         {{}, 1, 1, 255}},
        // Frame 0 is the start value, shown before the first step.
        {"delay, the start",
         [] { return DelayTime::create(1); },
         {{5, 5}, 2, 2, 9, 45},
         0,
         {{5, 5}, 2, 2, 9, 45}},
        {"delay, half way",
         [] { return DelayTime::create(1); },
         {{5, 5}, 2, 2, 9, 45},
         30,
         {{5, 5}, 2, 2, 9, 45}},
        {"delay, the end",
         [] { return DelayTime::create(1); },
         {{5, 5}, 2, 2, 9, 45},
         60,
         {{5, 5}, 2, 2, 9, 45}},
        {"move by, the start",
         [] {
             return MoveBy::create(1, {60, -30});
         },
         {{10, 20}},
         0,
         {{10, 20}}},
        {"move by, half way",
         [] {
             // The offset counts from where the node started: (10, 20) plus half of (60, -30) is
             // (40, 5).
             return MoveBy::create(1, {60, -30});
         },
         {{10, 20}},
         30,
         {{40, 5}}},
        {"move by, the end",
         [] {
             return MoveBy::create(1, {60, -30});
         },
         {{10, 20}},
         60,
         {{70, -10}}},
        {"rotate to, the start",
         [] { return RotateTo::create(1, 90); },
         {{}, 1, 1, 255, 30},
         0,
         {{}, 1, 1, 255, 30}},
        {"rotate to, half way",
         [] { return RotateTo::create(1, 90); },
         {{}, 1, 1, 255, 30},
         30,
         {{}, 1, 1, 255, 60}},
        {"rotate to, the end",
         [] { return RotateTo::create(1, 90); },
         {{}, 1, 1, 255, 30},
         60,
         {{}, 1, 1, 255, 90}},
        {"rotate to turns straight, without wrapping",
         [] { return RotateTo::create(1, 10); },
         {{}, 1, 1, 255, 350},
         30,
         {{}, 1, 1, 255, 180}},
        {"rotate by, the start",
         [] { return RotateBy::create(1, -90); },
         {{}, 1, 1, 255, 30},
         0,
         {{}, 1, 1, 255, 30}},
        {"rotate by, half way",
         [] { return RotateBy::create(1, -90); },
         {{}, 1, 1, 255, 30},
         30,
         {{}, 1, 1, 255, -15}},
        {"rotate by, the end",
         [] { return RotateBy::create(1, -90); },
         {{}, 1, 1, 255, 30},
         60,
         {{}, 1, 1, 255, -60}},
        {"tint to, the start",
         [] {
             return TintTo::create(1, {55, 155, 5});
         },
         {},
         0,
         {{}, 1, 1, 255, 0, kWhite}},
        {"tint to, half way",
         [] {
             // Each channel goes its own way from 255: half way to 55 is 155, to 155 is 205 and to
             // 5 is 130.
             return TintTo::create(1, {55, 155, 5});
         },
         {},
         30,
         {{}, 1, 1, 255, 0, {155, 205, 130}}},
        {"tint to, the end",
         [] {
             return TintTo::create(1, {55, 155, 5});
         },
         {},
         60,
         {{}, 1, 1, 255, 0, {55, 155, 5}}},
        // Three rounds of 0.5 s: each starts where the last one ended.
        {"repeat, the start",
         [] {
             return Repeat::create(MoveBy::create(0.5f, {10, 0}), 3);
         },
         {},
         0,
         {}},
        {"repeat, a round's end",
         [] {
             return Repeat::create(MoveBy::create(0.5f, {10, 0}), 3);
         },
         {},
         30,
         {{10, 0}}},
        {"repeat, half way",
         [] {
             // Frame 45 is 0.75 s: one whole round of 10 and half of the second, 15 in all. A
             // round that started from the original position would give 5.
             return Repeat::create(MoveBy::create(0.5f, {10, 0}), 3);
         },
         {},
         45,
         {{15, 0}}},
        {"repeat, the end",
         [] {
             return Repeat::create(MoveBy::create(0.5f, {10, 0}), 3);
         },
         {},
         90,
         {{30, 0}}},
        {"repeat of a scale by, half way",
         [] { return Repeat::create(ScaleBy::create(0.5f, 2), 3); },
         {},
         45,
         {{}, 3, 3}},
        {"repeat of a scale by, the end",
         [] { return Repeat::create(ScaleBy::create(0.5f, 2), 3); },
         {},
         90,
         {{}, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* s = runningSprite();
        // The start state must be in place before runAction, because relative actions such as
        // ScaleBy work from the values the node has when they start.
        s->setPosition(c.start.position);
        s->setScale(c.start.scaleX, c.start.scaleY);
        s->setOpacity(uint8_t(c.start.opacity));
        s->setRotation(c.start.rotation);
        s->setColor(c.start.colour);
        FiniteAction* action = c.make();
        // Rounding to whole frames absorbs the float error of durations such as 0.3f. Three rounds
        // of 0.5 s make 90 frames, so that case is over at frame 90 but not at 45. It is worked
        // out before the action runs, while the action is sure to exist.
        const bool over = c.frames >= std::lround(action->duration() * 60);
        s->runAction(action);
        frames(c.frames);
        EXPECT_NEAR(s->position().x, c.expected.position.x, kPixelTolerance);
        EXPECT_NEAR(s->position().y, c.expected.position.y, kPixelTolerance);
        EXPECT_NEAR(s->scaleX(), c.expected.scaleX, 1e-5f);
        EXPECT_NEAR(s->scaleY(), c.expected.scaleY, 1e-5f);
        // Compared exactly, so it pins the rounding to the nearest whole value: a quarter of a
        // fade in is 63.75 and must read 64, a quarter of a fade out is 191.25 and must read 191.
        EXPECT_EQ(int(s->opacity()), c.expected.opacity);
        EXPECT_NEAR(s->rotation(), c.expected.rotation, 1e-4f);
        EXPECT_EQ(s->color(), c.expected.colour);
        // An action counts as running from runAction on, so the cases with 0 frames expect 1 here.
        EXPECT_EQ(s->runningActionCount(), over ? 0u : 1u);
        scene->removeChild(s);
    }
}

// The values have no exact binary form, so a last step worked out as start plus difference could
// miss the target by a bit. The exact comparisons demand that the end value itself is set.
TEST_F(ActionTest, AnEndingActionSetsItsExactFinalValueAndStops) {
    Sprite* s = runningSprite();
    s->setPosition(0.1f, 0.2f);
    s->setScale(0.3f);
    s->runAction(MoveTo::create(1, {0.3f, 0.7f}));
    s->runAction(ScaleBy::create(0.5f, 3));
    // One frame short of the move's end, and well past frame 30, where the scale ends.
    frames(59);
    EXPECT_NE(s->position().x, 0.3f);
    EXPECT_EQ(s->runningActionCount(), 1u) << "the 0.5 s scale has ended";
    frames(1);
    EXPECT_EQ(s->position(), (Vec2{0.3f, 0.7f})) << "bit for bit";
    EXPECT_EQ(s->scaleX(), 0.3f * 3);
    EXPECT_EQ(s->runningActionCount(), 0u);
}

// No frame is run here: runAction alone has to apply the start value, or the sprite would be drawn
// once with its old opacity.
TEST_F(ActionTest, StartValuesShowBeforeTheFirstFrame) {
    Sprite* s = runningSprite();
    s->setOpacity(200);
    s->runAction(FadeIn::create(1));
    EXPECT_EQ(s->opacity(), 0);
    s->runAction(FadeOut::create(1));
    EXPECT_EQ(s->opacity(), 255);
}

TEST_F(ActionTest, SpawnLastsAsLongAsItsLongestPartAndLeavesFinishedPartsAlone) {
    Sprite* s = runningSprite();
    Spawn* spawn = Spawn::create({MoveTo::create(0.5f, {30, 0}), FadeOut::create(1)});
    EXPECT_FLOAT_EQ(spawn->duration(), 1);
    s->runAction(spawn);
    // At 0.25 s the move is half done and the fade a quarter done, each part keeping its own
    // duration: x is 15, and 255 × 0.75 = 191.25 gives 191.
    frames(15);
    EXPECT_NEAR(s->position().x, 15, kPixelTolerance);
    EXPECT_EQ(s->opacity(), 191);
    frames(15);
    EXPECT_EQ(s->position().x, 30) << "the move ends exactly at half time";
    // Moves the sprite by hand after the move part has ended. If the spawn still stepped that
    // part, x would jump back to 30.
    s->setPosition(5, 0);
    // Brings the total to 59 frames, the last one in which the spawn still runs.
    frames(29);
    EXPECT_EQ(s->position().x, 5) << "an ended part no longer sets its value";
    EXPECT_EQ(s->runningActionCount(), 1u);
    frames(1);
    EXPECT_EQ(s->opacity(), 0);
    EXPECT_EQ(s->runningActionCount(), 0u);
}

// Steps frame by frame so that the call-back can note the frame it runs in. The two moves take 30
// frames each, so the call is due in frame 60, together with the second move's final position.
TEST_F(ActionTest, SequenceRunsPartsInTurnAndCallsBackOnceAtTheFrameTheyEnd) {
    Sprite* s = runningSprite();
    std::vector<int> calledAt;
    int frame = 0;
    s->runAction(Sequence::create(
        {MoveTo::create(0.5f, {30, 0}), MoveTo::create(0.5f, {30, 60}), CallNode::create([&](Node* n) {
             calledAt.push_back(frame);
             EXPECT_EQ(n->position(), (Vec2{30, 60})) << "after the last move ended";
         })}));
    const std::pair<int, Vec2> checks[] = {{15, {15, 0}}, {30, {30, 0}}, {45, {30, 30}}, {60, {30, 60}}};
    for (auto [at, where] : checks) {
        while (frame < at) {
            // Counted before the frame runs, so that a call-back inside frame 60 records 60 and
            // not 59.
            ++frame;
            frames(1);
        }
        SCOPED_TRACE(at);
        EXPECT_NEAR(s->position().x, where.x, kPixelTolerance);
        EXPECT_NEAR(s->position().y, where.y, kPixelTolerance);
    }
    EXPECT_EQ(calledAt, (std::vector<int>{60}));
    EXPECT_EQ(s->runningActionCount(), 0u);
    // Another second shows that a finished sequence does not call again.
    frames(60);
    EXPECT_EQ(calledAt.size(), 1u);
}

TEST_F(ActionTest, InstantPartsRunInTheFrameTheirPredecessorEnds) {
    Sprite* s = runningSprite();
    std::vector<std::string> calls;
    s->runAction(Sequence::create({CallNode::create([&](Node*) { calls.push_back("first"); }),
                                   CallNode::create([&](Node*) { calls.push_back("second"); }),
                                   MoveTo::create(0.5f, {30, 0})}));
    EXPECT_TRUE(calls.empty()) << "an action first runs in the frame after it was started";
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    // Instant parts use up no time, so the move gets the full 1/60 s: 30 × (1/60) / 0.5 = 1.
    EXPECT_NEAR(s->position().x, 1, kPixelTolerance) << "the move got the whole first frame";
}

// At 7 fps a frame of about 0.143 s is longer than a 0.1 s round, so ten rounds fit into seven
// frames only if the time left over goes into the next round, which may end in the same frame.
// Each round doubles the scale, and 2 to the tenth is 1024.
TEST_F(ActionTest, RepeatForeverRestartsAndCarriesTheExtraTimeOver) {
    for (double fps : {60.0, 7.0}) {
        SCOPED_TRACE(fps);
        director().setAnimationInterval(1 / fps);
        Sprite* s = runningSprite();
        int rounds = 0;
        s->runAction(RepeatForever::create(
            Sequence::create({ScaleBy::create(0.1f, 2), CallNode::create([&](Node*) { ++rounds; })})));
        frames(int(fps)); // one second
        EXPECT_EQ(rounds, 10) << "ten 0.1 s rounds in a second whatever the frame rate";
        EXPECT_NEAR(s->scaleX(), 1024, 1e-3f) << "a new round may have begun by a hair";
        EXPECT_EQ(s->runningActionCount(), 1u) << "never done";
        // The action never ends by itself, and its call-back holds rounds by reference. Left in
        // the scene, it would go on writing to that variable in the next pass, after it has gone
        // out of scope.
        scene->removeChild(s);
    }
}

// Five rounds of a 0.1 s wait and a call, as a count-in of ticks: the extra time of a long frame
// goes to the next round, so the calls land as the clock passes each tenth, and then it ends.
TEST_F(ActionTest, RepeatRunsItsRoundsBackToBackThenEnds) {
    struct Case {
        double fps;
        // Calls expected in each frame; the length of the list is also the number of frames
        // stepped. At 60 fps a round takes 6 frames, so the calls fall in the 6th and 12th.
        std::vector<int> callsPerFrame;
    } cases[] = {
        {60, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        {7, {1, 1, 2, 1, 0}}, // frames at 1/7 s: 0.43 s passes both 0.3 and 0.4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        director().setAnimationInterval(1 / c.fps);
        Sprite* s = runningSprite();
        int calls = 0;
        s->runAction(Repeat::create(
            Sequence::create({DelayTime::create(0.1f), CallNode::create([&](Node*) { ++calls; })}), 5));
        std::vector<int> perFrame;
        for (size_t i = 0; i < c.callsPerFrame.size(); ++i) {
            const int before = calls;
            frames(1);
            perFrame.push_back(calls - before);
        }
        EXPECT_EQ(perFrame, c.callsPerFrame);
        // Enough time for the rounds still to come: at 60 fps only two of the five calls have
        // happened so far, while at 7 fps all five have, and no sixth may follow.
        frames(int(c.fps));
        EXPECT_EQ(calls, 5);
        EXPECT_EQ(s->runningActionCount(), 0u);
        scene->removeChild(s);
    }
}

// Rounds without duration use up no time, so only the count can end the repeat: all of them must
// run in the first frame and none in the second.
TEST_F(ActionTest, ARepeatOfAnInstantActionRunsEveryRoundInOneFrame) {
    for (unsigned times : {0u, 1u, 3u}) {
        SCOPED_TRACE(times);
        Sprite* s = runningSprite();
        s->setOpacity(200);
        unsigned calls = 0;
        s->runAction(Repeat::create(CallNode::create([&](Node*) { ++calls; }), times));
        // A fade in sets opacity 0 as soon as it starts, so an opacity still at 200 proves that it
        // was never started.
        s->runAction(Repeat::create(FadeIn::create(1), 0));
        EXPECT_EQ(s->opacity(), 200) << "zero rounds never start their action";
        frames(1);
        EXPECT_EQ(calls, times);
        EXPECT_EQ(s->runningActionCount(), 0u);
        frames(1);
        EXPECT_EQ(calls, times);
        scene->removeChild(s);
    }
}

// With 0.1 s for each cell the picture changes every 6 frames: cell 1 from frame 6, cell 2 from
// frame 12. Played once, it stays on cell 2 from then on; repeated, frame 18 is cell 0 again and
// frame 42, two rounds and 6 frames in, is cell 1.
TEST_F(ActionTest, AnimateShowsEachFrameForItsDelayThenKeepsTheLast) {
    Texture* t = TextureCache::shared().add("image/strip.png");
    std::vector<SpriteFrame*> cells;
    RefVector<SpriteFrame> keep; // the cases outlive the frames' pool references
    for (int i = 0; i < 3; ++i) {
        // The cells start at x = 0, 10 and 20, so the left edge of the sprite's texture rectangle
        // tells later which cell is shown.
        cells.push_back(SpriteFrame::create(t, {float(10 * i), 0, 10, 10}));
        keep.push_back(cells.back());
    }
    struct Case {
        bool forever;
        std::vector<std::pair<int, int>> shown; // (frame, cell)
    } cases[] = {
        {false, {{0, 0}, {5, 0}, {6, 1}, {11, 1}, {12, 2}, {18, 2}, {40, 2}}},
        {true, {{0, 0}, {17, 2}, {18, 0}, {24, 1}, {36, 0}, {41, 0}, {42, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forever ? "repeated" : "once");
        Sprite* s = runningSprite();
        Animate* animate = Animate::create(Animation::create(cells, 0.1f));
        EXPECT_NEAR(animate->duration(), 0.3f, 1e-6f);
        // The two branches have different pointer types, so one is cast to their common base to
        // let the conditional expression compile.
        s->runAction(c.forever ? static_cast<Action*>(RepeatForever::create(animate)) : animate);
        int frame = 0;
        for (auto [at, cell] : c.shown) {
            // Steps only the difference, so the frames in shown must be in ascending order. The
            // first entry is 0 and checks the cell shown before any frame has run.
            frames(at - frame);
            frame = at;
            EXPECT_EQ(s->textureRect().origin.x, float(10 * cell)) << "at frame " << at;
        }
        scene->removeChild(s);
    }
}

// A null entry in an animation is a blank cell: the sprite must draw nothing for its time, rather
// than keep the previous cell. At 0.05 s a cell lasts 3 frames, so the first is still drawn in
// frame 2 and the blank one is due in frame 3.
TEST_F(ActionTest, AnEmptyAnimationFrameShowsNothing) {
    Texture* t = TextureCache::shared().add("image/strip.png");
    Sprite* s = runningSprite();
    s->runAction(
        Animate::create(Animation::create({SpriteFrame::create(t, {0, 0, 10, 10}), nullptr}, 0.05f)));
    frames(2);
    EXPECT_EQ(engine.renderer().quadsOf("image/strip.png").size(), 1u);
    frames(1);
    EXPECT_TRUE(s->textureRect().empty());
    EXPECT_TRUE(engine.renderer().quadsOf("image/strip.png").empty());
}

TEST_F(ActionTest, ActionsOnANodeNotYetRunningWaitForOnEnter) {
    RefPtr<Sprite> s = Sprite::create("image/strip.png"); // held outside the tree until added
    s->runAction(MoveTo::create(1, {60, 0}));
    // Half a second outside the tree must neither move the sprite nor drop the action. Had this
    // time counted, the sprite would be at 60 after the next 30 frames instead of 30.
    frames(30);
    EXPECT_EQ(s->position().x, 0);
    EXPECT_EQ(s->runningActionCount(), 1u);
    scene->addChild(s.get());
    frames(30);
    EXPECT_NEAR(s->position().x, 30, kPixelTolerance) << "the move counts from its node's entry";
}

TEST_F(ActionTest, ACallBackMayRemoveItsNodeWithCleanup) {
    // The counter is static and shared by all tests, so it is reset before use.
    CountedNode::alive = 0;
    CountedNode* n = CountedNode::create();
    scene->addChild(n);
    // The call-back removes the node in the middle of its own sequence, with a move still to come.
    // The sequence has to survive the call and must not step that last move on a node that is
    // gone.
    n->runAction(Sequence::create({MoveTo::create(0.5f, {30, 0}),
                                   CallNode::create([](Node* self) { self->removeFromParent(true); }),
                                   MoveTo::create(0.5f, {0, 0})}));
    frames(29);
    EXPECT_EQ(CountedNode::alive, 1);
    frames(1);
    EXPECT_EQ(CountedNode::alive, 0) << "removed, cleaned up and freed in the frame of the call-back";
    // Runs through the time the last move would have taken, when a sequence still being stepped
    // would touch the freed node.
    frames(30);
}

// The first sprite's call-back destroys a node whose own actions are due later in the same frame,
// so the walk over the running actions must cope with entries vanishing ahead of it.
TEST_F(ActionTest, ACallBackMayRemoveANodeWhoseActionsComeLaterInTheFrame) {
    CountedNode::alive = 0;
    Node* first = runningSprite();
    CountedNode* victim = CountedNode::create();
    scene->addChild(victim);
    frames(1); // the pool lets go: removing the victim destroys it on the spot
    first->runAction(CallNode::create([victim](Node*) { victim->removeFromParent(true); }));
    bool victimRan = false;
    // The victim has an instant action, which would show at once if it were run, and an endless
    // one, which would still be stepped in the second frame.
    victim->runAction(CallNode::create([&](Node*) { victimRan = true; }));
    victim->runAction(RepeatForever::create(MoveTo::create(0.1f, {1, 1})));
    frames(2);
    EXPECT_FALSE(victimRan);
    EXPECT_EQ(CountedNode::alive, 0);
}

TEST_F(ActionTest, ACallBackMayStopEveryActionOfItsNode) {
    Sprite* s = runningSprite();
    int calls = 0;
    // Started before the repeat, so in frame 6 the fade is stepped before the call-back stops it:
    // 255 - 200 × 0.1 = 235. Stepped only five times it would be at 238.
    s->runAction(FadeTo::create(1, 55));
    s->runAction(
        RepeatForever::create(Sequence::create({MoveTo::create(0.1f, {10, 0}), CallNode::create([&](Node* n) {
                                                    // Stops the very action that is making this call as
                                                    // well as the fade. Without the stop, 30 frames
                                                    // would bring five calls.
                                                    ++calls;
                                                    n->stopAllActions();
                                                })})));
    frames(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s->runningActionCount(), 0u);
    EXPECT_EQ(s->opacity(), 235) << "the fade stopped at 0.1 s";
}

TEST_F(ActionTest, StopActionEndsOneActionAndLeavesItsValue) {
    Sprite* s = runningSprite();
    // runAction returns the action it was given, and this pointer is what stopAction uses to pick
    // one action out of several.
    Action* move = s->runAction(MoveTo::create(1, {60, 0}));
    s->runAction(FadeOut::create(1));
    frames(30);
    s->stopAction(move);
    EXPECT_EQ(s->runningActionCount(), 1u);
    // The fade goes on to its end at frame 60 while the sprite stays at 30, where the move was
    // stopped.
    frames(30);
    EXPECT_NEAR(s->position().x, 30, kPixelTolerance);
    EXPECT_EQ(s->opacity(), 0);
}

} // namespace
} // namespace vk::test
