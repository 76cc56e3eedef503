// Touches, layers and scenes. Layers and scenes cover the window: their content size is its size,
// and their anchor stays at the bottom left so that a layer at (0, 0) lines up with the screen.
#include "engine/core/layer.h"

#include "engine/core/context.h"
#include "engine/core/internal.h"
#include "engine/core/texture.h"

namespace vk {

Touch* Touch::create(int id, Vec2 window) {
    return internal::autoreleased(new Touch(id, window));
}

Vec2 Touch::location() const {
    return context().convertToGL(window_);
}

Layer* Layer::create() {
    return internal::initAndAutorelease(new Layer);
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(context().winSize());
    return true;
}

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
