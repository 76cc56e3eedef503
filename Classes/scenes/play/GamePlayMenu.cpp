// The button menus of the pause and of the result screen: the same buttons, and the same three ways out
// of the play, to the song list, to the title or into the same song again.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "engine/core/menu.h"

#include <string>
#include <vector>

namespace {
constexpr const char* kButtonSound = "sound/button.ogg";
} // namespace

vk::Menu* CGamePlay::buttonMenu(std::initializer_list<MenuButton> buttons,
                                void (CGamePlay::*onPress)(vk::Ref*)) {
    std::vector<vk::MenuItemImage*> items;
    for (const MenuButton& button : buttons) {
        const std::string image = std::string("image/btn_") + button.name;
        vk::MenuItemImage* item =
            vk::MenuItemImage::create(image + "_off.png", image + "_on.png",
                                      [this, onPress](vk::Ref* sender) { (this->*onPress)(sender); });
        item->setPosition(button.at);
        item->setTag(button.tag);
        m_pGameMain->setMainScale(item, false);
        items.push_back(item);
    }
    vk::Menu* menu = vk::Menu::create();
    for (vk::MenuItemImage* item : items)
        menu->addChild(item);
    menu->setPosition(0, 0);
    return menu;
}

void CGamePlay::leavePlay(PlayExit way) {
    CGameMain& game = *m_pGameMain;
    game.m_pAudio->playEffect(kButtonSound);
    gamePlayDestroy();
    switch (way) {
    case PlayExit::kSongList:
        goToSongList();
        break;
    case PlayExit::kTitle:
        game.changeState(CGameMain::kStateTitle);
        break;
    case PlayExit::kRetry:
        m_bButtonLock = 1;
        m_bRetrying = 1;
        schedule(&CGamePlay::scheduleRetryDelay, kRetryDelayInterval);
        game.setPlaySongInfo(game.m_nPlaySong);
        game.changeState(CGameMain::kStatePlay);
        break;
    }
}
