// A backend for unit tests, in plain C++: a virtual clock, scripted input, a renderer that records
// every quad, and recorded audio. Built as the library vk_test_backend (tests/engine/CMakeLists.txt).
//
//   vk::testing::TestEngine engine;                 // wires a TestBackend into the director
//   engine.renderer().addImage("image/a.png", 100, 50);
//   vk::Director::shared().runWithScene(scene);
//   engine.backend().touchDown(0, {10, 20});        // window coordinates, delivered next frame
//   engine.frames(60);                              // one second at 60 fps
//   engine.renderer().quads();                      // what the last drawn frame drew
#pragma once

#include "engine/core/backend.h"
#include "engine/base/log.h"
#include "engine/base/native_call.h"
#include "engine/backend/headless/recording_audio.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vk::testing {

struct DrawnQuad {
    TextureId texture = 0;
    std::string source; // what the texture was made from: a full path, "solid", or "text:<text>"
    Rect src;
    Vec2 corners[4]; // bottom-left, bottom-right, top-right, top-left, in GL coordinates
    Color4 colour;
    Blending blending = Blending::Normal;
};

// One call the renderer received for a run of quads (a geometry call on a real renderer).
struct DrawnRun {
    TextureId texture = 0;
    std::string source;
    Blending blending = Blending::Normal;
    size_t quads = 0;
};

struct FilledRect {
    Rect rect;
    Color4 colour;
    size_t runsBefore = 0; // runs of the frame drawn before this fill
};

class TestRenderer : public RenderBackend {
public:
    // An image the renderer can "load", by resource path (resolved with vk::Files) or full path;
    // opaque: it has no transparent pixel.
    void addImage(const std::string& path, int width, int height, bool opaque = false);
    // Off: textTexture fails, as on a machine without fonts.
    void setFontsAvailable(bool on) { fonts_ = on; }

    TextureId loadTexture(const std::string& fullPath, int& width, int& height) override;
    TextureId solidTexture(int width, int height, Color4 colour) override;
    // Text is 10 px per character of the longest line (scaled by size / 16) by size px per line.
    TextureId textTexture(const std::string& text, const TextStyle& style, int& width, int& height) override;
    void destroyTexture(TextureId id) override;
    bool isOpaque(TextureId id) const override { return opaque_.count(id) > 0; }
    bool saveFrame(const std::string&) override { return false; }

    // The quads, runs and fills of the frame being drawn, or of the last one once it has ended.
    // Recording reuses its storage, so a steady frame allocates nothing here either.
    std::span<const DrawnQuad> quads() const { return {quads_.data(), quadCount_}; }
    std::span<const DrawnRun> runs() const { return {runs_.data(), runCount_}; }
    const std::vector<FilledRect>& fills() const { return fills_; }
    // The quads drawn with textures made from this resource path (or full path, or "solid").
    std::vector<DrawnQuad> quadsOf(const std::string& source) const;
    int framesDrawn() const { return framesDrawn_; }
    size_t liveTextures() const { return textures_.size(); }
    const std::vector<std::string>& texts() const { return texts_; } // every text rendered

protected:
    void clearFrame(Color4 clear) override;
    void drawRun(TextureId texture, Blending blending, const Quad* quads, size_t count) override;
    void fill(const Rect& rect, Color4 colour) override;
    void presentFrame() override { ++framesDrawn_; }

private:
    std::string resolve(const std::string& source) const;
    struct Image {
        int width, height;
        bool opaque;
    };
    std::map<std::string, Image> images_;       // by full path
    std::map<TextureId, std::string> textures_; // live textures and their source
    std::set<TextureId> opaque_;
    std::vector<DrawnQuad> quads_; // the first quadCount_ are this frame's
    std::vector<DrawnRun> runs_;   // the first runCount_ are this frame's
    size_t quadCount_ = 0, runCount_ = 0;
    std::vector<FilledRect> fills_;
    std::vector<std::string> texts_;
    TextureId nextId_ = 1;
    int framesDrawn_ = 0;
    bool fonts_ = true;
};

class TestBackend : public Backend {
public:
    // The clock starts here (14 Nov 2023, 22:13:20 UTC): far from 0, so code that subtracts times
    // is tested with realistic magnitudes.
    static constexpr int64_t kStartMicros = 1'700'000'000'000'000;

    explicit TestBackend(Size window = {1024, 768});

