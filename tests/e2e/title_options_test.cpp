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

// Timeline: the logo hands over at 1.0 s with a 0.7 s fade; the title's neon is lit for good by 2.5 s.
//   2.8 shot: title · 3.0 options · 3.3–3.5 music knob to the middle · 3.8 shot: options
//   4.0 back · 4.4 shot: title again
TEST_P(TitleOptionsE2E, StartToOptionsAndBack) {
    const std::string resources = VK_RESOURCES_DIR;
    if (!fs::exists(fs::path(resources) / "image/bg_title.png"))
        GTEST_SKIP() << "the art is not built in " << resources;

    const WindowSize size = GetParam();
    const fs::path out = fs::path(VK_E2E_OUT) / "title_options" / size.name();
    fs::remove_all(out);
    fs::create_directories(out / "data");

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

    const std::string command = std::string("'") + VK_PROGRAM + "' --headless --size " + size.name() +
                                " --resources '" + resources + "' --data-dir '" + (out / "data").string() +
                                "' --input '" + (out / "input.txt").string() +
                                "' --shot 2.8,3.8,4.4 --shots '" + out.string() + "' --audio-log '" +
                                (out / "audio.txt").string() + "' 2> '" + (out / "log.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << readText(out / "log.txt");

    const Picture title = load(out / "shot-002.800.png");
    const Picture options = load(out / "shot-003.800.png");
    const Picture again = load(out / "shot-004.400.png");
    for (const Picture* p : {&title, &options, &again}) {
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
    EXPECT_GT(options.brightest(0.3, knobY, 0.01), options.brightest(0.7, knobY, 0.01) + 150);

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

INSTANTIATE_TEST_SUITE_P(Windows, TitleOptionsE2E,
                         ::testing::Values(WindowSize{1024, 768}, WindowSize{800, 480}, WindowSize{1280, 800},
                                           WindowSize{1280, 720}),
                         [](const auto& info) { return info.param.name(); });

} // namespace
