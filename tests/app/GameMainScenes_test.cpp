// Scene switching: every switch pauses the music first; an unknown state keeps the current scene; the
// main scenes fade in as timed. The background handling of a play, through the play scene's hooks.
#include "app/GameMain.h"
#include "app/SceneFactory.h"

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

// Stands in for the play class: what the play scene's hooks read and call.
struct FakePlay {
    static inline FakePlay* live = nullptr;
    static FakePlay* getSharedEngine() { return live; }
    void playPause(float) { ++pauseMenus; }
    int m_nPlayState = 0;
    int pauseMenus = 0;
};

std::vector<std::string> callNames(vk::testing::TestEngine& engine) {
    std::vector<std::string> names;
    for (const vk::AudioCall& call : engine.audio().calls())
        names.push_back(call.name);
    return names;
}

TEST(PlaySceneHooks, BackgroundAndReturnHandleTheSoundByPlayState) {
    using Calls = std::vector<std::string>;
    const struct {
        const char* name;
        int state; // -1: no play scene
        Calls background;
        bool pauseMenu;
        Calls foreground;
    } cases[] = {
        {"no play scene", -1, {}, false, {}},
        {"playing: silent pause menu",
         3,
         {"stopMusic", "pauseAllEffects"},
         true,
         {"resumeAllEffects", "stopMusic"}},
        {"result screen", 5, {"pauseMusic", "pauseAllEffects"}, false, {"resumeAllEffects"}},
        {"count-in", 1, {"pauseMusic", "pauseAllEffects"}, false, {"resumeAllEffects", "resumeMusic"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld world;
        CGameMain& game = world.start();
        FakePlay play;
        play.m_nPlayState = c.state;
        FakePlay::live = c.state < 0 ? nullptr : &play;
        world.engine.audio().clearCalls();
        playSceneBackground<FakePlay>(game);
        EXPECT_EQ(callNames(world.engine), c.background);
        EXPECT_EQ(play.pauseMenus, c.pauseMenu ? 1 : 0);
        world.engine.audio().clearCalls();
        playSceneForeground<FakePlay>(game);
        EXPECT_EQ(callNames(world.engine), c.foreground);
        FakePlay::live = nullptr;
    }
}

// With no play scene the background and the return leave the sound to the engine and the host.
TEST_F(ChangeStateTest, WithoutAPlayTheBackgroundLeavesTheSoundAlone) {
    world.engine.audio().clearCalls();
    game.gameSuspend();
    game.gameResume();
    EXPECT_TRUE(world.engine.audio().calls().empty());
}

} // namespace
