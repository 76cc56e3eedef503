// The desktop window and its event loop. Input is translated in arrival order; minimising or hiding the
// window is one Suspend and bringing it back one Resume, however many window events the system sends.
// Losing focus is neither: the window is still in sight, and a player who clicks another window mid-song
// keeps playing.
//
// The window is resizable: a scene keeps the size it was laid out for and is shown scaled to fit, with
// black bars; touches and clicks map back through the same scaling. F11 and Alt+Enter toggle desktop
// fullscreen. Keys other than Escape (the back key) arrive as key events, without repeats.
//
// Cannot do: high-DPI drawing (one window point is one pixel); more than kMaxTouches touches at once
// (extra fingers are ignored until one lifts); mouse buttons other than the left one.
#include "engine/backend/desktop/desktop_backend.h"

#include "platform/linux/desktop_settings.h"
#include "engine/backend/render/letterbox.h"
#include "engine/backend/desktop/x11_window.h"
#include "engine/core/keys.h"
#include "engine/base/log.h"
#include "engine/core/message_box.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <thread>
#include <utility>

namespace vk {

// ---- touch ids ----

int TouchIds::claimMouse() {
    if (slots_[0].used) return -1;
    slots_[0] = Slot{true, true, 0, 0};
    return 0;
}

int TouchIds::claimFinger(int64_t device, int64_t finger) {
    for (int i = 0; i < kMaxTouches; ++i) {
        if (!slots_[i].used) {
            slots_[i] = Slot{true, false, device, finger};
            return i;
        }
    }
    return -1;
}

int TouchIds::find(bool mouse, int64_t device, int64_t finger) const {
    for (int i = 0; i < kMaxTouches; ++i) {
        const Slot& s = slots_[i];
        if (s.used && s.mouse == mouse && (mouse || (s.device == device && s.finger == finger))) return i;
    }
    return -1;
}

void TouchIds::release(int id) {
    if (id >= 0 && id < kMaxTouches) slots_[id] = Slot{};
}

std::vector<int> TouchIds::held() const {
    std::vector<int> ids;
    for (int i = 0; i < kMaxTouches; ++i)
        if (slots_[i].used) ids.push_back(i);
    return ids;
}

// ---- window ----

namespace {
// The audio device opening on a thread of its own; joined (and its trouble logged, on this thread)
// when this goes, whichever way the window's making ends. An SDL thread, so SDL frees what it keeps
// for the thread (its error text) when the thread ends.
class AudioOpening {
public:
    explicit AudioOpening(MixerAudio& audio) : audio_(audio) {
        thread_ = SDL_CreateThread(&AudioOpening::run, "vk-audio-open", this);
        if (!thread_) run(this); // no thread to be had: open it here and now
    }
    ~AudioOpening() {
        if (thread_) SDL_WaitThread(thread_, nullptr);
        if (!problem_.empty()) log("%s", problem_.c_str());
    }
    AudioOpening(const AudioOpening&) = delete;
    AudioOpening& operator=(const AudioOpening&) = delete;

private:
    static int SDLCALL run(void* self) {
        auto* opening = static_cast<AudioOpening*>(self);
        opening->problem_ = opening->audio_.open();
        return 0;
    }

    MixerAudio& audio_;
    std::string problem_;
    SDL_Thread* thread_ = nullptr;
};
} // namespace

std::unique_ptr<DesktopBackend> DesktopBackend::create(const DesktopOptions& options, std::string& error) {
    // Fingers come as finger events only; the mouse events SDL would copy from them are dropped.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<DesktopBackend> b(new DesktopBackend());
    b->videoStarted_ = true;
    // With no display SDL falls back to drivers that draw nowhere; a window nobody can see is only
    // wanted when asked for by name (tests and benchmarks set SDL_VIDEODRIVER).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        error = "no display found";
        return nullptr;
    }
    // Opening the sound device probes the system's sound servers and devices, which can take tens of
    // milliseconds: it runs while the window and its renderer are made, and is done before the backend
    // is handed over. SDL's video has started by now, so the two threads share no start-up of SDL's.
    AudioOpening audio(b->audio_);
    const int width = options.width, height = options.height;
    b->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!b->window_) {
        error = SDL_GetError();
        return nullptr;
    }
    // The player cannot make it smaller than the game can lay out in; a smaller size asked for on the
    // command line (tests, previews) is its own minimum.
    SDL_SetWindowMinimumSize(b->window_, std::min(width, kMinWindowWidth),
                             std::min(height, kMinWindowHeight));
    SDL_GetWindowPosition(b->window_, &b->windowed_.x, &b->windowed_.y);
    b->windowed_.w = width, b->windowed_.h = height;
    if (!options.iconPath.empty()) b->setIcon(options.iconPath);
    if (options.fullscreen) b->setFullscreen(true);
    b->sdlRenderer_ =
        SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!b->sdlRenderer_) {
        log("no GPU renderer (%s); drawing in software", SDL_GetError());
        b->sdlRenderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!b->sdlRenderer_) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(b->sdlRenderer_, &info) == 0)
        b->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    b->renderer_ = std::make_unique<SdlRenderer>(b->sdlRenderer_);
    // A window nobody sees (tests, benchmarks) keeps its resolution, so that what it draws is fixed.
    b->scaler_.setEnabled(b->renderer_->drawsOnCpu() && driver != "offscreen" && driver != "dummy");
    b->layout_ = b->realWindowSize();
    b->shots_ = ShotSchedule(options.shotTimesMicros, options.shotsDir);
    b->started_ = std::chrono::steady_clock::now();
    return b;
}

