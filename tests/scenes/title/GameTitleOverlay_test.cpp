// The title's overlay: the information and how-to-play pictures with their buttons and web links, the
// layout of the pictures and pop-ups at several window sizes, and the two-step data reset.
#include "scenes/title/GameTitle.h"

#include "app/GameMain.h"

#include "GameTitleTestSupport.h"

#include "host/HostUrls.h"
#include "host/ZelkCommon.h"

#include "engine/backend/host/host_calls.h"
#include "engine/core/menu.h"
#include "engine/base/native_call.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using game_test::Bytes;
using game_test::readBytes;
using game_test::recordBytes;
using game_test::shownImage;
using game_test::TitleWorld;

// Option page buttons and pop-up buttons, as fractions of the window.
const vk::Vec2 kResetButton{0.10f, 0.92f};
const vk::Vec2 kOkButton{0.35f, 0.35f};
const vk::Vec2 kCancelButton{0.65f, 0.35f};

class OverlayTest : public ::testing::Test {
protected:
    OverlayTest() {
        t.run();
        t.world.engine.frames(1);
        t.openOptions();
    }
    void tapAt(vk::Vec2 f) { t.tap(t.at(f.x, f.y)); }
    vk::Node* overlay() { return t.page(CGameTitle::kOverlayTag); }
    vk::Menu* optionMenu() { return static_cast<vk::Menu*>(t.option(CGameTitle::kOptionMenuTag)); }
    size_t withTag(int tag) {
        size_t n = 0;
        for (vk::Node* child : overlay()->children())
            n += child->tag() == tag;
        return n;
    }
    // Where the picture's close button is.
    vk::Vec2 closeButton() {
        vk::Node* menu = t.overlay(CGameTitle::kOverlayMenuTag);
        return menu->childByTag(CGameTitle::kCloseTag)->position();
    }

    TitleWorld t;
};

TEST_F(OverlayTest, PicturesOpenOnceWithTheirButtonsAndClose) {
    const struct {
        const char* name;
        vk::Vec2 button;
        int kind;
        const char* picture;
        size_t buttons; // close, and the two links on the information picture
        bool keyboard;  // a device with keys gets the picture of the keys
    } cases[] = {
        {"information", {0.82f, 0.92f}, CGameTitle::kInfoPicture, "image/help_bg.png", 3, false},
        {"information with keys", {0.82f, 0.92f}, CGameTitle::kInfoPicture, "image/help_bg.png", 3, true},
        {"how to play", {0.71f, 0.92f}, CGameTitle::kHelpPicture, "image/howtoplay.png", 1, false},
        {"how to play with keys",
         {0.71f, 0.92f},
         CGameTitle::kHelpPicture,
         "image/howtoplay_keys.png",
         1,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t.world.engine.backend().setKeyboard(c.keyboard);
        tapAt(c.button);
        t.title->ShowInfoNHelp(c.kind); // a second opening replaces the first
        EXPECT_TRUE(overlay()->isVisible());
        EXPECT_EQ(withTag(CGameTitle::kOverlayPictureTag), 1u);
        EXPECT_EQ(withTag(CGameTitle::kOverlayMenuTag), 1u);
        EXPECT_EQ(overlay()->children().size(), 3u); // backdrop, picture, buttons
        EXPECT_STREQ(shownImage(t.overlay(CGameTitle::kOverlayPictureTag)), c.picture);
        EXPECT_EQ(t.overlay(CGameTitle::kOverlayMenuTag)->children().size(), c.buttons);
        EXPECT_FALSE(optionMenu()->isEnabled());

        t.world.engine.audio().clearCalls();
        t.tap(closeButton());
        EXPECT_FALSE(overlay()->isVisible());
        EXPECT_TRUE(optionMenu()->isEnabled());
        EXPECT_TRUE(t.page(CGameTitle::kOptionPageTag)->isVisible());
        size_t buttonSounds = 0; // the neon's flicker may sound meanwhile
        for (const vk::AudioCall& call : t.world.audio("playEffect"))
            buttonSounds += call.path.find("sound/button.ogg") != std::string::npos;
        EXPECT_EQ(buttonSounds, 1u);
    }
}

TEST_F(OverlayTest, LinkButtonsOpenTheStoreAndTheHomePage) {
    vk::HostCalls calls;
    std::vector<std::string> opened;
    vk::HostServices services;
    services.openUrl = [&](const std::string& url) { opened.push_back(url); };
    vk::installHostHandlers(calls, ZelkCommon::kUtilClass, ZelkCommon::kActivityClass, services);
    vk::setNativeCalls(&calls);

    tapAt({0.82f, 0.92f});
    t.tap(t.at(0.80f, 0.30f));
    t.tap(t.at(0.80f, 0.20f));
    vk::setNativeCalls(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{HostUrls::storePage(), HostUrls::homePage()}));
    EXPECT_EQ(calls.liveLocalRefs(), 0u);
    EXPECT_TRUE(overlay()->isVisible()); // a link leaves the picture open
}

