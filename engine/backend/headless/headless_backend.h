// The headless backend: no window and no audio device. A virtual clock advances one animation
// interval per frame, input comes from a timed script, audio calls are recorded, and only the frames
// that are captured are drawn (by the same SDL drawing code, on an offscreen software surface).
#pragma once

#include "engine/backend/headless/input_script.h"
#include "engine/backend/host/host_calls.h"
#include "engine/backend/render/sdl_renderer.h"
#include "engine/backend/render/shots.h"
#include "engine/core/backend.h"
#include "engine/backend/headless/recording_audio.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

namespace vk {

// Where the virtual clock starts (2023-11-14 22:13:20 UTC): a fixed, realistic date, so runs repeat.
inline constexpr int64_t kHeadlessEpochMicros = 1'700'000'000'000'000;

struct HeadlessOptions {
    int width = 1024, height = 768;
    std::vector<ScriptEvent> script;
    std::vector<int64_t> shotTimesMicros;
    std::string shotsDir = ".";
    std::string audioLogFile; // empty: the audio calls are kept in memory only
    // Send Quit once the script is played and every shot is written.
    bool quitWhenDone = false;
};

class HeadlessBackend : public Backend {
public:
    // Null, with the reason in error, when the offscreen surface cannot be made.
    static std::unique_ptr<HeadlessBackend> create(const HeadlessOptions& options, std::string& error);
    ~HeadlessBackend() override;

    Size windowSize() const override { return size_; }
    bool hasKeyboard() const override { return true; } // its input scripts send keys
    int64_t nowMicros() const override;
    void pollInput(std::vector<InputEvent>& out) override;
    bool wantsDraw() const override;
    bool needsRedraw() const override { return true; } // every frame it draws is a capture
    void waitNextFrame(double intervalSeconds) override;
    void frameDrawn() override;

    RenderBackend& renderer() override { return *renderer_; }
    AudioBackend& audio() override { return audio_; }
    NativeCalls& nativeCalls() override { return host_; }
    // Logged and kept; always answered "stay".
    bool messageBox(const std::string& message, const std::string& title) override;
    // A box the game drew: logged and kept like the others; the script answers it.
    void messageBoxShown(const std::string& message, const std::string& title) override;

    HostCalls& host() { return host_; }
    SdlRenderer& sdlRenderer() { return *renderer_; }
    RecordingAudio& recordingAudio() { return audio_; }
    // Closes the audio log (when one was asked for); false, with the reason in error, when it could not
    // be written whole.
    bool finish(std::string& error);
    // Virtual time since the run started, and frames stepped so far.
    int64_t elapsedMicros() const;
    long frames() const { return frames_; }
    const std::vector<std::string>& messageBoxes() const { return messageBoxes_; }

private:
    HeadlessBackend() = default;

    Size size_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    RecordingAudio audio_;
    std::string audioLogFile_;
    std::FILE* audioLog_ = nullptr; // open from create() to finish()
    HostCalls host_;
    ShotSchedule shots_;
    std::vector<ScriptEvent> script_; // in delivery order
    size_t nextEvent_ = 0;
    bool quitWhenDone_ = false, quitSent_ = false;
    std::vector<std::string> messageBoxes_;

    // Time is whole intervals: base_ (seconds up to the last change of interval) + frames since × interval.
    double baseSeconds_ = 0, interval_ = 0;
    long framesAtInterval_ = 0, frames_ = 0;
};

} // namespace vk
