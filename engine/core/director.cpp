// The frame loop, scene changes with the fade transition, and touch and key dispatch.
// Frame order and the fade timeline are documented in director.h.
#include "engine/core/director.h"

#include "engine/core/application.h"
#include "engine/core/audio.h"
#include "engine/core/files.h"
#include "engine/core/internal.h"
#include "engine/core/menu.h"
#include "engine/core/native_call.h"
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

// Every layer (menus included) of a tree, front to back: the reverse of the drawing order.
void collectLayers(Node* node, std::vector<RefPtr<Layer>>& out) {
    const auto& children = node->children();
    size_t i = children.size();
    for (; i > 0 && children[i - 1]->zOrder() >= 0; --i)
        collectLayers(children[i - 1], out);
    if (auto* layer = dynamic_cast<Layer*>(node)) out.emplace_back(layer);
    for (; i > 0; --i)
        collectLayers(children[i - 1], out);
}

std::vector<RefPtr<Layer>> layersOf(Scene* scene) {
    std::vector<RefPtr<Layer>> layers;
    if (scene) collectLayers(scene, layers);
    return layers;
}

void drainAll() {
    // Releasing an object may autorelease others (a destructor dropping its last holder).
    while (AutoreleasePool::shared().size() > 0)
        AutoreleasePool::shared().drain();
}
} // namespace

RenderBackend* internal::renderer() {
    Backend* b = Director::shared().backend();
    return b ? &b->renderer() : nullptr;
}

Director& Director::shared() {
    static Director* director = new Director; // never destroyed: nodes may outlive static teardown
    return *director;
}

void Director::setBackend(Backend* backend) {
    backend_ = backend;
    Audio::shared().setBackend(backend ? &backend->audio() : nullptr);
    setNativeCalls(backend ? &backend->nativeCalls() : nullptr);
    lastMicros_ = -1;
}

// ---- scenes ----

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_ || fading_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    running_ = scene;
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    replaceSceneWithFade(0, scene);
}

void Director::replaceSceneWithFade(float duration, Scene* scene, Color3 colour) {
    if (!scene) return;
    scene->retain();
    if (next_) next_->release();
    next_ = scene;
    change_ = duration > 0 ? Change::Fade : Change::Replace;
    nextDuration_ = duration;
    nextColour_ = colour;
}

void Director::applyChange() {
    if (fading_ || change_ == Change::None) return;
    Scene* next = std::exchange(next_, nullptr);
    const Change change = std::exchange(change_, Change::None);
    if (next == running_) {
        next->release();
        return;
    }
    if (!running_) {
        running_ = next;
        next->onEnter();
        return;
    }
    forgetTouchesOfScene();
    if (change == Change::Replace) {
        swapTo(next);
        return;
    }
    fading_ = true;
    incoming_ = next;
    fadeDuration_ = nextDuration_;
    fadeElapsed_ = 0;
    fadeColour_ = nextColour_;
}

void Director::swapTo(Scene* scene) {
    // The new scene is already the running one while the old one exits and is destroyed.
    Scene* old = std::exchange(running_, scene);
    if (old) {
        old->onExit();
        old->cleanup();
        old->release();
    }
    scene->onEnter();
}

void Director::advanceFade(double dt) {
    if (!fading_) return;
    fadeElapsed_ += dt;
    if (incoming_ && fadeElapsed_ + internal::kTimeEpsilon >= fadeDuration_ / 2)
        swapTo(std::exchange(incoming_, nullptr));
    if (fadeElapsed_ + internal::kTimeEpsilon >= fadeDuration_) fading_ = false;
}

// ---- display ----

Size Director::winSize() const {
    return backend_ ? backend_->windowSize() : Size();
}

float Director::contentScaleFactor() const {
    return backend_ ? backend_->contentScaleFactor() : 1.0f;
}

Vec2 Director::convertToGL(Vec2 window) const {
    return {window.x, winSize().height - window.y};
}

// ---- input ----

void Director::forgetTouchesOfScene() {
    for (auto& [id, record] : touches_) {
        if (record.menu) record.menu->touchCancelled(record.touch.get());
        record.menu.reset();
        record.scene = nullptr;
    }
}

