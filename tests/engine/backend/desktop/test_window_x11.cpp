// The desktop window on a real X server (a private Xvfb of 1280 × 1024, with no window manager, as a
// bare X session has): fullscreen really covers the screen, F11 and Alt+Enter toggle it, and a resized
// window keeps the running scene's layout. Skipped where Xvfb is not installed.
#include "engine/backend/desktop/desktop_backend.h"
#include "engine/backend/desktop/x11_window.h"
#include "engine/core/keys.h"
#include "tests/support/backend_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

extern char** environ;

namespace vk {
namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";

// An X server of this test's own; it tells its display number through a pipe once it takes clients.
class PrivateXServer {
public:
    PrivateXServer() {
        if (access(kXvfb, X_OK) != 0) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {kXvfb,          "-displayfd", fd.c_str(), "-screen",  "0",
                              "1280x1024x24", "-nolisten",  "tcp",      "-noreset", nullptr};
        if (posix_spawn(&pid_, kXvfb, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
            pid_ = -1;
        close(fds[1]);
        std::string number;
        char c = 0;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~PrivateXServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

class X11Window : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new PrivateXServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (server_->display().empty()) GTEST_SKIP() << "no Xvfb to open windows on";
        setenv("DISPLAY", server_->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
#if defined(__SANITIZE_ADDRESS__)
        // SDL's X11 driver and the GL and D-Bus libraries it loads keep allocations to the end of the
        // process, from libraries unloaded by then (no name to suppress them by). The backend's own
        // code is checked for leaks by the dummy-driver tests.
        __lsan_disable();
        lsanDisabled_ = true;
#endif
    }
    void TearDown() override {
#if defined(__SANITIZE_ADDRESS__)
        if (lsanDisabled_) __lsan_enable();
#endif
    }
    bool lsanDisabled_ = false;
    std::unique_ptr<DesktopBackend> open(bool fullscreen) {
        DesktopOptions options;
        options.fullscreen = fullscreen;
        std::string error;
        auto b = DesktopBackend::create(options, error);
        EXPECT_NE(b, nullptr) << error;
        if (b) settle(*b);
        return b;
    }
    // Lets the window's events arrive: the X server answers each request before XSync returns.
    void settle(DesktopBackend& b) {
        int w = 0, h = 0;
        x11WindowSize(b.window(), w, h);
        std::vector<InputEvent> ignored;
        b.pollInput(ignored);
    }
    static Size xSize(DesktopBackend& b) {
        int w = 0, h = 0;
        EXPECT_TRUE(x11WindowSize(b.window(), w, h));
        return Size(float(w), float(h));
    }
    void press(DesktopBackend& b, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        std::vector<InputEvent> out;
        b.translate(e, out);
        EXPECT_TRUE(out.empty()) << "the fullscreen keys reach no scene";
        settle(b);
    }
    static PrivateXServer* server_;
    test::GlDriverAllocationsUnchecked unchecked_; // the windows draw through the GL driver
};
PrivateXServer* X11Window::server_ = nullptr;

TEST_F(X11Window, FullscreenCoversTheScreenAndTheGameLaysOutForIt) {
    auto b = open(true);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(hasWindowManager(b->window()));
    EXPECT_EQ(xSize(*b), Size(1280, 1024)) << "the window itself, not only what SDL believes";
    EXPECT_EQ(b->windowSize(), Size(1280, 1024));
    EXPECT_TRUE(b->isFullscreen());
}

TEST_F(X11Window, F11AndAltEnterToggleFullscreen) {
    auto b = open(false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(xSize(*b), Size(1024, 768));
    const struct {
        SDL_Keycode key;
        Uint16 mod;
        bool fullscreen;
        Size size;
    } steps[] = {
        {SDLK_F11, KMOD_NONE, true, {1280, 1024}},
        {SDLK_F11, KMOD_NONE, false, {1024, 768}},
        {SDLK_RETURN, KMOD_LALT, true, {1280, 1024}},
        {SDLK_RETURN, KMOD_RALT, false, {1024, 768}},
    };
    for (const auto& s : steps) {
        press(*b, s.key, s.mod);
        EXPECT_EQ(b->isFullscreen(), s.fullscreen) << SDL_GetKeyName(s.key);
        EXPECT_EQ(xSize(*b), s.size) << SDL_GetKeyName(s.key);
        EXPECT_EQ(b->realWindowSize(), s.size);
    }
    EXPECT_EQ(b->windowSize(), Size(1024, 768)) << "the layout changes only for the next scene";
    EXPECT_EQ(b->windowedSize(), Size(1024, 768));
}

TEST_F(X11Window, AResizeShowsThePictureScaledUntilTheNextLayout) {
    auto b = open(false);
    ASSERT_NE(b, nullptr);
    SDL_SetWindowSize(b->window(), 800, 500);
    settle(*b);
    EXPECT_EQ(xSize(*b), Size(800, 500));
    EXPECT_EQ(b->windowSize(), Size(1024, 768));
    EXPECT_EQ(b->windowedSize(), Size(800, 500)) << "the size fullscreen comes back to";
    b->sdlRenderer().setCanvasSize(b->windowSize());
    // Scale 500 / 768, so the picture is 666.7 wide, from 66.7 on: the window's centre is the picture's.
    const Vec2 centre = b->toPicture(Vec2(400, 250));
    EXPECT_NEAR(centre.x, 512, 0.01);
    EXPECT_NEAR(centre.y, 384, 0.01);
    b->adoptWindowSize();
    EXPECT_EQ(b->windowSize(), Size(800, 500));
}

} // namespace
} // namespace vk
