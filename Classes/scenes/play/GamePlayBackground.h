// The play scene's part of the application going to the background and coming back, for any play class
// with getSharedEngine() (the live play or null), m_nPlayState and playPause(float). Going to the
// background mid-play stops the music and opens the pause menu, so the player comes back to it in
// silence; the music returns only through that menu. A play in another state (count-in, result) has its
// music paused and resumed, except on the result screen, whose music has ended.
#pragma once

#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "engine/core/audio.h"

template <class Play> void playSceneBackground(CGameMain& game) {
    Play* play = Play::getSharedEngine();
    if (!play) return;
    if (play->m_nPlayState == CGamePlay::kPlayStatePlaying) {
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
    if (play->m_nPlayState == CGamePlay::kPlayStatePlaying) {
        game.m_pAudio->stopMusic(); // the pause menu restarts the music when the player resumes
    } else if (play->m_nPlayState != CGamePlay::kPlayStateResult) {
        game.m_pAudio->resumeMusic();
    }
}
