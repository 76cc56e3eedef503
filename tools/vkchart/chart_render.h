// A chart drawn as a picture for its author: lanes across, time running down in columns of whole bars,
// taps, long notes and the two kinds of drag chain each in their own shape and colour.
#pragma once

#include "chart.h"

#include <cstdint>
#include <string>

namespace vkchart {

// Colours (0xRRGGBB) of the note kinds; a long note's body has its own colour behind its head.
constexpr std::uint32_t kTapColour = 0x3d9df5;
constexpr std::uint32_t kLongHeadColour = 0x2fb34a;
constexpr std::uint32_t kLongBodyColour = 0x9be3a8;
constexpr std::uint32_t kChainAColour = 0xf59a23;
constexpr std::uint32_t kChainBColour = 0xd94ad9;

// Where things go in the picture: the time of the last note end decides the number of columns.
class ChartLayout {
public:
    explicit ChartLayout(const Chart& chart);

    int width() const { return width_; }
    int height() const { return height_; }
    int columns() const { return columns_; }
    float barMs() const { return barMs_; }
    float columnMs() const { return barMs_ * barsPerColumn_; }
    // The picture point of a time (ms) in the middle of a lane (lane may be fractional between two lanes).
    double x(float ms, double lane) const { return xInColumn(column(ms), lane); }
    double y(float ms) const;
    int column(float ms) const;
    // The same inside a given column, for strokes that run from one column into the next.
    double xInColumn(int column, double lane) const;
    double yInColumn(int column, double ms) const;
    double laneWidth() const;
    double pixelsPerSecond() const { return pixelsPerSecond_; }

private:
    int lanes_ = 0;
    float barMs_ = 0;
    int barsPerColumn_ = 1;
    double pixelsPerSecond_ = 0;
    int columns_ = 1;
    int width_ = 0;
    int height_ = 0;
};

// Draws the chart into a PNG file; title goes at the top. Throws a Failure when cairo cannot write it.
void renderChart(const Chart& chart, const std::string& title, const std::string& pngPath);

} // namespace vkchart
