// Touches and judgment: the grade windows at their edges on every level, the choice between candidates,
// drag notes judged on arrival, holds of long notes side by side, fingers that let go, misses on exit
// with their vibration, and the gauge running out.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "GamePlayTestSupport.h"

#include "engine/core/director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game_test::PlayWorld;

// Points of a grade at fever multiplier 1: pperfect 240, perfect 120, great 90, good 60, bad 30, miss 0.
constexpr int kPPerfect = 240, kPerfect = 120, kGreat = 90, kGood = 60, kBad = 30, kMiss = 0;

// A touch `frames` frames after the note's spawn, at 60 frames a second: the timing value is the time
// flown over the flight time (the travel time plus the spawn frame), or its inverse once late, so the
// windows scale with the level. On each side of every edge; late touches stop counting once the note has
// left the screen on its exit move, a few frames after the good window.
TEST(PlayGrades, WindowsAtTheirEdgesOnEveryLevel) {
    const struct {
        int level;
        int frames;
        int points;
    } cases[] = {
        // 1.3 s: flight 79 frames
        {0, 59, kMiss},
        {0, 60, kBad},
        {0, 67, kBad},
        {0, 68, kGood},
        {0, 71, kGood},
        {0, 72, kGreat},
        {0, 75, kGreat},
        {0, 76, kPerfect},
        {0, 78, kPerfect},
        {0, 79, kPPerfect},
        {0, 80, kPerfect},
        {0, 83, kPerfect},
        {0, 84, kGreat},
        {0, 86, kGreat},
        {0, 87, kGood},
        // 1.0 s: flight 61 frames
        {1, 45, kMiss},
        {1, 46, kBad},
        {1, 52, kBad},
        {1, 53, kGood},
        {1, 55, kGood},
        {1, 56, kGreat},
        {1, 57, kGreat},
        {1, 58, kPerfect},
        {1, 60, kPerfect},
        {1, 61, kPPerfect},
        {1, 62, kPerfect},
        {1, 64, kPerfect},
        {1, 65, kGreat},
        {1, 67, kGreat},
        {1, 68, kGood},
        // 0.8 s: flight 49 frames
        {2, 36, kMiss},
        {2, 37, kBad},
        {2, 42, kBad},
        {2, 43, kGood},
        {2, 44, kGood},
        {2, 45, kGreat},
        {2, 46, kGreat},
        {2, 47, kPerfect},
        {2, 48, kPerfect},
        {2, 49, kPPerfect},
        {2, 50, kPerfect},
        {2, 51, kPerfect},
        {2, 52, kGreat},
        {2, 53, kGreat},
        {2, 54, kGood},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.frames) + " frames");
        PlayWorld w;
        CGamePlay& p = w.play("taps", c.level);
        ASSERT_TRUE(w.untilPlaying());
        EXPECT_EQ(w.hitAt(0, c.frames), c.points);
        const int judged = p.m_nCntPerfect + p.m_nCntGreat + p.m_nCntGood + p.m_nCntBad + p.m_nCntMiss;
        EXPECT_EQ(judged, 1);
        EXPECT_EQ(p.m_nCntMiss, c.points == kMiss ? 1 : 0);
        EXPECT_EQ(p.m_nCombo, c.points == kMiss ? 0 : 1);
    }
}

