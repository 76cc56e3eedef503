// The pause menu: what a pause freezes and silences, the presses it ignores, its three ways out, and the
// way back in: a 3-2-1 over the frozen field, then the notes, the music and the song clock go on from
// where they stopped.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "GamePlayTestSupport.h"

#include "engine/core/director.h"
#include "engine/core/digit_label.h"
#include "engine/core/keys.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using game_test::PlayWorld;

struct PausedPlay {
    explicit PausedPlay(int level = 1) : p(w.play("taps", level)) {}
    vk::Vec2 at(float fx, float fy) const { return {w.size().width * fx, w.size().height * fy}; }
    void tap(vk::Vec2 point) { w.tap(point, 7); }
    void pressPause() { tap({20, w.size().height - 20}); }
    // Escape, handled in the next frame's input, before that frame's step.
    void back() {
        w.world.engine.backend().key(vk::InputEvent::Kind::Back);
        w.frames(1);
    }
    void press(vk::KeyCode key) {
        w.world.engine.backend().send({vk::InputEvent::Kind::KeyDown, 0, {}, key});
        w.world.engine.backend().send({vk::InputEvent::Kind::KeyUp, 0, {}, key});
        w.frames(1);
    }
    vk::Vec2 continueButton() const { return at(0.5f, 0.57f); }
    // The number the count-in shows, 0 when it shows none.
    int countShown() const {
        auto* digit = dynamic_cast<vk::Sprite*>(p.childByTag(CGamePlay::kResumeCountTag));
        if (!digit) return 0;
        const float cell = digit->texture()->size().width / vk::DigitLabel::kCells;
        return int(std::lround(digit->textureRect().minX() / cell)) + 1;
    }
    bool untilGoingOn() {
        return w.until([&] { return p.m_bPaused == 0; }, 600);
    }

    PlayWorld w;
    CGamePlay& p;
};

constexpr int kFramesPerCount = 36; // 0.6 s at 60 frames a second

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

// Continuing: the button sounds, the menu goes and 3, 2, 1 land over the field, 0.6 s each, while the
// field stays frozen and silent and touches judge nothing; then the notes fly on from where they stood and
// the music starts again at the second it was stopped at.
TEST(PlayPause, AContinueCountsInThenGoesOnWhereItFroze) {
    PausedPlay t;
    ASSERT_TRUE(t.w.untilPlaying());
    CNote* note = t.w.untilSpawned(0);
    ASSERT_NE(note, nullptr);
    t.w.frames(20);
    const int64_t musicStart = t.p.m_nMusicStartMs;
    t.back();
    ASSERT_EQ(t.p.m_bPaused, 1);
    const vk::Vec2 frozen = note->m_pSprite->position();
    t.w.frames(5 * 60);
    t.w.world.engine.audio().clearCalls();

    t.tap(t.continueButton());
    EXPECT_EQ(t.w.effects("sound/button.ogg"), 1u);
    EXPECT_FALSE(t.p.m_pPauseLayer->isVisible());
    EXPECT_EQ(t.p.m_bPaused, 1) << "nothing moves during the count-in";
    for (int shown : {3, 2, 1}) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(t.countShown(), shown);
        t.w.down(0, frozen);
        t.w.frames(kFramesPerCount / 2);
        EXPECT_EQ(note->m_pSprite->position(), frozen);
        EXPECT_TRUE(t.w.world.audio("playMusic").empty());
        t.w.up(0, frozen);
        t.w.frames(kFramesPerCount / 2);
    }
    EXPECT_EQ(t.p.m_nTouchQueueCount, 0);
    EXPECT_EQ(t.p.m_nCntMiss + t.p.m_nCntBad + t.p.m_nCntGood + t.p.m_nCntGreat + t.p.m_nCntPerfect, 0);
    ASSERT_EQ(t.p.m_bPaused, 0) << "the count-in lasts three numbers";
    EXPECT_EQ(t.countShown(), 0);

    const auto music = t.w.world.audio("playMusic");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_FALSE(music[0].loop);
    EXPECT_NEAR(music[0].from, double(t.p.m_nPausedAtMs - musicStart) / 1000, 1e-9);
    EXPECT_GT(music[0].from, 0.3) << "the music was some way in";
    t.w.frames(1);
    EXPECT_NE(note->m_pSprite->position(), frozen) << "the note flies on";
}

