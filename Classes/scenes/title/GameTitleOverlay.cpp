// The title's overlay, above the options page: the information picture with its two web links, the
// how-to-play picture, and the two confirmations before the player's results and settings are reset.
#include "scenes/title/GameTitle.h"

#include "app/GameMain.h"

#include "host/HostUrls.h"
#include "host/ZelkCommon.h"

#include "engine/base/log.h"

#include <functional>
#include <utility>

namespace {
constexpr const char* kButtonSound = "sound/button.ogg";

constexpr const char* kFirstResetQuestion = "All best scores and best ranks will be cleared.";
constexpr const char* kSecondResetQuestion = "Can not be canceled after initialization \nis complete.";
constexpr const char* kResetFont = "Verdana";
constexpr float kResetFontSize = 25; // at the design height; it follows the pop-up box's scale

// The share of a full picture's height that a 16:9 window shows at the width scale (576 of its 768
// rows): the part its art keeps the panel in.
constexpr float kPictureKeptShare = 0.75f;

// The link buttons' centres from the picture's centre, in picture pixels: at the design size they
// lie at 80 % of the width and at 30 % (store page) and 20 % (home page) of the height.
constexpr float kLinkOffsetX = 0.30f * 1024;
constexpr float kStoreLinkOffsetY = -0.20f * 768;
constexpr float kHomeLinkOffsetY = -0.30f * 768;

// The picture of a ShowInfoNHelp kind; null for a kind that has none.
const char* pictureOf(int kind) {
    switch (kind) {
    case CGameTitle::kInfoPicture:
        return "image/help_bg.png";
    case CGameTitle::kHelpPicture:
        return CGameMain::howToPlayImage();
    default:
        return nullptr;
    }
}
} // namespace

void CGameTitle::openOverlay() {
    m_pOverlayLayer->removeAllChildren();
    const vk::Size w = win();
    addImage(m_pOverlayLayer, "image/bg_black.png", {w.width / 2, w.height / 2}, true);
    m_pOverlayLayer->setVisible(true);
    setPageButtonsEnabled(false);
}

void CGameTitle::setPageButtonsEnabled(bool on) {
    if (auto* menu = static_cast<vk::Menu*>(m_pOptionLayer->childByTag(kOptionMenuTag))) menu->setEnabled(on);
    if (m_pMainMenu) m_pMainMenu->setEnabled(on);
}

void CGameTitle::ShowInfoNHelp(int kind) {
    const char* image = pictureOf(kind);
    if (!image) {
        vk::log("ShowInfoNHelp(%d): no such picture", kind);
        return;
    }
    openOverlay();
    const vk::Size w = win();
    const vk::Vec2 centre(w.width / 2, w.height / 2);
    vk::Sprite* picture = addImage(m_pOverlayLayer, image, centre, true, kOverlayPictureTag);
    // The pictures are full-screen art like the backgrounds: wider windows crop their top and bottom,
    // and their panels stay within what a 16:9 window keeps. Only a window wider still gets a smaller
    // picture, so that its panel is not cut.
    const float height = picture->contentSize().height;
    const float kept = height * kPictureKeptShare;
    if (kept > 0 && kept * picture->scaleY() > w.height) picture->setScale(w.height / kept);
    const float scale = picture->scaleY();

    // The close button sits beside the picture's upper third, whatever the picture's size.
    const float closeY = centre.y + height * scale / 3;
    vk::Menu* menu = vk::Menu::create({imageButton("image/bt_close", {w.width * 0.92f, closeY}, kCloseTag,
                                                   [this](vk::Ref*) { CloesHelpNInfoLayer(); })});
    if (kind == kInfoPicture) {
        // The links sit on the picture's link rows, so they move and scale with the picture.
        const auto link = [&](float offsetY, std::function<void()> open) {
            const vk::Vec2 at = centre + vk::Vec2(kLinkOffsetX, offsetY) * scale;
            vk::MenuItemImage* item = imageButton("image/btn_Url.png", "image/btn_Url.png", at, vk::kNoTag,
                                                  [open = std::move(open)](vk::Ref*) { open(); });
            item->setScale(scale);
            menu->addChild(item);
        };
        link(kStoreLinkOffsetY, [this] { GoToAppUrl(); });
        link(kHomeLinkOffsetY, [this] { GoToHomePage(); });
    }
    menu->setPosition(0, 0);
    menu->setKeyItem(static_cast<vk::MenuItemImage*>(menu->childByTag(kCloseTag))); // Enter closes
    m_pOverlayLayer->addChild(menu, 0, kOverlayMenuTag);
}

