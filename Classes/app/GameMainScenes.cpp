// Scene switching and the background handling, through the registrations of the main scenes
// (GameMainScenes.h tells how a scene registers).
#include "app/GameMainScenes.h"

#include "app/GameMain.h"

#include "engine/core/director.h"
#include "engine/base/log.h"

namespace {
constexpr float kFadeToMenu = 0.3f; // to the title and the song select
constexpr float kFadeToPlay = 0.1f; // short, so a retry feels immediate
constexpr vk::Color3 kFadeColour{0, 0, 0};

// Every main scene, in the order the background and foreground hooks run.
const SceneRegistration* const kScenes[] = {&scene_registry::kTitle, &scene_registry::kSelect,
                                            &scene_registry::kPlay};
} // namespace

const SceneRegistration* scene_registry::of(int state) {
    switch (state) {
    case CGameMain::kStateTitle:
        return &kTitle;
    case CGameMain::kStateSelect:
        return &kSelect;
    case CGameMain::kStatePlay:
        return &kPlay;
    default:
        return nullptr;
    }
}

vk::Scene* CGameMain::newStateScene(int state) {
    const SceneRegistration* scene = scene_registry::of(state);
    return scene ? scene->make() : nullptr;
}

void CGameMain::changeState(int state) {
    m_pAudio->pauseMusic();
    if (!scene_registry::of(state)) {
        vk::log("changeState(%d): no such state; the scene stays", state);
        return;
    }
    // Desktop windows change size: each new scene is laid out for the window as it is now.
    m_winSize = vk::Director::shared().layoutForWindow();
    vk::Scene* scene = newStateScene(state);
    m_nState = state;
    vk::Director& director = vk::Director::shared();
    if (state == kStateTitle && m_bSceneRunning != 1) {
        director.runWithScene(scene);
        return;
    }
    director.replaceSceneWithFade(state == kStatePlay ? kFadeToPlay : kFadeToMenu, scene, kFadeColour);
}

void CGameMain::gameSuspend() {
    for (const SceneRegistration* scene : kScenes)
        if (scene->background) scene->background(*this);
}

void CGameMain::gameResume() {
    for (const SceneRegistration* scene : kScenes)
        if (scene->foreground) scene->foreground(*this);
}
