// The play, its result and the song select at every window shape the game is laid out for, headless: the
// screenshots are measured at chosen spots. Round things stay round (their spread across and up agree),
// a number's digits stay together (they advance by a cell at the scale each glyph is drawn at), the
// tonearm's pivot stays on screen, and the select's labels read at a glance, unlit or lit.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::kBestScoreAt;
using e2e::labelLight;
using e2e::luminance;
using e2e::pixelAt;
using e2e::readRgb;
using e2e::readText;
using e2e::RgbImage;
using e2e::shellQuoted;

struct WindowShape {
    int width, height;
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
    double ws() const { return width / 1024.0; }
    double hs() const { return height / 768.0; }
};
void PrintTo(const WindowShape& s, std::ostream* out) {
    *out << s.name();
}

// Round within 3 %: a circle's spread across and up differ by less than that.
constexpr double kRoundness = 0.03;

// ---- measuring ----

using Inside = std::function<bool(const uint8_t*)>;

// A box of screen pixels, from the top left, ends included.
struct Box {
    int left, top, right, bottom;
};

// The box of the shape whose pixels pass `inside` around (x, y): scanned along the row and the column
// through the point, re-centred and scanned again, so a start off the centre still finds a circle's
// diameter. `clipped` tells that the shape runs on past the window's edge.
struct Extent {
    Box box;
    bool clipped = false;
};
Extent extentAround(const RgbImage& p, int x, int y, const Inside& inside) {
    Extent e;
    int l = x, r = x, t = y, b = y;
    for (int pass = 0; pass < 3; ++pass) {
        l = r = x;
        while (l > 0 && inside(pixelAt(p, l - 1, y)))
            --l;
        while (r < p.width - 1 && inside(pixelAt(p, r + 1, y)))
            ++r;
        x = (l + r) / 2;
        t = b = y;
        while (t > 0 && inside(pixelAt(p, x, t - 1)))
            --t;
        while (b < p.height - 1 && inside(pixelAt(p, x, b + 1)))
            ++b;
        y = (t + b) / 2;
    }
    e.box = {l, t, r, b};
    e.clipped = l == 0 || t == 0 || r == p.width - 1 || b == p.height - 1;
    return e;
}

// How far a shape's pixels within a box spread across over how far they spread up (the square roots of
// their second moments): 1 for a circle, a ring, a square frame, on any pixel grid; 0 for nothing.
double spreadRatio(const RgbImage& p, Box box, const Inside& inside) {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0;
    for (int y = std::max(0, box.top); y <= std::min(p.height - 1, box.bottom); ++y)
        for (int x = std::max(0, box.left); x <= std::min(p.width - 1, box.right); ++x)
            if (inside(pixelAt(p, x, y))) {
                n += 1, sx += x, sy += y, sxx += double(x) * x, syy += double(y) * y;
            }
    if (n < 4) return 0;
    const double vx = sxx / n - (sx / n) * (sx / n), vy = syy / n - (sy / n) * (sy / n);
    return vy > 0 ? std::sqrt(vx / vy) : 0;
}

// The glyphs of a number in a band of rows: runs of columns holding a pixel brighter than `ink`, each
// with the centre of its light; and how tall the lit rows reach.
struct Glyphs {
    std::vector<double> centres;
    int top = -1, bottom = -1;
    double pitch() const { // the mean advance from the first glyph to the last
        return centres.size() < 2 ? 0 : (centres.back() - centres.front()) / double(centres.size() - 1);
    }
};
Glyphs glyphsIn(const RgbImage& p, Box band, double ink) {
    Glyphs g;
    double weight = 0, moment = 0;
    bool inRun = false;
    for (int x = band.left; x <= band.right + 1; ++x) {
        double column = 0;
        for (int y = band.top; x <= band.right && y <= band.bottom; ++y) {
            const double l = luminance(pixelAt(p, x, y));
            if (l <= ink) continue;
            column += l;
            if (g.top < 0 || y < g.top) g.top = y;
            g.bottom = std::max(g.bottom, y);
        }
        if (column > 0) {
            inRun = true;
            weight += column, moment += column * x;
        } else if (inRun) {
            g.centres.push_back(moment / weight);
            inRun = false, weight = moment = 0;
        }
    }
    return g;
}

