// The director: the fade transition's timeline (which scene runs and is shown in each half, when
// scenes enter and leave, no touches meanwhile), immediate replacement, and frame timing.
#include "engine/core/actions.h"

#include "engine_test.h"

#include <functional>

namespace vk::test {
namespace {

// A scene that notes when it enters, leaves and is destroyed, and what was running then.
class WatchedScene : public Scene {
public:
    // Hands back an autoreleased scene, so whoever wants it beyond the current pool must hold it,
    // as the director or a RefPtr does. The log is kept by reference and must outlive the scene.
    static WatchedScene* create(std::vector<std::string>& log, std::string name) {
        auto* s = new WatchedScene(log, std::move(name));
        s->init();
        s->autorelease();
        return s;
    }
    WatchedScene(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    // Naming the running scene shows on which side of the swap the destruction falls: "destroy old
    // (running: new)" means the new scene had already taken over.
    ~WatchedScene() override { log_.push_back("destroy " + name_ + " (running: " + runningName() + ")"); }
    void onEnter() override {
        // Written before the base class runs, so the line comes ahead of whatever the children do
        // on entering.
        log_.push_back("enter " + name_);
        Scene::onEnter();
    }
    void onExit() override {
        log_.push_back("exit " + name_);
        Scene::onExit();
    }
    void cleanup() override {
        log_.push_back("cleanup " + name_);
        Scene::cleanup();
    }

private:
    static std::string runningName() {
        // The cast gives null both when no scene runs and when a plain Scene does, so either reads
        // "none".
        auto* s = dynamic_cast<WatchedScene*>(Director::shared().runningScene());
        return s ? s->name_ : "none";
    }
    std::vector<std::string>& log_;
    std::string name_;
};

// Starts each test with the old scene running and the new one built but not entered. Both hold a
// RecordingLayer, so a test can tell which scene got an input, and both write to one log, so the
// order of their events can be compared.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldScene = WatchedScene::create(log, "old");
        oldLayer = RecordingLayer::create();
        oldScene->addChild(oldLayer);
        Director::shared().runWithScene(oldScene);
        newScene = WatchedScene::create(log, "new");
        keepNew = newScene;      // some cases run frames before they hand it to the director
        keepOldLayer = oldLayer; // read after its scene is gone
        newLayer = RecordingLayer::create();
        newScene->addChild(newLayer);
        mover = Node::create();
        newScene->addChild(mover);
        // 30 pixels in 0.3 s are 100 px/s, or 5/3 of a pixel a frame; the position checks below
        // rest on that.
        mover->runAction(MoveTo::create(0.3f, {30, 0})); // waits for the new scene to enter
        // Drops the "enter old" line, so that the tests see just what they cause themselves.
        log.clear();
    }
    void TearDown() override { log.clear(); }
    Director& director() { return Director::shared(); }
    // The overlay's alpha in the last frame, 0 when none was drawn.
    int overlay() {
        // The overlay is read as the last fill of the picture; a frame without fills counts as
        // alpha 0.
        const auto& fills = engine.renderer().fills();
        return fills.empty() ? 0 : fills.back().colour.a;
    }

