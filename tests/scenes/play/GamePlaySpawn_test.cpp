// Notes and the frame step: when notes spawn and where they fly, long notes growing tick by tick, drag
// neighbours, the charts at the edges (one event, more long notes than a fixed table holds), and the end
// of a play armed once.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "GamePlayTestSupport.h"

#include "engine/core/director.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using game_test::PlayWorld;

int64_t songPosition(const CGamePlay& p) {
    return CGamePlay::nowMs() - p.m_nStartTimeMs;
}

// An event spawns on the first frame whose song position (music time plus the travel time) has reached
// its time: the event at bar 2, tick 0 at 125 ms a tick is due at 4000 ms.
TEST(PlaySpawn, ANoteSpawnsOnTheFirstFrameItIsDueAndFliesToItsLane) {
    for (vk::Size window : {vk::Size(1024, 768), vk::Size(800, 480)}) {
        SCOPED_TRACE(window.width);
        PlayWorld w(window);
        CGamePlay& p = w.play("taps");
        ASSERT_TRUE(w.untilPlaying());
        EXPECT_EQ(p.eventTimeMs(0), 4000);
        int64_t before = 0;
        ASSERT_TRUE(w.until([&] {
            if (w.noteOf(0)) return true;
            before = songPosition(p);
            return false;
        }));
        EXPECT_LT(before, 4000);
        EXPECT_GE(songPosition(p), 4000);
        const PlayRules::LaneLayout lanes = PlayRules::MakeLaneLayout(4, window);
        CNote* note = w.noteOf(0);
        EXPECT_EQ(note->m_pSprite->position(), lanes.Start(0));
        EXPECT_EQ(note->m_ptTarget, lanes.Target(0));
        EXPECT_FLOAT_EQ(note->m_pSprite->scale(), PlayRules::StartScale() * w.game->getHeightScale());
        w.frames(w.flightFrames());
        EXPECT_EQ(note->m_pSprite->position(), lanes.Target(0)) << "the flight did not end on the lane";
    }
}

TEST(PlaySpawn, NotesOfOneMomentSpawnInOneFrameInChartOrder) {
    PlayWorld w;
    CGamePlay& p = w.play("pair");
    ASSERT_TRUE(w.untilPlaying());
    ASSERT_NE(w.untilSpawned(0), nullptr);
    ASSERT_EQ(p.m_pNoteArray.size(), 2u);
    EXPECT_EQ(p.m_pNoteArray[0]->m_nEffIndex, 0);
    EXPECT_EQ(p.m_pNoteArray[1]->m_nEffIndex, 1);
    EXPECT_EQ(p.m_pNoteArray[1]->m_nSerial, 1);
    EXPECT_EQ(p.m_pEffectArray.size(), 2u) << "one target circle each";
}

// A chain's first note takes its neighbour from the next event, its end from the one before; a chain
// left open at the end of the chart takes its own lane.
TEST(PlaySpawn, DragNotesFindTheirNeighbours) {
    PlayWorld w;
    CGamePlay& p = w.play("drag");
    ASSERT_TRUE(w.untilPlaying());
    const PlayRules::LaneLayout& lanes = p.m_lanes;
    const struct {
        int event;
        int neighbourLane;
    } cases[] = {{0, 1}, {1, 2}, {2, 1}, {3, 2}, {4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        CNote* note = w.untilSpawned(c.event);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->m_nKind, CNote::kKindDrag);
        EXPECT_EQ(note->m_nNeighbourX, int(lanes.Start(c.neighbourLane).x));
    }
}