void CGameTitle::CloesHelpNInfoLayer() {
    m_pGameMain->m_pAudio->playEffect(kButtonSound);
    m_pOverlayLayer->setVisible(false);
    setPageButtonsEnabled(true);
}

void CGameTitle::ReviewOff() {
    CloesHelpNInfoLayer();
}

void CGameTitle::GoToHomePage() {
    ZelkCommon::openURL(HostUrls::homePage().c_str());
}

void CGameTitle::GoToAppUrl() {
    ZelkCommon::openURL(HostUrls::storePage().c_str());
}

// ---- data reset ----

void CGameTitle::ResetPopUp(int kind) {
    if (kind != 1 && kind != 2) {
        vk::log("ResetPopUp(%d): no such confirmation", kind);
        return;
    }
    openOverlay();
    const vk::Size w = win();
    addImage(m_pOverlayLayer, "image/pop_box.png", {w.width / 2, w.height / 2}, false, kOverlayPictureTag);

    vk::MenuItemImage::Callback onOk = [this](vk::Ref*) { GoSecondResetPopUp(); };
    if (kind == 2) onOk = [this](vk::Ref*) { ResetData(); };
    vk::MenuItemImage* cancel = imageButton("image/bt_cancel", {w.width * 0.65f, w.height * 0.35f},
                                            kCancelTag, [this](vk::Ref*) { CloesHelpNInfoLayer(); });
    vk::Menu* menu = vk::Menu::create({
        imageButton("image/bt_ok", {w.width * 0.35f, w.height * 0.35f}, kOkTag, std::move(onOk)),
        cancel,
    });
    menu->setPosition(0, 0);
    // On a keyboard the safe choice is lit first: Enter keeps the results unless the player moves to OK.
    menu->setKeyItem(cancel, true);
    m_pOverlayLayer->addChild(menu, 0, kOverlayMenuTag);

    // The box is scaled by the height; a fixed size would run past its sides on small screens.
    const float size = kResetFontSize * m_pGameMain->getHeightScale();
    vk::Label* text =
        vk::Label::create(kind == 1 ? kFirstResetQuestion : kSecondResetQuestion, kResetFont, size);
    text->setPosition(w.width / 2, w.height * 0.60f);
    m_pOverlayLayer->addChild(text, 0, kOverlayTextTag);
}

void CGameTitle::GoSecondResetPopUp() {
    ResetPopUp(2);
}

void CGameTitle::ResetData() {
    GameRecord& record = m_pGameMain->m_record;
    for (auto& lp : record.m_nBestScore)
        for (int32_t& score : lp)
            score = 0;
    for (auto& lp : record.m_nBestRate)
        for (int32_t& rate : lp)
            rate = GameRecord::kNeverPlayed;

    record.m_fBgmVolume = record.m_fEffVolume = 1.0f;
    m_pGameMain->m_pAudio->setMusicVolume(1.0f);
    m_pGameMain->m_pAudio->setEffectsVolume(1.0f);
    record.m_fBgmKnobX = record.m_fEffKnobX = m_fSliderRight;

    record.m_bVibration = 1;
    record.m_bShowPlayHelp = 1;
    record.m_bJogInfoSeen = 0;
    m_pGameMain->GameSaveFile();

    setOption();
    setLayerUi();
    CloesHelpNInfoLayer();
    titleStateCtrl(0);
}
