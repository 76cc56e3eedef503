// The program from its start to the options page and back, headless at four window sizes: logo, title,
// a drag of the music knob, back to the title; the screenshots, the audio log and the save record.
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
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::readText;

// An RGB picture read from a screenshot.
struct Picture : e2e::RgbImage {
    bool empty() const { return rgb.empty(); }
    // The pixel at a screen point given in fractions, from the bottom left as the game places things.
    const uint8_t* at(double fx, double fy) const {
        const int x = std::min(width - 1, int(fx * width)), y = std::min(height - 1, int((1 - fy) * height));
        return &rgb[(size_t(y) * width + x) * 3];
    }
    // The largest r + g + b within ±r (a fraction of each side) of a point.
    int brightest(double fx, double fy, double r) const {
        int best = 0;
        for (double y = fy - r; y <= fy + r; y += 0.002)
            for (double x = fx - r; x <= fx + r; x += 0.002) {
                const uint8_t* p = at(std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0));
                best = std::max(best, int(p[0]) + p[1] + p[2]);
            }
        return best;
    }
};

using e2e::LabelLight;
using e2e::labelLight;

Picture load(const fs::path& png) {
    return {e2e::readRgb(png)};
}

bool isPlaceholder(const uint8_t* p) {
    return p[0] == 255 && p[1] == 0 && p[2] == 255; // a missing image draws magenta checks
}

// One line of the input script: a touch at a screen point given in fractions (GL, from the bottom).
struct Script {
    int width, height;
    std::ostringstream text;
    void touch(double seconds, const char* kind, double fx, double fy) {
        text << seconds << ' ' << kind << " 0 " << fx * width << ' ' << (1 - fy) * height << '\n';
    }
    void tap(double seconds, double fx, double fy) {
        touch(seconds, "down", fx, fy);
        touch(seconds + 0.05, "up", fx, fy);
    }
};

