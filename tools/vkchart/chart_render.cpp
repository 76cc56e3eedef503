// Drawing a chart with cairo. Times come from gameEventMs, so the picture shows the notes where the game
// plays them; anything that runs past the bottom of a column continues at the top of the next one.
#include "chart_render.h"

#include "failure.h"
#include "output_file.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vkchart {

namespace {

// Sizes in pixels: a lane wide enough for a note, a second tall enough to tell sixteenths apart at 160 bpm.
constexpr double kLaneWidth = 28;
constexpr double kPixelsPerSecond = 90;
constexpr double kNoteRadius = 9;
constexpr double kGutter = 44; // left of each column, for bar numbers
constexpr double kHeader = 64; // title and legend
constexpr double kMargin = 12;
// About this many seconds go into one column, rounded to whole bars.
constexpr float kColumnSeconds = 16.0f;
// Wider than this, a picture would take hundreds of megabytes (and cairo stops at 32767): a longer chart
// gets its time squeezed instead, two bars to a column's bar.
constexpr int kMaxImagePixels = 16384;
// Far longer than any song, and still a picture that can be looked at.
constexpr float kMaxDrawnMs = 2 * 3600 * 1000.0f;
// Wide enough for the title lines and the legend.
constexpr int kMinWidth = 560;

constexpr std::uint32_t kBackground = 0x15171c;
constexpr std::uint32_t kLaneLine = 0x2c313b;
constexpr std::uint32_t kBeatLine = 0x262a33;
constexpr std::uint32_t kBarLine = 0x59606e;
constexpr std::uint32_t kText = 0xd8dce4;

void colour(cairo_t* cr, std::uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
}

float tickMs(const ChartHeader& h) {
    return gameMsPerTick(h.bpm, h.meter, h.beat);
}

float endMs(const Chart& chart) {
    float end = 0;
    for (const ChartEvent& e : chart.events)
        end = std::max(end, gameEventMs(chart.header, e.bar, e.tick + std::max(e.length, 1)));
    return end;
}

} // namespace

ChartLayout::ChartLayout(const Chart& chart)
    : lanes_(std::max(1, chart.header.line)), pixelsPerSecond_(kPixelsPerSecond) {
    const ChartHeader& h = chart.header;
    const bool timed = h.bpm > 0 && h.meter > 0 && h.beat >= h.meter;
    barMs_ = timed ? tickMs(h) * static_cast<float>(h.beat) : 2000.0f;
    const float total = (timed ? endMs(chart) : 0.0f) + barMs_;
    const int bars = static_cast<int>(std::ceil(total / barMs_));
    barsPerColumn_ = std::clamp(static_cast<int>(std::lround(kColumnSeconds * 1000.0f / barMs_)), 1, bars);
    const double columnWidth = kGutter + lanes_ * kLaneWidth + kMargin;
    for (;;) {
        columns_ = std::max(1, static_cast<int>(std::ceil(total / columnMs())));
        width_ = static_cast<int>(std::ceil(kMargin + columns_ * columnWidth));
        height_ = static_cast<int>(std::ceil(kHeader + columnMs() / 1000.0 * pixelsPerSecond_ + kMargin));
        if (width_ <= kMaxImagePixels) break;
        barsPerColumn_ *= 2;
        pixelsPerSecond_ /= 2;
    }
    width_ = std::max(width_, kMinWidth);
}

int ChartLayout::column(float ms) const {
    return std::clamp(static_cast<int>(std::floor(ms / columnMs())), 0, columns_ - 1);
}

double ChartLayout::laneWidth() const {
    return kLaneWidth;
}

double ChartLayout::xInColumn(int column, double lane) const {
    const double columnWidth = kGutter + lanes_ * kLaneWidth + kMargin;
    return kMargin + column * columnWidth + kGutter + (lane + 0.5) * kLaneWidth;
}

double ChartLayout::yInColumn(int column, double ms) const {
    return kHeader + (ms - column * static_cast<double>(columnMs())) / 1000.0 * pixelsPerSecond_;
}

double ChartLayout::y(float ms) const {
    return yInColumn(column(ms), ms);
}

