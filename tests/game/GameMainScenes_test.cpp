// Scene switching: every switch pauses the music first; a state without a scene (an unknown number, or
// a scene class not in this build) keeps the current scene; the scenes that exist fade in as timed.
#include "GameMain.h"

#include "GameTestScenes.h"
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

TEST_F(ChangeStateTest, StatesWithoutASceneKeepTheCurrentOne) {
    if (!VK_TEST_HAVE_TITLE) expectSceneKept(CGameMain::kStateTitle);
    if (!VK_TEST_HAVE_SELECT) expectSceneKept(CGameMain::kStateSelect);
}

// gameInit has set m_bSceneRunning, so even the first switch to the title fades.
TEST_F(ChangeStateTest, ScenesFadeInTheirTime) {
    const struct {
        int state;
        bool present;
        double seconds;
    } cases[] = {
        {CGameMain::kStateTitle, VK_TEST_HAVE_TITLE, 0.3},
        {CGameMain::kStateSelect, VK_TEST_HAVE_SELECT, 0.3},
        {CGameMain::kStatePlay, true, 0.1},
        {CGameMain::kStatePlay, true, 0.1}, // a retry: play again from the play scene
    };
    bool any = false;
    for (const auto& c : cases) {
        if (!c.present) continue;
        any = true;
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
    if (!any) GTEST_SKIP() << "no scene class in this build yet";
}

#if VK_TEST_HAVE_TITLE
// Before the game has a running scene the title starts at once, without a fade.
TEST_F(ChangeStateTest, TitleBeforeTheFirstSceneRunsWithoutAFade) {
    game.m_bSceneRunning = 0;
    game.changeState(CGameMain::kStateTitle);
    world.engine.frames(1);
    EXPECT_FALSE(vk::Director::shared().isInTransition());
    EXPECT_NE(vk::Director::shared().runningScene(), current);
}
#endif

} // namespace
