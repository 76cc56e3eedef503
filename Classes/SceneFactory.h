// The two factories each scene layer of the game has: the layer itself, initialised and autoreleased,
// and a new scene holding one. Written once so that every scene builds and fails the same way.
#pragma once

#include "engine/core/layer.h"

// A layer whose init fails gives its one reference back and null is answered; otherwise it is
// autoreleased, as every create() of the engine answers.
template <class T> T* initAutoreleased(T* layer) {
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// A new scene holding the layer make() answers; the scene stays empty when make() answers null.
template <class T> vk::Scene* sceneWith(T* (*make)()) {
    vk::Scene* scene = vk::Scene::create();
    if (T* layer = make()) scene->addChild(layer);
    return scene;
}
