// The title on a keyboard: Enter presses START through the button's own callback, closes a picture,
// and on the reset pop-ups presses the lit choice, which is Cancel until the arrows move it.
#include "scenes/title/GameTitle.h"

#include "app/GameMain.h"

#include "GameTitleTestSupport.h"

#include "engine/core/director.h"
#include "engine/core/keys.h"

#include <gtest/gtest.h>

namespace {

using game_test::LogCapture;
using game_test::TitleWorld;

size_t buttonSounds(TitleWorld& t) {
    return t.world.effects("sound/button.ogg");
}

TEST(TitleKeys, EnterPressesStart) {
    TitleWorld t;
    t.run();
    t.world.engine.frames(1);
    t.world.engine.audio().clearCalls();
    t.press(vk::keys::kReturn);
    EXPECT_EQ(buttonSounds(t), 1u);
    EXPECT_EQ(t.game->m_nState, CGameMain::kStateSelect);
}

TEST(TitleKeys, EnterOnTheOptionsPageDoesNotStart) {
    TitleWorld t;
    t.run();
    t.world.engine.frames(1);
    t.openOptions();
    LogCapture log;
    t.world.engine.audio().clearCalls();
    t.press(vk::keys::kReturn);
    EXPECT_EQ(buttonSounds(t), 0u);
    EXPECT_EQ(log.count("changeState"), 0u);
}

TEST(TitleKeys, EnterClosesThePicture) {
    TitleWorld t;
    t.run();
    t.world.engine.frames(1);
    t.openOptions();
    t.title->ShowInfoNHelp(CGameTitle::kHelpPicture);
    t.world.engine.frames(1);
    t.press(vk::keys::kReturn);
    EXPECT_FALSE(t.page(CGameTitle::kOverlayTag)->isVisible());
    EXPECT_TRUE(t.page(CGameTitle::kOptionPageTag)->isVisible());
}

TEST(TitleKeys, TheResetPopUpLightsCancelFirst) {
    TitleWorld t;
    t.run();
    t.world.engine.frames(1);
    t.openOptions();
    t.title->ResetPopUp(1);
    t.world.engine.frames(1);
    t.press(vk::keys::kReturn); // Cancel: nothing is reset
    EXPECT_FALSE(t.page(CGameTitle::kOverlayTag)->isVisible());

    t.title->ResetPopUp(1);
    t.world.engine.frames(1);
    t.press(vk::keys::kLeft); // to OK: the second question
    t.press(vk::keys::kReturn);
    EXPECT_TRUE(t.page(CGameTitle::kOverlayTag)->isVisible());
    ASSERT_NE(t.overlay(CGameTitle::kOverlayMenuTag), nullptr);
    auto* cancel = static_cast<vk::MenuItemImage*>(
        t.overlay(CGameTitle::kOverlayMenuTag)->childByTag(CGameTitle::kCancelTag));
    EXPECT_TRUE(cancel->isSelected()) << "the second question lights Cancel again";
}

} // namespace
