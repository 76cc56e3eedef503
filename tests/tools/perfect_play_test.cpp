// The perfect player on small charts: a touch for every note on the frame it meets the line, at a point
// that picks that note and no neighbour, one finger held through a long note and drawn along a chain,
// and the script the program plays.
#include "perfect_play.h"

#include "NeL/PlayRules.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using vkchart::ChartEvent;
using vkchart::PerfectPlan;
using vkchart::PerfectTouch;
using vkchart::PlayChart;
using Kind = PerfectTouch::Kind;

constexpr float kMsPerTick = 125; // 120 bpm, 16 ticks a bar
constexpr int kTicks = 16;
constexpr int kLevel = 2; // 0.8 s flights
const vk::Size kSmall(800, 480);
const vk::Size kLarge(1024, 768); // touch boxes span more than two lanes here

// Events from bar 2 on, so every note is spawned after the first frame.
PlayChart chart(int lanes, std::vector<ChartEvent> events) {
    for (ChartEvent& e : events)
        e.bar += 2;
    return {kMsPerTick, kTicks, lanes, std::move(events)};
}

ChartEvent tap(int tick, int lane, int length = 1, int type = 1) {
    return {0, tick, lane, 200, length, type};
}

const PlayRules::SongTimeline& timeline() {
    static const PlayRules::SongTimeline t(PlayRules::FrameClock{0, 1.0 / 60.0}, 0, 0.8f, kMsPerTick);
    return t;
}

int64_t arrival(int bar, int tick) {
    return timeline().ArrivalFrame(PlayRules::EventMs(kMsPerTick, kTicks, bar + 2, tick));
}

std::vector<PerfectTouch> ofKind(const PerfectPlan& plan, Kind kind) {
    std::vector<PerfectTouch> out;
    for (const PerfectTouch& t : plan.touches)
        if (t.kind == kind) out.push_back(t);
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

TEST(PerfectPlay, EachTapIsTouchedOnTheFrameItArrives) {
    for (vk::Size window : {kSmall, kLarge}) {
        const PerfectPlan plan = planPerfectPlay(chart(4, {tap(0, 0), tap(4, 3), tap(8, 1)}), kLevel, window);
        EXPECT_TRUE(plan.warnings.empty()) << joined(plan.warnings);
        const auto downs = ofKind(plan, Kind::Down), ups = ofKind(plan, Kind::Up);
        ASSERT_EQ(downs.size(), 3u);
        ASSERT_EQ(ups.size(), 3u);
        const PlayRules::LaneLayout lanes = PlayRules::MakeLaneLayout(4, window);
        const int laneOf[] = {0, 3, 1}, tickOf[] = {0, 4, 8};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(downs[i].frame, arrival(0, tickOf[i]));
            EXPECT_NEAR(downs[i].gl.x, lanes.Target(laneOf[i]).x, 10);
            // Just above the line: the note's last step of flight is still to come.
            EXPECT_GT(downs[i].gl.y, lanes.judgeLine.origin.y);
            EXPECT_LT(downs[i].gl.y, lanes.judgeLine.origin.y + 25);
            EXPECT_GT(ups[i].frame, downs[i].frame);
        }
    }
}

TEST(PerfectPlay, NotesSharingAFrameAreTouchedOnePerFrameOfTheQueue) {
    // A chord across neighbouring lanes, and two notes on one spot: the scene judges one touch a frame,
    // and each touch must pick its own note though the boxes overlap.
    const PerfectPlan plan =
        planPerfectPlay(chart(5, {tap(0, 1), tap(0, 2), tap(8, 3), tap(8, 3)}), kLevel, kLarge);
    EXPECT_TRUE(plan.warnings.empty()) << joined(plan.warnings);
    const auto downs = ofKind(plan, Kind::Down);
    ASSERT_EQ(downs.size(), 4u);
    EXPECT_NE(downs[0].finger, downs[1].finger);
    EXPECT_EQ(downs[0].frame, downs[1].frame);
}