// Escape on the menu, Enter on the lit CONTINUE, or a click on it: each counts in. Escape or the pause
// button during the count-in, or the window going away, brings the menu back, the field still frozen from
// the first pause.
TEST(PlayPause, EveryWayInAndBackOut) {
    const struct {
        const char* what;
        void (*in)(PausedPlay&);
    } ways[] = {
        {"Escape", [](PausedPlay& t) { t.back(); }},
        {"Enter", [](PausedPlay& t) { t.press(vk::keys::kReturn); }},
        {"a click", [](PausedPlay& t) { t.tap(t.continueButton()); }},
    };
    const struct {
        const char* what;
        void (*out)(PausedPlay&);
    } outs[] = {
        {"Escape", [](PausedPlay& t) { t.back(); }},
        {"the pause button", [](PausedPlay& t) { t.pressPause(); }},
        {"the window going away",
         [](PausedPlay& t) {
             t.w.game->gameSuspend();
             t.w.game->gameResume();
             t.w.frames(1);
         }},
    };
    for (const auto& way : ways) {
        for (const auto& out : outs) {
            SCOPED_TRACE(std::string(way.what) + ", then " + out.what);
            PausedPlay t;
            ASSERT_TRUE(t.w.untilPlaying());
            t.w.frames(30);
            t.back();
            const int64_t pausedAt = t.p.m_nPausedAtMs;
            t.w.frames(30);
            way.in(t);
            ASSERT_EQ(t.countShown(), 3);
            ASSERT_FALSE(t.p.m_pPauseLayer->isVisible());
            t.w.frames(kFramesPerCount);
            ASSERT_EQ(t.countShown(), 2);
            out.out(t);
            EXPECT_TRUE(t.p.m_pPauseLayer->isVisible());
            EXPECT_EQ(t.countShown(), 0);
            EXPECT_EQ(t.p.m_nPausedAtMs, pausedAt);
            t.w.frames(3 * kFramesPerCount);
            EXPECT_EQ(t.p.m_bPaused, 1) << "the stopped count-in does not go on by itself";
            EXPECT_TRUE(t.w.world.audio("playMusic").size() == 1u) << "only the song's first start";
            way.in(t);
            EXPECT_TRUE(t.untilGoingOn());
        }
    }
}

// A note judged after a pause and a continue grades exactly as it would have without them, early, on time
// or late: the song clock leaves out the paused time and the count-in. The next note comes as many
// moving frames later as without the pause.
TEST(PlayPause, GradesAfterAContinueAreTheGradesWithoutThePause) {
    constexpr int kBeforePause = 10; // frames the note flies before the pause
    for (const int fromArrival : {-8, -2, 0, 3, 6}) {
        SCOPED_TRACE(fromArrival);
        int plainScore = 0, plainNext = 0;
        {
            PausedPlay t(2);
            ASSERT_TRUE(t.w.untilPlaying());
            plainScore = t.w.hitAt(0, t.w.flightFrames() + fromArrival);
            int frames = 0;
            while (!t.w.noteOf(1) && frames < 600)
                t.w.frames(1), ++frames;
            plainNext = frames;
        }
        PausedPlay t(2);
        ASSERT_TRUE(t.w.untilPlaying());
        CNote* note = t.w.untilSpawned(0);
        ASSERT_NE(note, nullptr);
        t.w.frames(kBeforePause);
        t.back();
        t.w.frames(97); // any length of pause
        t.back();
        ASSERT_TRUE(t.untilGoingOn());
        // The field moves again from the next frame on, as the frame after the last one before the pause.
        t.w.frames(t.w.flightFrames() + fromArrival - kBeforePause - 1);
        const int before = t.p.m_nScore;
        const vk::Vec2 at = note->m_pSprite->position();
        t.w.down(0, at);
        t.w.frames(1);
        t.w.up(0, at);
        t.w.frames(1);
        EXPECT_EQ(t.p.m_nScore - before, plainScore);
        int frames = 0;
        while (!t.w.noteOf(1) && frames < 600)
            t.w.frames(1), ++frames;
        EXPECT_EQ(frames, plainNext);
    }
}

} // namespace

// A pause in the wait between the last note and the result holds that wait: no result comes up under the
// menu, and after the continue the result comes when the rest of the wait has passed.
TEST(PlayPause, APauseHoldsTheWaitForTheResult) {
    PausedPlay t;
    ASSERT_TRUE(t.w.untilPlaying());
    ASSERT_TRUE(t.w.until([&] { return t.p.m_bOverArmed == 1; }));
    t.w.frames(60);
    t.back();
    ASSERT_EQ(t.p.m_bPaused, 1);
    const int64_t left = t.p.m_nOverDueMs - t.p.m_nPausedAtMs;
    t.w.frames(10 * 60);
    EXPECT_EQ(t.p.m_bOverDone, 0);
    EXPECT_NE(t.p.m_nPlayState, CGamePlay::kPlayStateResult);

    t.back();
    ASSERT_TRUE(t.untilGoingOn());
    int frames = 0;
    ASSERT_TRUE(t.w.until([&] { return ++frames, t.p.m_nPlayState == CGamePlay::kPlayStateResult; }));
    EXPECT_NEAR(frames * 1000.0 / 60, double(left), 2 * 1000.0 / 60) << "the rest of the wait, not all of it";
}
