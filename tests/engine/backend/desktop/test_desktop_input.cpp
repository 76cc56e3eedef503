// The desktop backend on SDL's dummy video driver: a real window and event queue, fed with the
// events a desktop or touch screen would send, and the engine input that comes out.
#include "engine/backend/desktop/desktop_backend.h"
#include "tests/support/backend_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace vk {
namespace {

using Kind = InputEvent::Kind;

struct Expected {
    Kind kind;
    int id = 0;
    float x = 0, y = 0;
};

class Desktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    void SetUp() override {
        std::string error;
        DesktopOptions options;
        options.width = 400;
        options.height = 300;
        backend_ = DesktopBackend::create(options, error);
        ASSERT_NE(backend_, nullptr) << error;
        poll(); // whatever the window sent on opening
    }
    std::vector<InputEvent> poll() {
        std::vector<InputEvent> out;
        backend_->pollInput(out);
        return out;
    }
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    static void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.which = which;
        } else {
            e.button.x = x, e.button.y = y, e.button.button = button, e.button.which = which;
        }
        push(e);
    }
    static void finger(Uint32 type, SDL_FingerID id, float nx, float ny) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = nx, e.tfinger.y = ny;
        push(e);
    }
    static void window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    }
    static void key(SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        push(e);
    }
    static void expectEvents(const std::vector<InputEvent>& got, const std::vector<Expected>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, want[i].kind) << "event " << i;
            EXPECT_EQ(got[i].touchId, want[i].id) << "event " << i;
            const bool positioned = want[i].kind == Kind::TouchDown || want[i].kind == Kind::TouchMove ||
                                    want[i].kind == Kind::TouchUp;
            if (positioned) {
                EXPECT_FLOAT_EQ(got[i].window.x, want[i].x) << "event " << i;
                EXPECT_FLOAT_EQ(got[i].window.y, want[i].y) << "event " << i;
            }
        }
    }
    std::unique_ptr<DesktopBackend> backend_;
};

TEST_F(Desktop, WindowHasTheAskedSizeAndARenderer) {
    EXPECT_EQ(backend_->windowSize(), Size(400, 300));
    EXPECT_EQ(backend_->sdlRenderer().outputWidth(), 400);
}

TEST_F(Desktop, TheSoundDeviceIsOpenOnceTheWindowIs) {
    // It was opened on a thread of its own while the window was made.
    auto& mixer = dynamic_cast<MixerAudio&>(backend_->audio());
    EXPECT_TRUE(mixer.isOpen());
    EXPECT_GT(mixer.playEffect(test::fixture("beep.wav"), false), 0);
}

TEST_F(Desktop, MouseIsTouchZeroWhileTheLeftButtonIsDown) {
    mouse(SDL_MOUSEMOTION, 5, 5); // hovering is no touch
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    mouse(SDL_MOUSEMOTION, 30, 40);
    mouse(SDL_MOUSEBUTTONDOWN, 30, 40, SDL_BUTTON_RIGHT); // other buttons are ignored
    mouse(SDL_MOUSEBUTTONUP, 50, 60);
    mouse(SDL_MOUSEMOTION, 70, 80);
    expectEvents(poll(),
                 {{Kind::TouchDown, 0, 10, 20}, {Kind::TouchMove, 0, 30, 40}, {Kind::TouchUp, 0, 50, 60}});
}

