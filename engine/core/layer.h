// Scenes, layers and touches. A touch-enabled layer of the running scene receives every touch that
// no menu claimed, as sets in delivery order; a back-key-enabled layer receives the back key.
// Delivery does not look at visibility: a hidden layer still receives touches (a handler that must
// ignore them while hidden checks isVisible()); director.h tells the order between layers.
//
// Each scene keeps the list of its layers and menus that take input (InputRegistry), so delivering a
// touch never walks the tree: a layer joins its scene's list when it enters the scene with touches or
// the back key on, or turns one on while there, and leaves it when it exits or turns both off. A
// subclass that overrides onEnter or onExit calls Layer's.
#pragma once

#include "engine/core/keys.h"
#include "engine/core/node.h"

#include <vector>

namespace vk {

class Director;
class Layer;
class Menu;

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
    friend class Director; // reuses the touches that nobody holds once they end
    Touch(int id, Vec2 window) : id_(id), window_(window), previous_(window) {}
    void restart(int id, Vec2 window) { id_ = id, window_ = previous_ = window; }
    int id_;
    Vec2 window_, previous_;
};

using TouchSet = std::vector<Touch*>; // in the order the platform delivered them
class TouchEvent;                     // opaque; handlers receive null or a token they ignore

// The layers and menus of one scene that take touches or the back key, front to back: the reverse of
// the drawing order, so a layer comes after its children of z 0 and above and before its negative-z
// ones. Entries come and go as layers enter, exit and switch their input on and off; the order is
// checked (and mended in place) each time it is read, so it also follows reorderChild and z changes
// anywhere above a layer, with no allocation once the list has reached its size.
class InputRegistry {
public:
    struct Entry {
        Layer* layer;
        Menu* menu; // the same layer when it is a menu, else null
    };
    InputRegistry() = default;
    InputRegistry(const InputRegistry&) = delete;
    InputRegistry& operator=(const InputRegistry&) = delete;
    ~InputRegistry();

    const std::vector<Entry>& frontToBack();
    size_t size() const { return entries_.size(); }

private:
    friend class Layer;
    void add(Layer* layer);
    void remove(Layer* layer);
    std::vector<Entry> entries_;
};

class Layer : public Node {
public:
    static Layer* create();
    ~Layer() override;
    bool init() override; // takes the window's size as its content size
    void onEnter() override;
    void onExit() override;

    // Multi-touch delivery (begin, move, end, cancel) for this layer while it is in the running scene.
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    virtual void ccTouchesBegan(const TouchSet& touches, TouchEvent* event) { (void)touches, (void)event; }
    virtual void ccTouchesMoved(const TouchSet& touches, TouchEvent* event) { (void)touches, (void)event; }
    virtual void ccTouchesEnded(const TouchSet& touches, TouchEvent* event) { (void)touches, (void)event; }
    virtual void ccTouchesCancelled(const TouchSet& touches, TouchEvent* event) {
        (void)touches, (void)event;
    }

    // The device back key (Escape on the desktop).
    void setBackKeyEnabled(bool on);
    bool isBackKeyEnabled() const { return backKeyEnabled_; }
    virtual void keyBackClicked() {}

    // The other keys of a keyboard (keys.h), front to back like touches; a held key is pressed once.
    // keyPressed answers true when it took the key: the layers behind it do not hear it. Every
    // keyboard layer hears every release, as a layer that saw the press may be behind the one that
    // takes the next key.
    void setKeyboardEnabled(bool on);
    bool isKeyboardEnabled() const { return keyboardEnabled_; }
    virtual bool keyPressed(KeyCode key) {
        (void)key;
        return false;
    }
    virtual void keyReleased(KeyCode key) { (void)key; }

    // A modal layer takes all input while it is in the running scene: the touches, keys and back key
    // that reach it (and its own menus in front of it) reach no layer or menu behind it.
    void setModal(bool on);
    bool isModal() const { return modal_; }

protected:
    Layer() = default;

private:
    friend class InputRegistry;
    // Joins or leaves the registry of the scene it runs in, as its state asks.
    void updateRegistration();
    bool touchEnabled_ = false;
    bool backKeyEnabled_ = false;
    bool keyboardEnabled_ = false;
    bool modal_ = false;
    InputRegistry* registry_ = nullptr; // the one that lists it, if any
};

class Scene : public Node {
public:
    static Scene* create();
    bool init() override; // takes the window's size as its content size

    // Its layers and menus that take input, in the order the director offers it.
    InputRegistry& inputRegistry() { return inputs_; }

protected:
    Scene() = default;

private:
    InputRegistry inputs_;
};

} // namespace vk
