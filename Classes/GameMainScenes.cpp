// Scene switching and the background handling that depends on the play scene. The title and select
// classes are looked for here only, so each plugs in as it arrives; a state whose class is absent keeps
// the current scene.
#include "GameMain.h"

#include "GamePlay.h"

#include "engine/core/director.h"
#include "engine/core/log.h"

#if __has_include("GameTitle.h")
#include "GameTitle.h"
#define VK_HAVE_TITLE_SCENE 1
#endif
#if __has_include("GameSelect.h")
#include "GameSelect.h"
#define VK_HAVE_SELECT_SCENE 1
#endif

namespace {
constexpr float kFadeToMenu = 0.3f; // to the title and the song select
constexpr float kFadeToPlay = 0.1f; // short, so a retry feels immediate
constexpr vk::Color3 kFadeColour{0, 0, 0};
} // namespace

vk::Scene* CGameMain::newStateScene(int state) {
    switch (state) {
    case kStateTitle:
#ifdef VK_HAVE_TITLE_SCENE
        return CGameTitle::scene();
#else
        break;
#endif
    case kStateSelect:
#ifdef VK_HAVE_SELECT_SCENE
        return CGameSelect::scene();
#else
        break;
#endif
    case kStatePlay:
        return CGamePlay::scene();
    default:
        break;
    }
    return nullptr;
}

void CGameMain::changeState(int state) {
    m_pAudio->pauseMusic();
    if (state != kStateTitle && state != kStateSelect && state != kStatePlay) {
        vk::log("changeState(%d): no such state; the scene stays", state);
        return;
    }
    vk::Scene* scene = newStateScene(state);
    if (!scene) {
        vk::log("changeState(%d): this state has no scene yet; the scene stays", state);
        return;
    }
    m_nState = state;
    vk::Director& director = vk::Director::shared();
    if (state == kStateTitle && m_bSceneRunning != 1) {
        director.runWithScene(scene);
        return;
    }
    director.replaceSceneWithFade(state == kStatePlay ? kFadeToPlay : kFadeToMenu, scene, kFadeColour);
}

void CGameMain::gameSuspend() {
    CGamePlay* play = CGamePlay::getSharedEngine();
    if (!play) return;
    if (play->m_nPlayState == CGamePlay::kPlayStatePlaying) {
        m_pAudio->stopMusic();
        m_pAudio->pauseAllEffects();
        play->playPause(0);
    } else {
        m_pAudio->pauseMusic();
        m_pAudio->pauseAllEffects();
    }
}

void CGameMain::gameResume() {
    CGamePlay* play = CGamePlay::getSharedEngine();
    if (!play) return;
    m_pAudio->resumeAllEffects();
    if (play->m_nPlayState == CGamePlay::kPlayStatePlaying) {
        // The pause menu opened on suspend restarts the music when the player resumes.
        m_pAudio->stopMusic();
    } else if (play->m_nPlayState != CGamePlay::kPlayStateResult) {
        m_pAudio->resumeMusic();
    }
}
