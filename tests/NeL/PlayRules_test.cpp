// The shared play rules: the levels as the game and the player count them, lane points on common
// windows, the song clock's whole-millisecond rounding, the frames a flight and a growth tick take, and
// the window in which a note meets its line.
#include "NeL/PlayRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

using namespace PlayRules;

constexpr float kDt = static_cast<float>(1.0 / 60.0);
constexpr int64_t kHeadlessEpoch = 1'700'000'000'000'000;

struct LaneCase {
    int lanes;
    vk::Size window;
    int laneWidth, dragGap;
    float centerX;
    std::vector<float> targetX, startX;
};

// Every reading of a level goes through one rule: 0..2 as they are, anything else as the middle level,
// whether it is the game's level, the shown one or the flight time that is asked for.
TEST(PlayRulesLevels, EachLevelItsFlightAndShownNumberAndBadLevelsTheMiddleOnes) {
    const struct {
        int level;
        int valid, shown;
        float travel;
    } cases[] = {
        {0, 0, 1, 1.3f}, {1, 1, 2, 1.0f},         {2, 2, 3, 0.8f},       {-1, 1, 2, 1.0f},
        {3, 1, 2, 1.0f}, {1'000'000, 1, 2, 1.0f}, {INT_MAX, 1, 2, 1.0f}, {INT_MIN, 1, 2, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(ValidLevel(c.level), c.valid);
        EXPECT_EQ(ShownLevel(c.level), c.shown);
        EXPECT_FLOAT_EQ(TravelSeconds(c.level), c.travel);
    }
    // Shown 1..3 back to the game's 0..2; shown numbers no level has are the middle level too.
    const struct {
        int shown, level;
    } shown[] = {{1, 0}, {2, 1}, {3, 2}, {0, 1}, {4, 1}, {-2, 1}, {INT_MAX, 1}, {INT_MIN, 1}};
    for (const auto& c : shown)
        EXPECT_EQ(LevelOfShown(c.shown), c.level) << "shown " << c.shown;
    for (int level = 0; level < kLevels; ++level)
        EXPECT_EQ(LevelOfShown(ShownLevel(level)), level);
    static_assert(ShownLevel(kMiddleLevel) == 2 && kLowestShownLevel == 1 && kHighestShownLevel == 3);
}

TEST(PlayRulesLanes, TargetsAndStartsOfCommonWindows) {
    const LaneCase cases[] = {
        {4, {800, 480}, 170, 68, 485, {145, 315, 485, 655}, {349, 417, 485, 553}},
        {5, {1024, 768}, 174, 69, 512, {164, 338, 512, 686, 860}, {374, 443, 512, 581, 650}},
        {6, {1280, 720}, 181, 72, 730.0f, {187, 368, 549, 730, 911, 1092}, {514, 586, 658, 730, 802, 874}},
    };
    for (const LaneCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lanes << " lanes at " << c.window.width);
        const LaneLayout l = MakeLaneLayout(c.lanes, c.window);
        EXPECT_EQ(l.laneWidth, c.laneWidth);
        EXPECT_EQ(l.dragGap, c.dragGap);
        EXPECT_FLOAT_EQ(l.centerX, c.centerX);
        for (int k = 0; k < c.lanes; ++k) {
            EXPECT_FLOAT_EQ(l.Target(k).x, c.targetX[k]) << "lane " << k;
            EXPECT_FLOAT_EQ(l.Target(k).y, l.judgeLine.origin.y);
            EXPECT_FLOAT_EQ(l.Start(k).x, c.startX[k]) << "lane " << k;
            EXPECT_FLOAT_EQ(l.Start(k).y, c.window.height);
        }
    }
}

TEST(PlayRulesLanes, JudgmentLineKeepsClearOfTheBottomExceptOnTheDesignHeight) {
    const LaneLayout design = MakeLaneLayout(5, {1024, 768});
    EXPECT_FLOAT_EQ(design.touchArea.size.height, 768 * 32 / 100.0f);
    EXPECT_FLOAT_EQ(design.judgeLine.origin.y, 768 * 32 / 100.0f * 60 / 100);
    const LaneLayout small = MakeLaneLayout(4, {800, 480});
    EXPECT_FLOAT_EQ(small.touchArea.size.height, (480 - 43) * 32 / 100.0f);
    EXPECT_FLOAT_EQ(small.missBase.y, small.touchArea.size.height / 2 - 240);
    // Missed notes leave through points spread 43 % wider than the lanes, below the screen.
    EXPECT_FLOAT_EQ(small.ExitPoint(0).x, 485 - 2 * 243);
    EXPECT_FLOAT_EQ(small.ExitPoint(3).x, 485 + 243);
    EXPECT_LT(small.ExitPoint(0).y, 0);
}

