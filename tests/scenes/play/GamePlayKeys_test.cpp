// The play on a keyboard: the result screen's lit choice, pressed with Enter and moved with the arrows,
// answers only once the over-delay has passed, as a touch on it would; drag notes taken by lane keys
// pressed early, held, or late, swept against fingers and tap notes.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "GamePlayTestSupport.h"

#include "engine/core/keys.h"

#include <gtest/gtest.h>

#include <string>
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

// ---- drag notes on the keyboard ----

enum class Input { Key, Finger };

struct Hits {
    int notes = 0;  // judged better than a miss
    int points = 0; // their score
};

// A lane key, or a finger on the lane's target, goes down or up; it arrives with the next frame.
void press(PlayWorld& w, Input input, int lane, bool down) {
    CGamePlay& p = *w.gamePlay;
    if (input == Input::Key) {
        const vk::KeyCode key = vk::keyBindings().lanesFor(p.m_nLine)[size_t(lane)];
        w.world.engine.backend().send(
            {down ? vk::InputEvent::Kind::KeyDown : vk::InputEvent::Kind::KeyUp, 0, {}, key});
    } else if (down) {
        w.down(lane, p.m_lanes.Target(lane));
    } else {
        w.up(lane, p.m_lanes.Target(lane));
    }
}

// Plays the chart to its last note's exit, before the result clears the counts. Every note's lane is
// pressed `offset` frames from the frame its flight ends (the frame a tap note grades pperfect in) and let
// go kPressFrames later; with `rest`, each lane is pressed once before the first note instead and held.
constexpr int kPressFrames = 3;
Hits play(const char* song, Input input, int offset, bool rest = false) {
    PlayWorld w;
    CGamePlay& p = w.play(song);
    EXPECT_TRUE(w.untilPlaying());
    if (rest)
        for (int lane = 0; lane < p.m_nLine; ++lane)
            press(w, input, lane, true);
    const int flight = w.flightFrames();
    std::vector<int> spawnedAt(size_t(p.m_nSelCnt), -1);
    for (int frame = 1; frame < 1200 && !(p.m_bAllSpawned && p.m_pNoteArray.empty()); ++frame) {
        for (int i = 0; i < p.m_nSelCnt && !rest; ++i) {
            const int at = spawnedAt[size_t(i)] + flight + offset;
            if (spawnedAt[size_t(i)] < 0 || (frame != at && frame != at + kPressFrames)) continue;
            press(w, input, p.m_ppSel[size_t(i)].m_nLane, frame == at);
        }
        w.frames(1);
        for (int i = 0; i < p.m_nSelCnt; ++i)
            if (spawnedAt[size_t(i)] < 0 && w.noteOf(i)) spawnedAt[size_t(i)] = frame;
    }
    EXPECT_TRUE(p.m_bAllSpawned && p.m_pNoteArray.empty()) << "the chart did not end";
    return {p.m_nCntPerfect + p.m_nCntGreat + p.m_nCntGood + p.m_nCntBad, p.m_nScore};
}

// The sweep of the five drag notes of the fixture, a flight of 61 frames: a key catches them early as a
// finger does, and late as long as it would still hit a tap note there, graded as that tap would be.
// A finger keeps the touch rules: one that comes down after the arrival catches nothing.
TEST(PlayKeys, DragNotesSweptByKeysAndFingers) {
    const struct {
        int offset; // frames from the arrival
        int keys, fingers;
    } cases[] = {
        {-10, 5, 5}, {-4, 5, 5}, {-1, 5, 5}, {0, 5, 5},  {1, 5, 0},
        {2, 5, 0},   {5, 5, 0},  {9, 5, 0},  {10, 0, 0}, {14, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset) + " frames");
        const Hits keys = play("drag", Input::Key, c.offset);
        EXPECT_EQ(keys.notes, c.keys);
        EXPECT_EQ(play("drag", Input::Finger, c.offset).notes, c.fingers);
        const Hits taps = play("taps", Input::Key, c.offset);
        EXPECT_EQ(keys.notes > 0, taps.notes > 0) << "drag and tap notes take keys as late";
        if (c.offset > 0 && keys.notes > 0) {
            EXPECT_EQ(keys.points / keys.notes, taps.points / taps.notes) << "graded as a tap as late";
        }
    }
}

// Every lane key held from before the first drag note catches each one on its arrival, pperfect; fingers
// resting on the targets catch none, as they never pass over a note.
TEST(PlayKeys, HeldLaneKeysCatchEveryDragNote) {
    const Hits keys = play("drag", Input::Key, 0, true);
    EXPECT_EQ(keys.notes, 5);
    EXPECT_EQ(keys.points, 5 * 240);
    EXPECT_EQ(play("drag", Input::Finger, 0, true).notes, 0);
}

} // namespace
