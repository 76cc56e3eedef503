// The pause menu: the pause button (or the application going to the background) stops every sound,
// freezes the notes and the song clock and shows the way back into the play and three ways out: play
// again, the song list, the title. Continuing counts 3-2-1 over the frozen field, then the notes and the
// music go on exactly where they stopped, the song clock leaving out the time it stood still.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "engine/core/actions.h"
#include "engine/core/digit_label.h"
#include "engine/core/menu.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr const char* kButtonSound = "sound/button.ogg";
constexpr const char* kFeverSound = "sound/FeverBtn.ogg";
// Each number of the count-in, in the combo's digits at this size, lands from kCountGrowth times larger.
constexpr float kCountScale = 1.4f;
constexpr float kCountGrowth = 1.8f;
constexpr float kCountLandSeconds = 0.25f;
constexpr float kCountEase = 2.5f;
} // namespace

void CGamePlay::setPause() {
    m_pPauseLayer->removeAllChildren(true);
    CGameMain& game = *m_pGameMain;
    const vk::Size w = win();

    vk::Sprite* panel = vk::Sprite::create("image/bg_pause.png");
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(w.width / 2, w.height * 45 / 100);
    panel->setScale(game.getWidthScale(), game.getHeightScale());
    m_pPauseLayer->addChild(panel);
    for (const char* image : {"image/bg_select_light.png", "image/ui_font_pause.png"}) {
        vk::Sprite* sprite = vk::Sprite::create(image);
        sprite->setPosition(w.width / 2, w.height * 70 / 100);
        sprite->setScale(game.getHeightScale());
        m_pPauseLayer->addChild(sprite);
    }

    const float y = w.height * 45 / 100;
    vk::Menu* menu = buttonMenu(
        {
            {"continue", {w.width / 2, w.height * 57 / 100}, kPauseContinueTag},
            {"replay", {w.width * 35 / 100, y}, kPauseRetryTag},
            {"select", {w.width * 50 / 100, y}, kPauseSelectTag},
            {"home", {w.width * 65 / 100, y}, kPauseTitleTag},
        },
        &CGamePlay::pauseSelect);
    m_pPauseLayer->addChild(menu, 0, kPauseMenuTag);
}

void CGamePlay::btnPause(vk::Ref* sender) {
    m_pGameMain->m_pAudio->playEffect(kButtonSound);
    // During a continue's count-in the button pauses again.
    if (!m_bButtonLock && static_cast<vk::Node*>(sender)->tag() == kPauseButtonTag && !pauseMenuShown())
        playPause(0);
}

void CGamePlay::freezeField(bool frozen) {
    auto hold = [frozen](vk::Node* node) {
        if (!node) return;
        if (frozen)
            node->pause();
        else
            node->resume();
    };
    for (vk::Node* node : m_pEffectArray)
        hold(node);
    for (CNote* note : m_pNoteArray) {
        hold(note->m_pSprite.get());
        hold(note->m_pGuide.get());
        hold(note->m_pAttached.get());
    }
}

void CGamePlay::playPause(float dt) {
    (void)dt;
    if (m_bGameOver) return;
    m_pGameMain->m_pAudio->end();
    m_pPauseLayer->setVisible(true);
    showPointer(true);
    if (m_nResumeCount > 0) {
        // Paused again within the count-in: the field has not moved since the first pause.
        m_nResumeCount = 0;
        unschedule(&CGamePlay::scheduleResumeCount);
        showResumeCount();
    }
    if (m_bPaused) return; // the clock stopped at the first pause
    m_bPaused = 1;
    // A pause comes with the input, before this frame's step: the field last moved in the frame before.
    m_nPausedAtMs = m_nFrameMs;
    freezeField(true);
    unscheduleUpdate();
    // The wait for the result after the last note stands still with the field, or the result would come
    // up under the pause menu.
    if (m_bOverArmed && !m_bOverDone) unschedule(&CGamePlay::scheduleOver);
}