TEST(PlayRulesLanes, DamagedLaneCountsGiveFinitePoints) {
    for (int lanes : {0, -3, 1}) {
        const LaneLayout l = MakeLaneLayout(lanes, {800, 480});
        EXPECT_EQ(l.lanes, 1);
        EXPECT_EQ(l.laneWidth, 680);
        EXPECT_FLOAT_EQ(l.Target(0).x, 400);
        EXPECT_TRUE(std::isfinite(l.Target(7).x));
    }
    // A lane so narrow its top spacing would round to nothing still spreads the start band.
    EXPECT_EQ(MakeLaneLayout(255, {100, 100}).dragGap, 1);
}

TEST(PlayRulesEvents, DragTypesAndChainNeighbours) {
    for (int type : {10, 11, 12, 20, 21, 22})
        EXPECT_TRUE(IsDragType(type)) << type;
    for (int type : {0, 1, 9, 13, 19, 23, -10})
        EXPECT_FALSE(IsDragType(type)) << type;
    struct Case {
        int type, index, count, neighbour;
    } cases[] = {
        {10, 0, 3, 1}, {11, 1, 3, 2}, {12, 2, 3, 1},
        {20, 4, 9, 5}, {22, 4, 9, 3}, {12, 0, 3, 0}, // an end with nothing before it points at its own lane
        {10, 2, 3, 2},                               // a start at the end of the chart likewise
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragNeighbourIndex(c.type, c.index, c.count), c.neighbour) << c.type << " at " << c.index;
    EXPECT_FALSE(IsLongEvent(1));
    EXPECT_TRUE(IsLongEvent(2));
    EXPECT_EQ(BodySegments(2), 1);
    EXPECT_EQ(BodySegments(1), 0);
    EXPECT_EQ(BodySegments(0), 0);
}