// Two notes of one moment in neighbouring lanes, both under the finger: the nearer in x is taken, and at
// equal distance the first in the note array.
TEST(PlayCandidates, TheNearerInXWinsThenTheFirst) {
    const struct {
        const char* what;
        float towardsRight; // the touch's place between the two notes, 0 on the left one, 1 on the right
        const char* played;
    } cases[] = {
        {"nearer the right", 0.6f, "Piano_062_D5.ogg"},
        {"nearer the left", 0.4f, "Piano_060_C5.ogg"},
        {"halfway", 0.5f, "Piano_060_C5.ogg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayWorld w;
        CGamePlay& p = w.play("pair");
        ASSERT_TRUE(w.untilPlaying());
        CNote* left = w.untilSpawned(0);
        CNote* right = w.noteOf(1);
        ASSERT_TRUE(left && right);
        w.frames(w.flightFrames() - 1);
        const vk::Vec2 a = left->m_pSprite->position(), b = right->m_pSprite->position();
        ASSERT_EQ(a.y, b.y);
        w.down(0, {a.x + (b.x - a.x) * c.towardsRight, a.y});
        w.frames(1);
        EXPECT_EQ(w.effects(c.played), 1u);
        EXPECT_EQ(w.effects("Piano_060_C5.ogg") + w.effects("Piano_062_D5.ogg"), 1u);
        EXPECT_EQ(p.m_nCntPerfect, 1);
    }
}

// A touched drag note plays nothing at once and is judged when its flight ends, where its timing is the
// flight itself: pperfect. A finger moving over one catches it the same way.
TEST(PlayDrag, ATouchedOrCaughtDragNoteGradesOnArrival) {
    PlayWorld w;
    CGamePlay& p = w.play("drag");
    ASSERT_TRUE(w.untilPlaying());
    CNote* first = w.untilSpawned(0);
    ASSERT_NE(first, nullptr);
    // Half way down, well before its arrival: a touch reaches up to 3.5 times the judgment line.
    w.until([&] { return first->m_pSprite->position().y < 2 * first->m_ptTarget.y; });
    w.touchNote(first, 0);
    EXPECT_EQ(first->m_bHitOnArrival, 1);
    EXPECT_EQ(p.m_bDragChainA, 1);
    EXPECT_EQ(w.effects("Piano_060_C5.ogg"), 0u) << "a drag note sounded at the touch";
    EXPECT_EQ(p.m_nScore, 0);
    // The same finger slides on to the second note of the chain.
    CNote* second = w.untilSpawned(1);
    ASSERT_NE(second, nullptr);
    w.until([&] { return second->m_pSprite->position().y < 2 * second->m_ptTarget.y; });
    w.move(0, second->m_pSprite->position());
    w.frames(1);
    EXPECT_EQ(second->m_bHitOnArrival, 1);
    ASSERT_TRUE(w.until([&] { return p.m_nCntPerfect == 2; }, 200));
    EXPECT_EQ(p.m_nScore, 2 * kPPerfect);
    EXPECT_EQ(w.effects("Piano_060_C5.ogg"), 1u);
    EXPECT_EQ(w.effects("Piano_062_D5.ogg"), 1u);
}

// Two long notes side by side from one moment, 8 and 4 ticks long, each held by its own finger from its
// head's arrival: every piece of each is taken once, by its own hold, and the shorter one's end does not
// let go of the longer one.
TEST(PlayHolds, NeighbouringHoldsTakeOnlyTheirOwnPiecesOnce) {
    for (vk::Size window : {vk::Size(1024, 768), vk::Size(1920, 1080)}) {
        SCOPED_TRACE(window.width);
        PlayWorld w(window);
        CGamePlay& p = w.play("holds");
        ASSERT_TRUE(w.untilPlaying());
        CNote* longHead = w.untilSpawned(0);
        CNote* shortHead = w.noteOf(1);
        ASSERT_TRUE(longHead && shortHead);
        const int longSlot = longHead->m_nLongSlot, shortSlot = shortHead->m_nLongSlot;
        w.frames(w.flightFrames() - 1);
        w.down(1, longHead->m_pSprite->position());
        w.down(2, shortHead->m_pSprite->position());
        w.frames(2); // one touch judged per frame
        EXPECT_EQ(longHead->m_bTouched, 1);
        EXPECT_EQ(shortHead->m_bTouched, 1);
        // Both fingers stay down until the longer note's last piece has passed.
        ASSERT_TRUE(w.until([&] { return p.m_nCntPerfect == 2 + 7 + 3; }, 400));
        w.frames(120);
        EXPECT_EQ(p.m_nCntPerfect, 12) << "a piece was judged twice";
        EXPECT_EQ(p.m_nCntMiss, 0);
        EXPECT_EQ(p.m_nCombo, 12);
        EXPECT_EQ(p.m_bLongBroken[size_t(longSlot)], 0);
        EXPECT_EQ(p.m_bLongBroken[size_t(shortSlot)], 0);
        // Both holds ended with their last pieces, not before.
        for (int k = 0; k < CGamePlay::kHolds; ++k)
            EXPECT_EQ(p.m_longCheck[k].slot, -1);
    }
}

// Letting go early breaks the strip of that long note only; the neighbour's hold goes on.
TEST(PlayHolds, ALiftBreaksOnlyItsOwnStrip) {
    PlayWorld w;
    CGamePlay& p = w.play("holds");
    ASSERT_TRUE(w.untilPlaying());
    CNote* longHead = w.untilSpawned(0);
    CNote* shortHead = w.noteOf(1);
    ASSERT_TRUE(longHead && shortHead);
    const int longSlot = longHead->m_nLongSlot, shortSlot = shortHead->m_nLongSlot;
    w.frames(w.flightFrames() - 1);
    const vk::Vec2 longAt = longHead->m_pSprite->position();
    w.down(1, longAt);
    w.down(2, shortHead->m_pSprite->position());
    w.frames(2);
    w.frames(10);
    w.up(1, longAt);
    w.frames(1);
    EXPECT_EQ(p.m_bLongBroken[size_t(longSlot)], 1);
    EXPECT_EQ(p.m_bLongBroken[size_t(shortSlot)], 0);
    const vk::Rect broken = p.m_noteFrame[14];
    for (CNote* note : p.m_pNoteArray)
        if (note->m_bLongBody && note->m_nLongSlot == longSlot) {
            EXPECT_EQ(note->m_pGuide->textureRect(), broken);
        }
    // Segments spawned from now on show the broken strip too; the short note is still held and takes
    // every piece of its own.
    std::vector<vk::RefPtr<CNote>> shortPieces, laterLongPieces;
    auto seen = [](const std::vector<vk::RefPtr<CNote>>& list, CNote* n) {
        for (const auto& r : list)
            if (r.get() == n) return true;
        return false;
    };
    w.until([&] {
        for (CNote* note : p.m_pNoteArray) {
            if (!note->m_bLongBody) continue;
            if (note->m_nLongSlot == shortSlot && !seen(shortPieces, note)) shortPieces.push_back(note);
            if (note->m_nLongSlot == longSlot && note->m_bJudgeable && !seen(laterLongPieces, note))
                laterLongPieces.push_back(note);
        }
        return p.m_nPlayState == CGamePlay::kPlayStateResult;
    });
    ASSERT_EQ(shortPieces.size(), 3u);
    for (const auto& piece : shortPieces)
        EXPECT_EQ(piece->m_fHoldTime, 1) << "piece " << piece->m_nKind << " of the held note";
    ASSERT_FALSE(laterLongPieces.empty());
    for (const auto& piece : laterLongPieces) {
        EXPECT_EQ(piece->m_pGuide->textureRect(), broken);
        EXPECT_EQ(piece->m_fHoldTime, 0) << "a let-go hold took a piece";
    }
}

// However the finger leaves, its hold ends: it is followed by its touch, not by how far it moves in one
// event, so a jump of 40 px followed by a lift far away still lets go, as do a slide out of the hold's
// box and a cancelled touch.
TEST(PlayHolds, EveryWayOfLettingGoEndsTheHold) {
    enum Way { SlideOut, JumpThenLiftFar, Cancel };
    for (Way way : {SlideOut, JumpThenLiftFar, Cancel}) {
        SCOPED_TRACE(int(way));
        PlayWorld w;
        CGamePlay& p = w.play("one_long");
        ASSERT_TRUE(w.untilPlaying());
        CNote* head = w.untilAtTarget(0);
        ASSERT_NE(head, nullptr);
        const int slot = head->m_nLongSlot;
        const vk::Vec2 at = head->m_pSprite->position();
        w.down(3, at);
        w.frames(1);
        ASSERT_EQ(p.m_touch[0].state, 1);
        const vk::Rect box = p.m_longCheck[0].rect;
        switch (way) {
        case SlideOut:
            w.move(3, {box.maxX() + 20, at.y});
            break;
        case JumpThenLiftFar:
            w.move(3, {at.x + 40, at.y});
            w.frames(1);
            EXPECT_EQ(p.m_touch[0].state, 2) << "the finger escaped its hold";
            EXPECT_EQ(p.m_longCheck[0].slot, slot);
            w.up(3, {at.x + 300, at.y + 200});
            break;
        case Cancel:
            w.cancel(3, at);
            break;
        }
        w.frames(1);
        EXPECT_EQ(p.m_longCheck[0].slot, -1);
        EXPECT_EQ(p.m_touch[0].state, 0);
        EXPECT_EQ(p.m_bLongBroken[size_t(slot)], 1);
    }
}

// A finger that touched a long head and left again before its touch was judged holds nothing.
TEST(PlayHolds, ATapOnAHeadIsNoHold) {
    PlayWorld w;
    CGamePlay& p = w.play("one_long");
    ASSERT_TRUE(w.untilPlaying());
    CNote* head = w.untilAtTarget(0);
    ASSERT_NE(head, nullptr);
    const vk::Vec2 at = head->m_pSprite->position();
    w.down(3, at);
    w.up(3, at);
    w.frames(1);
    EXPECT_EQ(head->m_bTouched, 1);
    EXPECT_EQ(p.m_longCheck[0].slot, -1);
    EXPECT_EQ(p.m_bLongBroken[size_t(head->m_nLongSlot)], 1);
}

// A tap note nobody touches grades miss as it leaves the screen, 1.4 flights after its spawn, and the
// device vibrates only when the player left vibration on; auto play judges nothing and never vibrates.
TEST(PlayMiss, AnUnhitNoteMissesOnExitAndVibratesOnlyWhenOn) {
    const struct {
        bool vibration;
        bool autoPlay;
        int vibrations;
        int misses;
    } cases[] = {{true, false, 1, 1}, {false, false, 0, 1}, {true, true, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vibration ? "vibration on" : "vibration off") +
                     (c.autoPlay ? ", auto" : ""));
        PlayWorld w;
        w.game->m_record.m_bVibration = c.vibration ? 1 : 0;
        w.game->GameSaveFile(); // the play reloads the record
        CGamePlay& p = w.play("one_tap", 1, c.autoPlay);
        ASSERT_TRUE(w.untilPlaying());
        ASSERT_NE(w.untilSpawned(0), nullptr);
        ASSERT_TRUE(w.until([&] { return w.noteOf(0) == nullptr; }, 200));
        EXPECT_EQ(w.vibrations, c.vibrations);
        EXPECT_EQ(p.m_nCntMiss, c.misses);
        EXPECT_EQ(p.m_fGauge, c.misses ? 560 : 600);
    }
}

