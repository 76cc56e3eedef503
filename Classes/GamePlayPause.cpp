// The pause menu: the pause button (or the application going to the background) stops every sound,
// freezes the notes and the song clock and shows three ways out: play again, the song list, the title.
// A paused play is never continued.
#include "GamePlay.h"

#include "GameMain.h"

#include "engine/core/menu.h"

namespace {
// Fills m_pPauseLayer and moves the play in and out of its paused state. A press reaches btnPause,
// which hands over to playPause; that shows the layer, sets m_bPaused and holds the field through
// freezeField. The buttons built by setPause share one callback into pauseSelect, which tells them
// apart by tag and calls gamePlayDestroy before it changes state. setPause has to run before
// playPause, which only makes the layer visible.
constexpr const char* kButtonSound = "sound/button.ogg";

// The tag must be one that pauseSelect handles: with any other, a press would clear m_bPaused and
// do nothing more.
vk::MenuItemImage* pauseButton(const char* normal, const char* pressed, vk::Vec2 at, int tag,
                               vk::MenuItemImage::Callback fn) {
    vk::MenuItemImage* item = vk::MenuItemImage::create(normal, pressed, std::move(fn));
    item->setPosition(at);
    item->setTag(tag);
    item->setScale(m_pGameMain->getHeightScale());
    return item;
}
} // namespace

void CGamePlay::setPause() {
    // Emptied first, so that a second call replaces the panel and menu instead of stacking another
    // set.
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

    auto onPress = [this](vk::Ref* sender) { pauseSelect(sender); };
    const float y = w.height * 45 / 100;
    vk::Menu* menu = vk::Menu::create({
        pauseButton("image/btn_replay_off.png", "image/btn_replay_on.png", {w.width * 35 / 100, y},
                    kPauseRetryTag, onPress),
        pauseButton("image/btn_select_off.png", "image/btn_select_on.png", {w.width * 50 / 100, y},
                    kPauseSelectTag, onPress),
        pauseButton("image/btn_home_off.png", "image/btn_home_on.png", {w.width * 65 / 100, y},
                    kPauseTitleTag, onPress),
    });
    // With the menu at the origin, the buttons' window percentages hold as they stand.
    menu->setPosition(0, 0);
    m_pPauseLayer->addChild(menu, 0, kPauseMenuTag);
}

void CGamePlay::btnPause(vk::Ref* sender) {
    // Played before the test, so a refused press clicks too.
    m_pGameMain->m_pAudio->playEffect(kButtonSound);
    if (!m_bButtonLock && static_cast<vk::Node*>(sender)->tag() == kPauseButtonTag && !m_bPaused)
        playPause(0);
}

// Pausing a node holds its actions, so no flight reaches its finish callback meanwhile. The guide
// and the attached node may be null; the sprite may not.
void CGamePlay::freezeField() {
    for (vk::Node* node : m_pEffectArray)
        node->pause();
    for (CNote* note : m_pNoteArray) {
        note->m_pSprite->pause();
        if (note->m_pGuide) note->m_pGuide->pause();
        if (note->m_pAttached) note->m_pAttached->pause();
    }
}

void CGamePlay::playPause(float dt) {
    (void)dt;
    if (m_bGameOver) return;
    m_pGameMain->m_pAudio->end();
    m_pPauseLayer->setVisible(true);
    showPointer(true);
    // ProcUpdate also returns while this is set, so nothing spawns even if a step still arrives.
    m_bPaused = 1;
    freezeField();
    unscheduleUpdate();
}

void CGamePlay::pauseSelect(vk::Ref* sender) {
    m_bPaused = 0;
    CGameMain& game = *m_pGameMain;
    switch (static_cast<vk::Node*>(sender)->tag()) {
    case kPauseSelectTag:
        gamePlayDestroy();
        game.m_pAudio->playEffect(kButtonSound);
        goToSongList();
        break;
    case kPauseTitleTag:
        gamePlayDestroy();
        game.m_pAudio->playEffect(kButtonSound);
        game.changeState(CGameMain::kStateTitle);
        break;
    case kPauseRetryTag:
        gamePlayDestroy();
        // While this lock is set, btnPause refuses to pause.
        m_bButtonLock = 1;
        m_bRetrying = 1;
        schedule(&CGamePlay::scheduleRetryDelay, kRetryDelayInterval);
        game.m_pAudio->playEffect(kButtonSound);
        game.setPlaySongInfo(game.m_nPlaySong);
        game.changeState(CGameMain::kStatePlay);
        break;
    default:
        break;
    }
}