TEST(PlayRulesEvents, EventTimesAndTheirDueMoment) {
    EXPECT_FLOAT_EQ(EventMs(125, 16, 2, 4), 4500);
    // A bar count of a damaged file is widened before it is multiplied.
    EXPECT_GT(EventMs(1, 255, 2'000'000'000, 0), 5e11f);
    // Due once the song position (music position + travel) reaches the event: at 0.8 s travel the
    // event at 4500 ms is due 3700 ms into the music, not a millisecond earlier.
    const int64_t start = SongStartMs(10'000, 0.8f);
    EXPECT_EQ(start, 9'200);
    EXPECT_TRUE(IsDue(13'700 - start, 4500));
    EXPECT_FALSE(IsDue(13'699 - start, 4500));
    EXPECT_EQ(SongStartMs(10'000, 1.3f), 8'700);
    EXPECT_FLOAT_EQ(TravelSeconds(0), 1.3f);
    EXPECT_FLOAT_EQ(TravelSeconds(1), 1.0f);
    EXPECT_FLOAT_EQ(TravelSeconds(2), 0.8f);
    EXPECT_FLOAT_EQ(TravelSeconds(7), 1.0f);
}

TEST(PlayRulesClock, WallMillisecondsTruncateMicroseconds) {
    EXPECT_EQ(WallMs(1'700'000'000'016'667), 1'700'000'000'016);
    EXPECT_EQ(WallMs(999), 0);
    EXPECT_EQ(WallMs(-1), -1); // 1 µs before the epoch is in its last millisecond
}

TEST(PlayRulesFrames, FlightsAndGrowthTicksInWholeFrames) {
    struct Case {
        float travel;
        int noteFrames, segmentFrames;
    } cases[] = {{1.3f, 79, 78}, {1.0f, 61, 60}, {0.8f, 49, 48}};
    for (const Case& c : cases) {
        EXPECT_EQ(ActionFrames(FlightSeconds(c.travel, kDt), kDt), c.noteFrames) << c.travel;
        EXPECT_EQ(ActionFrames(c.travel, kDt), c.segmentFrames) << c.travel;
    }
    EXPECT_EQ(ActionFrames(0.5f, kDt), 30); // 30 float frames overshoot 0.5 s by a hair, still 30
    EXPECT_EQ(ActionFrames(0, kDt), 1);
    EXPECT_EQ(ActionFrames(1, 0), 1);
    struct Tick {
        float msPerTick, dt;
        int frames;
    } ticks[] = {
        {125, kDt, 8},  // 7 frames are 116.7 ms: the tick waits for the 8th, and the rest is dropped
        {100, kDt, 6},  // six float frames reach 0.1 s
        {250, kDt, 15}, // a tick exactly on a frame boundary
        {16.67f, kDt, 2}, {100, 0.3f, 1}, // one long frame: one tick, not three
        {0, kDt, 1},                      // a chart that cannot be timed ticks every frame
    };
    for (const Tick& t : ticks)
        EXPECT_EQ(GrowthTickFrames(t.msPerTick, t.dt), t.frames) << t.msPerTick;
}

TEST(PlayRulesFrames, SpawnFollowsTheWholeMillisecondClock) {
    // 17 ms into the music: the first frame is 16.67 ms after the music frame, but whether its clock
    // reads 16 or 17 whole ms later depends on where in its millisecond the music frame fell.
    const FrameClock clock{kHeadlessEpoch, 1.0 / 60.0};
    struct Case {
        int64_t musicFrame;
        int frames; // after the music frame
    } cases[] = {{0, 2}, {1, 1}, {2, 1}, {3, 2}};
    for (const Case& c : cases) {
        const SongTimeline t(clock, c.musicFrame, 0.8f, 125);
        EXPECT_EQ(t.SpawnFrame(800 + 17) - c.musicFrame, c.frames) << "music frame " << c.musicFrame;
        // 500 ms is 30 frames on any phase; what is due at once spawns on the first frame.
        EXPECT_EQ(t.SpawnFrame(800 + 500) - c.musicFrame, 30);
        EXPECT_EQ(t.SpawnFrame(0) - c.musicFrame, 1);
        EXPECT_EQ(t.SpawnFrame(800) - c.musicFrame, 1);
    }
}

TEST(PlayRulesFrames, NotesMeetTheLineOneToThreeFramesAfterTheirMusicTime) {
    // An event is due one travel time before its music time and flies the travel time plus its spawn
    // frame; with spawn and arrival rounded up to frames it sounds one to three frames after its time.
    const FrameClock clock{kHeadlessEpoch, 1.0 / 60.0};
    const double frameMs = clock.interval * 1000;
    for (int level = 0; level < 3; ++level) {
        const float travel = TravelSeconds(level);
        for (int64_t musicFrame : {0, 1, 2, 157}) {
            const SongTimeline t(clock, musicFrame, travel, 125);
            const double musicStartMs = double(clock.Micros(musicFrame)) / 1000;
            // Events from one travel time into the music on (earlier ones are all due on the first frame).
            for (float musicMs = travel * 1000; musicMs < 4000; musicMs += 7.3f) {
                const int64_t arrival = t.ArrivalFrame(musicMs);
                const double lateMs = double(clock.Micros(arrival)) / 1000 - musicStartMs - musicMs;
                // The whole-millisecond clock may make an event due up to 1 ms early.
                ASSERT_GE(lateMs, frameMs - 1) << "level " << level << " at " << musicMs;
                ASSERT_LE(lateMs, 3 * frameMs) << "level " << level << " at " << musicMs;
            }
        }
    }
}

TEST(PlayRulesFrames, BodySegmentsGrowOnTheTicksAfterTheirHead) {
    const FrameClock clock{0, 1.0 / 60.0};
    const SongTimeline t(clock, 10, 1.0f, 125); // a tick every 8 frames: frames 18, 26, 34, ...
    ASSERT_EQ(t.TickFrames(), 8);
    EXPECT_EQ(t.SegmentSpawnFrame(17, 1), 18);
    // Growth runs before spawning, so a head spawned on a tick frame waits for the next tick.
    EXPECT_EQ(t.SegmentSpawnFrame(18, 1), 26);
    EXPECT_EQ(t.SegmentSpawnFrame(18, 3), 42);
    EXPECT_EQ(t.SegmentArrivalFrame(18, 3), 42 + 60);
    // A hold ends with its last segment; a note of one tick ends with its head.
    const int64_t head = t.SpawnFrame(2000);
    EXPECT_EQ(t.LongEndFrame(2000, 4), t.SegmentArrivalFrame(head, 3));
    EXPECT_EQ(t.LongEndFrame(2000, 1), t.ArrivalFrame(2000));
}

TEST(PlayRulesFlight, PathScaleAndGuides) {
    const vk::Vec2 start(349, 480), target(145, 83.904f);
    EXPECT_EQ(FlightPoint(start, target, 0), start);
    EXPECT_EQ(FlightPoint(start, target, 1), target);
    EXPECT_EQ(FlightPoint(start, target, 3), target);
    // Eased in: half the time covers a little over a third of the way.
    EXPECT_NEAR(FlightPoint(start, target, 0.5f).y, 480 + (83.904f - 480) * 0.35355f, 0.01f);
    EXPECT_FLOAT_EQ(StartScale(), 0.26666668f);
    EXPECT_FLOAT_EQ(FlightScale(0.5f, 1), 4.0f);
    EXPECT_FLOAT_EQ(FlightScale(0.5f, 0), 0.5f);

    // Rotations turn clockwise: a strip's up vector (0, 1) turned by d degrees points at (sin d, cos d).
    auto direction = [](float degrees) {
        const double r = degrees * M_PI / 180;
        return vk::Vec2(float(std::sin(r)), float(std::cos(r)));
    };
    auto unit = [](vk::Vec2 v) {
        const float n = std::hypot(v.x, v.y);
        return vk::Vec2(v.x / n, v.y / n);
    };
    // A note's guide trails from the note back up its lane, away from the target.
    const vk::Vec2 away = unit(start - target), guide = direction(GuideRotationToTarget(start, target));
    EXPECT_NEAR(guide.x, away.x, 1e-5);
    EXPECT_NEAR(guide.y, away.y, 1e-5);
    // A chain link points from one drag note's guide at the next one's.
    const vk::Vec2 a(300, 200), b(380, 260);
    const vk::Vec2 link = direction(GuideRotationToward(a, b)), toB = unit(b - a);
    EXPECT_NEAR(link.x, toB.x, 1e-5);
    EXPECT_NEAR(link.y, toB.y, 1e-5);
    EXPECT_FLOAT_EQ(DragLinkDistance(1000), 140);
}

TEST(PlayRulesFlight, LongStripScaleOnNarrowAndOtherWindows) {
    EXPECT_FLOAT_EQ(LongScale(116, 32, 16, 1024), 2.0f);
    EXPECT_FLOAT_EQ(LongScale(116, 35, 16, 480), 2.0f); // whole numbers only on a 480-wide window
    EXPECT_FLOAT_EQ(LongScale(116, 35, 0, 480), 0.0f);
    EXPECT_FLOAT_EQ(TargetCircleScale(1024), 2.0f);
}

TEST(PlayRulesTouch, ScaleAndBoxAtTheScreenEdges) {
    struct Case {
        float width;
        int scale;
    } scales[] = {{320, 1}, {479, 1}, {480, 1}, {959, 1}, {960, 2}, {1920, 4}};
    for (const Case& c : scales)
        EXPECT_EQ(TouchScale(c.width), c.scale) << c.width;
    const vk::Rect inside = TouchBox({500, 300}, 2, 2);
    EXPECT_EQ(inside, vk::Rect(300, 100, 400, 400));
    // Edges below 0 move to 0 and the box keeps its size, so it reaches further right and up.
    const vk::Rect corner = TouchBox({50, 30}, 1, 1);
    EXPECT_EQ(corner, vk::Rect(0, 0, 100, 100));
}

TEST(PlayRulesSounds, PlayedPathSwapsOnlyAThreeLetterExtension) {
    struct Case {
        const char *path, *played;
    } cases[] = {
        {"NeL_Data/built_in/Piano/Piano_060_C4.mp3", "NeL_Data/built_in/Piano/Piano_060_C4.ogg"},
        {"song.wav", "song.ogg"},
        {".mp3", ".mp3"}, // a '.' at the first character is not an extension
        {"a.mp", "a.mp"}, // too short to overwrite three characters
        {"plain", "plain"},
        {"a.b/c.mp3", "a.ogg.mp3"}, // the first '.' decides, as the scene does
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayedSoundPath(c.path), c.played) << c.path;
}

} // namespace