std::string describe(const Glyphs& g) {
    std::ostringstream out;
    for (double c : g.centres)
        out << c << ' ';
    return out.str();
}

// Pixel tests of the art being measured.
bool amber(const uint8_t* p) {
    return p[0] > 150 && p[0] - p[2] > 70;
}
bool coloured(const uint8_t* p) { // a room light over the dark walls
    return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 30;
}

// ---- running ----

fs::path outputFolder(const std::string& test, const WindowShape& shape) {
    const fs::path out = fs::path(VK_E2E_OUT) / "shapes" / test / shape.name();
    fs::remove_all(out);
    fs::create_directories(out / "data");
    return out;
}

int run(const WindowShape& shape, const fs::path& out, const std::string& args, const std::string& script,
        const std::string& shots) {
    std::ofstream(out / "input.txt") << script;
    const std::string command = std::string("'") + VK_PROGRAM + "' --headless --size " + shape.name() +
                                " --resources '" + VK_RESOURCES_DIR + "' --data-dir " +
                                shellQuoted(out / "data") + " " + args + " --input " +
                                shellQuoted(out / "input.txt") + " --shot " + shots + " --shots " +
                                shellQuoted(out) + " > " + shellQuoted(out / "log.txt") + " 2>&1";
    return std::system(command.c_str());
}

std::string shotName(double seconds) {
    char name[32];
    std::snprintf(name, sizeof name, "shot-%07.3f.png", seconds);
    return name;
}

// The width of one cell of a digit strip, in image pixels.
double cellWidth(const char* strip) {
    return readRgb(fs::path(VK_RESOURCES_DIR) / strip).width / 10.0;
}

// The digits of a number drawn at the height scale advance by one such cell: checked in a band of rows
// (fractions of the window from the bottom left) from left to right.
void expectDigitsTogether(const char* what, const RgbImage& shot, const WindowShape& shape, const char* strip,
                          size_t digits, double left, double right, double low, double high) {
    const Box band{int(left * shape.width), int((1 - high) * shape.height), int(right * shape.width),
                   int((1 - low) * shape.height)};
    const Glyphs g = glyphsIn(shot, band, 0.3);
    ASSERT_EQ(g.centres.size(), digits) << what << ": glyphs at " << describe(g);
    const double expected = cellWidth(strip) * shape.hs();
    // Glyphs are not all centred in their cells alike; a pixel either way on a short number.
    EXPECT_NEAR(g.pitch(), expected, std::max(1.0, expected * 0.08))
        << what << ": digits spread apart, glyphs at " << describe(g);
}

class ShapesE2E : public ::testing::TestWithParam<WindowShape> {};

// Timeline (seconds of the run): the logo hands over at 1.0 s, the song's music starts at 1.65 s after
// the count-in; the perfect player's touches count from the music.
constexpr double kMusicStart = 1.65;
constexpr double kDenseShot = 39.8; // the score has five digits; notes come thick in the field

