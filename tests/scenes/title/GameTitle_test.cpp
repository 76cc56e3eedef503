// The title's main page: the neon flicker's timing and its single sound, the title music, the start
// and options buttons, the back key's question, and the save and clean-up when the scene is left.
#include "scenes/title/GameTitle.h"

#include "app/GameMain.h"

#include "GameTitleTestSupport.h"

#include "engine/core/director.h"
#include "engine/core/texture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game_test::LogCapture;
using game_test::spriteOf;
using game_test::TitleWorld;

// Timeline of the neon logo (60 frames a second, counted from the title's start):
//   0.30 s on · 0.45 off · 0.60 on · 0.75 off · 1.15 on for good
TEST(TitleNeon, FlickersOnTimeAndPlaysItsSoundOnce) {
    TitleWorld t;
    t.run();
    vk::Node* neon = spriteOf(t.page(CGameTitle::kMainPageTag), "image/bg_title_logo1.png");
    ASSERT_NE(neon, nullptr);
    const struct {
        int frame;
        bool visible;
        size_t sounds; // neon sounds so far
    } timeline[] = {{1, false, 0},  {17, false, 0}, {18, true, 1}, {26, true, 1},
                    {27, false, 1}, {35, false, 1}, {36, true, 1}, {44, true, 1},
                    {45, false, 1}, {68, false, 1}, {69, true, 1}, {240, true, 1}};
    int frame = 0;
    for (const auto& step : timeline) {
        t.world.engine.frames(step.frame - frame);
        frame = step.frame;
        EXPECT_EQ(neon->isVisible(), step.visible) << "at " << frame / 60.0 << " s";
        EXPECT_EQ(neon->opacity(), 255) << "the neon shows in full from the frame it turns on";
        EXPECT_EQ(t.world.effects("sound/neon.ogg"), step.sounds) << "at " << frame / 60.0 << " s";
    }
    EXPECT_EQ(t.world.effects("sound/neon.ogg"), 1u);
    EXPECT_EQ(neon->runningActionCount(), 0u) << "the flicker went on after the neon stayed lit";
}

// Once the neon stays lit nothing on the title moves: its frames are left undrawn until a touch.
TEST(TitleNeon, AStillTitleDrawsNothingNewUntilTouched) {
    TitleWorld t;
    t.run();
    vk::testing::TestEngine& engine = t.world.engine;
    engine.frames(70); // the neon is on for good from frame 69
    const int drawn = engine.renderer().framesDrawn();
    engine.frames(120);
    EXPECT_EQ(engine.renderer().framesDrawn(), drawn);
    engine.backend().touchDown(0, {5, 5});
    engine.frames(1);
    EXPECT_EQ(engine.renderer().framesDrawn(), drawn + 1);
}

TEST(TitleStart, TheTitleStopsTheOldMusicAndLoopsItsOwn) {
    TitleWorld t;
    t.world.engine.audio().clearCalls();
    t.run();
    const auto& calls = t.world.engine.audio().calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front().name, "stopMusic");
    const auto played = t.world.audio("playMusic");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(played[0].path.ends_with("sound/Title.ogg"));
    EXPECT_TRUE(played[0].loop);
    // Only the main page shows at first.
    EXPECT_TRUE(t.page(CGameTitle::kMainPageTag)->isVisible());
    EXPECT_FALSE(t.page(CGameTitle::kOptionPageTag)->isVisible());
    EXPECT_FALSE(t.page(CGameTitle::kOverlayTag)->isVisible());
}

TEST(TitleStart, StartButtonGoesToTheSongSelect) {
    TitleWorld t;
    t.run();
    t.world.engine.frames(1);
    t.world.engine.audio().clearCalls();
    t.tap(t.at(0.85f, 0.10f));
    EXPECT_EQ(t.world.effects("sound/button.ogg"), 1u);
    EXPECT_EQ(t.world.audio("pauseMusic").size(), 1u);
    EXPECT_EQ(t.game->m_nState, CGameMain::kStateSelect);
    game_test::expectFade(t.world.engine, t.scene, 0.3);
}

TEST(TitleStart, OptionsButtonShowsOnlyTheOptionsPage) {
    TitleWorld t;
    t.run();
    t.world.engine.frames(1);
    t.openOptions();
    EXPECT_EQ(t.world.effects("sound/button.ogg"), 1u);
    EXPECT_FALSE(t.page(CGameTitle::kMainPageTag)->isVisible());
    EXPECT_TRUE(t.page(CGameTitle::kOptionPageTag)->isVisible());
    EXPECT_FALSE(t.page(CGameTitle::kOverlayTag)->isVisible());
    // The back button of the options page returns.
    t.tap(t.at(0.93f, 0.92f));
    EXPECT_TRUE(t.page(CGameTitle::kMainPageTag)->isVisible());
    EXPECT_FALSE(t.page(CGameTitle::kOptionPageTag)->isVisible());
}

TEST(TitleBackKey, AsksWhetherToQuitAndStays) {
    TitleWorld t;
    t.run();
    t.world.engine.frames(1);
    t.back();
    const auto& boxes = t.world.engine.backend().messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, "ARE YOU SURE YOU WANT TO QUIT?");
    EXPECT_EQ(boxes[0].title, "");
    EXPECT_FALSE(vk::Director::shared().isEnding());
}

