// What every main scene of the game shares: the two factories of its layer, and its registration, by
// which CGameMain::changeState builds it and gameSuspend / gameResume reach it.
//
// How a main scene registers: its own .cpp defines its entry below, once, with its scene factory and
// its background and foreground hooks (null where it has none):
//
//     #include "SceneFactory.h"
//     const SceneRegistration scene_registry::kPlay{&CGamePlay::scene, &playSceneBackground<CGamePlay>,
//                                                   &playSceneForeground<CGamePlay>};
//
// The application core refers to all three entries, so a scene that does not register (or registers
// twice) fails the link instead of leaving its state silently empty. A scene not written yet has a
// stand-in, "<Scene>StandIn.cpp" next to where "<Scene>.cpp" will be, whose entry has no factory
// (changeState then keeps the current scene) and no hooks; the build leaves the stand-in out as soon
// as the real file exists, and it is deleted once the scene has landed.
#pragma once

#include "app/GameMain.h"

#include "engine/core/audio.h"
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

struct SceneRegistration {
    vk::Scene* (*make)();           // a new scene of this state; null: none yet, the scene stays
    void (*background)(CGameMain&); // the scene's part of gameSuspend, or null
    void (*foreground)(CGameMain&); // the scene's part of gameResume, or null
};

namespace scene_registry {
extern const SceneRegistration kTitle;  // CGameTitle, GameTitle.cpp
extern const SceneRegistration kSelect; // CGameSelect, GameSelect.cpp
extern const SceneRegistration kPlay;   // CGamePlay, GamePlay.cpp

// The entry of a main state (CGameMain::kStateTitle, kStateSelect, kStatePlay); null for any other.
const SceneRegistration* of(int state);
} // namespace scene_registry

// The play scene's hooks, for any play class with getSharedEngine() (the live play or null),
// m_nPlayState and playPause(float). Going to the background mid-play stops the music and opens the
// pause menu, so the player comes back to it in silence; the music returns only through that menu.
// A play in another state (count-in, result) has its music paused and resumed, except on the result
// screen, whose music has ended.
namespace scene_registry {
inline constexpr int kPlayStatePlaying = 3;
inline constexpr int kPlayStateResult = 5;
} // namespace scene_registry

template <class Play> void playSceneBackground(CGameMain& game) {
    Play* play = Play::getSharedEngine();
    if (!play) return;
    if (play->m_nPlayState == scene_registry::kPlayStatePlaying) {
        game.m_pAudio->stopMusic();
        game.m_pAudio->pauseAllEffects();
        play->playPause(0);
    } else {
        game.m_pAudio->pauseMusic();
        game.m_pAudio->pauseAllEffects();
    }
}

template <class Play> void playSceneForeground(CGameMain& game) {
    Play* play = Play::getSharedEngine();
    if (!play) return;
    game.m_pAudio->resumeAllEffects();
    if (play->m_nPlayState == scene_registry::kPlayStatePlaying) {
        game.m_pAudio->stopMusic(); // the pause menu restarts the music when the player resumes
    } else if (play->m_nPlayState != scene_registry::kPlayStateResult) {
        game.m_pAudio->resumeMusic();
    }
}
