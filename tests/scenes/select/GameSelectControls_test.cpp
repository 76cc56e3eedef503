// The select's controls: the dial and the level knob at their gesture thresholds, the jog's direction
// memory and its refusal while the turntable coasts, gestures that cross into another control's area, the
// jog lined up with the panel, and home and play switched off while the turntable is busy.
#include "scenes/select/GameSelect.h"

#include "app/GameMain.h"

#include "GameSelectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using game_test::SelectWorld;
using game_test::shownImage;

// The dial turns on one event of more than 5 pixels sideways, towards a mode it is not in.
TEST(SelectDial, TheDialTurnsOnMoreThanFivePixelsTowardsTheOtherMode) {
    const struct {
        bool autoBefore;
        std::vector<float> moves;
        bool autoAfter;
        size_t sounds;
    } cases[] = {
        {false, {6}, true, 1}, {false, {5}, false, 0},   {false, {-6}, false, 0},      {true, {-6}, false, 1},
        {true, {30}, true, 0}, {false, {6, 6}, true, 1}, {false, {3, 3, 3}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.autoBefore ? "auto" : "manual") << ", first move " << c.moves[0]);
        SelectWorld w;
        w.seenGuides();
        w.game->m_bAutoPlay = c.autoBefore ? 1 : 0;
        CGameSelect& s = w.run();
        w.frames(2);
        w.world.engine.audio().clearCalls();
        vk::Vec2 p = w.at(0.80f, 0.70f);
        w.down(p);
        for (float dx : c.moves)
            w.move(p = p + vk::Vec2(dx, 0));
        EXPECT_TRUE(s.m_bDragDial);
        w.up(p);
        EXPECT_EQ(w.game->m_bAutoPlay, c.autoAfter ? 1 : 0);
        EXPECT_EQ(w.effects("sound/knob.ogg"), c.sounds);
        w.frames(15); // thirteen images at 0.01 s, then the still dial
        EXPECT_STREQ(shownImage(w.base(CGameSelect::kDialTag)),
                     c.autoAfter ? "image/ui_dial_13.png" : "image/ui_dial_01.png");
        EXPECT_STREQ(shownImage(w.base(CGameSelect::kAutoLabelTag)),
                     c.autoAfter ? "image/ui_dial_auto_on.png" : "image/ui_dial_auto_off.png");
        EXPECT_STREQ(shownImage(w.base(CGameSelect::kManualLabelTag)),
                     c.autoAfter ? "image/ui_dial_manual_off.png" : "image/ui_dial_manual_on.png");
    }
}

// The knob follows the finger between the bar's ends; lifting it anywhere snaps it to the nearest stop,
// which sets the level and its travel time (the sound only on a change).
TEST(SelectLevel, TheKnobSnapsToTheNearestStopAndSetsTheLevel) {
    const struct {
        int before;
        float dx; // in steps of at most 20 pixels, so the finger stays on the knob
        int after;
        float travel;
        size_t sounds;
    } cases[] = {
        {1, 0, 1, 1.0f, 0},    {1, 40, 1, 1.0f, 0},  {1, 60, 2, 0.8f, 1},  {1, 400, 2, 0.8f, 1},
        {1, -400, 0, 1.3f, 1}, {0, 120, 1, 1.0f, 1}, {2, -60, 1, 1.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.before << ", dx " << c.dx);
        SelectWorld w;
        w.seenGuides();
        w.game->m_nLevel = c.before;
        w.run();
        w.frames(2);
        float stops[3] = {};
        const vk::Node* bar = w.base(CGameSelect::kLevelBarTag);
        stops[2] = bar->position().x;
        stops[0] = stops[2] - bar->contentSize().width * bar->scaleX();
        stops[1] = (stops[0] + stops[2]) / 2;
        vk::Node* knob = w.base(CGameSelect::kKnobTag);
        ASSERT_NEAR(knob->position().x, stops[c.before], 1e-3);
        w.world.engine.audio().clearCalls();
        vk::Vec2 p = knob->position();
        w.down(p);
        for (float left = c.dx; left != 0;) {
            const float step = std::clamp(left, -20.0f, 20.0f);
            w.move(p = p + vk::Vec2(step, 0));
            left -= step;
            EXPECT_GE(knob->position().x, stops[0] - 1e-3);
            EXPECT_LE(knob->position().x, stops[2] + 1e-3);
        }
        w.up(p);
        EXPECT_EQ(w.game->m_nLevel, c.after);
        EXPECT_FLOAT_EQ(w.game->m_fNoteTravelTime, c.travel);
        EXPECT_NEAR(knob->position().x, stops[c.after], 1e-3);
        EXPECT_NEAR(knob->position().y, w.size().height * 0.245f, 1e-3);
        EXPECT_EQ(w.effects("sound/button.ogg"), c.sounds);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(std::string(shownImage(w.base(CGameSelect::kLevelLabelTag + j))),
                      "image/ui_song_level_" + std::to_string(j + 1) +
                          (j == c.after ? "_on.png" : "_off.png"));
    }
}

// Level 1 at creation: the knob on the middle stop, label 2 lit, no sound and the travel time untouched.
TEST(SelectLevel, TheLevelShowsWithoutChangingAnything) {
    SelectWorld w;
    w.seenGuides();
    w.game->m_fNoteTravelTime = 0.5f; // a value no level gives: setLevel must not write it
    w.run();
    const vk::Node* bar = w.base(CGameSelect::kLevelBarTag);
    const float middle = bar->position().x - bar->contentSize().width * bar->scaleX() / 2;
    EXPECT_NEAR(w.base(CGameSelect::kKnobTag)->position().x, middle, 1e-3);
    EXPECT_STREQ(shownImage(w.base(CGameSelect::kLevelLabelTag + 1)), "image/ui_song_level_2_on.png");
    EXPECT_FLOAT_EQ(w.game->m_fNoteTravelTime, 0.5f);
    EXPECT_EQ(w.effects("sound/button.ogg"), 0u);
}

