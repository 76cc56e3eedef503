// The turntable: the covers' circle at the start angle, the selection while a drag turns it, coasting and
// snapping after a release, and the record change both ways with each record's own slot and angle.
#include "scenes/select/GameSelect.h"

#include "app/GameMain.h"

#include "GameSelectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using game_test::SelectWorld;

// ---- geometry ----

// 800 x 480 at angle 1.6: radius 296.3, centre (0, 240). Positions to the pixel, scales to 0.01 and
// rotations to 0.1° are what the layout promises; the cover nodes carry the height scale on top.
TEST(SelectCircle, CoversAt800x480AndAngle16) {
    SelectWorld w({800, 480});
    w.seenGuides();
    CGameSelect& s = w.run();
    const float hs = w.game->getHeightScale();
    const struct {
        int slot;
        float x, y, scale, rotation;
    } cases[] = {
        {0, 296.2f, 248.7f, 1.064f, -1.67f},
        {1, 234.7f, 420.9f, 0.8f, -37.6f},
        {9, 244.8f, 72.9f, 0.8f, 34.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_NEAR(s.m_fCoverX[c.slot], c.x, 0.5);
        EXPECT_NEAR(s.m_fCoverY[c.slot], c.y, 0.5);
        const vk::Node* cover = w.cover(c.slot);
        EXPECT_NEAR(cover->position().x, c.x, 0.5);
        EXPECT_NEAR(cover->scale() / hs, c.scale, 0.01);
        EXPECT_NEAR(cover->rotation(), c.rotation, 0.1);
    }
    for (int slot = 3; slot <= 7; ++slot)
        EXPECT_LT(w.cover(slot)->position().x, 0) << "slot " << slot << " is on the hidden half";
    EXPECT_EQ(s.m_nSlot, 0) << "slot 0 is the nearest";
    EXPECT_NEAR(s.m_fSnapRange, 87.9, 0.5);
    // Record 2's covers wait off screen.
    EXPECT_EQ(w.coverOfSong(14)->position(), vk::Vec2(-200, -200));
}

TEST(SelectCircle, ACoverOnTheCentreLineIsLargestAndUpright) {
    SelectWorld w({1024, 768});
    w.seenGuides();
    w.game->m_bSelectRestore = 1;
    w.game->m_fLpSaved[0] = float(M_PI / 2);
    w.run();
    EXPECT_NEAR(w.cover(0)->scale(), 1.1, 1e-4);
    EXPECT_NEAR(w.cover(0)->rotation(), 0, 1e-3);
    EXPECT_NEAR(w.cover(0)->position().y, 384, 1e-3);
}

// ---- the selection while dragging ----

TEST(SelectDrag, EachNewCoverAtTheLineClicksOnceAndRefreshesThePanel) {
    SelectWorld w({1024, 768});
    w.seenGuides();
    CGameSelect& s = w.run();
    w.frames(2);
    w.world.engine.audio().clearCalls();
    vk::Vec2 p = w.at(0.2f, 0.9f);
    w.down(p);
    int changes = 0, last = s.m_nSlot;
    vk::Node* panel = w.base(CGameSelect::kPanelTag);
    int panels = 0;
    for (int i = 0; i < 30; ++i) {
        w.move(p = p + vk::Vec2(0, -8));
        if (s.m_nSlot != last) ++changes, last = s.m_nSlot;
        if (w.base(CGameSelect::kPanelTag) != panel) ++panels, panel = w.base(CGameSelect::kPanelTag);
    }
    ASSERT_EQ(changes, 1) << "the drag passed more than one cover";
    EXPECT_EQ(s.m_nSlot, 1);
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(w.effects("sound/select.ogg"), 1u);
    EXPECT_EQ(w.game->m_nSelectSlot, 1);
    // Back the other way: slot 0 again, with its click.
    for (int i = 0; i < 30 && s.m_nSlot == 1; ++i)
        w.move(p = p + vk::Vec2(0, 8));
    EXPECT_EQ(s.m_nSlot, 0);
    EXPECT_EQ(w.effects("sound/select.ogg"), 2u);
}

// One unit of speed per 1.7 pixels of movement between two events, at most 16 (33 on a 1024-wide
// window), and never a fraction of a unit.
TEST(SelectDrag, DragSpeedFollowsTheFingerBetweenTwoEvents) {
    const struct {
        float width, height, dy, speed;
    } cases[] = {
        {800, 480, 17, 10},  {800, 480, -17, -10},  {800, 480, 100, 16}, {1024, 768, 100, 33},
        {800, 480, 0.5f, 1}, {800, 480, -0.5f, -1}, {800, 480, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, dy " << c.dy);
        SelectWorld w({c.width, c.height});
        w.seenGuides();
        CGameSelect& s = w.run();
        const vk::Vec2 from = w.at(0.2f, 0.5f);
        w.began(from);
        EXPECT_FLOAT_EQ(s.m_fSpinSpeed, CGameSelect::kTapSpeed);
        w.moved(from + vk::Vec2(0, c.dy));
        EXPECT_NEAR(s.m_fSpinSpeed, c.speed, 1e-4);
        EXPECT_TRUE(s.m_bDragRecord);
        EXPECT_FALSE(w.item(CGameSelect::kPlayTag)->isEnabled()) << "play is off while the record turns";
    }
}

// ---- coasting and snapping ----

// A flick at the largest speed coasts one fast step per half unit down to 3: 26 steps from 16, 60 from 33.
TEST(SelectCoast, AFlickCoastsItsFastStepsThenSnapsOntoTheLine) {
    const struct {
        float width, height;
        int fastSteps;
    } cases[] = {{800, 480, 26}, {1024, 768, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        SelectWorld w({c.width, c.height});
        w.seenGuides();
        CGameSelect& s = w.run();
        w.began(w.at(0.2f, 0.3f));
        w.moved(w.at(0.2f, 0.3f) + vk::Vec2(0, 100));
        w.ended(w.at(0.2f, 0.3f) + vk::Vec2(0, 100));
        int fast = 0;
        while (std::abs(s.m_fSpinSpeed) > CGameSelect::kSlowSpeed && fast < 1000) {
            w.steps(1);
            ++fast;
            EXPECT_FALSE(w.item(CGameSelect::kHomeTag)->isEnabled()) << "home stays off while coasting";
        }
        EXPECT_EQ(fast, c.fastSteps);
        // The first slow step takes the selection as the target; the circle turns it to the line.
        w.steps(1);
        EXPECT_EQ(s.m_nTargetSlot, s.m_nSlot);
        int slow = 0;
        while (s.m_fSpinSpeed != 0 && slow < 10000) {
            w.steps(1);
            ++slow;
        }
        EXPECT_LT(w.offCentre(s.m_nTargetSlot), CGameSelect::kSnapPixels);
        EXPECT_EQ(w.game->m_nCurSlot, s.m_nTargetSlot);
        // The light grows back, then home and play answer again.
        w.frames(30);
        EXPECT_TRUE(w.item(CGameSelect::kHomeTag)->isEnabled());
        EXPECT_TRUE(w.item(CGameSelect::kPlayTag)->isEnabled());
        EXPECT_NEAR(w.base(CGameSelect::kLightTag)->scaleX(), 0.4f * w.game->getHeightScale(), 1e-4);
    }
}

// A tap anywhere that owns no gesture re-centres the selected cover at the tap speed and keeps it.
TEST(SelectCoast, ATapReCentresTheSelectionWithoutChangingIt) {
    SelectWorld w({1024, 768});
    w.seenGuides();
    w.game->m_bSelectRestore = 1;
    w.game->m_fLpSaved[0] = 1.7f; // slot 0 a little above the line
    CGameSelect& s = w.run();
    w.frames(2);
    ASSERT_GT(w.offCentre(0), CGameSelect::kSnapPixels);
    w.tap(w.at(0.6f, 0.6f));
    ASSERT_TRUE(w.untilRest());
    EXPECT_EQ(s.m_nSlot, 0);
    EXPECT_LT(w.offCentre(0), CGameSelect::kSnapPixels);
}

// A drag whose last move had no vertical movement leaves speed 0; lifting the finger starts a snap,
// which coasts away from the target first and comes back to the cover then selected.
TEST(SelectCoast, ADragEndingStillSnapsThroughAutoPosition) {
    SelectWorld w({1024, 768});
    w.seenGuides();
    CGameSelect& s = w.run();
    w.frames(2);
    vk::Vec2 p = w.at(0.2f, 0.5f);
    w.began(p);
    w.moved(p = p + vk::Vec2(0, 20));
    w.moved(p);
    ASSERT_EQ(s.m_fSpinSpeed, 0);
    ASSERT_GT(w.offCentre(0), CGameSelect::kSnapPixels);
    w.ended(p);
    EXPECT_FLOAT_EQ(s.m_fSpinSpeed, 10) << "1024 wide: pushed at 10 away from the line";
    ASSERT_TRUE(w.untilRest());
    EXPECT_EQ(s.m_nSlot, s.m_nTargetSlot);
    EXPECT_LT(w.offCentre(s.m_nTargetSlot), CGameSelect::kSnapPixels);
}

// ---- record change ----

// Up on the jog is the next record, down the previous one, wrapping round at both ends; the old record
// leaves past the top-left corner (next) or the bottom-left one (previous) and the new one comes in from
// the other side.
TEST(SelectRecords, TheJogChangesRecordsBothWaysWithWrap) {
    const struct {
        int songs, from;
        float dy;
        int to;
    } cases[] = {{20, 0, 10, 1}, {20, 1, 10, 0}, {20, 0, -10, 1},
                 {35, 1, 10, 2}, {35, 3, 10, 0}, {35, 0, -10, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.songs << " songs, from " << c.from << " dy " << c.dy);
        SelectWorld w({1024, 768}, c.songs);
        w.seenGuides();
        w.game->m_bSelectRestore = 1;
        w.game->m_nCurLp = c.from;
        CGameSelect& s = w.run();
        w.frames(2);
        ASSERT_EQ(s.m_nLp, c.from);
        w.swipe(w.at(0.6f, 0.15f), {0, c.dy}, 2);
        ASSERT_TRUE(s.m_bLpChanging);
        EXPECT_TRUE(s.m_bInputLocked);
        // The frames in which the record is first seen above the window and first seen below it.
        int frame = 0, above = -1, below = -1;
        ASSERT_TRUE(w.until([&] {
            ++frame;
            if (vk::Node* lp = w.base(CGameSelect::kLpTag)) {
                if (above < 0 && lp->position().y > w.size().height) above = frame;
                if (below < 0 && lp->position().y < 0) below = frame;
            }
            return !s.m_bLpChanging;
        }));
        ASSERT_GE(above, 0);
        ASSERT_GE(below, 0);
        if (c.dy > 0) {
            EXPECT_LT(above, below) << "next: out over the top, in from below";
        } else {
            EXPECT_LT(below, above) << "previous: out under the bottom, in from above";
        }
        EXPECT_EQ(s.m_nLp, c.to);
        EXPECT_EQ(w.game->m_nCurLp, c.to);
        EXPECT_NEAR(w.base(CGameSelect::kLpTag)->position().x, 1024 * 0.235f, 1e-3);
        EXPECT_NEAR(w.base(CGameSelect::kLpTag)->position().y, 384, 1e-3);
        EXPECT_FALSE(s.m_bInputLocked);
        // The new record's covers are on the circle, the old one's parked.
        EXPECT_GT(w.cover(0)->position().x, 0);
        const int otherSong = s.songOf(c.from, 0);
        EXPECT_EQ(w.coverOfSong(otherSong)->position(), vk::Vec2(-200, -200));
        EXPECT_NE(w.base(CGameSelect::kLightTag), nullptr);
    }
}

// Each record keeps the slot and angle it had when it was left; a first visit starts at slot 0, 1.6.
TEST(SelectRecords, EachRecordKeepsItsOwnSlotAndAngle) {
    SelectWorld w({1024, 768});
    w.seenGuides();
    CGameSelect& s = w.run();
    w.frames(2);
    // Record 1: turn on to slot 1 and let it snap.
    vk::Vec2 p = w.at(0.2f, 0.9f);
    w.down(p);
    for (int i = 0; i < 40 && s.m_nSlot == 0; ++i)
        w.move(p = p + vk::Vec2(0, -8));
    w.up(p);
    ASSERT_TRUE(w.untilRest());
    ASSERT_EQ(s.m_nSlot, 1);
    w.frames(30);
    const double angle1 = s.m_dAngle;
    w.swipe(w.at(0.6f, 0.15f), {0, 10}, 2);
    ASSERT_TRUE(w.untilChanged());
    EXPECT_EQ(s.m_nLp, 1);
    EXPECT_EQ(s.m_nSlot, 0);
    EXPECT_FLOAT_EQ(float(s.m_dAngle), 1.6f);
    EXPECT_EQ(s.m_nSong, 10);
    ASSERT_TRUE(w.untilRest());
    w.frames(30);
    w.swipe(w.at(0.6f, 0.15f), {0, -10}, 2);
    ASSERT_TRUE(w.untilChanged());
    EXPECT_EQ(s.m_nLp, 0);
    EXPECT_EQ(s.m_nSlot, 1);
    EXPECT_EQ(s.m_nSong, 1);
    EXPECT_FLOAT_EQ(float(s.m_dAngle), float(angle1));
    EXPECT_EQ(w.game->m_nLpSlot[1], 0);
}

// A record of a single own song has no neighbour to measure the selection window against; the window is
// measured on the next record that has one, so the shipped records still select by dragging.
TEST(SelectRecords, ARecordOfOneSongLeavesTheSelectionWindowToTheNext) {
    SelectWorld w({1024, 768}, 21);
    w.seenGuides();
    w.game->m_bSelectRestore = 1;
    w.game->m_nCurLp = 2;
    CGameSelect& s = w.run();
    w.frames(2);
    ASSERT_EQ(s.m_nLpSongCount, 1);
    EXPECT_EQ(s.m_fSnapRange, 0);
    w.swipe(w.at(0.6f, 0.15f), {0, 10}, 2); // next: wraps to record 1
    ASSERT_TRUE(w.untilChanged());
    ASSERT_EQ(s.m_nLp, 0);
    EXPECT_GT(s.m_fSnapRange, 50);
    ASSERT_TRUE(w.untilRest());
    w.frames(30);
    vk::Vec2 p = w.at(0.2f, 0.9f);
    w.down(p);
    for (int i = 0; i < 40 && s.m_nSlot == 0; ++i)
        w.move(p = p + vk::Vec2(0, -8));
    EXPECT_EQ(s.m_nSlot, 1);
}

} // namespace