namespace {

// A straight stroke from (ms0, lane0) to (ms1, lane1), cut where it crosses into the next column.
void strokeAcrossColumns(cairo_t* cr, const ChartLayout& layout, float ms0, double lane0, float ms1,
                         double lane1) {
    auto laneAt = [&](double ms) {
        return ms1 > ms0 ? lane0 + (lane1 - lane0) * (ms - ms0) / (ms1 - ms0) : lane1;
    };
    const double columnMs = layout.columnMs();
    const int first = layout.column(ms0), last = layout.column(ms1);
    for (int c = first; c <= last; ++c) {
        // Column c's part: from the stroke's start (or the column's top) to its end (or the column's bottom).
        const double from = c == first ? ms0 : c * columnMs;
        const double to = c == last ? ms1 : (c + 1) * columnMs;
        cairo_move_to(cr, layout.xInColumn(c, laneAt(from)), layout.yInColumn(c, from));
        cairo_line_to(cr, layout.xInColumn(c, laneAt(to)), layout.yInColumn(c, to));
        cairo_stroke(cr);
    }
}

void drawGrid(cairo_t* cr, const ChartLayout& layout, const Chart& chart) {
    const ChartHeader& h = chart.header;
    const int lanes = std::max(1, h.line);
    const double half = layout.laneWidth() / 2;
    const double top = kHeader, bottom = layout.y(layout.columnMs() - 0.001f);
    cairo_set_line_width(cr, 1);
    for (int c = 0; c < layout.columns(); ++c) {
        const float start = c * layout.columnMs();
        colour(cr, kLaneLine);
        for (int l = 0; l <= lanes; ++l) {
            const double x = layout.x(start, l) - half;
            cairo_move_to(cr, x + 0.5, top);
            cairo_line_to(cr, x + 0.5, bottom);
        }
        cairo_stroke(cr);
    }
    if (!(h.bpm > 0 && h.meter > 0 && h.beat >= h.meter)) return;
    const float beatMs = layout.barMs() / static_cast<float>(h.meter);
    const int beats = static_cast<int>(layout.columns() * layout.columnMs() / beatMs);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    for (int b = 0; b < beats; ++b) {
        const float ms = b * beatMs;
        const bool bar = b % h.meter == 0;
        const double y = std::floor(layout.y(ms)) + 0.5;
        colour(cr, bar ? kBarLine : kBeatLine);
        cairo_move_to(cr, layout.x(ms, 0) - half, y);
        cairo_line_to(cr, layout.x(ms, lanes - 1) + half, y);
        cairo_stroke(cr);
        if (bar) {
            char label[32];
            std::snprintf(label, sizeof label, "%d", b / h.meter);
            colour(cr, kText);
            cairo_move_to(cr, layout.x(ms, 0) - half - kGutter + 4, y + 4);
            cairo_show_text(cr, label);
        }
    }
}

void drawNote(cairo_t* cr, double x, double y, bool drag) {
    if (drag) {
        cairo_move_to(cr, x, y - kNoteRadius - 1);
        cairo_line_to(cr, x + kNoteRadius + 1, y);
        cairo_line_to(cr, x, y + kNoteRadius + 1);
        cairo_line_to(cr, x - kNoteRadius - 1, y);
        cairo_close_path(cr);
    } else {
        cairo_arc(cr, x, y, kNoteRadius, 0, 2 * M_PI);
    }
    cairo_fill(cr);
}

void drawEvents(cairo_t* cr, const ChartLayout& layout, const Chart& chart) {
    const ChartHeader& h = chart.header;
    if (!(h.bpm > 0 && h.meter > 0 && h.beat >= h.meter)) return;
    const auto& events = chart.events;
    auto msOf = [&](const ChartEvent& e) { return gameEventMs(h, e.bar, e.tick); };
    // Bodies and chain links first, so the note heads sit on top of them.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (const ChartEvent& e : events) {
        if (!e.isLong()) continue;
        colour(cr, kLongBodyColour);
        cairo_set_line_width(cr, kNoteRadius * 1.2);
        strokeAcrossColumns(cr, layout, msOf(e), e.lane, gameEventMs(h, e.bar, e.tick + e.length), e.lane);
    }
    cairo_set_line_width(cr, 3);
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        const ChartEvent& a = events[i];
        const int t = a.type;
        if (t != kChainAStart && t != kChainAMiddle && t != kChainBStart && t != kChainBMiddle) continue;
        colour(cr, t < kChainBStart ? kChainAColour : kChainBColour);
        strokeAcrossColumns(cr, layout, msOf(a), a.lane, msOf(events[i + 1]), events[i + 1].lane);
    }
    for (const ChartEvent& e : events) {
        const float ms = msOf(e);
        const bool drag = PlayRules::IsDragType(e.type);
        colour(cr, e.isLong() ? kLongHeadColour
                   : drag     ? (e.type < kChainBStart ? kChainAColour : kChainBColour)
                              : kTapColour);
        drawNote(cr, layout.x(ms, e.lane), layout.y(ms), drag && !e.isLong());
    }
}