// Back closes the topmost page or picture, one a press, with the button sound; the quit question comes
// only once the bare title is left.
TEST(TitleBackKey, ClosesTheTopmostPageFirst) {
    const struct {
        const char* what;
        void (*open)(TitleWorld&);
    } cases[] = {
        {"the options page", [](TitleWorld&) {}},
        {"the how-to-play picture", [](TitleWorld& t) { t.title->ShowInfoNHelp(CGameTitle::kHelpPicture); }},
        {"the information picture", [](TitleWorld& t) { t.title->ShowInfoNHelp(CGameTitle::kInfoPicture); }},
        {"the reset question", [](TitleWorld& t) { t.title->ResetPopUp(1); }},
        {"the second reset question", [](TitleWorld& t) { t.title->ResetPopUp(2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TitleWorld t;
        t.run();
        t.world.engine.frames(1);
        t.openOptions();
        c.open(t);
        const bool overlay = t.page(CGameTitle::kOverlayTag)->isVisible();
        t.world.engine.audio().clearCalls();
        if (overlay) {
            t.back();
            EXPECT_FALSE(t.page(CGameTitle::kOverlayTag)->isVisible());
            EXPECT_TRUE(t.page(CGameTitle::kOptionPageTag)->isVisible());
            EXPECT_EQ(t.world.effects("sound/button.ogg"), 1u);
        }
        t.back();
        EXPECT_FALSE(t.page(CGameTitle::kOptionPageTag)->isVisible());
        EXPECT_TRUE(t.page(CGameTitle::kMainPageTag)->isVisible());
        EXPECT_EQ(t.world.effects("sound/button.ogg"), overlay ? 2u : 1u);
        EXPECT_TRUE(t.world.engine.backend().messageBoxes().empty()) << "asked to quit from a page";
        t.back();
        EXPECT_EQ(t.world.engine.backend().messageBoxes().size(), 1u);
    }
}

TEST(TitleLeave, LeavingSavesTheRecordAndEmptiesTheCaches) {
    TitleWorld t;
    t.run();
    t.world.engine.frames(1);
    t.game->m_record.m_nBestScore[1][2] = 4321; // a change not saved yet
    ASSERT_GT(vk::TextureCache::shared().size(), 0u);
    LogCapture log;
    vk::Director::shared().replaceScene(vk::Scene::create());
    t.world.engine.frames(1);
    EXPECT_EQ(t.savedRecord().m_nBestScore[1][2], 4321);
    EXPECT_EQ(log.count("gameTitleDestroy()"), 1u);
    EXPECT_EQ(log.count("removed"), 1u);
    EXPECT_EQ(vk::TextureCache::shared().size(), 0u);
    EXPECT_EQ(vk::SpriteFrameCache::shared().size(), 0u);
}

// The scene after the title, as a song select would be: its init registers a frame nothing holds yet
// and shows one image the title showed too.
class NextLayer : public vk::Layer {
public:
    bool init() override {
        if (!vk::Layer::init()) return false;
        vk::Texture* cover = vk::TextureCache::shared().add("image/next_cover.png");
        vk::SpriteFrameCache::shared().add("next:cover", vk::SpriteFrame::create(cover, {0, 0, 50, 50}));
        addChild(vk::Sprite::create("image/btn_start_off.png"));
        return true;
    }
};

TEST(TitleLeave, TheNextSceneKeepsWhatItRegisteredWhileTheTitlesImagesGo) {
    TitleWorld t;
    t.world.engine.renderer().addImage("image/next_cover.png", 100, 100);
    t.run();
    t.world.engine.frames(1);
    const size_t titleTextures = t.world.engine.renderer().liveTextures();
    // As changeState does: the next scene is built first, then the title fades out and is destroyed.
    vk::Scene* next = vk::Scene::create();
    auto* layer = new NextLayer;
    layer->init();
    layer->autorelease();
    next->addChild(layer);
    LogCapture log;
    vk::Director::shared().replaceSceneWithFade(0.3f, next);
    t.world.engine.frames(20);
    ASSERT_EQ(vk::Director::shared().runningScene(), next);
    ASSERT_EQ(log.count("removed"), 1u) << "the title emptied the caches";

    vk::SpriteFrame* cover = vk::SpriteFrameCache::shared().find("next:cover");
    ASSERT_NE(cover, nullptr) << "the next scene lost the frame it registered in its init";
    EXPECT_EQ(cover->rect(), (vk::Rect{0, 0, 50, 50}));
    EXPECT_NE(vk::TextureCache::shared().find("image/next_cover.png"), nullptr);
    EXPECT_NE(vk::TextureCache::shared().find("image/btn_start_off.png"), nullptr);
    EXPECT_EQ(vk::TextureCache::shared().find("image/bg_title.png"), nullptr) << "a title-only image";
    EXPECT_EQ(vk::TextureCache::shared().size(), 2u);
    EXPECT_EQ(t.world.engine.renderer().liveTextures(), 2u) << "of " << titleTextures << " the title had";
}

// A finger moving anywhere on the title, on any page, writes the record.
TEST(TitleTouch, AnyFingerMoveWritesTheRecord) {
    TitleWorld t;
    t.run();
    t.world.engine.frames(1);
    t.game->m_record.m_nBestRate[0][0] = 77;
    ASSERT_NE(t.savedRecord().m_nBestRate[0][0], 77);
    t.world.engine.backend().touchDown(0, t.window(t.at(0.5f, 0.5f)));
    t.world.engine.frames(1);
    t.world.engine.backend().touchMove(0, t.window(t.at(0.52f, 0.5f)));
    t.world.engine.frames(1);
    EXPECT_EQ(t.savedRecord().m_nBestRate[0][0], 77);
    EXPECT_EQ(t.game->m_nTouchPhase, 2);
    t.world.engine.backend().touchUp(0, t.window(t.at(0.52f, 0.5f)));
    t.world.engine.frames(1);
    EXPECT_EQ(t.game->m_nTouchPhase, 3);
}

} // namespace