TEST_P(ShapesE2E, PlayAndResult) {
    if (!e2e::builtSongs()) GTEST_SKIP() << "no songs built in " << VK_RESOURCES_DIR;
    const WindowShape shape = GetParam();
    const fs::path out = outputFolder("play", shape);
    const fs::path plan = out / "perfect.txt";
    const std::string perfect = std::string("'") + VKCHART_EXE + "' perfect turkish_march --level 2 --size " +
                                shape.name() + " --resources '" + VK_RESOURCES_DIR + "' -o " +
                                shellQuoted(plan) + " 2> " + shellQuoted(out / "perfect.err");
    ASSERT_EQ(std::system(perfect.c_str()), 0) << readText(out / "perfect.err");
    const std::string script = readText(plan);
    const std::string mark = "# the result screen from ";
    const size_t at = script.find(mark);
    ASSERT_NE(at, std::string::npos);
    const double resultShot = kMusicStart + std::atof(script.c_str() + at + mark.size()) + 1.0;
    char shots[64];
    std::snprintf(shots, sizeof shots, "%.3f,%.3f", kDenseShot, resultShot);
    ASSERT_EQ(run(shape, out, "--play turkish_march --level 2 --audio-log " + shellQuoted(out / "audio.txt"),
                  script, shots),
              0)
        << readText(out / "log.txt");
    ASSERT_NE(readText(out / "audio.txt").find("1700000001.650000 playMusic"), std::string::npos)
        << "the music no longer starts at " << kMusicStart << " s: the shots miss their moments";

    const RgbImage play = readRgb(out / shotName(kDenseShot));
    const RgbImage result = readRgb(out / shotName(resultShot));
    ASSERT_EQ(play.width, shape.width);
    ASSERT_EQ(result.width, shape.width);
    const double sx = shape.width / 512.0, sy = shape.height / 384.0, s = std::min(sx, sy);

    // The score at the top right: five digits at the score line (a little lower on some windows).
    const double line = 0.91 - (shape.width == 1280 && shape.height == 720   ? 0.008
                                : shape.width == 1280 && shape.height == 800 ? 0.005
                                : shape.width == 800 && shape.height == 480  ? 0.006
                                                                             : 0);
    expectDigitsTogether("score", play, shape, "image/ui_num_w.png", 5, 0.83, 0.999, line - 0.03,
                         line + 0.03);

    // The pause badge in the top left corner: its amber frame is as tall as it is wide. Found from a
    // point inside it wherever one scale or the other puts it.
    {
        const Inside notFrame = [](const uint8_t* p) { return !amber(p); };
        const Extent inner = extentAround(play, int(24 * s), int(50 * s), notFrame);
        // Out through the frame, across the middle and up the middle: the frame's outer size.
        const Box b = inner.box;
        const int midX = (b.left + b.right) / 2, midY = (b.top + b.bottom) / 2;
        int left = b.left - 1, right = b.right + 1, top = b.top - 1, bottom = b.bottom + 1;
        while (left > 0 && amber(pixelAt(play, left - 1, midY)))
            --left;
        while (right < play.width - 1 && amber(pixelAt(play, right + 1, midY)))
            ++right;
        while (top > 0 && amber(pixelAt(play, midX, top - 1)))
            --top;
        while (bottom < play.height - 1 && amber(pixelAt(play, midX, bottom + 1)))
            ++bottom;
        const double across = right - left + 1, up = bottom - top + 1;
        EXPECT_NEAR(across / up, 1, kRoundness) << "the pause badge is " << across << " x " << up;
    }

    // The room's round lights beside the field (clear of the meters, the fever button and the targets'
    // glow): each light standing on its own spreads as far across as up.
    {
        const int top = int(0.16 * shape.height), bottom = int(0.66 * shape.height);
        // The field's edges run from x 150 and 362 at the top to 8 and 504 at the bottom, of 512 design
        // pixels across; their glow reaches a little further.
        const auto clear = [&](int x, int y) {
            const double W = shape.width, H = shape.height, fy = y / H, fx = x / W;
            const bool left = fx < (150 - 142 * fy) / 512 - 0.03 && !(fx < 0.1 && fy < 0.2);
            const bool right = fx > (362 + 142 * fy) / 512 + 0.03 && !(fx > 0.78 && fy > 0.22);
            return left || right;
        };
        std::vector<int> label(size_t(shape.width) * shape.height, 0);
        std::vector<double> ratios;
        int next = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < shape.width; ++x) {
                if (!clear(x, y) || label[size_t(y) * shape.width + x] || !coloured(pixelAt(play, x, y)))
                    continue;
                // One light: its coloured pixels joined side by side.
                ++next;
                std::vector<std::pair<int, int>> todo{{x, y}}, pixels;
                label[size_t(y) * shape.width + x] = next;
                bool edge = false;
                while (!todo.empty()) {
                    const auto [px, py] = todo.back();
                    todo.pop_back();
                    pixels.push_back({px, py});
                    const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                    for (const auto& d : step) {
                        const int qx = px + d[0], qy = py + d[1];
                        if (qy < top || qy >= bottom || qx < 0 || qx >= shape.width || !clear(qx, qy)) {
                            edge = true;
                            continue;
                        }
                        int& l = label[size_t(qy) * shape.width + qx];
                        if (l || !coloured(pixelAt(play, qx, qy))) continue;
                        l = next;
                        todo.push_back({qx, qy});
                    }
                }
                if (edge || pixels.size() < 100) continue;
                double n = 0, mx = 0, my = 0, vx = 0, vy = 0;
                for (const auto& [px, py] : pixels)
                    n += 1, mx += px, my += py;
                mx /= n, my /= n;
                for (const auto& [px, py] : pixels)
                    vx += (px - mx) * (px - mx), vy += (py - my) * (py - my);
                ratios.push_back(std::sqrt(vx / vy));
            }
        ASSERT_FALSE(ratios.empty()) << "no light found beside the field";
        std::sort(ratios.begin(), ratios.end());
        std::ostringstream all;
        for (double r : ratios)
            all << r << ' ';
        // Lights may overlap one another; most stand alone.
        EXPECT_NEAR(ratios[ratios.size() / 2], 1, kRoundness) << "the lights' spreads: " << all.str();
    }

    // The result: the score in large digits under SCORE.
    expectDigitsTogether("result score", result, shape, "image/ui_font_re_big_num.png", 5, 0.33, 0.55, 0.445,
                         0.515);
    // The song card keeps above its divider line: right under the line the card's columns show the
    // result card's ground, as the columns left of the song card do.
    {
        const int barY = int((1 - 0.59) * shape.height) + int(10 * shape.ws() / 2) + 2;
        const auto mean = [&](double from, double to) {
            double sum[3] = {};
            int n = 0;
            for (int y = barY; y < barY + 6; ++y)
                for (int x = int(from * shape.width); x < int(to * shape.width); ++x, ++n)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += pixelAt(result, x, y)[c];
            return std::vector<double>{sum[0] / n, sum[1] / n, sum[2] / n};
        };
        const std::vector<double> under = mean(0.25, 0.33), ground = mean(0.06, 0.12);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(under[c], ground[c], 12)
                << "the song card runs over its divider (channel " << c << ")";
    }
}

