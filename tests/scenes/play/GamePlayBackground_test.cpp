// The play scene's part of the application going to the background and coming back: the sound by play
// state, and the pause menu for a play in progress.
#include "scenes/play/GamePlayBackground.h"

#include "tests/app/GameTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game_test::GameWorld;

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

} // namespace
