// The director runs scenes and the frame loop.
//
// One frame (Director::step):
//   0. wait: Backend::waitNextFrame(animation interval) (desktop: vsync or sleep; headless: the
//      virtual clock advances one interval). Frame k after launch therefore runs at launch + k × interval.
//      The frame's clock is read once, and the backend's input since the last frame polled; both then
//      pass through the frame hooks (frame_hook.h), in the order they were added.
//   1. input: the frame's events, in arrival order. A run of consecutive touch
//      events of one kind (down, move, up, cancel) is one set, split where a touch id repeats. Each
//      touch that begins is offered to the menus of the running scene, front to back; the rest of
//      the set goes to its touch-enabled layers, front to back (each gets the whole set). Moves and
//      ends follow the touch: to the menu that claimed it, else to the layers, and only in the scene
//      it began in. Other keys go front to back to the menus that have a key item and the
//      keyboard-enabled layers; a press stops at the first that takes it. A modal layer ends every
//      delivery: what is behind it hears nothing. The back key goes to back-key-enabled layers; suspend and
//      resume to the application; quit to Application::onQuit, then the program ends after this frame. During
//      a fade no touch and no back key is delivered (a menu holding a touch gets it cancelled). The layers
//      and menus come from the scene's InputRegistry (layer.h), not from a walk of its tree; those of one
//      delivery are fixed when it starts: a layer that joins meanwhile (added, or input turned on) hears the
//      next one, a layer that leaves or turns its input off hears no more. Steady input allocates nothing:
//      the buffers are kept and an ended touch that nobody holds is reused for the next one that begins.
//   2. time: dt = the time since the previous frame (exactly the animation interval headless, where
//      the clock is within a microsecond of it; at most kMaxFrameSeconds on the desktop, so a return
//      from the background does not replay seconds). Per-frame updates run first (in the order they
//      were scheduled), then interval callbacks (in the order they were scheduled), then actions (in
//      the order they were started), then the fade transition advances.
//   3. a scene change asked for during the frame takes effect (one asked for during a fade waits for
//      the fade to end; the latest request wins).
//   4. draw (when the backend wants this frame): visit the running scene, transition overlay on top.
//      A frame that would show the last drawn picture again is not drawn (Backend::frameUnchanged
//      instead), unless the backend needs it redrawn: one is drawn only when, since the last drawn
//      frame, a node changed (Node::sceneChanges), an update, interval callback or action ran,
//      input arrived, the scene changed, a fade ran, or the director was resumed or reset.
//   5. the writes put off to the frame's end (Files::writeAtFrameEnd) are made; drain the autorelease pool.
// While stopped (stopAnimation) or paused, steps 2 and 4 are skipped. Director::pause is for the
// application in the background; a scene that freezes part of itself pauses those nodes instead
// (Node::pause), and goes on drawing.
//
// Fade through a colour of duration D, asked for in frame N: frame N shows the old scene with no
// overlay; the overlay's alpha rises linearly to full at D/2, where the old scene gets onExit and
// cleanup and the new one onEnter (its actions and timers count from the next frame); it then falls
// linearly to nothing at D, the first frame without overlay.
#pragma once

#include "engine/core/backend.h"
#include "engine/core/frame_hook.h"
#include "engine/base/geometry.h"
#include "engine/core/layer.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vk {

class Application;
class Menu;

inline constexpr double kMaxFrameSeconds = 0.25;

class Director {
public:
    static Director& shared();

    // Also hands the backend's audio to Audio::shared() and its native calls to setNativeCalls
    // (null: no audio, the default native calls).
    void setBackend(Backend* backend);
    Backend* backend() const { return backend_; }
    void setApplication(Application* app) { app_ = app; }
    Application* application() const { return app_; }

    // ---- scenes ----
    void runWithScene(Scene* scene); // the first scene, no transition, entered at once
    void replaceScene(Scene* scene); // immediately (at the end of this frame's updates)
    // Replaces the running scene with a fade through `colour`: the old scene fades out over the
    // first half, the new one enters and fades in over the second.
    void replaceSceneWithFade(float duration, Scene* scene, Color3 colour = {0, 0, 0});
    Scene* runningScene() const { return running_; } // the scene shown; during a fade, the visible one
    bool isInTransition() const { return fading_; }

    // ---- timing ----
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double animationInterval() const { return interval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true, redraw_ = true; } // the surface may have been lost
    bool isAnimating() const { return animating_; }
    void pause() { paused_ = true; }
    void resume() { paused_ = false, redraw_ = true; }
    bool isPaused() const { return paused_; }
    // Seconds of scene time stepped so far (the sum of every dt).
    double totalTime() const { return totalTime_; }

    // ---- display ----
    void setProjection2D() {} // the only projection there is; kept as the explicit start-up call
    Size winSize() const;
    float contentScaleFactor() const;
    Vec2 convertToGL(Vec2 window) const; // (x, H − y), H the running scene's height
    // The next scene is laid out for the window as it is now: winSize() takes its present size (the
    // running scene keeps its own and is shown scaled until it is replaced). Answers the new size.
    Size layoutForWindow();
    // The size the running scene was laid out for (the window's before the first scene).
    Size canvasSize() const;
    // Shows or hides the mouse pointer (the desktop's; other backends have none).
    void setPointerVisible(bool visible);
    // The backend takes keys (Backend::hasKeyboard); false without a backend.
    bool hasKeyboard() const;

