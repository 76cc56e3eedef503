// The application delegate: start-up runs the logo at 60 frames a second; background and return stop
// and restart the frame loop and, with no play scene, leave the sound alone but for resuming effects.
#include "app/AppDelegate.h"

#include "app/GameMain.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using game_test::GameWorld;

TEST(AppDelegate, LaunchRunsTheLogoAtSixtyFramesASecond) {
    GameWorld world;
    AppDelegate app;
    vk::Director::shared().setAnimationInterval(0.5);
    EXPECT_TRUE(app.onLaunched());
    EXPECT_DOUBLE_EQ(vk::Director::shared().animationInterval(), 1.0 / 60);
    ASSERT_NE(vk::Director::shared().runningScene(), nullptr);
    ASSERT_NE(m_pGameMain, nullptr); // the logo made the game state while it was built
}

// The run the program describes reaches the game state the logo makes; whoever watches the plays
// stops being told once the application is gone, though the game state stays.
TEST(AppDelegate, TheRunReachesTheGameState) {
    struct Silent : vk::PlayObserver {
        void playBegan(const vk::PlayInfo&) override {}
        void playEnded(const vk::PlayResult&) override {}
    } watch;
    GameWorld world;
    vk::RunDescription run;
    run.audioOffsetMs = 85;
    run.play = vk::PlayRequest{2, 0, true};
    run.observer = &watch;
    {
        AppDelegate app(run);
        app.onLaunched();
        ASSERT_NE(m_pGameMain, nullptr);
        EXPECT_EQ(m_pGameMain->m_run.audioOffsetMs, 85);
        ASSERT_TRUE(m_pGameMain->m_run.play);
        EXPECT_EQ(m_pGameMain->m_run.play->song, 2);
        EXPECT_EQ(m_pGameMain->m_run.play->level, 0);
        EXPECT_TRUE(m_pGameMain->m_run.play->autoPlay);
        EXPECT_EQ(m_pGameMain->m_run.observer, &watch);
    }
    EXPECT_EQ(m_pGameMain->m_run.observer, nullptr);
}

TEST(AppDelegate, BackgroundAndReturnOutsideAPlay) {
    GameWorld world;
    AppDelegate app;
    vk::Director::shared().setApplication(&app);
    app.onLaunched();
    world.engine.frames(1);
    world.engine.audio().clearCalls();

    world.engine.backend().key(vk::InputEvent::Kind::Suspend);
    world.engine.frames(1);
    vk::Director& director = vk::Director::shared();
    EXPECT_FALSE(director.isAnimating());
    EXPECT_TRUE(director.isPaused());
    EXPECT_TRUE(world.engine.audio().calls().empty());

    world.engine.backend().key(vk::InputEvent::Kind::Resume);
    world.engine.frames(1);
    EXPECT_TRUE(director.isAnimating());
    EXPECT_FALSE(director.isPaused());
    ASSERT_EQ(world.engine.audio().calls().size(), 1u);
    EXPECT_EQ(world.engine.audio().calls()[0].name, "resumeAllEffects");
}

// Whatever the player changed since the last save point is written when the program quits.
TEST(AppDelegate, QuittingWritesTheRecord) {
    GameWorld world;
    AppDelegate app;
    vk::Director::shared().setApplication(&app);
    app.onLaunched();
    world.engine.frames(1);
    m_pGameMain->m_record.m_fBgmVolume = 0.25f;

    world.engine.backend().key(vk::InputEvent::Kind::Quit);
    world.engine.frames(1);
    EXPECT_TRUE(vk::Director::shared().isEnding());
    std::ifstream in(world.dir / "newData.dat", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 484u);
    float saved = 0;
    std::memcpy(&saved, bytes.data() + 472, sizeof saved);
    EXPECT_EQ(saved, 0.25f);
}

} // namespace
