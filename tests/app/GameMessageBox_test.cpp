// The quit question as the game draws it over the title: nothing behind it hears a touch or a key; it is
// answered by a tap on OK or Cancel, by Enter on the lit choice (Cancel until the arrows move it) and
// by the back key (stay).
#include "scenes/title/GameTitle.h"

#include "app/GameMain.h"

#include "tests/scenes/title/GameTitleTestSupport.h"

#include "engine/core/director.h"
#include "engine/core/keys.h"
#include "engine/core/message_box.h"

#include <gtest/gtest.h>

namespace {

using game_test::LogCapture;
using game_test::TitleWorld;

// The question's buttons, where the reset pop-up has its own.
vk::Vec2 okButton(TitleWorld& t) {
    return t.at(0.35f, 0.35f);
}
vk::Vec2 cancelButton(TitleWorld& t) {
    return t.at(0.65f, 0.35f);
}

TEST(QuitQuestion, IsDrawnOverTheTitleAndKeepsEveryInputFromIt) {
    TitleWorld t;
    t.run();
    t.world.engine.frames(1);
    t.back();
    ASSERT_TRUE(vk::isMessageBoxOpen());
    ASSERT_EQ(t.world.engine.backend().messageBoxes().size(), 1u);
    EXPECT_EQ(t.world.engine.backend().messageBoxes()[0].message, CGameTitle::kQuitQuestion);

    LogCapture log;
    t.tap(t.at(0.85f, 0.10f)); // START, under the box
    t.press('d');
    t.back(); // answers Stay: the back key never asks twice
    EXPECT_EQ(log.count("changeState"), 0u);
    EXPECT_FALSE(vk::isMessageBoxOpen());
    EXPECT_EQ(t.world.engine.backend().messageBoxes().size(), 1u);
    EXPECT_FALSE(vk::Director::shared().isEnding());
}

TEST(QuitQuestion, EachAnswer) {
    const struct {
        const char* how;
        bool quits;
    } cases[] = {
        {"tap Cancel", false},         {"tap OK", true},    {"Enter", false}, {"Left, Enter", true},
        {"Left, Right, Enter", false}, {"back key", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        TitleWorld t;
        t.run();
        t.world.engine.frames(1);
        t.back();
        ASSERT_TRUE(vk::isMessageBoxOpen());
        const std::string how = c.how;
        if (how == "tap Cancel") t.tap(cancelButton(t));
        if (how == "tap OK") t.tap(okButton(t));
        if (how.find("Left") != std::string::npos) t.press(vk::keys::kLeft);
        if (how.find("Right") != std::string::npos) t.press(vk::keys::kRight);
        if (how.find("Enter") != std::string::npos) t.press(vk::keys::kReturn);
        if (how == "back key") t.back();
        EXPECT_FALSE(vk::isMessageBoxOpen());
        EXPECT_EQ(vk::Director::shared().isEnding(), c.quits);
    }
}

} // namespace