DesktopBackend::~DesktopBackend() {
    renderer_.reset(); // its textures go before the renderer they belong to
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Size DesktopBackend::realWindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return Size(float(w), float(h));
}

void DesktopBackend::adoptWindowSize() {
    layout_ = realWindowSize();
}

void DesktopBackend::setIcon(const std::string& path) {
    SDL_Surface* image = IMG_Load(path.c_str());
    if (!image) {
        log("no window icon: cannot read %s (%s)", path.c_str(), IMG_GetError());
        return;
    }
    // Window managers show icons small; a large picture is scaled once here rather than by each of them.
    constexpr int kIconSide = 128;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(image);
    SDL_Surface* icon =
        argb ? SDL_CreateRGBSurfaceWithFormat(0, kIconSide, kIconSide, 32, SDL_PIXELFORMAT_ARGB8888)
             : nullptr;
    if (icon && SDL_SoftStretchLinear(argb, nullptr, icon, nullptr) == 0) SDL_SetWindowIcon(window_, icon);
    if (icon) SDL_FreeSurface(icon);
    if (argb) SDL_FreeSurface(argb);
}

void DesktopBackend::setFullscreen(bool on) {
    if (on == fullscreen_) return;
    if (on) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    }
    fullscreen_ = on;
    exposed_ = true;
    if (on && !hasWindowManager(window_)) {
        // Nobody would act on the request (a bare X server): cover the display with the window itself,
        // so the window really has the size the game is told.
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) == 0) {
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
            SDL_RaiseWindow(window_);
            coveringDisplay_ = true;
            return;
        }
    }
    if (!on && coveringDisplay_) {
        coveringDisplay_ = false;
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        return;
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log("cannot %s fullscreen: %s", on ? "go" : "leave", SDL_GetError());
        fullscreen_ = !on;
    }
}

int DesktopBackend::measuredOutputLatencyMs() const {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!audio_.isOpen() || Mix_QuerySpec(&frequency, &format, &channels) == 0 || frequency <= 0) return -1;
    // The buffer being played and the one queued behind it (mixer_audio.h): what a hit waits through.
    constexpr int kBuffersInFlight = 2;
    return int(std::lround(1000.0 * kBuffersInFlight * audio_.bufferSamples() / frequency));
}

void DesktopBackend::setPointerVisible(bool visible) {
    if (visible == pointerVisible_) return;
    pointerVisible_ = visible;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

Vec2 DesktopBackend::toPicture(Vec2 window) const {
    const Size canvas = renderer_->canvasSize();
    if (canvas.width <= 0 || canvas.height <= 0) return window;
    return Letterbox::fit(realWindowSize(), canvas).toPicture(window);
}

int64_t DesktopBackend::nowMicros() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// ---- input ----

void DesktopBackend::suspend(std::vector<InputEvent>& out) {
    if (suspended_) return;
    suspended_ = true;
    // A finger or button held while the window goes away would never see its release.
    for (int id : touches_.held()) {
        out.push_back({InputEvent::Kind::TouchCancel, id, {}});
        touches_.release(id);
    }
    out.push_back({InputEvent::Kind::Suspend, 0, {}});
}

void DesktopBackend::resume(std::vector<InputEvent>& out) {
    if (!suspended_) return;
    suspended_ = false;
    out.push_back({InputEvent::Kind::Resume, 0, {}});
}

void DesktopBackend::translate(const SDL_Event& e, std::vector<InputEvent>& out) {
    using Kind = InputEvent::Kind;
    switch (e.type) {
    case SDL_QUIT:
        if (!quitSent_) out.push_back({Kind::Quit, 0, {}});
        quitSent_ = true;
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        suspend(out);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        resume(out);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            suspend(out);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: // straight from minimised to maximised
        case SDL_WINDOWEVENT_SHOWN:
            resume(out);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            exposed_ = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            exposed_ = true;
            // The size the player gave the window is the one it comes back to.
            if (!fullscreen_) windowed_.w = e.window.data1, windowed_.h = e.window.data2;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translateKey(e, out);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            const int id = touches_.claimMouse();
            if (id >= 0)
                out.push_back({Kind::TouchDown, id, toPicture(Vec2(float(e.button.x), float(e.button.y)))});
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
            const int id = touches_.find(true, 0, 0);
            if (id >= 0)
                out.push_back({Kind::TouchMove, id, toPicture(Vec2(float(e.motion.x), float(e.motion.y)))});
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            const int id = touches_.find(true, 0, 0);
            if (id >= 0) {
                out.push_back({Kind::TouchUp, id, toPicture(Vec2(float(e.button.x), float(e.button.y)))});
                touches_.release(id);
            }
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const Size size = realWindowSize();
        const Vec2 at = toPicture(Vec2(e.tfinger.x * size.width, e.tfinger.y * size.height));
        const int64_t device = e.tfinger.touchId, finger = e.tfinger.fingerId;
        if (e.type == SDL_FINGERDOWN) {
            const int id = touches_.claimFinger(device, finger);
            if (id >= 0) out.push_back({Kind::TouchDown, id, at});
            break;
        }
        const int id = touches_.find(false, device, finger);
        if (id < 0) break; // a finger that found no free id
        out.push_back({e.type == SDL_FINGERUP ? Kind::TouchUp : Kind::TouchMove, id, at});
        if (e.type == SDL_FINGERUP) touches_.release(id);
        break;
    }
    default:
        break;
    }
}

