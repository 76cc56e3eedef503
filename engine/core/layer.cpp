// Touches, layers, scenes and the input registry. Layers and scenes cover the window: their content
// size is its size, and their anchor stays at the bottom left so that a layer at (0, 0) lines up with
// the screen.
#include "engine/core/layer.h"

#include "engine/core/context.h"
#include "engine/core/internal.h"
#include "engine/core/menu.h"
#include "engine/core/scene_cache.h"
#include "engine/core/texture.h"

#include <algorithm>

namespace vk {
namespace {
int depthOf(const Node* n) {
    int depth = 0;
    for (; n->parent(); n = n->parent())
        ++depth;
    return depth;
}

// Whether input reaches `a` before `b` (two nodes of one tree): front to back is the reverse of the
// drawing order, and a node draws after its negative-z children and before the others.
bool inFront(const Node* a, const Node* b) {
    if (a == b) return false;
    const Node* belowA = nullptr; // the child of the common ancestor on a's side
    const Node* belowB = nullptr;
    int da = depthOf(a), db = depthOf(b);
    for (; da > db; --da)
        belowA = std::exchange(a, a->parent());
    for (; db > da; --db)
        belowB = std::exchange(b, b->parent());
    while (a != b) {
        belowA = std::exchange(a, a->parent());
        belowB = std::exchange(b, b->parent());
    }
    if (!a) return false; // not in one tree: no order (the registry holds one scene's layers only)
    if (!belowA) return belowB->zOrder() < 0; // a is b's ancestor
    if (!belowB) return belowA->zOrder() >= 0;
    // Siblings: the one drawn later is in front.
    for (const Node* child : a->children()) {
        if (child == belowA) return false;
        if (child == belowB) return true;
    }
    return false;
}

Scene* sceneOf(Node* node) {
    while (node->parent())
        node = node->parent();
    return dynamic_cast<Scene*>(node);
}
} // namespace

// ---- Touch ----

Touch* Touch::create(int id, Vec2 window) {
    return internal::autoreleased(new Touch(id, window));
}

Vec2 Touch::location() const {
    return context().convertToGL(window_);
}

// ---- InputRegistry ----

InputRegistry::~InputRegistry() {
    for (const Entry& e : entries_)
        e.layer->registry_ = nullptr;
}

void InputRegistry::add(Layer* layer) {
    // A subtree enters back to front (children in drawing order, a layer after its children), so
    // putting each newcomer first leaves the list nearly in order for the next read.
    entries_.insert(entries_.begin(), {layer, dynamic_cast<Menu*>(layer)});
    layer->registry_ = this;
}

void InputRegistry::remove(Layer* layer) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.layer == layer; });
    if (it != entries_.end()) entries_.erase(it);
    layer->registry_ = nullptr;
}

const std::vector<InputRegistry::Entry>& InputRegistry::frontToBack() {
    // Insertion sort: one comparison per neighbour pair when nothing moved, a few shifts when a layer
    // joined or a branch was reordered; it never allocates.
    for (size_t i = 1; i < entries_.size(); ++i) {
        if (!inFront(entries_[i].layer, entries_[i - 1].layer)) continue;
        const Entry moving = entries_[i];
        size_t j = i;
        for (; j > 0 && inFront(moving.layer, entries_[j - 1].layer); --j)
            entries_[j] = entries_[j - 1];
        entries_[j] = moving;
    }
    return entries_;
}

// ---- Layer ----

Layer* Layer::create() {
    return internal::initAndAutorelease(new Layer);
}

Layer::~Layer() {
    if (registry_) registry_->remove(this);
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(context().winSize());
    return true;
}

void Layer::onEnter() {
    Node::onEnter();
    updateRegistration();
}

void Layer::onExit() {
    Node::onExit();
    updateRegistration();
}

void Layer::setTouchEnabled(bool on) {
    touchEnabled_ = on;
    updateRegistration();
}

void Layer::setBackKeyEnabled(bool on) {
    backKeyEnabled_ = on;
    updateRegistration();
}

void Layer::setKeyboardEnabled(bool on) {
    keyboardEnabled_ = on;
    updateRegistration();
}

void Layer::setModal(bool on) {
    modal_ = on;
    updateRegistration();
}

void Layer::updateRegistration() {
    const bool wanted = isRunning() && (touchEnabled_ || backKeyEnabled_ || keyboardEnabled_ || modal_);
    if (wanted == (registry_ != nullptr)) return;
    if (!wanted) {
        registry_->remove(this);
    } else if (Scene* scene = sceneOf(this)) {
        scene->inputRegistry().add(this);
    }
}

// ---- Scene ----

Scene* Scene::create() {
    return internal::initAndAutorelease(new Scene);
}

bool Scene::init() {
    if (!Node::init()) return false;
    internal::noteSceneMade(); // what the caches hand out from now on is this scene's
    setContentSize(context().winSize());
    return true;
}

} // namespace vk
