// The chart picture: each note kind is drawn in its own colour where the layout puts its time and lane,
// a long note's body runs to its end, and a chart far longer than a song still fits one picture.
#include "chart_render.h"
#include "tool_test_support.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class Picture {
public:
    explicit Picture(const std::string& path) : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Picture() { cairo_surface_destroy(surface_); }
    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }
    std::uint32_t at(double x, double y) const {
        cairo_surface_flush(surface_);
        const unsigned char* row = cairo_image_surface_get_data(surface_) +
                                   static_cast<int>(y) * cairo_image_surface_get_stride(surface_);
        std::uint32_t pixel;
        std::memcpy(&pixel, row + static_cast<int>(x) * 4, 4);
        return pixel & 0xffffff;
    }

private:
    cairo_surface_t* surface_;
};

vkchart::Chart sampleChart() {
    vkchart::Chart chart;
    chart.name = "sample";
    chart.music = "sample.ogg";
    chart.header = {120, 9, 4, 16, 32, 4, 5};
    chart.events = {
        {1, 0, 0, 195, 0, vkchart::kTap},
        {1, 4, 2, 193, 8, vkchart::kTap}, // held for half a bar
        {2, 0, 1, 191, 0, vkchart::kChainAStart},
        {2, 1, 2, 190, 0, vkchart::kChainAMiddle},
        {2, 2, 3, 188, 0, vkchart::kChainAEnd},
        {3, 0, 4, 186, 0, vkchart::kChainBStart},
        {3, 1, 3, 184, 0, vkchart::kChainBMiddle},
        {3, 2, 2, 183, 0, vkchart::kChainBEnd},
        {3, 8, 0, 181, 0, 7}, // a type the game plays as a tap
    };
    return chart;
}

TEST(ChartRender, EachNoteKindInItsOwnColourWhereTheLayoutPutsIt) {
    const vkchart::TemporaryFolder folder;
    const vkchart::Chart chart = sampleChart();
    vkchart::renderChart(chart, "Sample", folder.file("chart.png"));
    const Picture picture(folder.file("chart.png"));
    ASSERT_TRUE(picture.ok());
    const vkchart::ChartLayout layout(chart);
    EXPECT_EQ(picture.width(), layout.width());
    EXPECT_EQ(picture.height(), layout.height());
    auto colourOf = [&](const vkchart::ChartEvent& e, int extraTicks = 0) {
        const float ms = vkchart::gameEventMs(chart.header, e.bar, e.tick + extraTicks);
        return picture.at(layout.x(ms, e.lane), layout.y(ms));
    };
    const auto& e = chart.events;
    EXPECT_EQ(colourOf(e[0]), vkchart::kTapColour);
    EXPECT_EQ(colourOf(e[1]), vkchart::kLongHeadColour);
    EXPECT_EQ(colourOf(e[1], 4), vkchart::kLongBodyColour) << "the body halfway along the hold";
    EXPECT_EQ(colourOf(e[1], 7), vkchart::kLongBodyColour) << "the body near its end";
    for (int i : {2, 3, 4})
        EXPECT_EQ(colourOf(e[i]), vkchart::kChainAColour) << i;
    for (int i : {5, 6, 7})
        EXPECT_EQ(colourOf(e[i]), vkchart::kChainBColour) << i;
    EXPECT_EQ(colourOf(e[8]), vkchart::kTapColour);
    // Where nothing is, no note colour.
    const float empty = vkchart::gameEventMs(chart.header, 1, 12);
    for (std::uint32_t c : {vkchart::kTapColour, vkchart::kLongHeadColour, vkchart::kLongBodyColour})
        EXPECT_NE(picture.at(layout.x(empty, 4), layout.y(empty)), c);
}

// A long note and a chain link that run past the bottom of a column go on at the top of the next one.
TEST(ChartRender, WhatRunsPastAColumnGoesOnInTheNext) {
    const vkchart::TemporaryFolder folder;
    vkchart::Chart chart = sampleChart();
    chart.events.push_back({40, 0, 0, 195, 0, vkchart::kTap}); // long enough for full columns
    const vkchart::ChartLayout before(chart);
    const int columnBars = static_cast<int>(std::lround(before.columnMs() / before.barMs()));
    ASSERT_LT(2 * columnBars, 40);
    const std::vector<vkchart::ChartEvent> crossing = {
        {columnBars - 1, 8, 1, 195, 16, vkchart::kTap}, // half a bar before the break, a bar long
        {2 * columnBars - 1, 15, 0, 195, 0, vkchart::kChainAStart},
        {2 * columnBars, 1, 1, 193, 0, vkchart::kChainAMiddle},
        {2 * columnBars, 2, 2, 191, 0, vkchart::kChainAEnd},
    };
    chart.events.insert(chart.events.end() - 1, crossing.begin(), crossing.end());
    vkchart::renderChart(chart, "Breaks", folder.file("breaks.png"));
    const Picture picture(folder.file("breaks.png"));
    ASSERT_TRUE(picture.ok());
    const vkchart::ChartLayout layout(chart);
    const float bodyInNextColumn = vkchart::gameEventMs(chart.header, columnBars, 4);
    ASSERT_EQ(layout.column(bodyInNextColumn), 1);
    EXPECT_EQ(picture.at(layout.x(bodyInNextColumn, 1), layout.y(bodyInNextColumn)),
              vkchart::kLongBodyColour);
    const float linkTop = vkchart::gameEventMs(chart.header, 2 * columnBars, 0) + 1.0f;
    ASSERT_EQ(layout.column(linkTop), 2);
    // The link is a thin, antialiased line: its colour, give or take the blending at its edge.
    const std::uint32_t link = picture.at(layout.x(linkTop, 0.5), layout.y(linkTop) + 1);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((link >> shift) & 0xff),
                    static_cast<int>((vkchart::kChainAColour >> shift) & 0xff), 8);
}

TEST(ChartRender, AChartFarLongerThanASongStillFitsOnePicture) {
    const vkchart::TemporaryFolder folder;
    vkchart::Chart chart = sampleChart();
    chart.events.push_back({2000, 0, 0, 195, 0, vkchart::kTap}); // an hour and more at 120 bpm
    vkchart::renderChart(chart, "Long", folder.file("long.png"));
    const Picture picture(folder.file("long.png"));
    ASSERT_TRUE(picture.ok());
    const vkchart::ChartLayout layout(chart);
    const float last = vkchart::gameEventMs(chart.header, 2000, 0);
    EXPECT_EQ(picture.at(layout.x(last, 0), layout.y(last)), vkchart::kTapColour);
}

} // namespace