void Director::dispatch(const std::vector<InputEvent>& events) {
    std::vector<const InputEvent*> run;
    auto flush = [&] {
        if (!run.empty()) dispatchTouches(run.front()->kind, run);
        run.clear();
    };
    for (const InputEvent& e : events) {
        if (isTouch(e.kind)) {
            const bool repeats = std::any_of(run.begin(), run.end(),
                                             [&](const InputEvent* r) { return r->touchId == e.touchId; });
            if (!run.empty() && (run.front()->kind != e.kind || repeats)) flush();
            run.push_back(&e);
            continue;
        }
        flush();
        switch (e.kind) {
        case Kind::Back:
            deliverBack();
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
        if (ending_) return; // the rest of the input is for a program that has ended
    }
    flush();
}

void Director::dispatchTouches(Kind kind, const std::vector<const InputEvent*>& run) {
    const bool deliverable = running_ && !fading_;
    std::vector<RefPtr<Touch>> keep; // the touches of this set live until it has been delivered
    TouchSet forLayers;

    if (kind == Kind::TouchDown) {
        // A touch that is already down lost its end somewhere: it is cancelled before it begins again.
        std::vector<const InputEvent*> stale;
        for (const InputEvent* e : run)
            if (touches_.count(e->touchId)) stale.push_back(e);
        if (!stale.empty()) dispatchTouches(Kind::TouchCancel, stale);

        std::vector<RefPtr<Layer>> layers = deliverable ? layersOf(running_) : std::vector<RefPtr<Layer>>();
        for (const InputEvent* e : run) {
            TouchRecord record{Touch::create(e->touchId, e->window), nullptr,
                               deliverable ? running_ : nullptr};
            for (const RefPtr<Layer>& layer : layers) {
                auto* menu = dynamic_cast<Menu*>(layer.get());
                if (menu && menu->touchBegan(record.touch.get())) {
                    record.menu = menu;
                    break;
                }
            }
            if (deliverable && !record.menu) forLayers.push_back(record.touch.get());
            keep.push_back(record.touch);
            touches_[e->touchId] = std::move(record);
        }
    } else {
        for (const InputEvent* e : run) {
            auto it = touches_.find(e->touchId);
            if (it == touches_.end()) continue; // never began (or already ended): nothing to follow
            TouchRecord record = it->second;
            if (kind != Kind::TouchMove) touches_.erase(it);
            record.touch->moveTo(e->window);
            keep.push_back(record.touch);
            Touch* touch = record.touch.get();
            const bool here = deliverable && record.scene && record.scene == running_;
            if (record.menu) {
                if (!here || !record.menu->isRunning()) {
                    if (kind != Kind::TouchMove) record.menu->touchCancelled(touch);
                } else if (kind == Kind::TouchMove) {
                    record.menu->touchMoved(touch);
                } else if (kind == Kind::TouchUp) {
                    record.menu->touchEnded(touch);
                } else {
                    record.menu->touchCancelled(touch);
                }
            } else if (here) {
                forLayers.push_back(touch);
            }
        }
    }
    if (!forLayers.empty()) deliverToLayers(kind, forLayers);
}

void Director::deliverToLayers(Kind kind, const TouchSet& touches) {
    for (const RefPtr<Layer>& layer : layersOf(running_)) {
        if (dynamic_cast<Menu*>(layer.get()) || !layer->isRunning() || !layer->isTouchEnabled()) continue;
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
}

void Director::deliverBack() {
    if (!running_ || fading_) return;
    for (const RefPtr<Layer>& layer : layersOf(running_))
        if (layer->isRunning() && layer->isBackKeyEnabled()) layer->keyBackClicked();
}

// ---- loop ----

double Director::frameSeconds() {
    if (!backend_) return interval_;
    const int64_t now = backend_->nowMicros();
    const int64_t last = std::exchange(lastMicros_, now);
    if (last < 0) return interval_;
    const double measured = double(now - last);
    if (std::abs(measured - interval_ * 1e6) <= kClockResolutionMicros) return interval_;
    return std::clamp(measured / 1e6, 0.0, kMaxFrameSeconds);
}

void Director::drawFrame() {
    RenderBackend& r = backend_->renderer();
    r.beginFrame({0, 0, 0, 255});
    if (running_) running_->visit();
    if (fading_ && fadeDuration_ > 0) {
        const double half = fadeDuration_ / 2;
        const double cover = incoming_ ? fadeElapsed_ / half : 1 - (fadeElapsed_ - half) / half;
        const auto alpha = uint8_t(std::lround(std::clamp(cover, 0.0, 1.0) * 255));
        const Size size = winSize();
        if (alpha > 0)
            r.fillRect({0, 0, size.width, size.height}, {fadeColour_.r, fadeColour_.g, fadeColour_.b, alpha});
    }
    r.endFrame();
    backend_->frameDrawn();
}

void Director::step() {
    internal::Scheduler::shared().beginFrame();
    if (backend_) backend_->waitNextFrame(interval_);
    const double dt = frameSeconds();

    std::vector<InputEvent> events;
    if (backend_) backend_->pollInput(events);
    dispatch(events);

    const bool live = animating_ && !paused_;
    if (live) {
        totalTime_ += dt;
        internal::Scheduler::shared().tick(dt);
        internal::ActionManager::shared().tick(dt);
        advanceFade(dt);
    }
    applyChange();
    if (live && backend_ && backend_->wantsDraw()) drawFrame();
    Files::shared().flushFrameWrites();
    AutoreleasePool::shared().drain();
}

void Director::quit() {
    if (quitting_) return;
    quitting_ = true;
    if (app_) app_->onQuit();
    end();
}

void Director::reset() {
    touches_.clear();
    if (incoming_) std::exchange(incoming_, nullptr)->release();
    if (next_) std::exchange(next_, nullptr)->release();
    change_ = Change::None;
    fading_ = false;
    if (Scene* scene = std::exchange(running_, nullptr)) {
        scene->onExit();
        scene->cleanup();
        scene->release();
    }
    drainAll();
    internal::ActionManager::shared().clear();
    internal::Scheduler::shared().clear();
    SpriteFrameCache::shared().removeAll();
    TextureCache::shared().removeAll();
    drainAll();
    Files::shared().flushFrameWrites();
    interval_ = 1.0 / 60.0;
    totalTime_ = 0;
    lastMicros_ = -1;
    animating_ = true;
    paused_ = false;
    ending_ = false;
    quitting_ = false;
}

} // namespace vk
