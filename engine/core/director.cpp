// The frame loop, scene changes with the fade transition, and touch and key dispatch.
// Frame order and the fade timeline are documented in director.h.
#include "engine/core/director.h"

#include "engine/core/application.h"
#include "engine/core/audio.h"
#include "engine/core/clock.h"
#include "engine/core/context.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/internal.h"
#include "engine/core/menu.h"
#include "engine/base/native_call.h"
#include "engine/core/scheduler.h"
#include "engine/core/texture.h"

#include <algorithm>
#include <cmath>

namespace vk {
namespace {
using Kind = InputEvent::Kind;

// The clock counts whole microseconds, so a frame of exactly one interval (16666.67 µs) reads up
// to this far from it; such a frame counts as exactly one interval.
constexpr double kClockResolutionMicros = 1.0;

bool isTouch(Kind k) {
    return k == Kind::TouchDown || k == Kind::TouchMove || k == Kind::TouchUp || k == Kind::TouchCancel;
}

void drainAll() {
    // Releasing an object may autorelease others (a destructor dropping its last holder).
    while (AutoreleasePool::shared().size() > 0)
        AutoreleasePool::shared().drain();
}
} // namespace

// The static pointer is set once, on the first call. vk::nowMicros calls shared() itself, so it
// may be handed over here by address but must not run before this initialiser has returned. The
// vk:: is needed because inside a member the plain name means Director::nowMicros.
Director& Director::shared() {
    static Director* director = [] {
        setLogClock(&vk::nowMicros); // repeated log lines are limited on the clock the game reads
        return new Director;         // never destroyed: nodes may outlive static teardown
    }();
    return *director;
}

// Null detaches the old backend everywhere it was handed out. setContext also clears the canvas
// size, so canvasSize() answers the window's size until a scene sets it again.
void Director::setBackend(Backend* backend) {
    backend_ = backend;
    internal::setContext(backend);
    Audio::shared().setBackend(backend ? &backend->audio() : nullptr);
    setNativeCalls(backend ? &backend->nativeCalls() : nullptr);
    // With -1 here frameSeconds has no previous frame to measure from and answers exactly one
    // interval, so a time read from one backend's clock is never subtracted from another's.
    lastMicros_ = frameMicros_ = -1;
    redraw_ = true; // a new backend has no picture yet
}

// ---- scenes ----

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // Once a scene is up, this is an ordinary replacement: it waits for applyChange instead of
    // entering at once.
    if (running_ || fading_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    running_ = scene;
    // The canvas is set before onEnter, so a scene that reads canvasSize() or converts a point
    // while entering already gets its own size.
    internal::setCanvas(scene->contentSize());
    redraw_ = true;
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    replaceSceneWithFade(0, scene);
}

// Only records the request; applyChange carries it out at the end of the step. A duration of zero
// or less becomes a plain replacement, which also keeps drawFrame from dividing by a zero half.
void Director::replaceSceneWithFade(float duration, Scene* scene, Color3 colour) {
    if (!scene) return;
    // Retained before the earlier request is released: if the same scene is asked for twice,
    // releasing first could destroy it.
    scene->retain();
    if (next_) next_->release();
    next_ = scene;
    change_ = duration > 0 ? Change::Fade : Change::Replace;
    nextDuration_ = duration;
    nextColour_ = colour;
}

// Moves the reference held by next_ on to running_ or incoming_, or releases it. While a fade runs
// the request stays pending, and since step calls this after advanceFade, it is applied in the
// very frame the fade ends.
void Director::applyChange() {
    if (fading_ || change_ == Change::None) return;
    redraw_ = true;
    Scene* next = std::exchange(next_, nullptr);
    const Change change = std::exchange(change_, Change::None);
    // Asking for the scene already shown changes nothing, but the request took its own reference,
    // which has to be given back.
    if (next == running_) {
        next->release();
        return;
    }
    if (!running_) {
        running_ = next;
        internal::setCanvas(next->contentSize());
        next->onEnter();
        return;
    }
    // Done before either kind of change: in a fade the old scene stays visible for the first half,
    // yet its touches end now.
    forgetTouchesOfScene();
    if (change == Change::Replace) {
        swapTo(next);
        return;
    }
    fading_ = true;
    incoming_ = next;
    fadeDuration_ = nextDuration_;
    // advanceFade has already run in this frame, so the first dt counted is the next frame's and
    // this frame is drawn with no overlay.
    fadeElapsed_ = 0;
    fadeColour_ = nextColour_;
}

// Takes over the caller's reference to the new scene and gives up the one running_ held on the
// old. The old scene has fully left before the new one enters, so whatever both use is let go
// before it is taken up again.
void Director::swapTo(Scene* scene) {
    // The new scene is already the running one while the old one exits and is destroyed.
    Scene* old = std::exchange(running_, scene);
    internal::setCanvas(scene->contentSize());
    redraw_ = true;
    if (old) {
        old->onExit();
        old->cleanup();
        old->release();
    }
    scene->onEnter();
}

// Both tests can pass in one call: with a fade of 0.2 s and a dt of 0.25 s the scenes are swapped
// and the fade ends together. The epsilon absorbs rounding in the summed dt, which could otherwise
// delay either point by a frame. fading_ is still true during the swap, so a change asked for in
// onEnter is kept for applyChange.
void Director::advanceFade(double dt) {
    if (!fading_) return;
    fadeElapsed_ += dt;
    if (incoming_ && fadeElapsed_ + internal::kTimeEpsilon >= fadeDuration_ / 2)
        swapTo(std::exchange(incoming_, nullptr));
    if (fadeElapsed_ + internal::kTimeEpsilon >= fadeDuration_) fading_ = false;
}

// ---- display ----

Size Director::winSize() const {
    return context().winSize();
}

float Director::contentScaleFactor() const {
    return context().contentScaleFactor();
}

Vec2 Director::convertToGL(Vec2 window) const {
    return context().convertToGL(window);
}

Size Director::layoutForWindow() {
    // The backend adopts the size first; the other way round winSize() would still answer the old
    // one.
    if (backend_) backend_->adoptWindowSize();
    return winSize();
}

void Director::setPointerVisible(bool visible) {
    if (backend_) backend_->setPointerVisible(visible);
}

bool Director::hasKeyboard() const {
    return backend_ && backend_->hasKeyboard();
}

Size Director::canvasSize() const {
    const Size canvas = context().canvas;
    return canvas.width > 0 && canvas.height > 0 ? canvas : winSize();
}

// ---- input ----

Director::TouchRecord* Director::findTouch(int id) {
    for (TouchRecord& record : touches_)
        if (record.id == id) return &record;
    return nullptr;
}

Touch* Director::beginTouch(int id, Vec2 window) {
    // A touch comes with one reference either way, new or spare, and the record in touches_ takes
    // it over.
    if (spareTouches_.empty()) return new Touch(id, window);
    Touch* touch = spareTouches_.back();
    spareTouches_.pop_back();
    touch->restart(id, window);
    return touch;
}

void Director::letGo(Touch* touch) {
    // Reused only when no handler kept it: one that did still sees the touch as it ended.
    if (touch->referenceCount() == 1 && spareTouches_.size() < kSpareTouches)
        spareTouches_.push_back(touch);
    else
        touch->release();
}

// Depth 0 and 1 use the kept sets; a deeper delivery uses the caller's local one, so it must live
// as long as the returned reference. Nested deliveries thus never clear each other's lists. Each
// caller has to lower deliveryDepth_ on its way out, so their early returns come before this call.
Director::DeliveryBuffers& Director::enterDelivery(DeliveryBuffers& fallback) {
    DeliveryBuffers& buffers = deliveryDepth_ < kBufferSets ? buffers_[deliveryDepth_] : fallback;
    ++deliveryDepth_;
    return buffers;
}

void Director::releaseTouches() {
    for (TouchRecord& record : touches_)
        record.touch->release();
    touches_.clear();
    for (Touch* touch : spareTouches_)
        touch->release();
    spareTouches_.clear();
}

// The records stay, so that the later up or cancel still finds and removes them. Clearing the
// scene pointer matters as well: a new scene allocated at the old address would otherwise pass the
// comparison in dispatchTouches.
void Director::forgetTouchesOfScene() {
    for (TouchRecord& record : touches_) {
        if (record.menu) record.menu->touchCancelled(record.touch);
        record.menu.reset();
        record.scene = nullptr;
    }
}

void Director::dispatch(const std::vector<InputEvent>& events) {
    // The run holds pointers into events, so that list must not change until dispatch returns;
    // beginFrame refills it only in the next step.
    std::vector<const InputEvent*>& run = run_;
    run.clear();
    auto flush = [&] {
        if (!run.empty()) dispatchTouches(run.front()->kind, run);
        run.clear();
    };
    for (const InputEvent& e : events) {
        inputMicros_ = e.atMicros;
        if (isTouch(e.kind)) {
            // One set holds a touch id once. Moves of ids 1, 2, 1 become the set {1, 2} followed
            // by {1}, so no position is lost.
            const bool repeats = std::any_of(run.begin(), run.end(),
                                             [&](const InputEvent* r) { return r->touchId == e.touchId; });
            if (!run.empty() && (run.front()->kind != e.kind || repeats)) flush();
            run.push_back(&e);
            continue;
        }
        // Touches collected so far go out before any other event, which keeps the order of
        // arrival.
        flush();
        switch (e.kind) {
        case Kind::Back:
            deliverBack();
            break;
        case Kind::KeyDown:
        case Kind::KeyUp:
            deliverKey(e);
            break;
        case Kind::Suspend:
            if (app_) app_->onBackground();
            break;
        case Kind::Resume:
            if (app_) app_->onForeground();
            break;
        case Kind::Quit:
            quit();
            break;
        default:
            break;
        }
        if (ending_) break; // the rest of the input is for a program that has ended
    }
    // The last run has no later event to flush it.
    if (!ending_) flush();
    inputMicros_ = 0;
}

void Director::addFrameHook(FrameHook* hook) {
    // Null and a hook already in the list are ignored, so each hook runs once a frame.
    if (hook && std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) hooks_.push_back(hook);
}

void Director::removeFrameHook(FrameHook* hook) {
    hooks_.erase(std::remove(hooks_.begin(), hooks_.end(), hook), hooks_.end());
}

int64_t Director::nowMicros() const {
    if (!backend_) return 0;
    // frameMicros_ is negative until the first frame has begun; until then even a run with hooks
    // reads the backend.
    if (!hooks_.empty() && frameMicros_ >= 0) return frameMicros_;
    return backend_->nowMicros();
}

void Director::retime(int64_t micros) {
    // Both are set: frameMicros_ for readers in the rest of this frame, lastMicros_ as the start
    // of the next dt.
    frameMicros_ = lastMicros_ = micros;
}

int64_t Director::inputMicros() const {
    // Zero stands for no time given: either nothing is being delivered or the event carries no
    // time of its own.
    if (inputMicros_ > 0) return inputMicros_;
    return nowMicros();
}

void Director::dispatchTouches(Kind kind, const std::vector<const InputEvent*>& run) {
    DeliveryBuffers fallback;
    DeliveryBuffers& buffers = enterDelivery(fallback);
    buffers.forLayers.clear();
    buffers.ended.clear();
    // During a fade or without a scene, touches are still recorded, with a null scene. Their later
    // events are followed and cleaned up, but reach nobody, even if the fade ends while the finger
    // is down.
    const bool deliverable = running_ && !fading_;

    if (kind == Kind::TouchDown) {
        // A touch that is already down lost its end somewhere: it is cancelled before it begins again.
        buffers.stale.clear();
        for (const InputEvent* e : run)
            if (findTouch(e->touchId)) buffers.stale.push_back(e);
        // The nested call takes another buffer set, so it does not clear the stale list it is
        // reading. It erases the old records, so the loop below adds each id afresh.
        if (!buffers.stale.empty()) dispatchTouches(Kind::TouchCancel, buffers.stale);

        static const std::vector<InputRegistry::Entry> none;
        const std::vector<InputRegistry::Entry>& inputs =
            deliverable ? running_->inputRegistry().frontToBack() : none;
        for (const InputEvent* e : run) {
            TouchRecord record{e->touchId, beginTouch(e->touchId, e->window), nullptr,
                               deliverable ? running_ : nullptr};
            // Claiming only marks the menu's item, so the list stays as it is meanwhile; the index and
            // the size check would still hold if it changed.
            for (size_t i = 0; i < inputs.size(); ++i) {
                Menu* menu = inputs[i].menu;
                if (menu && menu->touchBegan(record.touch)) {
                    record.menu = menu;
                    break;
                }
                // Checked after the entry had its chance, so a modal menu can claim the touch
                // itself but nothing behind it is asked.
                if (blocksBehind(inputs[i].layer)) break;
            }
            if (deliverable && !record.menu) buffers.forLayers.push_back(record.touch);
            touches_.push_back(std::move(record));
        }
    } else {
        for (const InputEvent* e : run) {
            TouchRecord* found = findTouch(e->touchId);
            if (!found) continue; // never began (or already ended): nothing to follow
            // Touch and menu are copied out because the erase below invalidates found. The RefPtr
            // also keeps the menu alive if its own handler removes it from the scene.
            Touch* touch = found->touch;
            const RefPtr<Menu> menu = found->menu;
            const bool here = deliverable && found->scene && found->scene == running_;
            if (kind != Kind::TouchMove) {
                buffers.ended.push_back(touch); // let go once the set has been delivered
                touches_.erase(touches_.begin() + (found - touches_.data()));
            }
            // Applies to ends too, so a handler sees where the finger was lifted.
            touch->moveTo(e->window);
            if (menu) {
                // The menu has left, or the touch no longer belongs to the scene shown. An up then
                // turns into a cancel, so that the menu drops its hold without activating
                // anything; a move is simply dropped.
                if (!here || !menu->isRunning()) {
                    if (kind != Kind::TouchMove) menu->touchCancelled(touch);
                } else if (kind == Kind::TouchMove) {
                    menu->touchMoved(touch);
                } else if (kind == Kind::TouchUp) {
                    menu->touchEnded(touch);
                } else {
                    menu->touchCancelled(touch);
                }
            } else if (here) {
                buffers.forLayers.push_back(touch);
            }
        }
    }
    if (!buffers.forLayers.empty()) deliverToLayers(kind, buffers);
    for (Touch* touch : buffers.ended)
        letGo(touch);
    buffers.ended.clear();
    buffers.forLayers.clear();
    --deliveryDepth_;
}

void Director::deliverToLayers(Kind kind, DeliveryBuffers& buffers) {
    // The layers of this moment: one added during the delivery first hears the next set, one that
    // leaves or turns touches off hears no more of this one.
    buffers.layers.clear();
    for (const InputRegistry::Entry& entry : running_->inputRegistry().frontToBack()) {
        // Menus are left out: they were offered each touch singly in dispatchTouches, and this set
        // holds what none of them claimed.
        if (!entry.menu && entry.layer->isTouchEnabled()) buffers.layers.emplace_back(entry.layer);
        if (blocksBehind(entry.layer)) break;
    }
    const TouchSet& touches = buffers.forLayers;
    for (const RefPtr<Layer>& layer : buffers.layers) {
        // Asked again for each layer, because a handler called earlier in this loop may have
        // removed it or turned its touches off.
        if (!layer->isRunning() || !layer->isTouchEnabled()) continue;
        switch (kind) {
        case Kind::TouchDown:
            layer->ccTouchesBegan(touches, nullptr);
            break;
        case Kind::TouchMove:
            layer->ccTouchesMoved(touches, nullptr);
            break;
        case Kind::TouchUp:
            layer->ccTouchesEnded(touches, nullptr);
            break;
        default:
            layer->ccTouchesCancelled(touches, nullptr);
            break;
        }
    }
    buffers.layers.clear();
}

void Director::deliverBack() {
    if (!running_ || fading_) return;
    DeliveryBuffers fallback;
    DeliveryBuffers& buffers = enterDelivery(fallback);
    buffers.layers.clear();
    for (const InputRegistry::Entry& entry : running_->inputRegistry().frontToBack()) {
        if (entry.layer->isBackKeyEnabled()) buffers.layers.emplace_back(entry.layer);
        if (blocksBehind(entry.layer)) break;
    }
    // Every layer collected hears the key; unlike a key press, it does not stop at a first taker.
    for (const RefPtr<Layer>& layer : buffers.layers)
        if (layer->isRunning() && layer->isBackKeyEnabled()) layer->keyBackClicked();
    buffers.layers.clear();
    --deliveryDepth_;
}

void Director::deliverKey(const InputEvent& e) {
    if (!running_ || fading_) return;
    DeliveryBuffers fallback;
    DeliveryBuffers& buffers = enterDelivery(fallback);
    buffers.layers.clear();
    // Menus with a key item take Enter and the arrows before the layers; a press stops at the first
    // taker, a release reaches every keyboard layer.
    for (const InputRegistry::Entry& entry : running_->inputRegistry().frontToBack()) {
        if ((entry.menu && entry.menu->keyItem()) || entry.layer->isKeyboardEnabled())
            buffers.layers.emplace_back(entry.layer);
        if (blocksBehind(entry.layer)) break;
    }
    const bool press = e.kind == Kind::KeyDown;
    for (const RefPtr<Layer>& layer : buffers.layers) {
        if (!layer->isRunning()) continue;
        // The buffer holds plain layers, so the menu is recovered by a cast. A menu that declines
        // the press is still asked as an ordinary layer below, if it is keyboard-enabled.
        auto* menu = dynamic_cast<Menu*>(layer.get());
        if (press && menu && menu->keyPressed(e.key)) break;
        if (!layer->isKeyboardEnabled()) continue;
        if (!press) {
            layer->keyReleased(e.key);
        } else if (layer->keyPressed(e.key)) {
            break;
        }
    }
    buffers.layers.clear();
    --deliveryDepth_;
}

bool Director::blocksBehind(const Layer* layer) {
    return layer->isModal() && layer->isRunning();
}

// ---- loop ----

void Director::beginFrame() {
    input_.clear(); // kept from frame to frame: polling allocates nothing once it has grown
    if (!backend_) return;
    // Each hook gets the wait the one before it returned, starting from the animation interval.
    double wait = interval_;
    for (FrameHook* hook : hooks_)
        wait = hook->pace(wait);
    backend_->waitNextFrame(wait);
    int64_t micros = backend_->nowMicros();
    backend_->pollInput(input_);
    for (FrameHook* hook : hooks_)
        hook->frame(micros, input_);
    // Stored after the hooks have run, so the frame's time is the one they settled on.
    frameMicros_ = micros;
}

double Director::frameSeconds() {
    if (!backend_) return interval_;
    const int64_t now = frameMicros_;
    const int64_t last = std::exchange(lastMicros_, now);
    if (last < 0) return interval_;
    const double measured = double(now - last);
    // At 60 frames a second a frame read as 16667 µs is 0.33 µs off the interval and counts as
    // exactly 1/60 s, so rounding does not build up in the scene time. Otherwise the measured time
    // is used: a 30 s gap gives 0.25 s, and a clock that went back gives 0.
    if (std::abs(measured - interval_ * 1e6) <= kClockResolutionMicros) return interval_;
    return std::clamp(measured / 1e6, 0.0, kMaxFrameSeconds);
}

void Director::drawFrame() {
    // Taken before the visit, so that anything a draw changes shows in the next frame.
    drawnChanges_ = Node::sceneChanges();
    redraw_ = false;
    RenderBackend& r = backend_->renderer();
    const Size size = canvasSize();
    r.setCanvasSize(size);
    r.beginFrame({0, 0, 0, 255});
    if (running_) running_->visit();
    if (fading_ && fadeDuration_ > 0) {
        // The overlay rises until the swap empties incoming_, then falls. For a fade of 1 s, 0.25
        // s in gives 0.25 / 0.5 = 0.5, alpha 128; 0.75 s in gives 1 − 0.25 / 0.5, again 128. The
        // clamp covers a dt that overshoots either end.
        const double half = fadeDuration_ / 2;
        const double cover = incoming_ ? fadeElapsed_ / half : 1 - (fadeElapsed_ - half) / half;
        const auto alpha = uint8_t(std::lround(std::clamp(cover, 0.0, 1.0) * 255));
        if (alpha > 0)
            r.fillRect({0, 0, size.width, size.height}, {fadeColour_.r, fadeColour_.g, fadeColour_.b, alpha});
    }
    r.endFrame();
    backend_->frameDrawn();
}

void Director::step() {
    internal::Scheduler::shared().beginFrame();
    beginFrame();
    // Measured even when paused or stopped, so lastMicros_ keeps up and the first dt after
    // resuming does not include the pause.
    const double dt = frameSeconds();
    if (!input_.empty()) redraw_ = true;
    dispatch(input_);

    // Read after the input, so a handler that pauses or stops the animation already holds back
    // this frame's updates and drawing.
    const bool live = animating_ && !paused_;
    if (live) {
        totalTime_ += dt;
        if (internal::Scheduler::shared().tick(dt)) redraw_ = true;
        if (internal::ActionManager::shared().tick(dt)) redraw_ = true;
        if (fading_) redraw_ = true; // the frame that ends a fade still drops its overlay
        advanceFade(dt);
    }
    // Outside the live block, so a requested scene is entered even while paused; a fade begun then
    // waits for time to run again.
    applyChange();
    if (live && backend_ && backend_->wantsDraw()) {
        if (redraw_ || Node::sceneChanges() != drawnChanges_ || backend_->needsRedraw())
            drawFrame();
        else
            backend_->frameUnchanged();
    }
    Files::shared().flushFrameWrites();
    AutoreleasePool::shared().drain();
}

void Director::quit() {
    if (quitting_) return;
    // Set before onQuit, so a quit() called from inside it returns at once and the application is
    // told only once.
    quitting_ = true;
    if (app_) app_->onQuit();
    end();
}

void Director::reset() {
    // Touches go first, which also drops the references their records hold on the scene's menus.
    releaseTouches();
    if (incoming_) std::exchange(incoming_, nullptr)->release();
    if (next_) std::exchange(next_, nullptr)->release();
    change_ = Change::None;
    fading_ = false;
    if (Scene* scene = std::exchange(running_, nullptr)) {
        scene->onExit();
        scene->cleanup();
        scene->release();
    }
    internal::setCanvas(Size());
    drainAll();
    internal::ActionManager::shared().clear();
    internal::Scheduler::shared().clear();
    SpriteFrameCache::shared().removeAll();
    TextureCache::shared().removeAll();
    // Drained again for whatever clearing the managers and caches has put into the pool.
    drainAll();
    Files::shared().flushFrameWrites();
    interval_ = 1.0 / 60.0;
    totalTime_ = 0;
    lastMicros_ = frameMicros_ = -1;
    animating_ = true;
    paused_ = false;
    ending_ = false;
    quitting_ = false;
    redraw_ = true;
}

} // namespace vk