    // ---- loop ----
    // One frame as described at the top of this file.
    void step();
    // Asks the program to end after this frame.
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }
    // Each frame's time and input pass through these, in the order they were added (a player before a
    // recorder, so that the recorder sees what was played). Not owned; a hook is removed before it goes.
    // While there is one, the clock (nowMicros) reads the frame's time for the whole frame.
    void addFrameHook(FrameHook* hook);
    void removeFrameHook(FrameHook* hook);
    // The clock the game reads: with frame hooks, the frame's time as they left it (the backend's before
    // the first frame), so that what a frame does is a function of its time and input; without, the
    // backend's clock as it reads now. 0 without a backend.
    int64_t nowMicros() const;
    // A hook takes the clock over in mid-frame (a replay's recorded clock, from the play's start on): the
    // rest of the frame reads `micros`, and the next frame's dt counts from it.
    void retime(int64_t micros);
    // When the input being delivered happened (its InputEvent::atMicros, else the frame's clock): a
    // handler that times a press finer than a frame reads it here.
    int64_t inputMicros() const;
    // Ends the program the orderly way: Application::onQuit (once), then end().
    void quit();
    // Drops the scene, pending scenes, touches, every cached object, the scheduler's and action
    // manager's entries and the timing state (tests call this between cases), and makes the writes put
    // off to the frame's end. Keeps the backend, the application and the frame hooks.
    void reset();

private:
    Director() = default;

    struct TouchRecord {
        int id;
        Touch* touch;      // the director's reference
        RefPtr<Menu> menu; // the menu that claimed it, if any
        Scene* scene;      // the scene it began in (compared only, never used); null: undelivered
    };
    // What one delivery needs, kept from event to event so that delivering allocates nothing once
    // the buffers have grown. A touch-down may first deliver a cancel, hence two sets.
    struct DeliveryBuffers {
        std::vector<const InputEvent*> stale; // touches that begin again without having ended
        TouchSet forLayers;                   // the set for the layers
        std::vector<Touch*> ended;            // let go once the set has been delivered
        std::vector<RefPtr<Layer>> layers;    // the layers of this delivery, held while it runs
    };
    static constexpr int kBufferSets = 2;
    // Ended touches kept for reuse: more than a hand's fingers at once is rare, and a burst of new
    // ids beyond this is freed rather than kept for ever.
    static constexpr size_t kSpareTouches = 16;
    enum class Change { None, Replace, Fade };

    // Waits for the frame, then reads its clock and input through the hooks.
    void beginFrame();
    double frameSeconds();
    void dispatch(const std::vector<InputEvent>& events);
    void dispatchTouches(InputEvent::Kind kind, const std::vector<const InputEvent*>& run);
    void forgetTouchesOfScene(); // the scene they began in is leaving: they are never delivered again
    void deliverToLayers(InputEvent::Kind kind, DeliveryBuffers& buffers);
    void deliverBack();
    void deliverKey(const InputEvent& e);
    // A modal layer ends a delivery: nothing behind it hears the input.
    static bool blocksBehind(const Layer* layer);
    TouchRecord* findTouch(int id);
    Touch* beginTouch(int id, Vec2 window); // a spare touch made new, else a new one
    void letGo(Touch* touch);               // an ended touch: kept as a spare, or released
    void releaseTouches();
    DeliveryBuffers& enterDelivery(DeliveryBuffers& fallback); // the caller leaves with --deliveryDepth_
    void advanceFade(double dt);
    void applyChange();
    void swapTo(Scene* scene);
    void drawFrame();

    Backend* backend_ = nullptr;
    Application* app_ = nullptr;
    Scene* running_ = nullptr;
    double interval_ = 1.0 / 60.0;
    double totalTime_ = 0;
    int64_t lastMicros_ = -1;  // clock at the previous frame; -1 before the first
    int64_t frameMicros_ = -1; // the frame's clock, as the hooks left it; -1 before the first
    std::vector<FrameHook*> hooks_;
    bool animating_ = true;
    bool paused_ = false;
    bool ending_ = false;
    bool quitting_ = false;
    // What the last drawn frame showed: the node change count then, and whether anything else that
    // shows (a callback, an action, input, a scene change, a fade) happened since.
    uint64_t drawnChanges_ = 0;
    bool redraw_ = true;

    // Scene change asked for, applied at step 3.
    Change change_ = Change::None;
    Scene* next_ = nullptr; // retained
    float nextDuration_ = 0;
    Color3 nextColour_;

    // The fade in progress.
    bool fading_ = false;
    Scene* incoming_ = nullptr; // retained, entered at the swap; null after it
    double fadeDuration_ = 0, fadeElapsed_ = 0;
    Color3 fadeColour_;

    // Input, in the order the touches began; a hand holds a few, so a list beats a map.
    std::vector<TouchRecord> touches_;
    std::vector<Touch*> spareTouches_;
    std::vector<InputEvent> input_;
    int64_t inputMicros_ = 0; // of the event being delivered; 0 outside a delivery
    std::vector<const InputEvent*> run_;
    DeliveryBuffers buffers_[kBufferSets];
    int deliveryDepth_ = 0;
};

} // namespace vk