void DesktopBackend::translateKey(const SDL_Event& e, std::vector<InputEvent>& out) {
    using Kind = InputEvent::Kind;
    const SDL_Keycode key = e.key.keysym.sym;
    const bool down = e.type == SDL_KEYDOWN;
    if (e.key.repeat) return; // a held key is one press
    if (key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))) {
        if (down) setFullscreen(!fullscreen_);
        return;
    }
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        if (down) out.push_back({Kind::Back, 0, {}});
        return;
    }
    if (key == SDLK_UNKNOWN) return;
    out.push_back({down ? Kind::KeyDown : Kind::KeyUp, 0, {}, KeyCode(key)});
}

void DesktopBackend::pollInput(std::vector<InputEvent>& out) {
    SDL_Event e;
    const int64_t now = nowMicros();
    const Uint32 ticks = SDL_GetTicks();
    while (SDL_PollEvent(&e)) {
        const size_t before = out.size();
        translate(e, out);
        // SDL stamps events in milliseconds of its own clock; on ours they lie that far before now.
        const int64_t at = now - int64_t(Uint32(ticks - e.common.timestamp)) * 1000;
        for (size_t i = before; i < out.size(); ++i)
            out[i].atMicros = e.common.timestamp != 0 && ticks >= e.common.timestamp ? at : now;
    }
    using namespace std::chrono;
    frameElapsed_ = duration_cast<microseconds>(steady_clock::now() - started_).count();
    renderer_->setReadBack(shots_.due(frameElapsed_));
}

bool DesktopBackend::needsRedraw() const {
    return exposed_ || shots_.due(frameElapsed_);
}

void DesktopBackend::frameDrawn() {
    exposed_ = false;
    drewFrame_ = true;
    shots_.write(frameElapsed_, *renderer_);
}

// ---- pacing ----

FramePacer::Clock::time_point FramePacer::next(Clock::time_point now, Clock::duration interval) {
    start_ = started_ ? std::max(now, start_ + interval) : now;
    started_ = true;
    return start_;
}

void DesktopBackend::waitNextFrame(double intervalSeconds) {
    audio_.service();
    using namespace std::chrono;
    const auto interval =
        duration_cast<steady_clock::duration>(duration<double>(std::max(intervalSeconds, 0.0)));
    const auto now = steady_clock::now();
    if (std::exchange(drewFrame_, false) && pacer_.started()) {
        const double work = duration<double>(now - pacer_.frameStart()).count();
        if (scaler_.frameWorked(work, intervalSeconds)) {
            renderer_->setRenderScale(scaler_.scale());
            log("frames take %.1f ms with pixels filled on the CPU: drawing at %d%% resolution",
                scaler_.judgedMean() * 1000, int(std::lround(scaler_.scale() * 100)));
        }
    }
    std::this_thread::sleep_until(pacer_.next(now, interval));
}

// ---- message box ----

bool DesktopBackend::messageBox(const std::string& message, const std::string& title) {
    const bool quitQuestion = isQuitQuestion(message);
    const std::string caption = title.empty() ? "Vinyl Keys" : title;

    const SDL_MessageBoxButtonData quitButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Stay"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Quit"},
    };
    const SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = window_;
    data.title = caption.c_str();
    data.message = message.c_str();
    data.numbuttons = quitQuestion ? 2 : 1;
    data.buttons = quitQuestion ? quitButtons : okButton;
    int chosen = 0;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
        log("cannot show the message box \"%s\": %s", message.c_str(), SDL_GetError());
        return false;
    }
    return quitQuestion && chosen == 1;
}

} // namespace vk