void drawHeader(cairo_t* cr, const Chart& chart, const std::string& title) {
    const ChartHeader& h = chart.header;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 14);
    colour(cr, kText);
    cairo_move_to(cr, kMargin, 20);
    cairo_show_text(cr, title.c_str());
    char line[256];
    std::snprintf(
        line, sizeof line, "chart %s  |  %d bpm, %d/bar, %d ticks/bar, %d lanes, %zu events  |  music %s",
        chart.name.c_str(), h.bpm, h.meter, h.beat, h.line, chart.events.size(), chart.music.c_str());
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_move_to(cr, kMargin, 37);
    cairo_show_text(cr, line);
    const struct {
        std::uint32_t rgb;
        bool drag;
        const char* label;
    } legend[] = {{kTapColour, false, "tap"},
                  {kLongHeadColour, false, "long"},
                  {kChainAColour, true, "drag chain 1"},
                  {kChainBColour, true, "drag chain 2"}};
    double x = kMargin + kNoteRadius;
    for (const auto& item : legend) {
        colour(cr, item.rgb);
        drawNote(cr, x, 52, item.drag);
        colour(cr, kText);
        cairo_move_to(cr, x + kNoteRadius + 4, 56);
        cairo_show_text(cr, item.label);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, item.label, &extents);
        x += kNoteRadius * 2 + 12 + extents.x_advance;
    }
}

} // namespace

void renderChart(const Chart& chart, const std::string& title, const std::string& pngPath) {
    const std::vector<std::string> problems = headerProblems(chart.header);
    if (!problems.empty()) fail("%s: cannot draw the chart: %s", title.c_str(), problems.front().c_str());
    if (endMs(chart) > kMaxDrawnMs)
        fail("%s: the chart runs for %.1f hours; render draws charts up to %.0f hours", title.c_str(),
             endMs(chart) / 3.6e6, kMaxDrawnMs / 3.6e6);
    const ChartLayout layout(chart);
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width(), layout.height());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        fail("%s: cannot make a %d x %d picture", pngPath.c_str(), layout.width(), layout.height());
    }
    cairo_t* cr = cairo_create(surface);
    colour(cr, kBackground);
    cairo_paint(cr);
    drawGrid(cr, layout, chart);
    drawEvents(cr, layout, chart);
    drawHeader(cr, chart, title);
    cairo_destroy(cr);
    // cairo and fontconfig keep the fonts of the text calls in static caches for the life of the process;
    // with nothing of cairo's left in use they are let go, so a render leaves no memory behind.
    auto releaseFonts = [] {
        cairo_debug_reset_static_data();
        FcFini();
    };
    createParentFolders(pngPath);
    const std::string temporary = temporaryNameFor(pngPath);
    const cairo_status_t written = cairo_surface_write_to_png(surface, temporary.c_str());
    cairo_surface_destroy(surface);
    releaseFonts();
    if (written != CAIRO_STATUS_SUCCESS) {
        std::remove(temporary.c_str());
        fail("%s: cannot write the picture: %s", pngPath.c_str(), cairo_status_to_string(written));
    }
    replaceFile(temporary, pngPath);
}

} // namespace vkchart
