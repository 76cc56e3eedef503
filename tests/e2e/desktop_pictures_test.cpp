// The game in a window, on SDL's dummy video driver, through the program's own run (its replay
// recorder sees every frame): a mouse clicks through the window's event queue to the how-to-play
// picture, which is the picture of the keys, since a desktop has a keyboard.
#include "app/AppDelegate.h"
#include "app/GameMain.h"
#include "NeL/RecordList.h"

#include "e2e_support.h"

#include "platform/linux/program.h"

#include "engine/backend/desktop/desktop_backend.h"
#include "engine/core/director.h"
#include "engine/core/frame_hook.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1024, kHeight = 768;

// Pushes what a mouse and the window would send, at the scene times the headless title tests tap at
// (the options at 3.0 s, how to play at 4.3 s), so the run goes the same way at any frame rate; then
// has a frame drawn and read back, saves it and closes the window.
class Clicker : public vk::FrameHook {
public:
    explicit Clicker(std::string shot) : shot_(std::move(shot)) {}

    void frame(int64_t&, std::vector<vk::InputEvent>&) override {
        vk::Director& director = vk::Director::shared();
        const double t = director.totalTime();
        if (next_ < std::size(kClicks) && t >= kClicks[next_].at) {
            const auto& c = kClicks[next_++];
            button(c.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, c.fx, c.fy);
        } else if (next_ == std::size(kClicks) && !readBack_ && t >= kShotAt) {
            auto* desktop = dynamic_cast<vk::DesktopBackend*>(director.backend());
            if (desktop) desktop->sdlRenderer().setReadBack(true);
            director.startAnimation(); // drawn even when it shows the last picture again
            readBack_ = true;
        } else if (readBack_ && !closed_) {
            saved = director.backend()->renderer().saveFrame(shot_);
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            closed_ = true;
        }
    }
    bool saved = false;

private:
    struct Click {
        double at;
        bool down;
        double fx, fy; // fractions of the window from the bottom left, as the game places things
    };
    static constexpr Click kClicks[] = {{3.0, true, 0.10, 0.10},
                                        {3.05, false, 0.10, 0.10},
                                        {4.3, true, 0.71, 0.92},
                                        {4.35, false, 0.71, 0.92}};
    static constexpr double kShotAt = 4.7;

    static void button(Uint32 type, double fx, double fy) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(fx * kWidth);
        e.button.y = int((1 - fy) * kHeight);
        SDL_PushEvent(&e);
    }

    std::string shot_;
    size_t next_ = 0;
    bool readBack_ = false, closed_ = false;
};

// The game's delegate with the clicker as a frame hook after the program's own.
class ClickedGame : public AppDelegate {
public:
    ClickedGame(Clicker& clicker, const vk::RunDescription& run) : AppDelegate(run), clicker_(clicker) {}
    bool onLaunched() override {
        vk::Director::shared().addFrameHook(&clicker_);
        return AppDelegate::onLaunched();
    }
    ~ClickedGame() override { vk::Director::shared().removeFrameHook(&clicker_); }

private:
    Clicker& clicker_;
};

// The mean difference per channel between a screenshot and a picture of the same size, over a region
// in pixels from the top left.
double meanDifference(const e2e::RgbImage& a, const e2e::RgbImage& b, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(a.rgb[(size_t(y) * a.width + x) * 3 + c]) -
                                int(b.rgb[(size_t(y) * b.width + x) * 3 + c]));
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

TEST(DesktopPicturesE2E, HowToPlayInAWindowIsThePictureOfTheKeys) {
    const fs::path resources = VK_RESOURCES_DIR;
    if (!fs::exists(resources / "image/howtoplay_keys.png"))
        GTEST_SKIP() << "the art is not built in " << resources;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path dir = fs::path(VK_E2E_OUT) / "desktop_pictures";
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const std::string shot = (dir / "how-to-play.png").string();

    Clicker clicker(shot);
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const std::string resourcesArg = resources.string(), dataArg = (dir / "data").string();
    // A safety net of a minute's frames: the clicker closes the window long before.
    const char* argv[] = {"vinylkeys",  "--size",        size.c_str(), "--resources", resourcesArg.c_str(),
                          "--data-dir", dataArg.c_str(), "--frames",   "3600"};
    std::ostringstream out, err;
    const int status = vk::runProgram(int(std::size(argv)), argv,
                                      vk::RunApplicationFactory([&](const vk::RunDescription& run) {
                                          return std::make_unique<ClickedGame>(clicker, run);
                                      }),
                                      out, err);
    // The game keeps its state for the whole run; this process goes on after it.
    delete m_pGameMain;
    m_pGameMain = nullptr;
    _nel_record_list::__clear();
    ASSERT_EQ(status, 0) << err.str();
    ASSERT_TRUE(clicker.saved) << "no frame was read back";

    const e2e::RgbImage screen = e2e::readRgb(shot);
    const e2e::RgbImage keys = e2e::readRgb(resources / "image/howtoplay_keys.png");
    const e2e::RgbImage touch = e2e::readRgb(resources / "image/howtoplay.png");
    ASSERT_EQ(screen.width, kWidth);
    ASSERT_EQ(keys.width, kWidth);
    ASSERT_EQ(touch.width, kWidth);
    // At 1024 × 768 the picture is drawn one to one; its first row of cards is the lanes' keys in one
    // picture and the tap and drag notes in the other.
    const int x0 = 110, y0 = 255, x1 = 910, y1 = 365;
    EXPECT_LT(meanDifference(screen, keys, x0, y0, x1, y1), 3) << "the picture of the keys is shown";
    EXPECT_GT(meanDifference(screen, touch, x0, y0, x1, y1), 10) << "not the picture of the gestures";
}

} // namespace
