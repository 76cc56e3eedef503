// The desktop window and its event loop. Input is translated in arrival order; minimising or losing
// focus is one Suspend and coming back one Resume, however many window events the system sends.
//
// Cannot do: resize the window while running (the game lays out once for its size); high-DPI
// drawing (one window point is one pixel); more than kMaxTouches touches at once (extra fingers are
// ignored until one lifts); mouse buttons other than the left one.
#include "engine/backend/sdl/desktop_backend.h"

#include "engine/core/log.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <thread>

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
    const Uint32 flags = SDL_WINDOW_SHOWN | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    b->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, flags);
    if (!b->window_) {
        error = SDL_GetError();
        return nullptr;
    }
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

Size DesktopBackend::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return Size(float(w), float(h));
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
        case SDL_WINDOWEVENT_FOCUS_LOST:
            suspend(out);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            resume(out);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            exposed_ = true;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
            out.push_back({Kind::Back, 0, {}});
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            const int id = touches_.claimMouse();
            if (id >= 0) out.push_back({Kind::TouchDown, id, Vec2(float(e.button.x), float(e.button.y))});
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
            const int id = touches_.find(true, 0, 0);
            if (id >= 0) out.push_back({Kind::TouchMove, id, Vec2(float(e.motion.x), float(e.motion.y))});
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            const int id = touches_.find(true, 0, 0);
            if (id >= 0) {
                out.push_back({Kind::TouchUp, id, Vec2(float(e.button.x), float(e.button.y))});
                touches_.release(id);
            }
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const Size size = windowSize();
        const Vec2 at(e.tfinger.x * size.width, e.tfinger.y * size.height);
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

void DesktopBackend::pollInput(std::vector<InputEvent>& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        translate(e, out);
    using namespace std::chrono;
    frameElapsed_ = duration_cast<microseconds>(steady_clock::now() - started_).count();
    renderer_->setReadBack(shots_.due(frameElapsed_));
}

bool DesktopBackend::needsRedraw() const {
    return exposed_ || shots_.due(frameElapsed_);
}

void DesktopBackend::frameDrawn() {
    exposed_ = false;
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
    std::this_thread::sleep_until(pacer_.next(steady_clock::now(), interval));
}

// ---- message box ----

bool DesktopBackend::messageBox(const std::string& message, const std::string& title) {
    std::string lower(message);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const bool quitQuestion = lower.find("quit") != std::string::npos;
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
