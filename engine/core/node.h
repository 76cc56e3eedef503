// Nodes: the scene graph every scene, layer, sprite, label and menu is made of.
//
// Conventions the game relies on:
// - Pixels, origin bottom left, y up. A node's position is where its anchor point sits in its
//   parent's space; the anchor is a fraction of the content size (0,0 bottom left, 1,1 top right).
// - Transform = translate(position) · rotate(rotation) · scale(scaleX, scaleY) · translate(−anchor × size).
//   Rotation is in degrees and positive turns clockwise on screen.
// - Children draw in z-order, ties in insertion order; negative z draws before the parent's own
//   content. A hidden node hides its subtree. Tags find direct children only.
// - Opacity: a node draws with its own opacity times what its parent passes on; a parent passes its
//   own (inherited) opacity on only when cascading is on, otherwise children start afresh at 255.
// - A node holds one reference to each child. remove…(cleanup = true) also stops the removed
//   subtree's actions and scheduled callbacks; cleanup = false keeps them for a later re-add.
// - Actions and scheduled callbacks of a node tick only while it is "running": part of the running
//   scene (between onEnter and onExit) and not paused, itself or through an ancestor. Those started
//   before the node enters wait. Anything started, entered or resumed during frame N first advances
//   in frame N + 1 (scheduler.h).
#pragma once

#include "engine/base/geometry.h"
#include "engine/core/ref.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vk {

class Action;

inline constexpr int kNoTag = -1;

class Node : public Ref {
public:
    static Node* create();
    ~Node() override;

    // Second-phase construction; subclasses call the parent's init first. Returns false on failure.
    virtual bool init() { return true; }

    // ---- hierarchy ----
    void addChild(Node* child);
    void addChild(Node* child, int z);
    void addChild(Node* child, int z, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true); // the first child with the tag; none: nothing
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* childByTag(int tag) const;                                 // first child with that tag, or null
    const std::vector<Node*>& children() const { return children_; } // in draw order
    Node* parent() const { return parent_; }
    void reorderChild(Node* child, int z); // it then draws last among the children of its new z
    int zOrder() const { return z_; }