    // Members are destroyed in reverse order, so this one has to stay above the engine.
    std::vector<std::string> log; // outlives the engine: the scenes log into it while it resets
    testing::TestEngine engine;
    WatchedScene* oldScene = nullptr;
    WatchedScene* newScene = nullptr;
    RecordingLayer* oldLayer = nullptr;
    RecordingLayer* newLayer = nullptr;
    Node* mover = nullptr;
    RefPtr<WatchedScene> keepNew;
    RefPtr<RecordingLayer> keepOldLayer;
};

// A 0.6 s fade at 60 fps, asked for in frame N (k = frames after N):
//   k:  0 ......... 17 | 18 .......... 35 | 36
//       old, overlay   | new, overlay      | new, no overlay
//       rising to 255  | falling from 255  |
TEST_F(DirectorTest, AFadeShowsTheOldSceneForTheFirstHalfAndTheNewOneForTheSecond) {
    // 0.6 s are 36 frames, so each half lasts 18.
    director().replaceSceneWithFade(0.6f, newScene);
    engine.frames(1); // frame N
    EXPECT_TRUE(director().isInTransition());
    EXPECT_EQ(director().runningScene(), oldScene);
    EXPECT_EQ(overlay(), 0);

    engine.frames(6);
    // Frame k = 6 of 18 gives 255 × 6 / 18 = 85.
    EXPECT_EQ(overlay(), 85) << "a third of the way to black";
    engine.frames(11); // k = 17
    EXPECT_EQ(director().runningScene(), oldScene);
    EXPECT_TRUE(log.empty()) << "nothing enters or leaves in the first half";

    engine.frames(1); // k = 18: the swap
    EXPECT_EQ(director().runningScene(), newScene);
    // The old scene leaves, is cleaned up and destroyed before the new one enters, so the two are
    // never both entered.
    EXPECT_EQ(log, (std::vector<std::string>{"exit old", "cleanup old", "destroy old (running: new)",
                                             "enter new"}));
    EXPECT_EQ(overlay(), 255);
    EXPECT_FLOAT_EQ(mover->position().x, 0) << "the new scene's actions count from the next frame";

    engine.frames(6); // k = 24
    // 12 of the second half's 18 frames remain at k = 24: 255 × 12 / 18 = 170.
    EXPECT_EQ(overlay(), 170);
    // Six frames of 5/3 pixels since the swap make 10.
    EXPECT_NEAR(mover->position().x, 10, kPixelTolerance);
    engine.frames(11); // k = 35
    EXPECT_TRUE(director().isInTransition());
    engine.frames(1); // k = 36
    EXPECT_FALSE(director().isInTransition());
    EXPECT_TRUE(engine.renderer().fills().empty());
    // Frames k = 0 to 36, both ends included, make 37; each frame of the fade is drawn.
    EXPECT_EQ(engine.renderer().framesDrawn(), 37);
}

TEST_F(DirectorTest, NoTouchIsDeliveredDuringAFade) {
    // Both layers listen for the back key, so its absence from their events below shows that the
    // fade holds back keys as well as touches.
    oldLayer->setBackKeyEnabled(true);
    newLayer->setBackKeyEnabled(true);
    engine.backend().touchDown(5, {10, 10}); // begins in the old scene, ends after the fade
    engine.frames(1);
    director().replaceSceneWithFade(0.6f, newScene);
    engine.frames(1);
    for (int k : {5, 20}) { // one tap in each half
        // The taps are queued between frames. After 4 frames the first one is taken in at k = 5;
        // after 14 more the swap at k = 18 is done, so the second falls in the new scene's half.
        engine.frames(k == 5 ? 4 : 14);
        engine.backend().touchDown(0, {10, 10});
        engine.backend().touchUp(0, {10, 10});
        engine.backend().key(InputEvent::Kind::Back);
    }
    engine.frames(20);
    EXPECT_FALSE(director().isInTransition());
    // The finger that went down in the old scene lifts after the fade. Neither layer may get an
    // end for it: the old one is gone and the new one never saw it begin.
    engine.backend().touchUp(5, {10, 10});
    engine.backend().touchDown(1, {10, 10});
    engine.frames(1);
    // The old scene has been let go by now; keepOldLayer is what keeps this layer readable.
    EXPECT_EQ(oldLayer->events, (std::vector<std::string>{"began 5"}));
    EXPECT_EQ(newLayer->events, (std::vector<std::string>{"began 1"}))
        << "a touch from before the fade never reaches the new scene";
}

TEST_F(DirectorTest, ReplaceSceneSwapsAtTheEndOfTheFramesUpdates) {
    engine.frames(1);
    director().replaceScene(newScene);
    // Queued after the request but taken in by the same frame, so it shows which scene gets the
    // input of the frame that swaps.
    engine.backend().touchDown(0, {10, 10});
    engine.frames(1);
    EXPECT_EQ(director().runningScene(), newScene);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(oldLayer->events, (std::vector<std::string>{"began 0"})) << "input comes before the swap";
    EXPECT_EQ(log, (std::vector<std::string>{"exit old", "cleanup old", "destroy old (running: new)",
                                             "enter new"}));
    engine.frames(3);
    EXPECT_NEAR(mover->position().x, 5, kPixelTolerance) << "three frames of a 100 px/s move";
}

TEST_F(DirectorTest, AChangeAskedForDuringAFadeWaitsForItsEndAndTheLatestWins) {
    // A log of its own for the two later scenes, which keeps their lines apart from those of the
    // fixture's scenes.
    std::vector<std::string> extra;
    director().replaceSceneWithFade(0.2f, newScene);
    engine.frames(3);
    WatchedScene* last = WatchedScene::create(extra, "last");
    // Replaced by the next request before it could run. It is destroyed while the old scene still
    // runs, so before the first fade's swap at k = 6, and never enters.
    director().replaceScene(WatchedScene::create(extra, "dropped"));
    director().replaceSceneWithFade(0.2f, last);
    // Three frames ran before (k = 0 to 2), so these ten end at k = 12, the last frame of a 0.2 s
    // fade.
    engine.frames(10); // the first fade ends at k = 12
    EXPECT_EQ(director().runningScene(), newScene);
    engine.frames(2);
    EXPECT_TRUE(director().isInTransition()) << "the second fade began when the first ended";
    // Eight frames into the second fade, past its middle at six, so the last scene has taken over.
    engine.frames(6);
    EXPECT_EQ(director().runningScene(), last);
    EXPECT_EQ(extra, (std::vector<std::string>{"destroy dropped (running: old)", "enter last"}));
    engine.frames(10);
    // Frees the last scene while extra, a local that it logs into, still exists.
    director().reset();
    extra.clear();
}

TEST_F(DirectorTest, RunWithSceneEntersAtOnceAndActsAsReplaceOnceAScenePlays) {
    EXPECT_EQ(director().runningScene(), oldScene);
    // The fixture's first call entered the old scene without a frame; with a scene running, the
    // same call only files a request, and the swap waits for the next frame.
    director().runWithScene(newScene);
    EXPECT_EQ(director().runningScene(), oldScene);
    engine.frames(1);
    EXPECT_EQ(director().runningScene(), newScene);
}

TEST_F(DirectorTest, DtIsTheIntervalHeadlessAndCappedAfterALongStall) {
    // Collects the dt of each update, one entry a frame.
    struct Timing : Node {
        std::vector<float> dts;
        void update(float dt) override { dts.push_back(dt); }
    };
    auto* t = new Timing;
    t->autorelease();
    oldScene->addChild(t);
    t->scheduleUpdate();
    engine.frames(2);
    engine.backend().advance(10); // the program hung for ten seconds
    engine.frames(1);
    // Adds 0.1 s to the usual 1/60 s, a delay that stays under the cap and so must be passed on in
    // full.
    engine.backend().advance(0.1);
    engine.frames(1);
    ASSERT_EQ(t->dts.size(), 4u);
    EXPECT_EQ(t->dts[1], float(1.0 / 60));
    EXPECT_EQ(t->dts[2], float(kMaxFrameSeconds));
    EXPECT_NEAR(t->dts[3], 0.1 + 1.0 / 60, 1e-6);
    // The total adds up the capped steps: the ten seconds of the stall count as kMaxFrameSeconds
    // and no more.
    EXPECT_NEAR(director().totalTime(), 2.0 / 60 + kMaxFrameSeconds + 0.1 + 1.0 / 60, 1e-6)
        << "the clock counts whole microseconds";
}

TEST_F(DirectorTest, StoppedOrPausedFramesNeitherAdvanceNorDrawButStillTakeInput) {
    // Both ways of halting have to behave alike, so one body checks them in turn.
    for (bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopAnimation" : "pause");
        stop ? director().stopAnimation() : director().pause();
        const int drawn = engine.renderer().framesDrawn();
        const double time = director().totalTime();
        engine.backend().touchDown(0, {1, 1});
        engine.frames(5);
        EXPECT_EQ(engine.renderer().framesDrawn(), drawn);
        EXPECT_EQ(director().totalTime(), time);
        // Just the last event is compared, since both passes add to the same list.
        EXPECT_EQ(oldLayer->events.back(), "began 0");
        stop ? director().startAnimation() : director().resume();
        // Lifts the finger, so that the next pass can put touch 0 down again.
        engine.backend().touchUp(0, {1, 1});
        engine.frames(1);
        EXPECT_EQ(engine.renderer().framesDrawn(), drawn + 1);
    }
}

TEST_F(DirectorTest, FramesTheBackendDoesNotWantAreNotDrawnButStillRun) {
    engine.backend().setDrawing(false);
    // Updates go on while drawing is off: ten frames still add 10/60 s to the clock.
    engine.frames(10);
    EXPECT_EQ(engine.renderer().framesDrawn(), 0);
    EXPECT_NEAR(director().totalTime(), 10.0 / 60, 1e-9);
}

// A frame is drawn only when what it shows may differ from the last drawn one; otherwise the
// backend is told the frame is unchanged and the last picture stands.
class StillFrameTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine.renderer().addImage("image/a.png", 20, 10);
        engine.renderer().addImage("image/b.png", 20, 10);
        // Gets the empty scene's first picture drawn, so that the tests count only what they
        // change.
        frames(1);
    }
    // How many of the next n frames are drawn.
    int drawnIn(int n) {
        const int before = engine.renderer().framesDrawn();
        frames(n);
        return engine.renderer().framesDrawn() - before;
    }
};