// The select after START, with a best score saved for the first song (and no rank yet).
TEST_P(ShapesE2E, Select) {
    if (!e2e::builtSongs()) GTEST_SKIP() << "no songs built in " << VK_RESOURCES_DIR;
    const WindowShape shape = GetParam();
    const fs::path out = outputFolder("select", shape);
    // A first run makes a fresh save record; the second starts from it with the guide seen and a best.
    ASSERT_EQ(run(shape, out, "", "0.5 quit\n", "0.1"), 0) << readText(out / "log.txt");
    std::string record = readText(out / "data" / "newData.dat");
    ASSERT_EQ(record.size(), 484u);
    const int32_t best = 28320;
    std::memcpy(&record[kBestScoreAt], &best, 4);
    record[205] = 1; // the controls guide was seen
    std::ofstream(out / "data" / "newData.dat", std::ios::binary) << record;
    std::ostringstream script;
    script << "2.0 down 0 " << 0.85 * shape.width << ' ' << 0.9 * shape.height << "\n2.05 up 0 "
           << 0.85 * shape.width << ' ' << 0.9 * shape.height << "\n4 quit\n";
    ASSERT_EQ(run(shape, out, "", script.str(), "3.5"), 0) << readText(out / "log.txt");
    const RgbImage select = readRgb(out / shotName(3.5));
    ASSERT_EQ(select.width, shape.width);
    const double ws = shape.ws(), hs = shape.hs();

    // The best score in the panel's well, left of the rank.
    expectDigitsTogether("panel score", select, shape, "image/ui_info_rank_num.png", 5,
                         0.99 - 400 * ws / shape.width, 0.99 - 272 * ws / shape.width, 0.40, 0.44);

    // The panel (410 x 190 design pixels, its right edge at 99 % across, its middle at 49 % up): the
    // small record at (96, 60) of it and the rank's round well at (369, 145).
    const auto panelPoint = [&](double px, double py) {
        return std::pair<int, int>(int(0.99 * shape.width - (410 - px) * ws),
                                   int((1 - 0.49) * shape.height - (95 - py) * hs));
    };
    // A box round each that holds nothing else of its look.
    const auto around = [&](std::pair<int, int> c, double reach) {
        return Box{c.first - int(reach), c.second - int(reach), c.first + int(reach), c.second + int(reach)};
    };
    {
        // The record's label, pink to violet round its hole: the only vivid colour near it.
        const Inside vivid = [](const uint8_t* p) {
            return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 80;
        };
        EXPECT_NEAR(spreadRatio(select, around(panelPoint(96, 60), 30 * std::max(ws, hs)), vivid), 1,
                    kRoundness)
            << "the small record";
    }
    {
        // Within its lit rim the well is darker than the panel round it, and less red; its radius is 32
        // at the letter's scale, the height scale.
        const Inside dark = [](const uint8_t* p) { return p[0] <= 12; };
        EXPECT_NEAR(spreadRatio(select, around(panelPoint(369, 145), 35 * hs), dark), 1, kRoundness)
            << "the rank's well";
    }

    // The tonearm's pivot, a metal disc at x 622 of the 1024 x 768 background (drawn at the width scale
    // round the window's middle), is whole on the screen: down its column from the top edge the first
    // metal is the pivot's rim, below the edge.
    {
        const int x = int(shape.width / 2.0 + (622 - 512 + 24) * ws); // right of its hole
        const Inside metal = [](const uint8_t* p) { return std::min({p[0], p[1], p[2]}) > 55; };
        int first = 0;
        while (first < shape.height * 3 / 10 && !metal(pixelAt(select, x, first)))
            ++first;
        EXPECT_LT(first, shape.height * 3 / 10) << "no pivot in the top of the window";
        EXPECT_GT(first, 0) << "the pivot is cut at the top of the window";
    }

    // The labels of the level and the mode read at a glance: unlit 4.5:1 or more against their ground,
    // lit brighter still. Level 2 and manual are set: SLOW, FAST and AUTO are unlit. Boxes a little
    // larger than each word, in pixels of the 768-high design.
    const double stops[3] = {0.93 - 220 * hs / shape.width, 0.93 - 110 * hs / shape.width, 0.93};
    const double word = 0.325 - 11 * hs / shape.height; // the speed word sits under the level number
    const struct {
        const char* name;
        double fx, fy, rx, ry;
        bool lit;
    } labels[] = {
        {"SLOW", stops[0], word, 30, 9, false}, {"NORMAL", stops[1], word, 40, 9, true},
        {"FAST", stops[2], word, 30, 9, false}, {"MANUAL", 0.70, 0.81, 50, 14, true},
        {"AUTO", 0.94, 0.81, 40, 14, false},
    };
    double unlitInk = 0;
    for (const auto& l : labels) {
        const e2e::LabelLight light = labelLight(select, l.fx, l.fy, l.rx * hs, l.ry * hs);
        if (!l.lit) {
            EXPECT_GE(light.contrast(), 4.5)
                << l.name << " unlit: letters " << light.ink << " on " << light.ground;
            unlitInk = std::max(unlitInk, light.ink);
        }
    }
    for (const auto& l : labels) {
        if (!l.lit) continue;
        EXPECT_GT(labelLight(select, l.fx, l.fy, l.rx * hs, l.ry * hs).ink, unlitInk * 1.3)
            << l.name << " lit";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ShapesE2E,
                         ::testing::Values(WindowShape{1024, 768}, WindowShape{800, 480},
                                           WindowShape{1280, 720}, WindowShape{1280, 800},
                                           WindowShape{1200, 600}),
                         [](const auto& info) { return info.param.name(); });

} // namespace