// A long note nobody touched is one miss as its head leaves the screen, as an unhit tap is: gauge, combo
// and counts, with one vibration, and its last pieces pass without a judgment. A long note whose head
// was touched keeps the long-piece rule for the pieces that leave after it, even when the finger let go
// at once. A play without a touch scores nothing.
TEST(PlayMiss, AnUntouchedLongNoteIsOneMissAndAHeldOneKeepsItsRule) {
    const struct {
        const char* song;
        bool tapHead;                         // a finger down and up on the first head at its arrival
        int perfect, miss, score, vibrations; // vibrations -1: not looked at
        float gauge;
    } cases[] = {
        {"one_long", false, 0, 1, 0, 1, 560},
        {"holds", false, 0, 3, 0, 3, 480},
        {"one_long", true, 2, 0, 2 * 120, -1, 608},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.song) + (c.tapHead ? ", head tapped" : ", untouched"));
        PlayWorld w;
        w.game->m_record.m_bVibration = 1;
        w.game->GameSaveFile();
        CGamePlay& p = w.play(c.song);
        ASSERT_TRUE(w.untilPlaying());
        if (c.tapHead) {
            CNote* head = w.untilAtTarget(0);
            ASSERT_NE(head, nullptr);
            const vk::Vec2 at = head->m_pSprite->position();
            w.down(3, at);
            w.up(3, at);
        }
        ASSERT_TRUE(w.until([&] { return p.m_bOverArmed && p.m_pNoteArray.empty(); }));
        EXPECT_EQ(p.m_nCntPerfect, c.perfect);
        EXPECT_EQ(p.m_nCntGreat + p.m_nCntGood + p.m_nCntBad, 0);
        EXPECT_EQ(p.m_nCntMiss, c.miss);
        EXPECT_EQ(p.m_nCombo, c.perfect);
        EXPECT_EQ(p.m_nScore, c.score);
        EXPECT_EQ(p.m_nShownBestScore, c.score);
        EXPECT_EQ(p.m_fGauge, c.gauge);
        if (c.vibrations >= 0) {
            EXPECT_EQ(w.vibrations, c.vibrations);
        }
    }
}

