// Frame pacing on a simulated clock: frames of a given cost, presented to a display that waits for
// its refresh, returns at once, or is not presented to at all, and when each frame starts.
#include "engine/backend/desktop/desktop_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vk {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::duration;
using std::chrono::duration_cast;

constexpr double kInterval = 1.0 / 60;

Clock::duration seconds(double s) {
    return duration_cast<Clock::duration>(duration<double>(s));
}

double since(Clock::time_point origin, Clock::time_point t) {
    return duration<double>(t - origin).count();
}

struct Display {
    enum Present { None, Returns, WaitsForRefresh } present = Returns;
    double refreshHz = 60;
};

// When each frame starts, in seconds from the origin, over `total` simulated seconds. Frame i works
// `work(i)` seconds, then presents. A sleep wakes kOversleep late, as a timer does.
using Starts = std::vector<double>;
constexpr double kOversleep = 0.0001;

template <class Work> Starts simulate(Display display, double total, Work work) {
    FramePacer pacer;
    const Clock::time_point origin{}; // the simulated clock's zero
    const double refresh = 1.0 / display.refreshHz;
    Starts starts;
    double start = since(origin, pacer.next(origin, seconds(kInterval)));
    for (int i = 0; start < total; ++i) {
        starts.push_back(start);
        double t = start + work(i);
        if (display.present == Display::WaitsForRefresh) t = std::ceil(t / refresh) * refresh;
        const double wake = since(origin, pacer.next(origin + seconds(t), seconds(kInterval)));
        start = wake > t ? wake + kOversleep : t;
    }
    return starts;
}

double framesPerSecond(const Starts& starts) {
    return double(starts.size() - 1) / (starts.back() - starts.front());
}

double shortestGap(const Starts& starts) {
    double gap = 1e9;
    for (size_t i = 1; i < starts.size(); ++i)
        gap = std::min(gap, starts[i] - starts[i - 1]);
    return gap;
}

TEST(FramePacing, HoldsTheIntervalWhateverThePresentDoes) {
    struct Case {
        const char* what;
        Display display;
        double work;
        double fps;
    };
    const Case cases[] = {
        {"a present that returns at once, cheap frames", {Display::Returns}, 0.002, 60},
        {"a present that returns at once, frames of more than half an interval",
         {Display::Returns},
         0.009,
         60},
        {"frames that present nothing new", {Display::None}, 0.0005, 60},
        {"vsync at 60 Hz, cheap frames", {Display::WaitsForRefresh, 60}, 0.003, 60},
        {"vsync at 60 Hz, frames of nearly an interval", {Display::WaitsForRefresh, 60}, 0.015, 60},
        {"vsync at 144 Hz is capped to the interval", {Display::WaitsForRefresh, 144}, 0.003, 60},
        {"vsync at 59.94 Hz follows the display", {Display::WaitsForRefresh, 59.94}, 0.003, 59.94},
        {"frames slower than the interval run as fast as they can", {Display::Returns}, 0.025, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Starts starts = simulate(c.display, 10, [&](int) { return c.work; });
        EXPECT_NEAR(framesPerSecond(starts), c.fps, 0.05);
    }
}

TEST(FramePacing, StartsAreWholeIntervalsApartWithoutDrift) {
    const Starts starts = simulate({Display::Returns}, 101, [](int i) { return 0.001 + 0.0001 * (i % 7); });
    ASSERT_GT(starts.size(), 6000u);
    // Late wakes do not add up: 6000 frames are 6000 intervals (each rounded to the nanosecond) and
    // one late wake, where a pacer counting from its wakes would be 6000 late wakes (0.6 s) behind.
    EXPECT_NEAR(starts[6000] - starts[0], 6000 * kInterval, kOversleep + 6000 * 1e-9);
}

TEST(FramePacing, ALongStallIsNotMadeUpInABurst) {
    const Starts starts = simulate({Display::Returns}, 3, [](int i) { return i == 30 ? 0.5 : 0.002; });
    EXPECT_GE(shortestGap(starts), kInterval - kOversleep);
    EXPECT_NEAR(starts[32] - starts[31], kInterval, kOversleep + 1e-6)
        << "an interval after the stalled frame";
}

} // namespace
} // namespace vk