    // ---- properties ----
    // Every setter of something drawn (the tag is not) counts as a change to the scene.
    void setPosition(Vec2 p) { position_ = p, sceneChanged(); }
    void setPosition(float x, float y) { position_ = {x, y}, sceneChanged(); }
    Vec2 position() const { return position_; }
    void setAnchorPoint(Vec2 a) { anchor_ = a, sceneChanged(); }
    Vec2 anchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s) { size_ = s, sceneChanged(); }
    Size contentSize() const { return size_; }
    void setScale(float s) { scaleX_ = scaleY_ = s, sceneChanged(); }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy, sceneChanged(); }
    void setScaleX(float s) { scaleX_ = s, sceneChanged(); }
    void setScaleY(float s) { scaleY_ = s, sceneChanged(); }
    float scale() const { return scaleX_; } // the x scale when the two differ
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees, sceneChanged(); }
    float rotation() const { return rotation_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o, sceneChanged(); }
    uint8_t opacity() const { return opacity_; }
    // Multiplies the node's own texels (a sprite's draw colour; white leaves them as they are). It
    // is not passed on to children.
    void setColor(Color3 c) { color_ = c, sceneChanged(); }
    Color3 color() const { return color_; }
    // Whether children multiply their opacity by this node's (menus and items do).
    void setCascadeOpacity(bool on) { cascadeOpacity_ = on, sceneChanged(); }
    void setVisible(bool v) { visible_ = v, sceneChanged(); }
    bool isVisible() const { return visible_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }

    // ---- geometry ----
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The content rectangle transformed into the parent's space (axis-aligned bounds).
    Rect boundingBox() const;

    // ---- actions ----
    // Starts an action on this node (the node keeps a reference until it ends); returns the action.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    size_t runningActionCount() const;

    // ---- scheduling ----
    // The per-frame update: update(dt) is called once per frame while enabled and running.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    virtual void update(float dt) { (void)dt; }

    // An interval callback: fn(elapsed) runs whenever the time accumulated since its last call
    // reaches interval; the remainder is kept, so six 0.1 s ticks take 0.6 s at any frame rate (a
    // long frame runs it several times; the first of those calls receives the whole elapsed time,
    // the others 0). So the n-th call runs in the first frame at least n × interval after the frame
    // it was scheduled in (at 7 fps the sixth 0.1 s call runs at 5/7 s, the first frame past 0.6 s).
    // Interval 0 means every frame. Re-scheduling the same key changes the interval and the
    // function, and keeps the key's place and the time it has gathered.
    using Callback = std::function<void(float)>;
    void schedule(const std::string& key, Callback fn, float interval);
    void unschedule(const std::string& key); // safe from inside the callback itself
    bool isScheduled(const std::string& key) const;
    void unscheduleAll(); // interval callbacks and the update

    // Member-function convenience: node->schedule(&CGamePlay::scheduleReady, 0.1f).
    template <class T> void schedule(void (T::*fn)(float), float interval) {
        T* self = static_cast<T*>(this);
        schedule(
            memberKey(fn), [self, fn](float dt) { (self->*fn)(dt); }, interval);
    }
    template <class T> void unschedule(void (T::*fn)(float)) { unschedule(memberKey(fn)); }
    template <class T> bool isScheduled(void (T::*fn)(float)) const { return isScheduled(memberKey(fn)); }

    // Pauses this node and its whole subtree, children added later included: their actions, update
    // and interval callbacks stop, and the paused time does not count for them. Drawing, touches and
    // the rest of the scene go on (a pause menu beside a frozen field stays live). resume() lifts
    // this node's own pause; a node under another paused ancestor waits for that one too.
    void pause();
    void resume();
    bool isPaused() const { return paused_; } // this node's own pause
    bool isPausedInTree() const;              // this node or an ancestor is paused

    // ---- lifecycle ----
    virtual void onEnter(); // the node joins the running scene (children after the parent)
    virtual void onExit();  // it leaves it
    virtual void cleanup(); // stops actions and callbacks of this subtree
    bool isRunning() const { return running_; }

    // ---- drawing ----
    // Draws this node's own content with the current world transform (nodes draw nothing).
    virtual void draw() {}
    // Draws the subtree: negative-z children, draw(), then the others. Skipped when hidden.
    virtual void visit();
    // During visit: the world transform and the inherited opacity (0..1) of the node being drawn.
    static const Affine& currentTransform();
    static float currentOpacity();

    // ---- change tracking ----
    // Counts changes to what a frame shows: the property setters above, adding, removing and
    // reordering children, and a sprite's texture or rectangle. The director draws a frame only when
    // this count moved, something ran or input arrived since the frame it last drew, so a node whose
    // draw() shows state of its own calls sceneChanged() whenever that state changes.
    static void sceneChanged() { ++sceneChanges_; }
    static uint64_t sceneChanges() { return sceneChanges_; }

protected:
    Node();

private:
    template <class F> static std::string memberKey(F fn) {
        std::string key(sizeof fn, '\0');
        std::memcpy(key.data(), &fn, sizeof fn);
        return "member:" + key;
    }
    static inline uint64_t sceneChanges_ = 0;

    void insertChild(Node* child); // keeps children_ in draw order
    void detachChild(Node* child, bool cleanup);

    std::vector<Node*> children_;
    Node* parent_ = nullptr;
    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    uint8_t opacity_ = 255;
    Color3 color_{255, 255, 255};
    bool cascadeOpacity_ = false;
    bool visible_ = true;
    bool running_ = false;
    bool paused_ = false;
    int tag_ = kNoTag;
    int z_ = 0;
};

} // namespace vk