TEST_F(StillFrameTest, AStillSceneIsDrawnOnceThenLeftShowing) {
    scene->addChild(Sprite::create("image/a.png"));
    EXPECT_EQ(drawnIn(1), 1);
    // A baseline, as frames before this point may already have been reported as unchanged.
    const int unchanged = engine.backend().framesUnchanged();
    EXPECT_EQ(drawnIn(60), 0);
    EXPECT_EQ(engine.backend().framesUnchanged(), unchanged + 60);
    EXPECT_EQ(engine.renderer().quadsOf("image/a.png").size(), 1u) << "the last picture stands";
    // 62 frames are the one in SetUp, the one that drew the sprite and the 60 still ones.
    EXPECT_NEAR(director().totalTime(), 62.0 / 60, 1e-9) << "still frames still step the clock";
}

// Each change, made between frames to a still scene, gets exactly one drawn frame.
TEST_F(StillFrameTest, EveryChangeThatShowsIsDrawnOnce) {
    // The changes include some that alter no pixel, such as a key press, an instant action or a
    // resume. They get a frame too, since a draw is due when the picture may differ, not only when
    // it does.
    struct Case {
        const char* name;
        std::function<void(Sprite*, Label*)> change;
    } cases[] = {
        {"position", [](Sprite* s, Label*) { s->setPosition(5, 5); }},
        {"position as a vector",
         [](Sprite* s, Label*) {
             s->setPosition(Vec2{5, 5});
         }},
        {"anchor",
         [](Sprite* s, Label*) {
             s->setAnchorPoint({0, 0});
         }},
        {"content size",
         [](Sprite* s, Label*) {
             s->setContentSize({3, 3});
         }},
        {"scale", [](Sprite* s, Label*) { s->setScale(2); }},
        {"scale per axis", [](Sprite* s, Label*) { s->setScale(2, 3); }},
        {"scale x", [](Sprite* s, Label*) { s->setScaleX(2); }},
        {"scale y", [](Sprite* s, Label*) { s->setScaleY(2); }},
        {"rotation", [](Sprite* s, Label*) { s->setRotation(30); }},
        {"opacity", [](Sprite* s, Label*) { s->setOpacity(9); }},
        {"colour",
         [](Sprite* s, Label*) {
             s->setColor({1, 2, 3});
         }},
        {"cascading opacity", [](Sprite* s, Label*) { s->setCascadeOpacity(true); }},
        {"visibility", [](Sprite* s, Label*) { s->setVisible(false); }},
        {"a child added", [](Sprite* s, Label*) { s->addChild(Sprite::create("image/b.png")); }},
        {"a child removed", [](Sprite*, Label* l) { l->removeFromParent(); }},
        {"all children removed", [](Sprite* s, Label*) { s->parent()->removeAllChildren(); }},
        {"z order", [](Sprite* s, Label*) { s->parent()->reorderChild(s, 5); }},
        {"texture, same rectangle",
         [](Sprite* s, Label*) { s->setTexture(TextureCache::shared().add("image/b.png")); }},
        {"texture rectangle",
         [](Sprite* s, Label*) {
             s->setTextureRect({0, 0, 5, 5});
         }},
        {"display frame",
         [](Sprite* s, Label*) {
             s->setDisplayFrame(SpriteFrame::create(s->texture(), {5, 0, 5, 5}));
         }},
        {"label text", [](Sprite*, Label* l) { l->setString("other"); }},
        {"input", [this](Sprite*, Label*) { engine.backend().key(InputEvent::Kind::Back); }},
        {"an instant action", [](Sprite* s, Label*) { s->runAction(CallNode::create([](Node*) {})); }},
        {"the director resumed", [this](Sprite*, Label*) { director().pause(), director().resume(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works in a subtree of its own, so that a hidden sprite or a removed child does
        // not carry over to the next case.
        Node* holder = Node::create();
        scene->addChild(holder);
        Sprite* sprite = Sprite::create("image/a.png");
        Label* label = Label::create("text", "Verdana", 16);
        holder->addChild(sprite);
        holder->addChild(label);
        // Draws the new nodes; the check after it makes sure the scene is still before the change,
        // or the count would prove nothing.
        frames(2);
        EXPECT_EQ(drawnIn(2), 0);
        c.change(sprite, label);
        // Three frames with one drawn: the change shows once, and no further frame follows from
        // it.
        EXPECT_EQ(drawnIn(3), 1);
        scene->removeChild(holder);
        // Removing the holder is itself a change, and its frame must not fall into the next case.
        frames(1);
    }
}

// A frame that runs something is drawn: an action's frames, an interval callback's calls, every
// frame of an update, a fade from the frame it is asked for to the frame it ends. A paused subtree
// runs nothing, so a frozen field under a still menu costs no frames.
TEST_F(StillFrameTest, FramesThatRunSomethingAreDrawn) {
    // An update that does nothing, so a frame drawn for it is drawn because it ran, not because
    // something moved.
    struct Updating : Node {
        void update(float) override {}
    };
    struct Case {
        const char* name;
        std::function<void(Node*)> start;
        // Half a second is 30 frames, so the move and the wait draw 30 each, though the wait
        // changes nothing. A callback every 0.1 s runs 10 times in the 60 frames. The fade takes
        // 31: the frame it is asked for and the 30 after it.
        int drawnInASecond;
    } cases[] = {
        {"a half-second move",
         [](Node* n) {
             n->runAction(MoveTo::create(0.5f, {9, 9}));
         },
         30},
        {"a half-second wait", [](Node* n) { n->runAction(DelayTime::create(0.5f)); }, 30},
        {"a callback every 0.1 s",
         [](Node* n) {
             n->schedule(
                 "t", [](float) {}, 0.1f);
         },
         10},
        {"an update", [](Node* n) { n->scheduleUpdate(); }, 60},
        {"a paused node's move",
         [](Node* n) {
             n->runAction(MoveTo::create(0.5f, {9, 9}));
             // Pauses the holder and not the node itself, so the move is held up through its
             // parent.
             n->parent()->pause();
         },
         0},
        {"a half-second fade", [this](Node*) { director().replaceSceneWithFade(0.5f, Scene::create()); }, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case, since the fade case leaves another scene running.
        Scene* own = Scene::create();
        director().replaceScene(own);
        frames(2);
        Node* holder = Node::create();
        own->addChild(holder);
        auto* node = new Updating;
        node->autorelease();
        RefPtr<Node> keep(node); // the fade's scene change frees its scene
        holder->addChild(node);
        frames(2);
        c.start(node);
        EXPECT_EQ(drawnIn(60), c.drawnInASecond);
        // An update and an interval callback have no end of their own; without this the frames
        // below would go on being drawn.
        node->unscheduleAll();
        frames(1);
        EXPECT_EQ(drawnIn(10), 0) << "still again once it has stopped";
    }
}

TEST_F(StillFrameTest, AChangeInFramesTheBackendSkipsIsDrawnAtTheNextItWants) {
    Sprite* s = Sprite::create("image/a.png");
    scene->addChild(s);
    // Shows the sprite at its first place, so that the one frame drawn later is owed to the move.
    frames(2);
    engine.backend().setDrawing(false);
    s->setPosition(40, 0);
    frames(5);
    engine.backend().setDrawing(true);
    // The five skipped frames do not use up the change: the next wanted frame draws it, and the
    // two after that are still.
    EXPECT_EQ(drawnIn(3), 1);
    // The sprite is 20 wide and centred on x = 40, so its left edge is at 40 - 10 = 30.
    EXPECT_EQ(engine.renderer().quadsOf("image/a.png")[0].corners[0].x, 30) << "the moved sprite";
}

TEST_F(StillFrameTest, ABackendThatNeedsEveryFrameGetsThemAll) {
    scene->addChild(Sprite::create("image/a.png"));
    engine.backend().setRedrawing(true);
    // Just the first of the ten frames has a change to show; the backend's wish alone gets the
    // others drawn.
    EXPECT_EQ(drawnIn(10), 10);
}

} // namespace
} // namespace vk::test
