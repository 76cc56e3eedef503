// The scene graph: hierarchy, transforms, lifecycle, drawing order and inherited opacity.
// Actions and callbacks are kept by the scheduler and action manager (scheduler.h), keyed by node.
#include "engine/core/node.h"

#include "engine/core/actions.h"
#include "engine/core/internal.h"
#include "engine/core/scheduler.h"

#include <algorithm>
#include <cassert>

namespace vk {
namespace {
// What visit() is drawing: its world transform, its opacity, and what its children inherit.
struct VisitState {
    Affine transform;
    float opacity = 1;
    // Equals opacity while the node cascades, else 1, so children of a non-cascading node start at
    // full strength.
    float passedOn = 1;
};
// Between visits this holds the parent's state: each visit() reads it on entry and puts it back on
// exit.
VisitState g_visit;

// A snapshot of the children that keeps each alive: an onEnter, onExit or cleanup override may
// remove its siblings while the parent walks them.
std::vector<RefPtr<Node>> retained(const std::vector<Node*>& children) {
    return std::vector<RefPtr<Node>>(children.begin(), children.end());
}
} // namespace

using internal::ActionManager;
using internal::Scheduler;

Node::Node() = default;

Node* Node::create() {
    return internal::initAndAutorelease(new Node);
}

Node::~Node() {
    // A child that someone else still references outlives this node, so its parent link is cleared
    // before the reference is dropped. No onExit or cleanup runs on this path.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // Both managers key their entries by node address, so the entries must go before the address
    // becomes invalid.
    ActionManager::shared().forget(this);
    Scheduler::shared().forget(this);
}

// ---- hierarchy ----

void Node::insertChild(Node* child) {
    // After every child of the same or a lower z: ties keep insertion order.
    auto at = std::upper_bound(children_.begin(), children_.end(), child->z_,
                               [](int z, const Node* c) { return z < c->z_; });
    // With z values 0, 0, 1, a new child of z 0 goes in at index 2, behind its equals and ahead of
    // the 1.
    children_.insert(at, child);
}

void Node::addChild(Node* child) {
    // The child keeps the z and tag it last had, so removing and re-adding restores both. Null is
    // passed through for the three-argument overload to reject.
    addChild(child, child ? child->z_ : 0, child ? child->tag_ : kNoTag);
}

void Node::addChild(Node* child, int z) {
    addChild(child, z, child ? child->tag_ : kNoTag);
}

void Node::addChild(Node* child, int z, int tag) {
    assert(child && "addChild(null)");
    assert((!child || !child->parent_) && "the child already has a parent");
    assert(child != this && "a node cannot be its own child");
    // Repeats the asserts for builds that compile them out. A child that already has a parent
    // stays where it is; it has to be removed there first.
    if (!child || child->parent_ || child == this) return;
    child->retain();
    child->z_ = z;
    child->tag_ = tag;
    child->parent_ = this;
    insertChild(child);
    sceneChanged();
    // Comes last so that an onEnter override already finds its parent, z and tag in place. Under a
    // parent that is not running, the child waits for that parent's own onEnter.
    if (running_) child->onEnter();
}

void Node::detachChild(Node* child, bool cleanup) {
    // The caller has taken it out of children_; it still holds the parent's reference.
    sceneChanged();
    // The parent link is still set during onExit and cleanup, so overrides can walk up the tree.
    // The release comes last because it may destroy the child.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Leaves the list before any callback runs, so an onExit that removes the same child again
    // finds nothing and returns.
    children_.erase(it);
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = childByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<Node*> children;
    // The list is empty before the first callback. A sibling removed from an onExit is then not
    // found and not released twice, and a child added from one lands in the fresh list and stays.
    children.swap(children_);
    for (Node* child : children)
        detachChild(child, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    // This may drop the last reference, so a caller that goes on using the node must hold its own.
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::childByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

void Node::reorderChild(Node* child, int z) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Erased and inserted again without touching the reference count or the lifecycle, so a
    // running child sees no onExit or onEnter.
    children_.erase(it);
    child->z_ = z;
    insertChild(child);
    sceneChanged();
}

// ---- geometry ----

Affine Node::nodeToParentTransform() const {
    // Applied right to left. With size 100 × 50, anchor (0.5, 0.5), scale 2, no rotation and
    // position (200, 100), the local origin goes to (-50, -25), then (-100, -50), then (100, 50).
    return Affine::translation(position_.x, position_.y) * Affine::rotation(rotation_) *
           Affine::scaling(scaleX_, scaleY_) *
           Affine::translation(-anchor_.x * size_.width, -anchor_.y * size_.height);
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return nodeToWorldTransform().inverse().apply(world);
}

Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return nodeToWorldTransform().apply(local);
}

Rect Node::boundingBox() const {
    const Affine t = nodeToParentTransform();
    // All four corners are needed once the node is rotated: 100 × 50 turned 90 degrees about a (0,
    // 0) anchor at the origin gives x 0, y -100, width 50, height 100. Children do not widen the
    // box.
    const Vec2 corners[4] = {t.apply({0, 0}), t.apply({size_.width, 0}), t.apply({size_.width, size_.height}),
                             t.apply({0, size_.height})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    assert(action && "runAction(null)");
    if (!action) return nullptr;
    ActionManager::shared().add(this, action);
    return action;
}

void Node::stopAction(Action* action) {
    ActionManager::shared().remove(this, action);
}

void Node::stopAllActions() {
    ActionManager::shared().removeAll(this);
}

size_t Node::runningActionCount() const {
    return ActionManager::shared().count(this);
}

// ---- scheduling ----

void Node::scheduleUpdate() {
    Scheduler::shared().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    Scheduler::shared().unscheduleUpdate(this);
}

bool Node::isUpdateScheduled() const {
    return Scheduler::shared().isUpdateScheduled(this);
}

void Node::schedule(const std::string& key, Callback fn, float interval) {
    Scheduler::shared().schedule(this, key, std::move(fn), interval);
}

void Node::unschedule(const std::string& key) {
    Scheduler::shared().unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    return Scheduler::shared().isScheduled(this, key);
}

void Node::unscheduleAll() {
    Scheduler::shared().unscheduleAll(this);
}

void Node::pause() {
    // A flag, not a counter: one resume() undoes any number of pause() calls.
    paused_ = true;
}

void Node::resume() {
    if (!paused_) return;
    paused_ = false;
    if (isPausedInTree()) return; // still frozen by an ancestor: its resume re-arms this subtree
    Scheduler::shared().activateSubtree(this);
    ActionManager::shared().activateSubtree(this);
}

bool Node::isPausedInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (n->paused_) return true;
    return false;
}

// ---- lifecycle ----

void Node::onEnter() {
    // Set before the children are walked, so a child added by an override during the walk enters
    // through addChild.
    running_ = true;
    Scheduler::shared().activate(this);
    ActionManager::shared().activate(this);
    // A callback below may drop the last outside reference to this node, while the loop still
    // compares against it.
    RefPtr<Node> keep(this);
    for (const RefPtr<Node>& child : retained(children_)) {
        // Checked again at each step, since an earlier sibling's onEnter may have removed this
        // child, or it may have entered through addChild already.
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

void Node::onExit() {
    // Cleared first, so a child added while the node is leaving is not entered.
    running_ = false;
    RefPtr<Node> keep(this);
    for (const RefPtr<Node>& child : retained(children_)) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAll();
    RefPtr<Node> keep(this);
    for (const RefPtr<Node>& child : retained(children_)) {
        if (child->parent_ == this) child->cleanup();
    }
}

// ---- drawing ----

void Node::visit() {
    if (!visible_) return;
    const VisitState saved = g_visit;
    const Affine world = saved.transform * nodeToParentTransform();
    // Opacity 128 under a parent that passes on 0.5 gives about 0.25.
    const float own = float(opacity_) / 255.0f * saved.passedOn;
    const VisitState mine{world, own, cascadeOpacity_ ? own : 1.0f};

    auto visitChild = [&](Node* child) {
        g_visit = mine;
        child->visit();
    };
    size_t i = 0;
    // Relies on children_ being sorted by z: the index stops at the first child of z 0 or more,
    // and the loop after draw() carries on from there.
    for (; i < children_.size() && children_[i]->z_ < 0; ++i)
        visitChild(children_[i]);
    // The children's visits used the shared state, so this node's own is set again before draw()
    // reads it.
    g_visit = mine;
    draw();
    for (; i < children_.size(); ++i)
        visitChild(children_[i]);
    g_visit = saved;
}

const Affine& Node::currentTransform() {
    // The reference is to shared state that changes with the next node visited; copy the value to
    // keep it.
    return g_visit.transform;
}

float Node::currentOpacity() {
    return g_visit.opacity;
}

} // namespace vk