namespace {
// One number of the count-in, from the combo's digit strip, landing in the middle of the field.
vk::Sprite* countDigit(vk::Texture* strip, int number, vk::Size w) {
    char text[4];
    std::snprintf(text, sizeof text, "%d", number);
    const float cell = strip->size().width / vk::DigitLabel::kCells;
    vk::Sprite* digit = vk::Sprite::createWithTexture(
        strip, vk::Rect(float(vk::DigitLabel::cellOf(text[0])) * cell, 0, cell, strip->size().height));
    digit->setAnchorPoint({0.5f, 0.5f});
    digit->setPosition(w.width / 2, w.height * 55 / 100);
    m_pGameMain->setMainScale(digit, false);
    const float scale = digit->scale() * kCountScale;
    digit->setScale(scale * kCountGrowth);
    digit->setOpacity(0);
    digit->runAction(
        vk::Spawn::create({vk::EaseOut::create(vk::ScaleTo::create(kCountLandSeconds, scale), kCountEase),
                           vk::FadeIn::create(kCountLandSeconds)}));
    return digit;
}
} // namespace

void CGamePlay::continuePlay() {
    CGameMain& game = *m_pGameMain;
    // The full stop of the pause let every decoded sound go: decode them again now, not mid-song.
    game.m_pAudio->preloadMusic(m_bgmPath);
    for (const std::string& path : m_ppEffPath)
        if (!path.empty()) game.m_pAudio->preloadEffect(path);
    for (const char* sound : {kFeverSound, kButtonSound})
        game.m_pAudio->preloadEffect(sound);
    game.m_pAudio->playEffect(kButtonSound);
    m_pPauseLayer->setVisible(false);
    showPointer(false);
    m_nResumeCount = kResumeCounts;
    showResumeCount();
    schedule(&CGamePlay::scheduleResumeCount, kResumeCountInterval);
}

void CGamePlay::showResumeCount() {
    removeChildByTag(kResumeCountTag);
    if (m_nResumeCount > 0 && m_pComboNumSprite)
        addChild(countDigit(m_pComboNumSprite->texture(), m_nResumeCount, win()), kResumeCountTag,
                 kResumeCountTag);
}

void CGamePlay::scheduleResumeCount(float dt) {
    (void)dt;
    // A play that left or ended meanwhile does not go on.
    const bool gone = m_bDestroyed || m_nPlayState != kPlayStatePlaying;
    m_nResumeCount = gone ? 0 : m_nResumeCount - 1;
    showResumeCount();
    if (m_nResumeCount > 0) return;
    unschedule(&CGamePlay::scheduleResumeCount);
    if (!gone) resumePlay();
}

// The field and the frame step first move again in the next frame, and that frame's time is the first the
// song clock counts again, as it was at the start of the play.
void CGamePlay::resumePlay() {
    const int64_t now = nowMs();
    const int64_t stood = now - m_nPausedAtMs;
    m_nStartTimeMs += stood;
    m_nMusicStartMs += stood;
    for (CNote* note : m_pNoteArray)
        note->m_dSpawnMs += double(stood);
    if (m_bOverArmed && !m_bOverDone) {
        m_nOverDueMs += stood;
        schedule(&CGamePlay::scheduleOver, float(std::max<int64_t>(0, m_nOverDueMs - now)) / 1000);
    }
    freezeField(false);
    m_bPaused = 0;
    scheduleUpdate();
    m_pGameMain->m_pAudio->playMusicFrom(m_bgmPath, double(now - m_nMusicStartMs) / 1000);
}

void CGamePlay::pauseSelect(vk::Ref* sender) {
    switch (static_cast<vk::Node*>(sender)->tag()) {
    case kPauseContinueTag:
        if (pauseMenuShown()) continuePlay();
        break;
    case kPauseSelectTag:
        leavePlay(PlayExit::kSongList);
        break;
    case kPauseTitleTag:
        leavePlay(PlayExit::kTitle);
        break;
    case kPauseRetryTag:
        leavePlay(PlayExit::kRetry);
        break;
    default:
        break;
    }
}