// A long note of length L: a head (remaining L - 1) and L - 1 body segments, one per growth tick, their
// remaining lengths counting down to 2; one tick at most per frame, however long the frame.
TEST(PlayLong, ALongNoteGrowsOneSegmentPerTick) {
    PlayWorld w;
    CGamePlay& p = w.play("one_long");
    ASSERT_TRUE(w.untilPlaying());
    CNote* head = w.untilSpawned(0);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->m_nKind, 3);
    EXPECT_EQ(head->m_nLongSlot, 0);
    auto segments = [&] {
        int n = 0;
        for (CNote* note : p.m_pNoteArray)
            n += note->m_bLongBody;
        return n;
    };
    EXPECT_EQ(segments(), 0);
    // A quarter of a second is two ticks of 125 ms, and gives one.
    w.world.engine.backend().advance(0.25 - 1.0 / 60);
    w.frames(1);
    EXPECT_EQ(segments(), 1);
    ASSERT_TRUE(w.until([&] { return segments() == 3; }, 60));
    w.frames(30);
    EXPECT_EQ(segments(), 3);
    int kinds[3] = {}, k = 0;
    for (CNote* note : p.m_pNoteArray)
        if (note->m_bLongBody) kinds[k++] = note->m_nKind;
    EXPECT_EQ(kinds[0], 4);
    EXPECT_EQ(kinds[2], 2);
    // One event: no event before it, so the wait after the last spawn is its own length.
    EXPECT_EQ(p.m_nTailWait, 4);
}

// How far above the judgment line the body of a long note starts: the lowest lower end of the strips of
// its pieces still showing, in screen pixels; a large value when none shows.
float bodyGapAboveLine(const CGamePlay& p, int slot) {
    float lowest = 1e6f;
    for (CNote* note : p.m_pNoteArray) {
        const vk::Sprite* strip = note->m_pGuide.get();
        if (note->m_nLongSlot != slot || !strip || !strip->isVisible() || !note->m_pSprite->isVisible())
            continue;
        const vk::Vec2 lowerEnd = strip->convertToWorldSpace({strip->contentSize().width / 2, 0});
        lowest = std::min(lowest, lowerEnd.y);
    }
    return lowest - p.m_ptLaneBase.y;
}

// A held long note is drawn unbroken down to the judgment line in every frame of its hold, while its
// pieces reach the line and are taken one tick apart; let go early, its body flies on and leaves the line.
TEST(PlayLong, AHeldBodyReachesTheLineInEveryFrame) {
    const struct {
        vk::Size window;
        int liftAfter; // frames of the hold; 0: to its end
    } cases[] = {{{1024, 768}, 0}, {{800, 480}, 0}, {{1024, 768}, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.window.width) + "x" + std::to_string(c.window.height) +
                     ", lift after " + std::to_string(c.liftAfter));
        PlayWorld w(c.window);
        CGamePlay& p = w.play("one_long");
        ASSERT_TRUE(w.untilPlaying());
        CNote* head = w.untilAtTarget(0);
        ASSERT_NE(head, nullptr);
        const int slot = head->m_nLongSlot;
        const vk::Vec2 at = head->m_pSprite->position();
        w.down(0, at);
        w.frames(1);
        ASSERT_EQ(head->m_bTouched, 1);
        auto held = [&] {
            for (const auto& hold : p.m_longCheck)
                if (hold.slot == slot) return true;
            return false;
        };
        float worst = 0;
        int frames = 0;
        for (; held() && frames < 200; ++frames) {
            worst = std::max(worst, bodyGapAboveLine(p, slot));
            if (frames + 1 == c.liftAfter) w.up(0, at);
            w.frames(1);
        }
        if (c.liftAfter == 0) {
            EXPECT_GT(frames, 15) << "the hold ended early";
            EXPECT_LE(worst, 1.0f) << "the body came away from the line while held";
            EXPECT_EQ(p.m_bLongBroken[size_t(slot)], 0);
        } else {
            EXPECT_EQ(p.m_bLongBroken[size_t(slot)], 1);
            w.frames(10);
            EXPECT_GT(std::fabs(bodyGapAboveLine(p, slot)), 20.0f) << "a body let go of stays at the line";
        }
    }
}

