// The replay recorder and player as frame hooks, on the test backend: a play is recorded frame for
// frame and its replay gives the scene the same input at the same times.
#include "platform/linux/replay.h"
#include "tests/support/backend_support.h"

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

// What a scene got: each touch and key with the clock the game read as it arrived.
class Watcher : public Layer {
public:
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
        seen.push_back("key " + std::to_string(key) + " at " + std::to_string(nowMicros()));
        return true;
    }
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
        Stage stage;
        testing::TestBackend& backend = stage.engine.backend();
        ReplayRecorder recorder(dir.file("replays"));
        Director::shared().addFrameHook(&recorder);
        backend.touchDown(5, {1, 1}); // before the play
        stage.engine.frames(3);
        recorder.playBegan(info);
        start = nowMicros();
        backend.touchDown(0, {10, 20});
        stage.engine.frames(1);
        backend.advance(0.004);
        backend.send({InputEvent::Kind::KeyDown, 0, {}, 'd'});
        stage.engine.frames(1);
        backend.touchUp(0, {10, 20});
        stage.engine.frames(2);
        recorder.playEnded(result);
        Director::shared().removeFrameHook(&recorder);
        played = stage.watcher->seen;
        ASSERT_EQ(recorder.written().size(), 1u);
        written = recorder.written()[0];
    }
    ASSERT_EQ(played.size(), 4u) << "the touch before the play, then the play's three";
    played.erase(played.begin());

    std::ifstream in(written);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Replay replay;
    std::string error;
    ASSERT_TRUE(parseReplay(text, replay, error)) << error << "\n" << text;
    EXPECT_EQ(replay.startMicros, start);
    ASSERT_EQ(replay.frames.size(), 5u) << "the frame that began the play and the four after it";
    const int64_t want[] = {0, 16'667, 37'333, 54'000, 70'667};
    for (size_t i = 0; i < replay.frames.size(); ++i)
        EXPECT_EQ(replay.frames[i].micros, want[i]) << "frame " << i;
    EXPECT_EQ(replay.frames[1].events.size(), 1u);
    EXPECT_EQ(replay.frames[2].events.size(), 1u);
    EXPECT_EQ(replay.frames[3].events.size(), 1u);

    Stage stage;
    ReplayPlayer player(replay, false);
    Director::shared().addFrameHook(&player);
    stage.engine.frames(7); // another way to the play
    player.playBegan(info);
    stage.engine.backend().touchDown(3, {50, 50}); // the backend's own input plays no part
    stage.engine.frames(4);
    EXPECT_EQ(stage.watcher->seen, played);
    EXPECT_EQ(player.verdict(), ReplayPlayer::Verdict::Pending);
    player.playEnded(result);
    EXPECT_EQ(player.verdict(), ReplayPlayer::Verdict::Match);
    stage.engine.frames(1);
    EXPECT_TRUE(Director::shared().isEnding()) << "the run ends with the verdict";
    Director::shared().removeFrameHook(&player);
}

} // namespace
} // namespace vk
