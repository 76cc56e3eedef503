// The desktop backend: an SDL window with the GPU renderer where there is one, mouse and touch
// input, SDL_mixer audio, the real wall clock, SDL message boxes and the desktop host's native calls.
#pragma once

#include "engine/backend/desktop/haptic.h"
#include "engine/backend/host/host_calls.h"
#include "engine/backend/desktop/mixer_audio.h"
#include "engine/backend/desktop/render_scaler.h"
#include "engine/backend/common/script_values.h"
#include "engine/backend/render/sdl_renderer.h"
#include "engine/backend/render/shots.h"
#include "engine/core/backend.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace vk {

struct DesktopOptions {
    int width = 1024, height = 768; // the window's size when not fullscreen (at least 480 × 320)
    bool fullscreen = false;        // desktop fullscreen: the display's size
    std::string title = "Vinyl Keys";
    std::string iconPath;                 // an image for the window's icon; empty or unreadable: the system's
    std::vector<int64_t> shotTimesMicros; // since the window opened
    std::string shotsDir = ".";
};

// Which touch id each finger (and the mouse) has: ids are small and reused, as the game indexes its
// touch points by them. The mouse is always touch 0.
class TouchIds {
public:
    int claimMouse();                                // 0, or -1 while a finger holds 0
    int claimFinger(int64_t device, int64_t finger); // the lowest free id, or -1 when all are held
    int find(bool mouse, int64_t device, int64_t finger) const;
    void release(int id);
    // The ids held, for cancelling them all.
    std::vector<int> held() const;

private:
    struct Slot {
        bool used = false, mouse = false;
        int64_t device = 0, finger = 0;
    };
    std::array<Slot, kMaxTouches> slots_{};
};

// When the next frame starts. The present may wait for the display (vsync), may return at once (some
// drivers and virtual displays do, whatever they report), and a frame may present nothing new; in
// every case a frame starts one interval after the one before, or at once when this one ran past
// that. Starts are steps of the interval from one another, so the rate does not drift; a frame that
// ran late starts the next interval from where it is, so a slow stretch is never made up in a burst.
// A present that waits lands each frame just past a refresh, and the next start with it.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // The start of the next frame, for a frame whose work ended at `now`.
    Clock::time_point next(Clock::time_point now, Clock::duration interval);
    // Whether a frame has started, and when the one running did.
    bool started() const { return started_; }
    Clock::time_point frameStart() const { return start_; }

private:
    bool started_ = false;
    Clock::time_point start_; // of the frame that is ending
};

class DesktopBackend : public Backend {
public:
    // Opens the window and its renderer, and meanwhile the audio device (silent without one). Null,
    // with the reason in error, when there is no display to open a window on.
    static std::unique_ptr<DesktopBackend> create(const DesktopOptions& options, std::string& error);
    ~DesktopBackend() override;

    Size windowSize() const override { return layout_; } // the size the latest layout began with
    void adoptWindowSize() override;
    void setPointerVisible(bool visible) override;
    bool hasKeyboard() const override { return true; }
    int64_t nowMicros() const override;
    void pollInput(std::vector<InputEvent>& out) override;
    bool wantsDraw() const override { return true; }
    bool needsRedraw() const override; // a screenshot is due, or the window lost its picture
    void waitNextFrame(double intervalSeconds) override;
    void frameDrawn() override;

    RenderBackend& renderer() override { return *renderer_; }
    AudioBackend& audio() override { return audio_; }
    NativeCalls& nativeCalls() override { return host_; }
    bool messageBox(const std::string& message, const std::string& title) override;

    HostCalls& host() { return host_; }
    Vibrator& vibrator() { return vibrator_; }
    // How late a sound is heard after it is mixed: the device's two buffers in flight, in whole
    // milliseconds; -1 without a device.
    int measuredOutputLatencyMs() const;
    SdlRenderer& sdlRenderer() { return *renderer_; }
    SDL_Window* window() const { return window_; }
    bool hasVsync() const { return vsync_; }
    bool pointerVisible() const { return pointerVisible_; }

    // The window's size now, which may differ from windowSize() until the next scene lays out.
    Size realWindowSize() const;
    // Desktop fullscreen on or off (F11 and Alt+Enter toggle it). Where no window manager would act on
    // the request, the window covers its display itself, borderless.
    void setFullscreen(bool on);
    bool isFullscreen() const { return fullscreen_; }
    // The size the window has, or comes back to, out of fullscreen.
    Size windowedSize() const { return Size(float(windowed_.w), float(windowed_.h)); }
    // A window point as a point of the picture shown (the running scene's pixels).
    Vec2 toPicture(Vec2 window) const;

    // Turns one SDL event into engine input (pollInput does this for every queued event).
    void translate(const SDL_Event& event, std::vector<InputEvent>& out);

private:
    DesktopBackend() = default;
    void suspend(std::vector<InputEvent>& out);
    void resume(std::vector<InputEvent>& out);
    void translateKey(const SDL_Event& event, std::vector<InputEvent>& out);
    void setIcon(const std::string& path);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    MixerAudio audio_{false}; // opened while the window is made
    Vibrator vibrator_;
    HostCalls host_;
    ShotSchedule shots_;
    TouchIds touches_;
    FramePacer pacer_;
    RenderScaler scaler_;
    bool drewFrame_ = false; // since the last wait for the next frame
    bool vsync_ = false;
    bool videoStarted_ = false;
    bool suspended_ = false;
    bool quitSent_ = false;
    bool exposed_ = false; // the window must be painted again, changed or not
    Size layout_;          // what windowSize() answers
    bool fullscreen_ = false;
    bool coveringDisplay_ = false; // fullscreen made by hand: borderless, over the display
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } windowed_; // the window's place out of fullscreen
    bool pointerVisible_ = true;
    std::chrono::steady_clock::time_point started_;
    int64_t frameElapsed_ = 0; // of the frame being stepped, for its screenshots
};

} // namespace vk