// A swipe of steps of 5 pixels or less repeats the last swipe's direction, and does nothing before one.
TEST(SelectJog, ASlowSwipeRepeatsTheLastDirection) {
    SelectWorld w({1024, 768}, 35); // four records
    w.seenGuides();
    CGameSelect& s = w.run();
    w.frames(2);
    const vk::Vec2 jog = w.at(0.6f, 0.15f);
    w.swipe(jog, {0, 4}, 3);
    EXPECT_FALSE(s.m_bLpChanging) << "no direction yet";
    EXPECT_EQ(s.m_nJogDir, CGameSelect::kJogNone);
    // From record 1: down to the last record, slowly on down twice (the second swipe going up), quickly
    // up, slowly on up.
    const struct {
        float step;
        int lp;
    } swipes[] = {{-10, 3}, {-4, 2}, {3, 1}, {12, 2}, {2, 3}};
    for (const auto& sw : swipes) {
        SCOPED_TRACE(sw.step);
        w.swipe(jog, {0, sw.step}, 3);
        ASSERT_TRUE(w.untilChanged());
        ASSERT_TRUE(w.untilRest());
        w.frames(30);
        EXPECT_EQ(s.m_nLp, sw.lp);
    }
}

// The arrows light with the jog's direction until its animation ends.
TEST(SelectJog, TheArrowOfTheSwipeLightsWhileTheJogTurns) {
    SelectWorld w;
    w.seenGuides();
    CGameSelect& s = w.run();
    w.frames(2);
    w.swipe(w.at(0.6f, 0.15f), {0, -10}, 2);
    EXPECT_TRUE(s.m_bInputLocked);
    EXPECT_STREQ(shownImage(w.base(CGameSelect::kDownArrowTag)), "image/down_on.png");
    EXPECT_STREQ(shownImage(w.base(CGameSelect::kUpArrowTag)), "image/up_off.png");
    EXPECT_EQ(w.effects("sound/knob.ogg"), 1u);
    w.frames(12); // five frames of 0.03 s
    EXPECT_STREQ(shownImage(w.base(CGameSelect::kDownArrowTag)), "image/down_off.png");
    EXPECT_STREQ(shownImage(w.base(CGameSelect::kJogTag)), "image/ui_Jog_default.png");
    EXPECT_FALSE(w.item(CGameSelect::kHomeTag)->isEnabled()) << "home is off during the record change";
    EXPECT_FALSE(w.item(CGameSelect::kPlayTag)->isEnabled());
    ASSERT_TRUE(w.untilChanged());
    EXPECT_TRUE(w.item(CGameSelect::kHomeTag)->isEnabled());
}

// While the turntable coasts home is off, so the jog refuses a swipe.
TEST(SelectJog, TheJogDoesNotReactWhileTheTurntableCoasts) {
    SelectWorld w;
    w.seenGuides();
    CGameSelect& s = w.run();
    w.frames(2);
    w.down(w.at(0.2f, 0.3f));
    w.move(w.at(0.2f, 0.3f) + vk::Vec2(0, 100));
    w.up(w.at(0.2f, 0.3f) + vk::Vec2(0, 100));
    ASSERT_GT(std::abs(s.m_fSpinSpeed), CGameSelect::kSlowSpeed);
    ASSERT_FALSE(w.item(CGameSelect::kHomeTag)->isEnabled());
    w.swipe(w.at(0.6f, 0.15f), {0, 10}, 2);
    EXPECT_FALSE(s.m_bLpChanging);
    EXPECT_EQ(s.m_nLp, 0);
}

// A touch that starts on the record owns it: moving on into the dial's area turns neither while there.
TEST(SelectGestures, ARecordDragCrossingIntoTheDialTurnsNeither) {
    SelectWorld w;
    w.seenGuides();
    CGameSelect& s = w.run();
    w.frames(2);
    vk::Vec2 p = w.at(0.40f, 0.70f);
    w.down(p);
    w.move(p = p + vk::Vec2(0, 10));
    ASSERT_TRUE(s.m_bDragRecord);
    const double angle = s.m_dAngle;
    w.move(p = w.at(0.80f, 0.70f));
    w.move(p = p + vk::Vec2(30, 10));
    EXPECT_EQ(w.game->m_bAutoPlay, 0);
    EXPECT_FALSE(s.m_bDragDial);
    EXPECT_DOUBLE_EQ(s.m_dAngle, angle);
}

// The jog and its arrows sit on the panel's left edge, inside the jog's touch area, on every window.
TEST(SelectJog, TheJogLinesUpWithThePanelOnEveryWindow) {
    for (vk::Size size : {vk::Size{1024, 768}, vk::Size{800, 480}, vk::Size{1280, 720}, vk::Size{480, 320}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        SelectWorld w(size);
        w.seenGuides();
        w.run();
        const vk::Node* panel = w.base(CGameSelect::kPanelTag);
        const float edge = panel->position().x - panel->contentSize().width * panel->scaleX();
        for (int tag : {CGameSelect::kJogTag, CGameSelect::kUpArrowTag, CGameSelect::kDownArrowTag})
            EXPECT_NEAR(w.base(tag)->position().x, edge, 1e-3) << tag;
        EXPECT_GT(edge, size.width * 0.53f);
        EXPECT_LT(edge, size.width * 0.69f);
    }
}

} // namespace