// A single tap of length 1: the wait is its own length, the missing event before it counting 0.
TEST(PlayLong, ASingleTapWaitsItsOwnLength) {
    PlayWorld w;
    CGamePlay& p = w.play("one_tap");
    ASSERT_TRUE(w.untilPlaying());
    ASSERT_NE(w.untilSpawned(0), nullptr);
    EXPECT_EQ(p.m_bAllSpawned, 1);
    EXPECT_EQ(p.m_nTailWait, 1);
}

// More long notes than a table of 200 slots holds: every one gets its own slot and flags, held or not.
TEST(PlayLong, EveryLongNoteOfALongChartHasItsSlot) {
    PlayWorld w;
    CGamePlay& p = w.play("many_longs");
    ASSERT_TRUE(w.untilPlaying());
    EXPECT_EQ(p.m_bLongBroken.size(), 210u);
    EXPECT_EQ(p.m_bLongFever.size(), 210u);
    EXPECT_EQ(p.m_bLongTouched.size(), 210u);
    // Hold the 205th long note and let go at once, breaking its strip. The long notes nobody touches are
    // misses: the gauge is kept full, so that the play lasts to the last one.
    auto keepGauge = [&] { p.m_fGauge = CGamePlay::kGaugeMax; };
    CNote* head = nullptr;
    ASSERT_TRUE(w.until([&] {
        keepGauge();
        return (head = w.noteOf(204)) != nullptr;
    }));
    EXPECT_EQ(head->m_nLongSlot, 204);
    w.frames(w.flightFrames() - 1);
    w.down(0, head->m_pSprite->position());
    w.frames(1);
    w.up(0, head->m_pSprite->position());
    w.frames(1);
    EXPECT_EQ(p.m_bLongBroken[204], 1);
    ASSERT_TRUE(w.until([&] {
        keepGauge();
        return p.m_nPlayState == CGamePlay::kPlayStateResult;
    }));
    EXPECT_EQ(p.m_bGameOver, 0);
    EXPECT_EQ(p.m_longSel.size(), 210u);
}

// The play ends once: the over step is armed by the exit of the note spawned last (not by its body
// segments) and comes 4 s later.
TEST(PlayEnd, TheLastNotesExitEndsThePlayOnce) {
    PlayWorld w;
    CGamePlay& p = w.play("one_long");
    ASSERT_TRUE(w.untilPlaying());
    CNote* head = w.untilSpawned(0);
    ASSERT_NE(head, nullptr);
    ASSERT_TRUE(w.until([&] { return p.m_bOverArmed != 0; }, 200));
    EXPECT_EQ(w.noteOf(0), nullptr) << "armed before the head left";
    w.frames(4 * 60 - 1);
    EXPECT_EQ(p.m_nPlayState, CGamePlay::kPlayStatePlaying);
    w.frames(1);
    EXPECT_EQ(p.m_nPlayState, CGamePlay::kPlayStateResult);
    w.frames(10 * 60);
    EXPECT_EQ(w.effects("sound/rank_s_a.ogg") + w.effects("sound/rank_b_c.ogg") +
                  w.effects("sound/rank_d_f.ogg"),
              1u);
}

// Auto play builds and runs the target circles but never shows them.
TEST(PlayAuto, TargetCirclesAreNeverShown) {
    PlayWorld w;
    CGamePlay& p = w.play("pair", 1, true);
    ASSERT_TRUE(w.untilPlaying());
    ASSERT_NE(w.untilSpawned(0), nullptr);
    ASSERT_EQ(p.m_pEffectArray.size(), 2u);
    for (vk::Node* circle : p.m_pEffectArray)
        EXPECT_FALSE(circle->isVisible());
    w.frames(w.flightFrames());
    // The circles have faded in and gone; the hit effects of the arrival are what is left.
    for (vk::Node* node : p.m_pEffectArray)
        EXPECT_TRUE(node->isVisible());
}

} // namespace