// The pictures cover the knobs: a finger on a hidden knob must not change a volume.
TEST_F(OverlayTest, KnobsUnderAPictureStayPut) {
    tapAt({0.71f, 0.92f});
    const vk::Vec2 knob = t.option(CGameTitle::kBgmKnobTag)->position();
    t.drag(knob, {100, knob.y});
    EXPECT_EQ(t.option(CGameTitle::kBgmKnobTag)->position(), knob);
    EXPECT_FLOAT_EQ(t.game->m_record.m_fBgmVolume, 1.0f);
}

// Pictures and pop-ups at the window sizes the game meets.
TEST(OverlayLayout, PicturesAndPopUpsFitEveryWindow) {
    const vk::Size windows[] = {{1024, 768}, {800, 480}, {1280, 800}, {1280, 720}, {1280, 768}, {1600, 720}};
    for (vk::Size window : windows) {
        SCOPED_TRACE(std::to_string(int(window.width)) + "x" + std::to_string(int(window.height)));
        TitleWorld t(window);
        t.run();
        t.title->ShowInfoNHelp(CGameTitle::kInfoPicture);
        const vk::Node* picture = t.overlay(CGameTitle::kOverlayPictureTag);
        // A full picture covers windows from 4:3 to 16:9, so no part of the page shows beside it; its
        // panel lies in its middle three quarters of rows, which stay inside every window.
        const vk::Rect box = picture->boundingBox();
        if (window.width * 9 <= window.height * 16) {
            EXPECT_LE(box.minX(), 0.01f);
            EXPECT_GE(box.maxX(), window.width - 0.01f);
            EXPECT_LE(box.minY(), 0.01f);
            EXPECT_GE(box.maxY(), window.height - 0.01f);
        }
        EXPECT_GE(box.midY() - box.size.height * 0.375f, -0.01f);
        EXPECT_LE(box.midY() + box.size.height * 0.375f, window.height + 0.01f);
        // The links keep their place on the picture: at 80 % of its design width and at 30 % and
        // 20 % of its design height, measured on the 1024 × 768 frame it is centred in.
        const float scale = picture->scaleY();
        const vk::Node* menu = t.overlay(CGameTitle::kOverlayMenuTag);
        ASSERT_EQ(menu->children().size(), 3u);
        const vk::Vec2 store = menu->children()[1]->position(), home = menu->children()[2]->position();
        EXPECT_NEAR(store.x, window.width / 2 + 307.2f * scale, 0.01);
        EXPECT_NEAR(store.y, window.height / 2 - 153.6f * scale, 0.01);
        EXPECT_NEAR(home.y, window.height / 2 - 230.4f * scale, 0.01);
        EXPECT_FLOAT_EQ(menu->children()[1]->scale(), scale);

        // The reset message scales with its box (two lines of 25 px at 768 high; the renderer
        // measures whole pixels), so it stays inside it on small screens.
        t.title->ResetPopUp(2);
        const vk::Node* text = t.overlay(CGameTitle::kOverlayTextTag);
        EXPECT_NEAR(text->contentSize().height, 2 * 25 * window.height / 768, 1.0);
    }
}

// ---- data reset ----

// A record with every field away from its fresh value, reserved bytes included.
GameRecord markedRecord(const GameRecord& from) {
    GameRecord r = from;
    for (int lp = 0; lp < GameRecord::kLps; ++lp)
        for (int slot = 0; slot < GameRecord::kSlots; ++slot) {
            r.m_nBestScore[lp][slot] = 1000 * lp + slot + 1;
            r.m_nBestRate[lp][slot] = 50 + slot;
        }
    std::memset(r.m_reserved200, 0xA1, sizeof r.m_reserved200);
    r.m_reserved206 = 0xA2;
    std::memset(r.m_reserved207, 0xA3, sizeof r.m_reserved207);
    r.m_reserved257 = 0xA4;
    r.m_reserved480 = 0xA5;
    r.m_reserved481 = 0xA6;
    r.m_bShowPlayHelp = 0;
    r.m_bJogInfoSeen = 1;
    r.m_bVibration = 0;
    r.m_fBgmVolume = 0.3f;
    r.m_fEffVolume = 0.6f;
    r.m_fBgmKnobX = 300;
    r.m_fEffKnobX = 600;
    return r;
}

