// The headless run: exact virtual time, scripted input and offscreen frames. Nothing here waits for
// a clock or a device, so a run goes as fast as the game's updates and the captured frames allow.
//
// Cannot do: real sound (audio calls are only recorded); input other than the script; show message
// boxes (each is logged and answered "stay"); draw frames that are not captured.
#include "engine/backend/headless/headless_backend.h"

#include "engine/base/log.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace vk {

std::unique_ptr<HeadlessBackend> HeadlessBackend::create(const HeadlessOptions& options, std::string& error) {
    std::unique_ptr<HeadlessBackend> b(new HeadlessBackend());
    b->size_ = Size(float(options.width), float(options.height));
    // An opaque surface, like a window's: blending onto it never leaves alpha behind in a capture.
    b->surface_ =
        SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_RGB888);
    if (!b->surface_) {
        error = std::string("cannot make the offscreen surface: ") + SDL_GetError();
        return nullptr;
    }
    b->sdlRenderer_ = SDL_CreateSoftwareRenderer(b->surface_);
    if (!b->sdlRenderer_) {
        error = std::string("cannot make the software renderer: ") + SDL_GetError();
        return nullptr;
    }
    b->renderer_ = std::make_unique<SdlRenderer>(b->sdlRenderer_);
    b->renderer_->setReadBack(true); // only captured frames are drawn, and each is saved
    // Nothing decodes the sounds here: their first bytes are checked instead, so a damaged one is named.
    b->audio_.setCheckSounds(true);
    if (!options.audioLogFile.empty()) {
        // Opened now, so a path that cannot be written fails before the run rather than after it.
        b->audioLog_ = std::fopen(options.audioLogFile.c_str(), "w");
        if (!b->audioLog_) {
            error = "cannot write the audio log " + options.audioLogFile + ": " + std::strerror(errno);
            return nullptr;
        }
        b->audioLogFile_ = options.audioLogFile;
    }
    // Each call is written as it is made, and none is kept: a long run would hold every note's.
    b->audio_.setStream(b->audioLog_);
    b->audio_.setKeepCalls(false);
    b->shots_ = ShotSchedule(options.shotTimesMicros, options.shotsDir);
    b->script_ = options.script;
    // Each event on the first frame at or after its time; events of one frame in file order.
    std::stable_sort(b->script_.begin(), b->script_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& c) { return a.atMicros < c.atMicros; });
    b->quitWhenDone_ = options.quitWhenDone;
    return b;
}

HeadlessBackend::~HeadlessBackend() {
    if (audioLog_) std::fclose(audioLog_);
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

int64_t HeadlessBackend::elapsedMicros() const {
    return std::llround((baseSeconds_ + double(framesAtInterval_) * interval_) * 1e6);
}

int64_t HeadlessBackend::nowMicros() const {
    return kHeadlessEpochMicros + elapsedMicros();
}

void HeadlessBackend::pollInput(std::vector<InputEvent>& out) {
    // Checked before this frame's events, so the last event still gets a frame to take effect in.
    if (quitWhenDone_ && !quitSent_ && nextEvent_ == script_.size() && !shots_.pending()) {
        out.push_back({InputEvent::Kind::Quit, 0, {}});
        quitSent_ = true;
    }
    const int64_t now = elapsedMicros();
    while (nextEvent_ < script_.size() && script_[nextEvent_].atMicros <= now) {
        const ScriptEvent& e = script_[nextEvent_++];
        out.push_back(e.event);
        out.back().atMicros = kHeadlessEpochMicros + e.atMicros; // the script's time, not the frame's
    }
}

bool HeadlessBackend::wantsDraw() const {
    return shots_.due(elapsedMicros());
}

void HeadlessBackend::waitNextFrame(double intervalSeconds) {
    if (intervalSeconds != interval_) {
        baseSeconds_ += double(framesAtInterval_) * interval_;
        framesAtInterval_ = 0;
        interval_ = intervalSeconds;
    }
    ++framesAtInterval_;
    ++frames_;
}

void HeadlessBackend::frameDrawn() {
    shots_.write(elapsedMicros(), *renderer_);
}

bool HeadlessBackend::finish(std::string& error) {
    if (!audioLog_) return true;
    audio_.setStream(nullptr);
    const bool written = !std::ferror(audioLog_);
    const bool closed = std::fclose(std::exchange(audioLog_, nullptr)) == 0;
    if (written && closed) return true;
    error = "cannot write the audio log " + audioLogFile_;
    return false;
}

void HeadlessBackend::messageBoxShown(const std::string& message, const std::string& title) {
    log("message box \"%s\": \"%s\" (drawn)", title.c_str(), message.c_str());
    messageBoxes_.push_back(title.empty() ? message : title + ": " + message);
}

bool HeadlessBackend::messageBox(const std::string& message, const std::string& title) {
    log("message box \"%s\": \"%s\" (answered: stay)", title.c_str(), message.c_str());
    messageBoxes_.push_back(title.empty() ? message : title + ": " + message);
    return false;
}

} // namespace vk