TEST(PerfectPlay, ALongNoteIsHeldToItsLastPiece) {
    const PerfectPlan plan = planPerfectPlay(chart(4, {tap(0, 2, 6), tap(2, 0)}), kLevel, kSmall);
    EXPECT_TRUE(plan.warnings.empty()) << joined(plan.warnings);
    const auto downs = ofKind(plan, Kind::Down), ups = ofKind(plan, Kind::Up);
    ASSERT_EQ(downs.size(), 2u);
    const int holding = downs[0].finger;
    EXPECT_NE(downs[1].finger, holding) << "the tap during the hold takes another finger";
    const int64_t head = timeline().SpawnFrame(PlayRules::EventMs(kMsPerTick, kTicks, 2, 0));
    const int64_t lastPiece = timeline().SegmentArrivalFrame(head, 5);
    bool lifted = false;
    for (const PerfectTouch& u : ups) {
        if (u.finger != holding) continue;
        EXPECT_EQ(u.frame, lastPiece + 1);
        lifted = true;
    }
    EXPECT_TRUE(lifted);
    EXPECT_TRUE(ofKind(plan, Kind::Move).empty());
}

TEST(PerfectPlay, ADragChainIsFollowedByOneFinger) {
    const PerfectPlan plan = planPerfectPlay(
        chart(5, {tap(0, 1, 1, 10), tap(1, 2, 1, 11), tap(2, 3, 1, 11), tap(3, 4, 1, 12)}), kLevel, kLarge);
    EXPECT_TRUE(plan.warnings.empty()) << joined(plan.warnings);
    const auto downs = ofKind(plan, Kind::Down), moves = ofKind(plan, Kind::Move),
               ups = ofKind(plan, Kind::Up);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(moves.size(), 3u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_LE(downs[0].frame, arrival(0, 0));
    for (size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].finger, downs[0].finger);
        // Caught in its flight's last frames: a drag note is judged when it arrives.
        EXPECT_LE(moves[i].frame, arrival(0, int(i) + 1));
        EXPECT_GE(moves[i].frame, arrival(0, int(i) + 1) - 6);
    }
    EXPECT_GT(ups[0].frame, arrival(0, 3));
}

TEST(PerfectPlay, ATouchAvoidsAPieceLeavingBelowIt) {
    // The piece of a two-tick long note is never held; on its way out below the line it would take a
    // touch meant for the next note of its lane, so that touch lands above it.
    const PerfectPlan plan = planPerfectPlay(chart(4, {tap(0, 1, 2), tap(1, 1)}), kLevel, kSmall);
    EXPECT_TRUE(plan.warnings.empty()) << joined(plan.warnings);
    const auto downs = ofKind(plan, Kind::Down);
    ASSERT_EQ(downs.size(), 2u);
    const PlayRules::LaneLayout lanes = PlayRules::MakeLaneLayout(4, kSmall);
    EXPECT_GT(downs[1].gl.y, lanes.judgeLine.origin.y + 25) << "the touch sits on the plain note position";
}

TEST(PerfectPlay, ScriptCountsFromTheSongAndEndsAfterTheResult) {
    const PerfectPlan plan = planPerfectPlay(chart(4, {tap(0, 0)}), kLevel, kSmall);
    const std::string script = perfectScript(plan, kSmall, "one tap");
    std::istringstream in(script);
    std::string line, last;
    std::getline(in, line);
    EXPECT_EQ(line, PlayRules::kSongTimesHeader);
    std::getline(in, line);
    EXPECT_EQ(line, "# one tap");
    std::getline(in, line);
    // The middle of the arrival frame, in window pixels (y down).
    char expected[64];
    const PerfectTouch& down = plan.touches.front();
    std::snprintf(expected, sizeof expected, "%.4f down 0 %.2f %.2f", (double(down.frame) - 0.5) / 60,
                  double(down.gl.x), double(480 - down.gl.y));
    EXPECT_EQ(line, expected);
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') last = line;
    EXPECT_GT(plan.resultFrame, plan.lastExitFrame + 239);
    std::snprintf(expected, sizeof expected, "%.4f quit", (double(plan.resultFrame + 60) - 0.5) / 60);
    EXPECT_EQ(last, expected);
}

} // namespace