class ResetTest : public ::testing::Test {
protected:
    ResetTest() {
        t.game->m_record = markedRecord(t.game->m_record);
        t.game->GameSaveFile();
        t.run();
        t.world.engine.frames(1);
        t.openOptions();
        before = recordBytes(t.game->m_record);
        fileBefore = readBytes(t.world.dir / "newData.dat");
    }
    void tapAt(vk::Vec2 f) { t.tap(t.at(f.x, f.y)); }
    std::string message() {
        return static_cast<vk::Label*>(t.overlay(CGameTitle::kOverlayTextTag))->string();
    }

    TitleWorld t;
    Bytes before, fileBefore;
};

TEST_F(ResetTest, CancelOnEitherStepLeavesTheRecordAsItWas) {
    const struct {
        const char* name;
        int oks; // OK presses before the cancel
        const char* message;
    } cases[] = {
        {"first question", 0, "All best scores and best ranks will be cleared."},
        {"second question", 1, "Can not be canceled after initialization \nis complete."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tapAt(kResetButton);
        for (int i = 0; i < c.oks; ++i)
            tapAt(kOkButton);
        EXPECT_EQ(message(), c.message);
        tapAt(kCancelButton);
        EXPECT_EQ(recordBytes(t.game->m_record), before);
        EXPECT_EQ(readBytes(t.world.dir / "newData.dat"), fileBefore);
        EXPECT_FALSE(t.page(CGameTitle::kOverlayTag)->isVisible());
        EXPECT_TRUE(t.page(CGameTitle::kOptionPageTag)->isVisible());
        EXPECT_TRUE(static_cast<vk::Menu*>(t.option(CGameTitle::kOptionMenuTag))->isEnabled());
    }
}

TEST_F(ResetTest, OkTwiceRestoresFreshValuesAndKeepsTheReservedBytes) {
    const GameRecord marked = t.game->m_record;
    tapAt(kResetButton);
    tapAt(kOkButton);
    tapAt(kOkButton);

    const GameRecord saved = t.savedRecord();
    EXPECT_EQ(recordBytes(saved), recordBytes(t.game->m_record));
    for (int lp = 0; lp < GameRecord::kLps; ++lp)
        for (int slot = 0; slot < GameRecord::kSlots; ++slot) {
            EXPECT_EQ(saved.m_nBestScore[lp][slot], 0);
            EXPECT_EQ(saved.m_nBestRate[lp][slot], GameRecord::kNeverPlayed);
        }
    EXPECT_EQ(saved.m_fBgmVolume, 1.0f);
    EXPECT_EQ(saved.m_fEffVolume, 1.0f);
    EXPECT_FLOAT_EQ(saved.m_fBgmKnobX, t.title->m_fSliderRight);
    EXPECT_FLOAT_EQ(saved.m_fEffKnobX, t.title->m_fSliderRight);
    EXPECT_EQ(saved.m_bVibration, 1);
    EXPECT_EQ(saved.m_bShowPlayHelp, 1);
    EXPECT_EQ(saved.m_bJogInfoSeen, 0);
    EXPECT_EQ(0, std::memcmp(saved.m_reserved200, marked.m_reserved200, sizeof marked.m_reserved200));
    EXPECT_EQ(saved.m_reserved206, marked.m_reserved206);
    EXPECT_EQ(0, std::memcmp(saved.m_reserved207, marked.m_reserved207, sizeof marked.m_reserved207));
    EXPECT_EQ(saved.m_reserved257, marked.m_reserved257);
    EXPECT_EQ(saved.m_reserved480, marked.m_reserved480);
    EXPECT_EQ(saved.m_reserved481, marked.m_reserved481);

    EXPECT_FLOAT_EQ(t.world.engine.audio().musicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(t.world.engine.audio().effectsVolume(), 1.0f);
    // Back on the rebuilt main page; the options page shows the fresh settings.
    EXPECT_TRUE(t.page(CGameTitle::kMainPageTag)->isVisible());
    EXPECT_FALSE(t.page(CGameTitle::kOptionPageTag)->isVisible());
    EXPECT_FALSE(t.page(CGameTitle::kOverlayTag)->isVisible());
    EXPECT_FLOAT_EQ(t.option(CGameTitle::kBgmKnobTag)->position().x, t.title->m_fSliderRight);
    EXPECT_FLOAT_EQ(t.option(CGameTitle::kVibKnobTag)->position().x, t.title->m_fSwitchRight);
    // The rebuilt main page works.
    t.openOptions();
    EXPECT_TRUE(t.page(CGameTitle::kOptionPageTag)->isVisible());
}

} // namespace
