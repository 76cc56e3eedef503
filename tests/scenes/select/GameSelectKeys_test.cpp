// The select on a keyboard: Up and Down turn the turntable a slot at a time and snap, quick presses adding
// up and a coast giving way; Left and Right move the level knob a stop; Page Up and Page Down change the
// record as the jog does; Tab turns the auto/manual dial; Enter presses play (and closes a help page), the
// back key presses home (or closes the page); and every key is refused where the touch it stands for
// would be.
#include "scenes/select/GameSelect.h"

#include "app/GameMain.h"

#include "GameSelectTestSupport.h"

#include "NeL/PlayRules.h"

#include "engine/core/keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using game_test::SelectWorld;
using game_test::shownImage;
namespace keys = vk::keys;

// The back key is an event of its own: the desktop sends Escape as it.
constexpr vk::KeyCode kBack = -1;

// A press and release of a key, then a frame.
void press(SelectWorld& w, vk::KeyCode key) {
    if (key == kBack)
        w.world.back();
    else
        w.world.press(key);
}

// A select at rest on record 1 with both guides seen.
CGameSelect& ready(SelectWorld& w) {
    w.seenGuides();
    CGameSelect& s = w.run();
    w.frames(2);
    return s;
}

// Throws the turntable into a coast (a flick upwards) and answers once it is coasting.
void flick(SelectWorld& w) {
    w.down(w.at(0.2f, 0.3f));
    w.move(w.at(0.2f, 0.3f) + vk::Vec2(0, 100));
    w.up(w.at(0.2f, 0.3f) + vk::Vec2(0, 100));
    ASSERT_GT(std::abs(w.select->m_fSpinSpeed), CGameSelect::kSlowSpeed);
    ASSERT_FALSE(w.item(CGameSelect::kHomeTag)->isEnabled());
}

