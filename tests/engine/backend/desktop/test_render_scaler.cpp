// The resolution a software rasterizer draws at, from what drawn frames cost: over-long frames step it
// down, frames cheap enough that the next step up would still fit step it back up, and mixed or
// unmeasurable frames leave it.
#include "engine/backend/desktop/render_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

namespace vk {
namespace {

constexpr double kInterval = 1.0 / 60;

// The scales after each window of frames, frame i costing cost(i, scale) seconds.
std::vector<float> run(RenderScaler& s, int windows, const std::function<double(int, float)>& cost) {
    std::vector<float> scales;
    for (int w = 0, i = 0; w < windows; ++w) {
        for (int k = 0; k < RenderScaler::kWindow; ++k, ++i)
            s.frameWorked(cost(i, s.scale()), kInterval);
        scales.push_back(s.scale());
    }
    return scales;
}

// A frame whose pixels cost `full` seconds at full resolution, in proportion to their number.
std::function<double(int, float)> pixels(double full) {
    return [full](int, float scale) { return full * scale * scale; };
}

TEST(RenderScaler, StepsDownAWindowAtATimeAndStopsAtTheLeast) {
    RenderScaler s(true);
    const int steps = int(std::size(RenderScaler::kSteps));
    const std::vector<float> scales = run(s, steps + 2, [](int, float) { return 0.05; }); // 3 intervals
    for (int w = 0; w < steps + 2; ++w)
        EXPECT_EQ(scales[w], RenderScaler::kSteps[std::min(w + 1, steps - 1)]) << "after window " << w;
}

TEST(RenderScaler, SettlesWhereTheFramesFit) {
    // 40 ms a frame at full resolution: 22.5 at 0.75, 10 at 0.5, where it fits a 16.7 ms interval.
    RenderScaler s(true);
    const std::vector<float> scales = run(s, 40, pixels(0.040));
    EXPECT_EQ(scales[1], 0.5f);
    EXPECT_EQ(scales.back(), 0.5f) << "0.75 would take 22.5 ms: it never steps back up";
    EXPECT_NEAR(s.judgedMean(), 0.010, 1e-9) << "the frames it last judged";
}

TEST(RenderScaler, StepsBackUpOnlyAfterSettlingAndWhenTheStepUpWouldFit) {
    RenderScaler s(true);
    run(s, 2, [](int, float) { return 0.05; });
    ASSERT_EQ(s.scale(), 0.5f);
    // Light frames (a still menu after a busy play): 4 ms at 0.5 would be 9 at 0.75 and 16 at 1.
    const int settle = RenderScaler::kSettle / RenderScaler::kWindow;
    const std::vector<float> scales =
        run(s, 3 * settle, [](int, float scale) { return 0.016 * scale * scale; });
    EXPECT_EQ(scales[settle - 2], 0.5f) << "not before it has settled";
    EXPECT_EQ(scales[settle], 0.75f);
    EXPECT_EQ(scales.back(), 0.75f) << "16 ms at full resolution is over 0.6 of the interval";
}

TEST(RenderScaler, HoldsOnAFewSlowFramesAndOnWhatItCannotMeasure) {
    const struct {
        const char* name;
        std::function<double(int, float)> cost;
    } cases[] = {
        {"one frame in three slow", [](int i, float) { return i % 3 == 0 ? 0.05 : 0.005; }},
        {"just under the limit", [](int, float) { return 0.8 * kInterval; }},
        {"negative and not-a-number times", [](int i, float) { return i % 2 ? -1.0 : std::nan(""); }},
    };
    for (const auto& c : cases) {
        RenderScaler s(true);
        EXPECT_EQ(run(s, 10, c.cost).back(), 1.0f) << c.name;
    }
    RenderScaler off;
    EXPECT_EQ(run(off, 10, [](int, float) { return 0.05; }).back(), 1.0f) << "disabled";
    RenderScaler s(true);
    run(s, 3, [](int, float) { return 0.05; });
    s.setEnabled(false);
    EXPECT_EQ(s.scale(), 1.0f) << "turning it off goes back to full resolution";
}

} // namespace
} // namespace vk
