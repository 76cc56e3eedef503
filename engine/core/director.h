// The director runs scenes and the frame loop.
//
// One frame (Director::step):
//   1. input: the backend's events since the last frame, in arrival order: touches are offered to
//      the menus of the running scene, then the rest go, as sets, to its touch-enabled layers (front
//      to back); the back key goes to back-key-enabled layers; suspend/resume to the application.
//   2. time: dt = the time since the previous frame (one animation interval headless; at most
//      kMaxFrameSeconds on the desktop, so a return from the background does not replay seconds).
//      Per-frame updates run first (in the order they were scheduled), then interval callbacks (in
//      the order they were scheduled), then actions (in the order they were started).
//   3. a scene change asked for during the frame takes effect.
//   4. draw (when the backend wants this frame): visit the running scene, transition overlay on top.
//   5. drain the autorelease pool.
// While stopped (stopAnimation) or paused, steps 2 and 4 are skipped.
#pragma once

#include "engine/core/geometry.h"
#include "engine/core/layer.h"

#include <string>

namespace vk {

class Backend;
class Application;

inline constexpr double kMaxFrameSeconds = 0.25;

class Director {
public:
    static Director& shared();

    void setBackend(Backend* backend);
    Backend* backend() const { return backend_; }
    void setApplication(Application* app) { app_ = app; }
    Application* application() const { return app_; }

    // ---- scenes ----
    void runWithScene(Scene* scene);   // the first scene, no transition
    void replaceScene(Scene* scene);   // immediately (at the end of this frame's updates)
    // Replaces the running scene with a fade through `colour`: the old scene fades out over the
    // first half, the new one enters and fades in over the second.
    void replaceSceneWithFade(float duration, Scene* scene, Color3 colour = {0, 0, 0});
    Scene* runningScene() const { return running_; } // the scene shown; during a fade, the visible one
    bool isInTransition() const;

    // ---- timing ----
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double animationInterval() const { return interval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // Seconds of scene time stepped so far (the sum of every dt).
    double totalTime() const { return totalTime_; }

    // ---- display ----
    void setProjection2D() {} // the only projection there is; kept as the explicit start-up call
    Size winSize() const;
    float contentScaleFactor() const;
    Vec2 convertToGL(Vec2 window) const; // (x, H − y)

    // ---- loop ----
    // One frame as described at the top of this file.
    void step();
    // Asks the program to end after this frame.
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }
    // Drops the scene and every cached object (tests call this between cases).
    void reset();

private:
    Director() = default;
    Backend* backend_ = nullptr;
    Application* app_ = nullptr;
    Scene* running_ = nullptr;
    double interval_ = 1.0 / 60.0;
    double totalTime_ = 0;
    bool animating_ = true;
    bool paused_ = false;
    bool ending_ = false;
};

} // namespace vk
