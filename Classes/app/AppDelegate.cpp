// Start-up and lifecycle events: the logo is the first scene; going to the background stops the frame
// loop and lets the play scene pause itself, and coming back restarts both.
#include "app/AppDelegate.h"

#include "app/GameMain.h"
#include "app/logo.h"

#include "engine/core/audio.h"
#include "engine/core/director.h"

namespace {
constexpr double kFrameSeconds = 1.0 / 60.0;
} // namespace

bool AppDelegate::onLaunched() {
    // The engine has already given the director its view; the game works in window pixels throughout.
    vk::Director& director = vk::Director::shared();
    director.setProjection2D();
    director.setAnimationInterval(kFrameSeconds);
    director.runWithScene(logo::scene(m_run));
    return true;
}

// The game state outlives the application; whoever watched its plays does not.
AppDelegate::~AppDelegate() {
    if (m_pGameMain) m_pGameMain->m_run.observer = nullptr;
}

// The game state exists from the first frame on; the checks cover an event that would come earlier.
void AppDelegate::onBackground() {
    vk::Director& director = vk::Director::shared();
    director.stopAnimation();
    if (m_pGameMain) m_pGameMain->gameSuspend();
    director.pause();
}

void AppDelegate::onForeground() {
    vk::Director& director = vk::Director::shared();
    director.startAnimation();
    if (m_pGameMain) m_pGameMain->gameResume();
    // Effects resume on every scene, not only during a play.
    vk::Audio::shared().resumeAllEffects();
    director.resume();
}

// Quitting from the window or the back key's question keeps what the player set since the last save.
void AppDelegate::onQuit() {
    if (m_pGameMain) m_pGameMain->GameSaveFile();
}
