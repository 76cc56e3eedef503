// How CGameMain::changeState builds a main scene and gameSuspend / gameResume reach it: each main scene
// registers once, in its own .cpp, with its scene factory and its background and foreground hooks (null
// where it has none):
//
//     #include "app/GameMainScenes.h"
//     const SceneRegistration scene_registry::kPlay{&CGamePlay::scene, &playSceneBackground<CGamePlay>,
//                                                   &playSceneForeground<CGamePlay>};
//
// The application core refers to all three entries, so a scene that does not register (or registers
// twice) fails the link instead of leaving its state silently empty.
#pragma once

#include "engine/core/layer.h"

class CGameMain;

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

struct SceneRegistration {
    vk::Scene* (*make)();           // a new scene of this state
    void (*background)(CGameMain&); // the scene's part of gameSuspend, or null
    void (*foreground)(CGameMain&); // the scene's part of gameResume, or null
};

namespace scene_registry {
extern const SceneRegistration kTitle;  // CGameTitle, scenes/title/GameTitle.cpp
extern const SceneRegistration kSelect; // CGameSelect, scenes/select/GameSelect.cpp
extern const SceneRegistration kPlay;   // CGamePlay, scenes/play/GamePlay.cpp

// The entry of a main state (CGameMain::kStateTitle, kStateSelect, kStatePlay); null for any other.
const SceneRegistration* of(int state);
} // namespace scene_registry