// Up turns the cover above the selection down onto the centre line, Down the one below up onto it.
TEST(SelectKeys, UpAndDownTurnOneSlotAndSnapThere) {
    const struct {
        const char* what;
        vk::Size window;
        int songs;
        bool lastRecord;               // Page Down first: the previous record from the first is the last one
        bool centred;                  // then slot 0 exactly on the line
        std::vector<vk::KeyCode> keys; // one a frame
        int slot;
        size_t clicks; // selection sounds on the way
    } cases[] = {
        {"up: the cover above", {1024, 768}, 20, false, false, {keys::kUp}, 1, 1},
        {"down: the cover below, round past slot 0", {1024, 768}, 20, false, false, {keys::kDown}, 9, 1},
        {"quick presses add up", {800, 480}, 20, false, false, {keys::kUp, keys::kUp}, 2, 2},
        {"back before the next cover came", {1024, 768}, 20, false, false, {keys::kUp, keys::kDown}, 0, 0},
        {"every quick press counts",
         {1024, 768},
         20,
         false,
         false,
         {keys::kDown, keys::kDown, keys::kDown},
         7,
         3},
        // The other song sits on the hidden half exactly level with the line: it has to come round.
        {"two songs", {1024, 768}, 22, true, true, {keys::kUp}, 1, 1},
        {"one song: it is centred", {800, 480}, 21, true, false, {keys::kDown}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SelectWorld w(c.window, c.songs);
        CGameSelect& s = ready(w);
        if (c.lastRecord) {
            press(w, keys::kPageDown);
            ASSERT_TRUE(w.untilChanged());
            ASSERT_TRUE(w.untilRest());
            w.frames(30);
            ASSERT_EQ(s.m_nLp, s.m_nLpTotal - 1);
        }
        if (c.centred) w.game->m_fLpSaved[s.m_nLp] = float(M_PI / 2); // the next turn starts from there
        w.world.engine.audio().clearCalls();
        for (vk::KeyCode key : c.keys)
            press(w, key);
        ASSERT_TRUE(w.untilRest());
        EXPECT_EQ(s.m_nSlot, c.slot);
        EXPECT_EQ(s.m_nTargetSlot, c.slot);
        EXPECT_GT(s.m_fCoverX[c.slot], 0) << "snapped on the visible half";
        EXPECT_LT(w.offCentre(c.slot), CGameSelect::kSnapPixels);
        EXPECT_EQ(s.m_nSong, s.songOf(s.m_nLp, c.slot)) << "the panel follows";
        EXPECT_EQ(w.game->m_nSelectSlot, c.slot);
        EXPECT_EQ(w.effects("sound/select.ogg"), c.clicks);
        w.frames(30);
        EXPECT_TRUE(w.item(CGameSelect::kHomeTag)->isEnabled());
        EXPECT_TRUE(w.item(CGameSelect::kPlayTag)->isEnabled());
    }
}

// As a finger would, the key stops a coast where it is and turns on from the cover selected then.
TEST(SelectKeys, AnArrowStopsACoastAndTurnsOnFromTheSelection) {
    SelectWorld w;
    CGameSelect& s = ready(w);
    flick(w);
    w.frames(5);
    ASSERT_GT(std::abs(s.m_fSpinSpeed), CGameSelect::kSlowSpeed);
    const int selected = s.m_nSlot;
    press(w, keys::kUp);
    EXPECT_LE(std::abs(s.m_fSpinSpeed), CGameSelect::kSlowSpeed);
    ASSERT_TRUE(w.untilRest());
    EXPECT_EQ(s.m_nSlot, (selected + 1) % 10);
    EXPECT_LT(w.offCentre(s.m_nSlot), CGameSelect::kSnapPixels);
}

// Down pressed to a beat: every press moves one cover on, also one that comes while the turntable is still
// snapping onto the cover before (it moves on from where the snap is going).
TEST(SelectKeys, EveryPressCountsWhateverItsBeat) {
    for (const int beat : {6, 9, 18, 27, 36, 45, 54, 72}) { // frames between presses
        SCOPED_TRACE(beat);
        SelectWorld w;
        CGameSelect& s = ready(w);
        constexpr int kPresses = 12;
        std::vector<int> slots;
        for (int i = 0; i < kPresses; ++i) {
            press(w, keys::kDown);
            w.frames(beat - 1);
            slots.push_back(s.m_nTargetSlot);
        }
        ASSERT_TRUE(w.untilRest());
        EXPECT_EQ(s.m_nSlot, ((-kPresses) % 10 + 10) % 10) << ::testing::PrintToString(slots);
        EXPECT_LT(w.offCentre(s.m_nSlot), CGameSelect::kSnapPixels);
    }
}

// Tab turns the dial to the other mode, as a swipe across it does, with its sound and its animation.
TEST(SelectKeys, TabTurnsTheDial) {
    SelectWorld w;
    ready(w);
    for (const bool toAuto : {true, false}) {
        SCOPED_TRACE(toAuto ? "to auto" : "back to manual");
        w.world.engine.audio().clearCalls();
        press(w, keys::kTab);
        EXPECT_EQ(w.game->m_bAutoPlay, toAuto ? 1 : 0);
        EXPECT_EQ(w.effects("sound/knob.ogg"), 1u);
        w.frames(15);
        EXPECT_STREQ(shownImage(w.base(CGameSelect::kDialTag)),
                     toAuto ? "image/ui_dial_13.png" : "image/ui_dial_01.png");
        EXPECT_STREQ(shownImage(w.base(CGameSelect::kAutoLabelTag)),
                     toAuto ? "image/ui_dial_auto_on.png" : "image/ui_dial_auto_off.png");
    }
}

TEST(SelectKeys, LeftAndRightMoveTheKnobOneStop) {
    const struct {
        int levelBefore;
        std::vector<vk::KeyCode> keys;
        int levelAfter;
        size_t sounds;
    } cases[] = {
        {1, {keys::kRight}, 2, 1}, {1, {keys::kLeft}, 0, 1}, {0, {keys::kRight, keys::kRight}, 2, 2},
        {2, {keys::kRight}, 2, 0}, {0, {keys::kLeft}, 0, 0}, {2, {keys::kLeft, keys::kRight}, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "from level " << c.levelBefore << ", " << c.keys.size() << " keys");
        SelectWorld w;
        w.game->m_nLevel = c.levelBefore;
        ready(w);
        w.world.engine.audio().clearCalls();
        for (vk::KeyCode key : c.keys)
            press(w, key);
        EXPECT_EQ(w.game->m_nLevel, c.levelAfter);
        EXPECT_FLOAT_EQ(w.game->m_fNoteTravelTime, PlayRules::TravelSeconds(c.levelAfter));
        EXPECT_EQ(w.effects("sound/button.ogg"), c.sounds);
        // The knob on the level's stop: the bar's right end is the top level, its left end the lowest.
        const vk::Node* bar = w.base(CGameSelect::kLevelBarTag);
        const float span = bar->contentSize().width * bar->scaleX();
        EXPECT_NEAR(w.base(CGameSelect::kKnobTag)->position().x,
                    bar->position().x - span * float(2 - c.levelAfter) / 2, 1e-3);
        EXPECT_NEAR(w.base(CGameSelect::kKnobTag)->position().y, w.size().height * 0.245f, 1e-3);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(std::string(shownImage(w.base(CGameSelect::kLevelLabelTag + j))),
                      "image/ui_song_level_" + std::to_string(j + 1) + (j == c.levelAfter ? "_on" : "_off") +
                          ".png");
    }
}

// Page Up is a jog swipe up (the next record), Page Down one down (the previous), with the jog's turn, its
// lit arrow and its memory of the direction; the new record's selection is centred once it is in.
TEST(SelectKeys, PageUpAndPageDownChangeTheRecordAsTheJogDoes) {
    const struct {
        vk::KeyCode key;
        int record, jogDir;
        const char* litArrow;
        int arrowTag;
    } cases[] = {
        {keys::kPageUp, 1, CGameSelect::kJogUp, "image/up_on.png", CGameSelect::kUpArrowTag},
        {keys::kPageDown, 2, CGameSelect::kJogDown, "image/down_on.png", CGameSelect::kDownArrowTag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        SelectWorld w({1024, 768}, 30);
        CGameSelect& s = ready(w);
        w.world.engine.audio().clearCalls();
        press(w, c.key);
        EXPECT_TRUE(s.m_bLpChanging);
        EXPECT_EQ(s.m_nJogDir, c.jogDir);
        EXPECT_STREQ(shownImage(w.base(c.arrowTag)), c.litArrow);
        EXPECT_EQ(w.effects("sound/knob.ogg"), 1u);
        press(w, c.key); // while the jog turns: refused, as a swipe would be
        ASSERT_TRUE(w.untilChanged());
        EXPECT_EQ(s.m_nLp, c.record);
        ASSERT_TRUE(w.untilRest());
        EXPECT_EQ(s.m_nSlot, 0);
        EXPECT_LT(w.offCentre(0), CGameSelect::kSnapPixels) << "the first visit's slot 0 is centred";
        EXPECT_EQ(w.effects("sound/knob.ogg"), 1u);
        // A slow swipe on the jog repeats the key's direction.
        w.frames(30);
        w.swipe(w.at(0.6f, 0.15f), {0, 3}, 2);
        ASSERT_TRUE(s.m_bLpChanging);
        ASSERT_TRUE(w.untilChanged());
        EXPECT_EQ(s.m_nLp, c.jogDir == CGameSelect::kJogUp ? 2 : 1);
    }
}

TEST(SelectKeys, EnterPressesPlayAndClosesTheHelpPages) {
    // At rest: the selected song plays.
    {
        SelectWorld w;
        CGameSelect& s = ready(w);
        press(w, keys::kUp);
        ASSERT_TRUE(w.untilRest());
        w.frames(30);
        w.world.engine.audio().clearCalls();
        press(w, keys::kReturn);
        EXPECT_EQ(w.effects("sound/button.ogg"), 1u);
        EXPECT_EQ(w.game->m_nState, CGameMain::kStatePlay);
        EXPECT_EQ(w.game->m_nPlaySong, 1);
        EXPECT_TRUE(s.m_bBusy);
    }
    // The first visit: Enter closes the controls guide; the first play press shows how to play, Enter
    // closes it too, and the next one plays.
    SelectWorld w;
    CGameSelect& s = w.run();
    w.frames(2);
    ASSERT_TRUE(s.m_bBusy);
    press(w, keys::kReturn);
    EXPECT_FALSE(s.m_bBusy);
    EXPECT_EQ(w.game->m_record.m_bJogInfoSeen, 1);
    EXPECT_EQ(w.game->m_nState, CGameMain::kStateSelect);
    press(w, keys::kReturn);
    EXPECT_NE(s.m_pLayerHelp->childByTag(CGameSelect::kHowToPlayTag), nullptr);
    EXPECT_EQ(w.game->m_nState, CGameMain::kStateSelect);
    EXPECT_EQ(w.savedRecord().m_bShowPlayHelp, 0);
    press(w, keys::kReturn);
    EXPECT_EQ(s.m_pLayerHelp->childByTag(CGameSelect::kHowToPlayTag), nullptr);
    EXPECT_EQ(w.game->m_nState, CGameMain::kStateSelect);
    press(w, keys::kKeypadEnter);
    EXPECT_EQ(w.game->m_nState, CGameMain::kStatePlay);
    EXPECT_EQ(w.game->m_nPlaySong, 0);
}

TEST(SelectKeys, TheBackKeyPressesHomeOrClosesTheOpenPage) {
    {
        SelectWorld w;
        ready(w);
        w.world.engine.audio().clearCalls();
        press(w, kBack);
        EXPECT_EQ(w.effects("sound/button.ogg"), 1u);
        EXPECT_EQ(w.game->m_nState, CGameMain::kStateTitle);
    }
    SelectWorld w;
    CGameSelect& s = w.run(); // the first visit's guide is open
    w.frames(2);
    press(w, kBack);
    EXPECT_FALSE(s.m_bBusy);
    EXPECT_EQ(w.game->m_record.m_bJogInfoSeen, 1);
    EXPECT_EQ(w.game->m_nState, CGameMain::kStateSelect);
    press(w, keys::kReturn); // how to play
    ASSERT_NE(s.m_pLayerHelp->childByTag(CGameSelect::kHowToPlayTag), nullptr);
    press(w, kBack);
    EXPECT_EQ(s.m_pLayerHelp->childByTag(CGameSelect::kHowToPlayTag), nullptr);
    EXPECT_EQ(w.game->m_nState, CGameMain::kStateSelect);
    press(w, kBack);
    EXPECT_EQ(w.game->m_nState, CGameMain::kStateTitle);
}

// Where the touch a key stands for is refused, so is the key: nothing the key would change has changed
// once everything has come to rest.
TEST(SelectKeys, AKeyIsRefusedWhereItsTouchWouldBe) {
    enum class While { GuideOpen, RecordChange, Coast };
    const struct {
        const char* what;
        While when;
        vk::KeyCode key;
    } cases[] = {
        {"up, guide open", While::GuideOpen, keys::kUp},
        {"right, guide open", While::GuideOpen, keys::kRight},
        {"page up, guide open", While::GuideOpen, keys::kPageUp},
        {"tab, guide open", While::GuideOpen, keys::kTab},
        {"tab, record change", While::RecordChange, keys::kTab},
        {"up, record change", While::RecordChange, keys::kUp},
        {"left, record change", While::RecordChange, keys::kLeft},
        {"enter, record change", While::RecordChange, keys::kReturn},
        {"back, record change", While::RecordChange, kBack},
        {"page down, coast", While::Coast, keys::kPageDown},
        {"enter, coast", While::Coast, keys::kReturn},
        {"back, coast", While::Coast, kBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SelectWorld w;
        CGameSelect& s = c.when == While::GuideOpen ? w.run() : ready(w);
        w.frames(2);
        int record = 0;
        if (c.when == While::RecordChange) {
            press(w, keys::kPageUp);
            w.frames(15); // past the jog's turn: the record is on its way
            ASSERT_TRUE(s.m_bInputLocked);
            record = 1;
        } else if (c.when == While::Coast) {
            flick(w);
        }
        ASSERT_TRUE(s.m_bBusy || s.m_bInputLocked || !w.item(CGameSelect::kHomeTag)->isEnabled());
        const int slotBefore = s.m_nSlot;
        press(w, c.key);
        ASSERT_TRUE(w.untilChanged());
        EXPECT_EQ(s.m_nLp, record);
        EXPECT_EQ(w.game->m_nLevel, 1);
        EXPECT_EQ(w.game->m_bAutoPlay, 0);
        EXPECT_EQ(w.game->m_nState, CGameMain::kStateSelect);
        if (c.when != While::Coast) {
            w.until([&] { return s.m_fSpinSpeed == 0 || w.game->m_nTouchPhase != 3; });
            EXPECT_EQ(s.m_nSlot, c.when == While::RecordChange ? 0 : slotBefore);
        }
        if (c.when == While::GuideOpen) {
            EXPECT_TRUE(s.m_bBusy) << "the guide is still open";
        }
    }
}

} // namespace