// The window sizes the game is laid out for.
struct WindowSize {
    int width, height;
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
void PrintTo(const WindowSize& size, std::ostream* out) {
    *out << size.name();
}

class TitleOptionsE2E : public ::testing::TestWithParam<WindowSize> {};

// An empty folder for one run's script, data, screenshots and logs.
fs::path outputFolder(const std::string& test, const WindowSize& size) {
    const fs::path out = fs::path(VK_E2E_OUT) / test / size.name();
    fs::remove_all(out);
    fs::create_directories(out / "data");
    return out;
}

// Runs the program headless on the built resources with out/input.txt, its screenshots at `shots`
// going to out, the audio calls to out/audio.txt and the log to out/log.txt; the exit status.
int runProgram(const WindowSize& size, const fs::path& out, const std::string& shots) {
    const std::string command = std::string("'") + VK_PROGRAM + "' --headless --size " + size.name() +
                                " --resources '" + VK_RESOURCES_DIR + "' --data-dir '" +
                                (out / "data").string() + "' --input '" + (out / "input.txt").string() +
                                "' --shot " + shots + " --shots '" + out.string() + "' --audio-log '" +
                                (out / "audio.txt").string() + "' 2> '" + (out / "log.txt").string() + "'";
    return std::system(command.c_str());
}

// Timeline: the logo hands over at 1.0 s with a 0.7 s fade; the title's neon is lit for good by 2.5 s.
//   2.8 shot: title · 3.0 options · 3.3–3.5 music knob to the middle (3.45 shot: its labels lit)
//   3.8 shot: options · 4.0 back · 4.4 shot: title again
TEST_P(TitleOptionsE2E, StartToOptionsAndBack) {
    const std::string resources = VK_RESOURCES_DIR;
    if (!fs::exists(fs::path(resources) / "image/bg_title.png"))
        GTEST_SKIP() << "the art is not built in " << resources;

    const WindowSize size = GetParam();
    const fs::path out = outputFolder("title_options", size);

    Script script{size.width, size.height, {}};
    script.tap(3.0, 0.10, 0.10);
    // The music knob starts at the bar's right end (625 px of art, scaled by the width) and rests
    // 1.5 % of the height below its row.
    const double right = 0.5 + 625.0 / 1024 / 2, knobY = 0.63 - 0.097 - 0.015;
    script.touch(3.3, "down", right, knobY);
    for (int i = 1; i <= 10; ++i)
        script.touch(3.3 + 0.02 * i, "move", right + (0.5 - right) * i / 10, knobY);
    script.touch(3.55, "up", 0.5, knobY);
    script.tap(4.0, 0.93, 0.92);
    std::ofstream(out / "input.txt") << script.text.str();

    ASSERT_EQ(runProgram(size, out, "2.8,3.45,3.8,4.4"), 0) << readText(out / "log.txt");

    const Picture title = load(out / "shot-002.800.png");
    const Picture dragging = load(out / "shot-003.450.png");
    const Picture options = load(out / "shot-003.800.png");
    const Picture again = load(out / "shot-004.400.png");
    for (const Picture* p : {&title, &dragging, &options, &again}) {
        ASSERT_FALSE(p->empty()) << "a screenshot is missing in " << out;
        EXPECT_EQ(p->width, size.width);
        EXPECT_EQ(p->height, size.height);
    }

    // No image of any page is missing: a grid over the whole window finds no placeholder check.
    int differing = 0, samples = 0;
    for (double fy = 0.01; fy < 1; fy += 0.02)
        for (double fx = 0.01; fx < 1; fx += 0.02) {
            for (const Picture* p : {&title, &options, &again})
                ASSERT_FALSE(isPlaceholder(p->at(fx, fy))) << "placeholder at " << fx << ", " << fy;
            ++samples;
            differing += std::memcmp(title.at(fx, fy), options.at(fx, fy), 3) != 0;
            EXPECT_EQ(0, std::memcmp(title.at(fx, fy), again.at(fx, fy), 3))
                << "the title differs after the options at " << fx << ", " << fy;
        }
    EXPECT_GT(differing, samples / 2) << "the options page did not show";

    // Chosen spots: the start and options buttons are drawn on the title (their bright lettering), and
    // the music fill is lit left of the knob but not right of it (the bar's line runs at the knobs'
    // height).
    EXPECT_GT(title.brightest(0.85, 0.10, 0.03), 600);
    EXPECT_GT(title.brightest(0.10, 0.10, 0.03), 600);
    // The desk's pink edge runs above both buttons (the round options button, 118 pixels of the 768-high
    // design, reaches highest), whatever part of the picture the window's shape crops: found as the
    // pinkest row of a column between the crate and the record player.
    {
        int pinkest = -1, line = 0;
        for (int y = size.height / 2; y < size.height; ++y) {
            const uint8_t* p = title.at(0.6, 1 - (y + 0.5) / size.height);
            if (p[0] - p[1] > pinkest) pinkest = p[0] - p[1], line = y;
        }
        EXPECT_GT(pinkest, 60) << "no desk edge found";
        const double buttonTop = 0.10 * size.height + 59.0 / 768 * size.height;
        EXPECT_GT(size.height - line, buttonTop + 4) << "the desk edge runs through the buttons";
    }
    EXPECT_GT(options.brightest(0.3, knobY, 0.01), options.brightest(0.7, knobY, 0.01) + 150);

    // Every label of the page reads at a glance while unlit, the music label too, on the lower edge of
    // the heading's light; a held knob lights its row's label and the side it moves to, brighter still.
    // Boxes in pixels of the 768-high design, a little larger than each label's words.
    const double hs = size.height / 768.0, row = 0.63 - 0.097, step = 0.205;
    const struct {
        const char* name;
        double fx, fy, rx, ry;
    } labels[] = {
        {"MUSIC", 0.5, 0.63, 56, 22},
        {"SOUND EFFECTS", 0.5, 0.63 - step, 100, 22},
        {"VIBRATION", 0.5, 0.63 - 2 * step, 72, 22},
        {"music MIN", 0.12, row, 34, 20},
        {"music MAX", 0.88, row, 34, 20},
        {"effects MIN", 0.12, row - step, 34, 20},
        {"effects MAX", 0.88, row - step, 34, 20},
        {"OFF", 0.25, row - 2 * step, 32, 20},
    };
    for (const auto& l : labels) {
        const LabelLight unlit = labelLight(options, l.fx, l.fy, l.rx * hs, l.ry * hs);
        EXPECT_GT(unlit.contrast(), 3.3)
            << l.name << " unlit: letters " << unlit.ink << " on " << unlit.ground;
    }
    for (const int lit : {0, 3}) { // the music label and its MIN (the knob moves left)
        const auto& l = labels[lit];
        const double ink = labelLight(dragging, l.fx, l.fy, l.rx * hs, l.ry * hs).ink;
        EXPECT_GT(ink, labelLight(options, l.fx, l.fy, l.rx * hs, l.ry * hs).ink * 1.8) << l.name << " lit";
    }

    // The drag reached the audio engine and the save record.
    const std::string audio = readText(out / "audio.txt");
    EXPECT_NE(audio.find("sound/Title.ogg loop"), std::string::npos);
    const size_t last = audio.rfind("setMusicVolume ");
    ASSERT_NE(last, std::string::npos);
    EXPECT_NEAR(std::atof(audio.c_str() + last + std::strlen("setMusicVolume ")), 0.5, 0.002);

    const std::string record = readText(out / "data" / "newData.dat");
    ASSERT_EQ(record.size(), 484u);
    float music = 0, effects = 0;
    std::memcpy(&music, record.data() + 472, 4);
    std::memcpy(&effects, record.data() + 476, 4);
    EXPECT_NEAR(music, 0.5, 0.002);
    EXPECT_EQ(effects, 1.0f);

    const std::string log = readText(out / "log.txt");
    EXPECT_NE(log.find("gameTitleDestroy()"), std::string::npos) << "the title was not left on exit";
}

// The information and how-to-play pictures cover the options page whole: at chosen spots where the
// page has something to show through (its BACK button beside the close button, the OPTIONS heading,
// the music knob) the screen shows the picture itself, drawn at the width scale round the window's
// centre. Keys can be pressed here, so how to play is the picture of the keys: its first row of cards
// (the lanes' keys, where the other picture explains taps) shows it. Timeline: 3.0 options ·
// 3.4 information · 3.8 shot · 4.0 close · 4.3 how to play · 4.7 shot.
TEST_P(TitleOptionsE2E, PicturesCoverThePage) {
    const std::string resources = VK_RESOURCES_DIR;
    if (!fs::exists(fs::path(resources) / "image/help_bg.png"))
        GTEST_SKIP() << "the art is not built in " << resources;
    const WindowSize size = GetParam();
    const fs::path out = outputFolder("title_pictures", size);
    const Picture information = load(fs::path(resources) / "image/help_bg.png");
    const Picture howToPlay = load(fs::path(resources) / "image/howtoplay_keys.png");
    ASSERT_FALSE(information.empty() || howToPlay.empty());

    const double scale = size.width / 1024.0;
    Script script{size.width, size.height, {}};
    script.tap(3.0, 0.10, 0.10);
    script.tap(3.4, 0.82, 0.92);
    // The close button: 92 % across, a third of the picture's height above the middle.
    script.tap(4.0, 0.92, 0.5 + information.height * scale / 3 / size.height);
    script.tap(4.3, 0.71, 0.92);
    std::ofstream(out / "input.txt") << script.text.str();
    ASSERT_EQ(runProgram(size, out, "3.8,4.7"), 0) << readText(out / "log.txt");

    const struct {
        const char* name;
        Picture shot;
        const Picture& picture;
    } pages[] = {{"information", load(out / "shot-003.800.png"), information},
                 {"how to play", load(out / "shot-004.700.png"), howToPlay}};
    // Spots as fractions of the window plus an offset in pixels of the 768-high design: BACK's right
    // edge is clear of the close button, which covers its middle on wide windows.
    const struct {
        const char* name;
        double fx, fy, dx, dy;
    } spots[] = {{"BACK", 0.93, 0.92, 38, 0},
                 {"OPTIONS heading", 0.5, 0.727, 0, 0},
                 {"music knob", 0.805, 0.518, 0, 0},
                 {"first row of cards", 0.293, 0.609, 0, 0}};
    const double hs = size.height / 768.0;
    constexpr int kHalf = 7; // a mean over 15 x 15 screen pixels, and over the picture's pixels under them
    const auto toPicture = [&](const Picture& picture, double x, double y) {
        return std::pair(picture.width / 2.0 + (x - size.width / 2.0) / scale,
                         picture.height / 2.0 + (y - size.height / 2.0) / scale);
    };
    for (const auto& page : pages) {
        ASSERT_FALSE(page.shot.empty()) << page.name;
        for (const auto& spot : spots) {
            const int cx = int(spot.fx * size.width + spot.dx * hs);
            const int cy = int((1 - spot.fy) * size.height - spot.dy * hs);
            const auto [left, top] = toPicture(page.picture, cx - kHalf, cy - kHalf);
            const auto [right, bottom] = toPicture(page.picture, cx + kHalf + 1, cy + kHalf + 1);
            if (left < 0 || top < 0 || right > page.picture.width || bottom > page.picture.height) {
                ADD_FAILURE() << page.name << ": the picture does not reach " << spot.name;
                continue;
            }
            const auto mean = [](const Picture& p, int x0, int y0, int x1, int y1, int c) {
                double sum = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        sum += p.rgb[(size_t(y) * p.width + x) * 3 + c];
                return sum / ((x1 - x0) * (y1 - y0));
            };
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(mean(page.shot, cx - kHalf, cy - kHalf, cx + kHalf + 1, cy + kHalf + 1, c),
                            mean(page.picture, int(std::lround(left)), int(std::lround(top)),
                                 int(std::lround(right)), int(std::lround(bottom)), c),
                            6)
                    << page.name << ": the screen does not show the picture at " << spot.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TitleOptionsE2E,
                         ::testing::Values(WindowSize{1024, 768}, WindowSize{800, 480}, WindowSize{1280, 800},
                                           WindowSize{1280, 720}, WindowSize{1280, 768}),
                         [](const auto& info) { return info.param.name(); });

} // namespace
