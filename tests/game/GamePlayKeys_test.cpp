// The play on a keyboard: the result screen's lit choice, pressed with Enter and moved with the arrows,
// answers only once the over-delay has passed, as a touch on it would.
#include "GamePlay.h"

#include "GameMain.h"

#include "GamePlayTestSupport.h"

#include "engine/core/keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using game_test::PlayWorld;

void press(PlayWorld& w, vk::KeyCode key) {
    w.world.engine.backend().send({vk::InputEvent::Kind::KeyDown, 0, {}, key});
    w.world.engine.backend().send({vk::InputEvent::Kind::KeyUp, 0, {}, key});
    w.frames(1);
}

TEST(PlayKeys, TheResultAnswersEnterOnceTheDelayIsOver) {
    const struct {
        const char* what;
        std::vector<vk::KeyCode> arrows; // pressed before Enter
        int state;                       // where Enter leads
    } cases[] = {
        {"the song list is lit first", {}, CGameMain::kStateSelect},
        {"right of it, play again", {vk::keys::kRight}, CGameMain::kStatePlay},
        {"the right end stops the light", {vk::keys::kRight, vk::keys::kRight}, CGameMain::kStatePlay},
        {"left of it, the title", {vk::keys::kLeft}, CGameMain::kStateTitle},
        {"back again", {vk::keys::kLeft, vk::keys::kRight}, CGameMain::kStateSelect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayWorld w;
        CGamePlay& p = w.play("one_tap");
        ASSERT_TRUE(w.until([&] { return p.m_nPlayState == CGamePlay::kPlayStateResult; }));
        ASSERT_EQ(p.m_bOverDelayDone, 0);
        w.world.engine.audio().clearCalls();
        press(w, vk::keys::kReturn); // too early: nothing
        EXPECT_EQ(w.effects("sound/button.ogg"), 0u);
        EXPECT_EQ(w.game->m_nState, CGameMain::kStatePlay);
        EXPECT_EQ(p.m_bDestroyed, 0);
        ASSERT_TRUE(w.until([&] { return p.m_bOverDelayDone == 1; }, 60));
        for (vk::KeyCode arrow : c.arrows)
            press(w, arrow);
        EXPECT_EQ(w.effects("sound/button.ogg"), 0u) << "an arrow pressed a button";
        press(w, vk::keys::kReturn);
        EXPECT_EQ(w.effects("sound/button.ogg"), 1u);
        EXPECT_EQ(w.game->m_nState, c.state);
        EXPECT_EQ(p.m_bDestroyed, 1);
        if (c.state == CGameMain::kStatePlay) {
            EXPECT_NE(CGamePlay::getSharedEngine(), &p);
        }
    }
}

// The back key (Escape on the desktop) on the result is SONGS, and like its button waits for the
// over-delay.
TEST(PlayKeys, EscapeOnTheResultGoesToTheSongs) {
    PlayWorld w;
    CGamePlay& p = w.play("one_tap");
    ASSERT_TRUE(w.until([&] { return p.m_nPlayState == CGamePlay::kPlayStateResult; }));
    w.world.engine.audio().clearCalls();
    w.world.engine.backend().key(vk::InputEvent::Kind::Back);
    w.frames(1);
    EXPECT_EQ(w.effects("sound/button.ogg"), 0u) << "too early";
    EXPECT_EQ(p.m_bDestroyed, 0);
    ASSERT_TRUE(w.until([&] { return p.m_bOverDelayDone == 1; }, 60));
    w.world.engine.backend().key(vk::InputEvent::Kind::Back);
    w.frames(1);
    EXPECT_EQ(w.effects("sound/button.ogg"), 1u);
    EXPECT_EQ(p.m_bPaused, 0);
    EXPECT_EQ(p.m_bDestroyed, 1);
    EXPECT_EQ(w.game->m_nState, CGameMain::kStateSelect);
}

} // namespace