    Size windowSize() const override { return window_; }
    // A window whose size changes (a desktop's): the next layout takes it (adoptWindowSize).
    void resizeWindow(Size size) { resized_ = size; }
    void adoptWindowSize() override {
        if (resized_.width > 0) window_ = resized_;
    }
    int64_t nowMicros() const override;
    void pollInput(std::vector<InputEvent>& out) override;
    bool wantsDraw() const override { return drawing_; }
    bool needsRedraw() const override { return redrawing_; }
    void frameUnchanged() override { ++framesUnchanged_; }
    // Advances the clock by exactly one interval (rounded to the microsecond without drift).
    void waitNextFrame(double intervalSeconds) override;
    RenderBackend& renderer() override { return renderer_; }
    AudioBackend& audio() override { return audio_; }
    NativeCalls& nativeCalls() override { return *nativeCalls_; }
    bool messageBox(const std::string& message, const std::string& title) override;
    // A drawn box is recorded with the shown ones.
    void messageBoxShown(const std::string& message, const std::string& title) override {
        boxes_.push_back({message, title});
    }

    TestRenderer& testRenderer() { return renderer_; }
    RecordingAudio& recordingAudio() { return audio_; }
    void setNativeCalls(NativeCalls* calls) { nativeCalls_ = calls ? calls : &noNativeCalls(); }
    void setDrawing(bool on) { drawing_ = on; }
    // A touch device unless a test gives it a keyboard.
    bool hasKeyboard() const override { return keyboard_; }
    void setKeyboard(bool on) { keyboard_ = on; }
    // On: every frame is drawn, even one that would show the last picture again.
    void setRedrawing(bool on) { redrawing_ = on; }
    // Frames left undrawn because they would have shown the last picture again.
    int framesUnchanged() const { return framesUnchanged_; }

    // Moves the clock on without a frame, as a desktop does while the program sleeps or hangs.
    void advance(double seconds) { elapsed_ += seconds; }
    // Seconds of virtual time since the start.
    double seconds() const { return elapsed_; }
    int framesWaited() const { return frames_; }

    // Input, in window coordinates (origin top left). These arrive at the next poll.
    void send(InputEvent e) { queued_.push_back({-1, e}); }
    void touchDown(int id, Vec2 window) { send({InputEvent::Kind::TouchDown, id, window}); }
    void touchMove(int id, Vec2 window) { send({InputEvent::Kind::TouchMove, id, window}); }
    void touchUp(int id, Vec2 window) { send({InputEvent::Kind::TouchUp, id, window}); }
    void touchCancel(int id, Vec2 window) { send({InputEvent::Kind::TouchCancel, id, window}); }
    void key(InputEvent::Kind kind) { send({kind, 0, {}}); }
    // An event for the first poll at or after `seconds` of virtual time (a timed script line).
    void sendAt(double seconds, InputEvent e);

    struct Box {
        std::string message, title;
    };
    const std::vector<Box>& messageBoxes() const { return boxes_; }
    void setMessageBoxAnswer(bool quit) { answer_ = quit; }

private:
    struct Pending {
        int64_t atMicros; // -1: the next poll
        InputEvent event;
    };
    Size window_;
    Size resized_; // 0 × 0: never resized
    double elapsed_ = 0;
    int frames_ = 0;
    bool drawing_ = true;
    bool keyboard_ = false;
    bool redrawing_ = false;
    int framesUnchanged_ = 0;
    std::deque<Pending> queued_;
    std::vector<Pending> due_; // pollInput's, kept between polls
    TestRenderer renderer_;
    RecordingAudio audio_;
    NativeCalls* nativeCalls_ = &noNativeCalls();
    std::vector<Box> boxes_;
    bool answer_ = false;
};

// An ordinary user's rights while it lives, where the test runs as root (root reads and writes past
// every file's mode): only the effective ids change, so they can be taken back. ok() is false where that
// is not allowed.
class OrdinaryUser {
public:
    OrdinaryUser();
    ~OrdinaryUser();
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = true;
    bool dropped_ = false;
};

// Collects the engine's log lines while it lives, then restores the previous sink.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    // Lines that contain `text`.
    size_t count(const std::string& text) const;
    // Forgets the lines so far, so that a case of a table sees only its own.
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

// A TestBackend wired into the director for the test's lifetime; its destruction resets the engine
// (scenes, caches, pool, scheduler) and unwires the backend, so no test leaks into the next.
class TestEngine {
public:
    explicit TestEngine(Size window = {1024, 768});
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    TestBackend& backend() { return backend_; }
    TestRenderer& renderer() { return backend_.testRenderer(); }
    RecordingAudio& audio() { return backend_.recordingAudio(); }
    // Runs n frames of the director (each waits one interval, then steps).
    void frames(int n);

private:
    TestBackend backend_;
};

} // namespace vk::testing