TEST_F(Desktop, MouseEventsCopiedFromTouchesAreDropped) {
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    mouse(SDL_MOUSEBUTTONUP, 10, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    EXPECT_TRUE(poll().empty());
}

TEST_F(Desktop, FingersAreSeparateTouchesWithSmallReusedIds) {
    finger(SDL_FINGERDOWN, 1001, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 1002, 0.25f, 0.1f);
    finger(SDL_FINGERMOTION, 1001, 0.75f, 0.5f);
    finger(SDL_FINGERUP, 1001, 0.75f, 0.5f);
    finger(SDL_FINGERDOWN, 1003, 0.1f, 0.2f); // takes the id the first finger left
    expectEvents(poll(), {{Kind::TouchDown, 0, 200, 150},
                          {Kind::TouchDown, 1, 100, 30},
                          {Kind::TouchMove, 0, 300, 150},
                          {Kind::TouchUp, 0, 300, 150},
                          {Kind::TouchDown, 0, 40, 60}});
}

TEST_F(Desktop, FingersBeyondTheTouchTableAreIgnoredUntilOneLifts) {
    for (int i = 0; i < kMaxTouches + 2; ++i)
        finger(SDL_FINGERDOWN, 100 + i, 0.1f, 0.1f);
    finger(SDL_FINGERMOTION, 100 + kMaxTouches, 0.2f, 0.2f); // one that got no id
    const auto got = poll();
    ASSERT_EQ(got.size(), size_t(kMaxTouches));
    for (int i = 0; i < kMaxTouches; ++i)
        EXPECT_EQ(got[i].touchId, i);
}

TEST_F(Desktop, EscapeAndTheAndroidBackKeyAreBack) {
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE, 1); // a held key repeats: still one press
    key(SDLK_AC_BACK);
    key(SDLK_SPACE); // any other key is a key, not the back key
    expectEvents(poll(), {{Kind::Back}, {Kind::Back}, {Kind::KeyDown}});
}

TEST_F(Desktop, GoingAwayIsOneSuspendAndComingBackOneResume) {
    const struct {
        const char* what;
        Uint8 away, back;
    } cases[] = {{"minimised and restored", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                 {"minimised and maximised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MAXIMIZED},
                 {"hidden and shown", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window(c.away);
        window(SDL_WINDOWEVENT_FOCUS_LOST);
        window(c.away);
        window(c.back);
        window(SDL_WINDOWEVENT_FOCUS_GAINED);
        window(c.back);
        expectEvents(poll(), {{Kind::Suspend}, {Kind::Resume}});
    }
}

// Another window taking the focus leaves this one in sight: the play goes on, and what is held stays held.
TEST_F(Desktop, LosingAndRegainingFocusIsNoSuspend) {
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    mouse(SDL_MOUSEBUTTONUP, 10, 20);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    expectEvents(poll(), {{Kind::TouchDown, 0, 10, 20}, {Kind::TouchUp, 0, 10, 20}});
}

TEST_F(Desktop, TouchesHeldWhenTheWindowGoesAwayAreCancelled) {
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    window(SDL_WINDOWEVENT_MINIMIZED);
    mouse(SDL_MOUSEBUTTONUP, 10, 20); // its release after the cancel is not a second end
    const auto got = poll();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[2].kind, Kind::TouchCancel);
    EXPECT_EQ(got[3].kind, Kind::TouchCancel);
    EXPECT_EQ(got[4].kind, Kind::Suspend);
}

TEST_F(Desktop, ClosingTheWindowIsOneQuit) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    push(e);
    expectEvents(poll(), {{Kind::Quit}});
}

TEST_F(Desktop, ClockIsTheWallClock) {
    using namespace std::chrono;
    const int64_t before = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t now = backend_->nowMicros();
    const int64_t after = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST_F(Desktop, AMessageBoxThatCannotBeShownIsAnsweredStay) {
    // The dummy video driver has no message boxes: the failure is logged and the game stays.
    test::LogCapture log;
    EXPECT_FALSE(backend_->messageBox("ARE YOU SURE YOU WANT TO QUIT?", ""));
    EXPECT_EQ(log.lines().size(), 1u);
}

// A window that lost its picture is painted again on the next frame, even when nothing changed.
TEST_F(Desktop, AnUncoveredOrResizedWindowNeedsOneRedraw) {
    for (Uint8 event : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED}) {
        SCOPED_TRACE(int(event));
        backend_->frameDrawn();
        EXPECT_FALSE(backend_->needsRedraw());
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(backend_->window());
        push(e);
        EXPECT_TRUE(poll().empty()) << "no input for the game";
        EXPECT_TRUE(backend_->needsRedraw());
        backend_->frameDrawn();
        EXPECT_FALSE(backend_->needsRedraw());
    }
}

} // namespace
} // namespace vk
