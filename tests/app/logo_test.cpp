// The logo scene: building it creates the game state; it shows its picture over the whole window and
// hands over to the title exactly once, at the first touch or after one second, without a sound.
#include "app/logo.h"

#include "app/GameMain.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using game_test::expectFade;
using game_test::GameWorld;

constexpr double kFrame = 1.0 / 60;

// The logo plays nothing itself; whatever sounds once the fade has begun belongs to the title (its
// music and the neon flicker), which starts them as it is built.
void expectOnlyTitleSounds(GameWorld& world) {
    for (const char* call : {"playMusic", "playEffect"}) {
        for (const vk::AudioCall& c : world.audio(call)) {
            SCOPED_TRACE(c.line());
            EXPECT_TRUE(c.path.ends_with("sound/Title.ogg") || c.path.ends_with("sound/neon.ogg"));
        }
    }
}

class LogoTest : public ::testing::Test {
protected:
    // Runs the logo as the first scene, as the application does.
    void runLogo() {
        logoScene = logo::scene();
        vk::Director::shared().runWithScene(logoScene);
    }
    // The frames until the first change of scene or start of a fade, at most `limit`.
    int framesUntilHandOver(int limit) {
        for (int i = 1; i <= limit; ++i) {
            EXPECT_TRUE(world.audio("playMusic").empty() && world.audio("playEffect").empty())
                << "the logo played a sound before frame " << i;
            world.engine.frames(1);
            if (vk::Director::shared().isInTransition() || vk::Director::shared().runningScene() != logoScene)
                return i;
        }
        return -1;
    }
    void expectNoSound() { expectOnlyTitleSounds(world); }

    GameWorld world;
    vk::Scene* logoScene = nullptr;
};

TEST_F(LogoTest, BuildingTheLogoStartsTheGame) {
    runLogo();
    ASSERT_NE(m_pGameMain, nullptr);
    EXPECT_EQ(m_pGameMain->m_bSceneRunning, 1);
    EXPECT_TRUE(std::filesystem::exists(world.dir / "newData.dat"));
    EXPECT_EQ(world.audio("loadEffect").size(), 8u);
}

TEST(LogoPicture, PictureFillsTheWindow) {
    const vk::Size windows[] = {{1024, 768}, {800, 480}};
    for (vk::Size window : windows) {
        SCOPED_TRACE(window.width);
        GameWorld world(window);
        vk::Director::shared().runWithScene(logo::scene());
        world.engine.frames(1);
        const auto quads = world.engine.renderer().quadsOf("Defalut.png");
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].src, vk::Rect(0, 0, 1024, 768)); // at 1024 × 768 the image is shown unscaled
        EXPECT_EQ(quads[0].corners[0], vk::Vec2(0, 0));
        EXPECT_EQ(quads[0].corners[2], vk::Vec2(window.width, window.height));
    }
}

// A touch at 0.9 s leaves the logo running past 1.0 s, while the fade's first half plays: its timer
// must not start a second hand-over then.
TEST(LogoHandOver, TouchHandsOverAtOnceAndTheTimerDoesNotAgain) {
    for (double touchAt : {0.5, 0.9}) {
        SCOPED_TRACE(touchAt);
        GameWorld world;
        vk::Scene* logoScene = logo::scene();
        vk::Director::shared().runWithScene(logoScene);
        world.engine.backend().sendAt(touchAt, {vk::InputEvent::Kind::TouchDown, 0, {300, 300}});
        int frame = 0;
        while (!vk::Director::shared().isInTransition() && frame < 120) {
            world.engine.frames(1);
            ++frame;
        }
        EXPECT_NEAR(frame * kFrame, touchAt, kFrame);
        expectFade(world.engine, logoScene, 0.7);
        vk::Scene* title = vk::Director::shared().runningScene();
        world.engine.frames(90);
        EXPECT_EQ(vk::Director::shared().runningScene(), title);
        EXPECT_FALSE(vk::Director::shared().isInTransition());
        expectOnlyTitleSounds(world);
    }
}

TEST_F(LogoTest, WithoutATouchTheTitleFadesInAfterOneSecond) {
    runLogo();
    const int frame = framesUntilHandOver(120);
    EXPECT_EQ(frame, 60);
    expectFade(world.engine, logoScene, 0.7);
    vk::Scene* title = vk::Director::shared().runningScene();
    world.engine.frames(90);
    EXPECT_EQ(vk::Director::shared().runningScene(), title);
    expectNoSound();
}

} // namespace
