// Scene switching: every switch pauses the music first; an unknown state keeps the current scene; the
// main scenes fade in as timed; without a play the background leaves the sound alone.
#include "app/GameMain.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

namespace {

using game_test::expectFade;
using game_test::GameWorld;
using game_test::LogCapture;

class ChangeStateTest : public ::testing::Test {
protected:
    ChangeStateTest() {
        current = vk::Scene::create();
        vk::Director::shared().runWithScene(current);
        world.engine.frames(1);
        world.engine.audio().clearCalls();
    }
    // The switch kept the current scene: music paused once, nothing else, one log line.
    void expectSceneKept(int state) {
        SCOPED_TRACE(state);
        LogCapture log;
        game.m_nState = 2;
        game.changeState(state);
        world.engine.frames(30);
        EXPECT_EQ(vk::Director::shared().runningScene(), current);
        EXPECT_FALSE(vk::Director::shared().isInTransition());
        EXPECT_EQ(world.audio("pauseMusic").size(), 1u);
        EXPECT_EQ(world.engine.audio().calls().size(), 1u);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(game.m_nState, 2);
        world.engine.audio().clearCalls();
    }

    // The play fixtures, so that the play scene has a chart to play.
    GameWorld world{{1024, 768}, "play"};
    CGameMain& game = world.start();
    vk::Scene* current = nullptr;
};

TEST_F(ChangeStateTest, UnknownStateOnlyPausesTheMusic) {
    for (int state : {0, 4, 7, -1, 1000})
        expectSceneKept(state);
}

// gameInit has set m_bSceneRunning, so even the first switch to the title fades.
TEST_F(ChangeStateTest, ScenesFadeInTheirTime) {
    const struct {
        int state;
        double seconds;
    } cases[] = {
        {CGameMain::kStateTitle, 0.3},
        {CGameMain::kStateSelect, 0.3},
        {CGameMain::kStatePlay, 0.1},
        {CGameMain::kStatePlay, 0.1}, // a retry from the play scene
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        vk::Scene* from = vk::Director::shared().runningScene();
        world.engine.audio().clearCalls();
        if (c.state == CGameMain::kStatePlay) game.setPlaySongInfo(0);
        game.changeState(c.state);
        ASSERT_EQ(world.audio("pauseMusic").size(), 1u);
        EXPECT_EQ(world.engine.audio().calls().front().name, "pauseMusic");
        EXPECT_EQ(game.m_nState, c.state);
        world.engine.frames(1);
        expectFade(world.engine, from, c.seconds);
    }
}

// Before the game has a running scene the title starts at once, without a fade.
TEST_F(ChangeStateTest, TitleBeforeTheFirstSceneRunsWithoutAFade) {
    game.m_bSceneRunning = 0;
    game.changeState(CGameMain::kStateTitle);
    world.engine.frames(1);
    EXPECT_FALSE(vk::Director::shared().isInTransition());
    EXPECT_NE(vk::Director::shared().runningScene(), current);
}

// With no play scene the background and the return leave the sound to the engine and the host.
TEST_F(ChangeStateTest, WithoutAPlayTheBackgroundLeavesTheSoundAlone) {
    world.engine.audio().clearCalls();
    game.gameSuspend();
    game.gameResume();
    EXPECT_TRUE(world.engine.audio().calls().empty());
}

} // namespace
