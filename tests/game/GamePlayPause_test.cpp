// The pause menu: what a pause freezes and silences, the presses it ignores, and its three ways out.
#include "GamePlay.h"

#include "GameMain.h"

#include "GamePlayTestSupport.h"

#include "engine/core/director.h"

#include <gtest/gtest.h>

namespace {

using game_test::PlayWorld;

struct PausedPlay {
    explicit PausedPlay(int level = 1) : p(w.play("taps", level)) {}
    vk::Vec2 at(float fx, float fy) const { return {w.size().width * fx, w.size().height * fy}; }
    void tap(vk::Vec2 point) { w.tap(point, 7); }
    void pressPause() { tap({20, w.size().height - 20}); }

    PlayWorld w;
    CGamePlay& p;
};

// A pause during the play stops every sound, shows the menu and freezes the notes where they are; the
// song clock stops with the frame step, so nothing new spawns.
TEST(PlayPause, APauseSilencesAndFreezesTheField) {
    PausedPlay t;
    ASSERT_TRUE(t.w.untilPlaying());
    CNote* note = t.w.untilSpawned(0);
    ASSERT_NE(note, nullptr);
    t.w.frames(20);
    t.w.world.engine.audio().clearCalls();
    t.pressPause();
    EXPECT_EQ(t.p.m_bPaused, 1);
    EXPECT_TRUE(t.p.m_pPauseLayer->isVisible());
    EXPECT_EQ(t.w.world.audio("end").size(), 1u);
    EXPECT_FALSE(t.w.world.engine.audio().isMusicPlaying());
    const vk::Vec2 frozen = note->m_pSprite->position();
    const float scale = note->m_pSprite->scale();
    t.w.frames(10 * 60);
    EXPECT_EQ(note->m_pSprite->position(), frozen);
    EXPECT_EQ(note->m_pSprite->scale(), scale);
    EXPECT_EQ(t.p.m_pNoteArray.size(), 1u) << "a note spawned while paused";
    EXPECT_EQ(t.p.m_nNextSel, 1);
    // Touches on the field judge nothing.
    t.w.down(0, frozen);
    t.w.frames(2);
    EXPECT_EQ(note->m_pSprite->isVisible(), true);
    EXPECT_EQ(t.p.m_nTouchQueueCount, 0);
}

// The pause button sounds at every press but pauses only a running play that is not over yet.
TEST(PlayPause, PressesThatDoNotPause) {
    {
        PausedPlay t;
        ASSERT_TRUE(t.w.untilPlaying());
        t.pressPause();
        ASSERT_EQ(t.p.m_bPaused, 1);
        t.w.world.engine.audio().clearCalls();
        t.pressPause(); // the pause layer's panel does not cover the button
        EXPECT_EQ(t.w.effects("sound/button.ogg"), 1u);
        EXPECT_TRUE(t.w.world.audio("end").empty());
    }
    PausedPlay over;
    ASSERT_TRUE(over.w.untilPlaying());
    over.p.m_bGameOver = 1;
    over.pressPause();
    EXPECT_EQ(over.p.m_bPaused, 0);
    EXPECT_EQ(over.w.effects("sound/button.ogg"), 1u);
}

// The menu's three buttons: play again (the same song and level from the count-in), the song list and
// the title; each cleans the play up first.
TEST(PlayPause, TheMenuLeadsOut) {
    const struct {
        float x;
        int state;
    } cases[] = {
        {0.35f, CGameMain::kStatePlay}, {0.50f, CGameMain::kStateSelect}, {0.65f, CGameMain::kStateTitle}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        PausedPlay t(2);
        ASSERT_TRUE(t.w.untilPlaying());
        t.pressPause();
        t.w.world.engine.audio().clearCalls();
        t.tap(t.at(c.x, 0.45f));
        EXPECT_EQ(t.p.m_bPaused, 0);
        EXPECT_EQ(t.p.m_bDestroyed, 1);
        EXPECT_TRUE(t.p.m_pNoteArray.empty());
        EXPECT_EQ(t.w.effects("sound/button.ogg"), 1u);
        EXPECT_EQ(t.w.game->m_nState, c.state);
        EXPECT_TRUE(vk::Director::shared().isInTransition());
        if (c.state != CGameMain::kStatePlay) continue;
        CGamePlay* again = CGamePlay::getSharedEngine();
        ASSERT_NE(again, &t.p);
        EXPECT_EQ(again->m_nPlayState, CGamePlay::kPlayStateReady);
        EXPECT_EQ(again->m_fTravelTime, 0.8f);
        EXPECT_EQ(again->m_nSelCnt, 4);
    }
}

} // namespace