// After a long frame (the desktop caps a frame at 0.25 s) the note spawned in it flies that much longer
// while its exit move keeps its length, so the exit's timing alone could read as a bad, which would keep
// the combo alive. An unhit tap note leaving the screen is a miss whatever its timing.
TEST(PlayMiss, AnUnhitNoteAfterALongFrameIsStillAMiss) {
    PlayWorld w;
    CGamePlay& p = w.play("taps", 2);
    ASSERT_TRUE(w.untilPlaying());
    w.hit(0);
    ASSERT_EQ(p.m_nCombo, 1);
    // Stop a quarter of a second before the second note is due; the next frame lasts that long.
    const float due = p.eventTimeMs(1);
    ASSERT_TRUE(w.until([&] { return double(CGamePlay::nowMs() - p.m_nStartTimeMs) > due - 250; }));
    w.world.engine.backend().advance(0.25 - 1.0 / 60);
    w.frames(1);
    CNote* note = w.noteOf(1);
    ASSERT_NE(note, nullptr) << "the note did not spawn in the long frame";
    EXPECT_GT(note->m_dTravel, 1.0);
    ASSERT_TRUE(w.until([&] { return w.noteOf(1) == nullptr; }, 200));
    EXPECT_EQ(p.m_nCntBad, 0);
    EXPECT_EQ(p.m_nCntMiss, 1);
    EXPECT_EQ(p.m_nCombo, 0);
}

// The gauge starts at 600 and a miss takes 40: the 15th miss in a row ends the game, and nothing is judged
// after it.
TEST(PlayGameOver, FifteenMissesEndTheGameOnTheFifteenth) {
    PlayWorld w;
    CGamePlay& p = w.play("misses");
    ASSERT_TRUE(w.untilPlaying());
    ASSERT_TRUE(w.until([&] { return p.m_nCntMiss == 14; }));
    EXPECT_EQ(p.m_fGauge, 40);
    EXPECT_EQ(p.m_bGameOver, 0);
    ASSERT_TRUE(w.until([&] { return p.m_nCntMiss == 15; }, 100));
    EXPECT_EQ(p.m_fGauge, 0);
    EXPECT_EQ(p.m_bGameOver, 1);
    w.frames(5); // the over step comes 0.1 s later
    EXPECT_EQ(p.m_nCntMiss, 15);
    EXPECT_TRUE(w.until([&] { return p.m_nPlayState == CGamePlay::kPlayStateResult; }, 10));
}

} // namespace
