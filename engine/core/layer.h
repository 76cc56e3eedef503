// Scenes, layers and touches. A touch-enabled layer of the running scene receives every touch that
// no menu claimed, as sets in delivery order; a back-key-enabled layer receives the back key.
// Delivery does not look at visibility: a hidden layer still receives touches (a handler that must
// ignore them while hidden checks isVisible()); director.h tells the order between layers.
#pragma once

#include "engine/core/node.h"

#include <vector>

namespace vk {

class Touch : public Ref {
public:
    static Touch* create(int id, Vec2 window);
    int id() const { return id_; }
    // Where the finger is, in window coordinates (origin top left, y down).
    Vec2 locationInView() const { return window_; }
    Vec2 previousLocationInView() const { return previous_; }
    // The same in GL coordinates (Context::convertToGL).
    Vec2 location() const;
    void moveTo(Vec2 window) { previous_ = window_, window_ = window; }

private:
    Touch(int id, Vec2 window) : id_(id), window_(window), previous_(window) {}
    int id_;
    Vec2 window_, previous_;
};

using TouchSet = std::vector<Touch*>; // in the order the platform delivered them
class TouchEvent;                     // opaque; handlers receive null or a token they ignore

class Layer : public Node {
public:
    static Layer* create();
    bool init() override; // takes the window's size as its content size

    // Multi-touch delivery (begin, move, end, cancel) for this layer while it is in the running scene.
    void setTouchEnabled(bool on) { touchEnabled_ = on; }
    bool isTouchEnabled() const { return touchEnabled_; }
    virtual void ccTouchesBegan(const TouchSet& touches, TouchEvent* event) { (void)touches, (void)event; }
    virtual void ccTouchesMoved(const TouchSet& touches, TouchEvent* event) { (void)touches, (void)event; }
    virtual void ccTouchesEnded(const TouchSet& touches, TouchEvent* event) { (void)touches, (void)event; }
    virtual void ccTouchesCancelled(const TouchSet& touches, TouchEvent* event) {
        (void)touches, (void)event;
    }

    // The device back key (Escape on the desktop).
    void setBackKeyEnabled(bool on) { backKeyEnabled_ = on; }
    bool isBackKeyEnabled() const { return backKeyEnabled_; }
    virtual void keyBackClicked() {}

protected:
    Layer() = default;

private:
    bool touchEnabled_ = false;
    bool backKeyEnabled_ = false;
};

class Scene : public Node {
public:
    static Scene* create();
    bool init() override; // takes the window's size as its content size

protected:
    Scene() = default;
};

} // namespace vk
