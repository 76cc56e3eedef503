// The information panel of the selected song (its cover, the best rank letter and the best score) and the
// two help overlays: the guide to the controls on a first visit, and how to play before the first play.
#include "scenes/select/GameSelect.h"

#include "app/GameMain.h"
#include "app/PlayStart.h"

#include "engine/core/actions.h"

#include <algorithm>

namespace {
constexpr const char* kButtonSound = "sound/button.ogg";

constexpr float kPanelX = 0.99f, kPanelY = 0.49f;
constexpr float kPanelCoverY = 0.535f;
constexpr float kCaptionX = 0.77f, kCaptionY = 0.46f;
constexpr float kRankX = 0.95f, kRankY = 0.425f;
constexpr float kScoreX = 0.73f, kScoreY = 0.42f;
constexpr int kScoreStyle = 3; // fades in with the panel
constexpr uint8_t kFadeStartOpacity = 10;
constexpr float kFadeSeconds = 0.5f;
constexpr float kFadeRate = 0.5f;
constexpr int kPanelZ = 1, kPanelLightZ = 2, kPanelCoverZ = 3, kCaptionZ = 4, kRankZ = 5;
// The panel's round pieces, centred on these points of its 410 x 190 art (from its top left).
constexpr float kPanelArtWidth = 410, kPanelArtHeight = 190;
constexpr vk::Vec2 kRecordMarkAt{96, 60}, kRankWellAt{369, 145};

constexpr float kCloseX = 0.92f, kCloseY = 0.80f, kCloseY480 = 0.83f, kGuideCloseY = 0.90f;

void fadeIn(vk::Node* node) {
    node->setOpacity(kFadeStartOpacity);
    node->runAction(vk::EaseIn::create(vk::FadeIn::create(kFadeSeconds), kFadeRate));
}

// The stored best rate is the result's accuracy truncated to a whole percent. The result ranks the
// accuracy itself (S from 96, A above 86, B above 66, C above 41, D above 1), so a stored r stands for any
// accuracy in [r, r + 1): each letter starts at its whole threshold, which gives the result's letter for
// every stored value except 86, 66, 41 and 1, where only an accuracy of exactly that value ranked one
// letter lower on the result. Never played (-1) shows no letter.
struct PanelRank {
    int from;
    const char* image;
};
constexpr PanelRank kPanelRanks[] = {
    {96, "image/ui_info_font_s.png"}, {86, "image/ui_info_font_a.png"}, {66, "image/ui_info_font_b.png"},
    {41, "image/ui_info_font_c.png"}, {1, "image/ui_info_font_d.png"},  {0, "image/ui_info_font_f.png"},
};
} // namespace

const char* CGameSelect::rankImageOf(int bestRate) {
    for (const PanelRank& rank : kPanelRanks)
        if (bestRate >= rank.from) return rank.image;
    return nullptr;
}

void CGameSelect::setInfo(int song) {
    CGameMain& game = *m_pGameMain;
    const vk::Size w = win();
    for (int tag = kPanelTag; tag <= kRankWellTag; ++tag)
        m_pLayerBase->removeChildByTag(tag);
    for (int i = 0; i < game.m_nNumberDigits; ++i)
        m_pLayerBase->removeChildByTag(CGameMain::kNumberTag + i);
    game.m_nNumberDigits = 0;
    m_nSong = song;

    // The bests of the song's own row; an empty slot has none to show.
    const bool known = hasSong(song);
    const int lp = PlayStart::LpOf(song), slot = PlayStart::SlotOf(song);
    const bool row = known && lp < GameRecord::kLps && slot < GameRecord::kSlots;
    const int bestRate = row ? game.m_record.m_nBestRate[lp][slot] : GameRecord::kNeverPlayed;
    const int bestScore = row ? game.m_record.m_nBestScore[lp][slot] : 0;

    vk::Sprite* caption = vk::Sprite::create("image/ui_info_font_best.png");
    caption->setPosition(w.width * kCaptionX, w.height * kCaptionY);
    game.setMainScale(caption, false);
    fadeIn(caption);
    const char* rankImage = rankImageOf(bestRate);
    vk::Sprite* rank = vk::Sprite::create(rankImage ? rankImage : "image/ui_info_font_f.png");
    if (!rankImage) rank->setTextureRect(vk::Rect()); // no letter
    rank->setPosition(w.width * kRankX, w.height * kRankY);
    game.setMainScale(rank, false);
    fadeIn(rank);

    if (vk::Menu* menu = buttonMenu()) {
        if (vk::Node* old = menu->childByTag(kPlayTag)) menu->removeChild(old);
        vk::MenuItemImage* play = makePlayItem();
        play->setEnabled(known);
        menu->addChild(play);
    }

    const vk::Vec2 panelAt(w.width * kPanelX, w.height * kPanelY);
    vk::Sprite* panel = vk::Sprite::create("image/ui_info_blue.png");
    vk::Sprite* light = vk::Sprite::create("image/ui_info_blue_light.png");
    for (vk::Sprite* s : {panel, light}) {
        s->setAnchorPoint({1, 0.5f});
        s->setPosition(panelAt);
    }
    const vk::Node* coverSprite = m_pLayerCover->childByTag(song);
    const auto* source = dynamic_cast<const vk::Sprite*>(coverSprite);
    vk::Sprite* cover = vk::Sprite::createWithTexture(source && known ? source->texture() : nullptr);
    for (vk::Sprite* s : {panel, light, cover})
        s->setScale(game.getWidthScale(), game.getHeightScale());
    cover->setAnchorPoint({1, 0.5f});
    cover->setPosition(panelAt.x, w.height * kPanelCoverY);
    fadeIn(cover);

    m_pLayerBase->addChild(panel, kPanelZ, kPanelTag);
    // The panel stretches with the window; its round pieces keep their centres on it but take one scale,
    // the letter's for its well, so they stay round.
    const auto onPanel = [&](const char* image, vk::Vec2 at, float scale, int tag) {
        vk::Sprite* piece = vk::Sprite::create(image);
        piece->setPosition(panelAt.x - (kPanelArtWidth - at.x) * game.getWidthScale(),
                           panelAt.y + (kPanelArtHeight / 2 - at.y) * game.getHeightScale());
        piece->setScale(scale);
        m_pLayerBase->addChild(piece, kPanelZ, tag);
    };
    onPanel("image/ui_info_record.png", kRecordMarkAt, std::min(game.getWidthScale(), game.getHeightScale()),
            kRecordMarkTag);
    onPanel("image/ui_info_rank_well.png", kRankWellAt, game.getHeightScale(), kRankWellTag);
    m_pLayerBase->addChild(light, kPanelLightZ, kPanelLightTag);
    m_pLayerBase->addChild(cover, kPanelCoverZ, kPanelCoverTag);
    m_pLayerBase->addChild(caption, kCaptionZ, kBestCaptionTag);
    m_pLayerBase->addChild(rank, kRankZ, kRankTag);
    game.setDrawNumber(m_pLayerBase, kScoreStyle, bestScore, {0.5f, 0.5f},
                       {w.width * kScoreX, w.height * kScoreY}, 2);
}

// ---- overlays ----

void CGameSelect::ShowInfoNHelp() {
    CGameMain& game = *m_pGameMain;
    m_bBusy = true;
    if (vk::Menu* menu = buttonMenu()) menu->setEnabled(false);
    game.m_record.m_bShowPlayHelp = 0;
    m_pLayerHelp->removeAllChildren();
    const vk::Size w = win();

    vk::Sprite* black = vk::Sprite::create("image/bg_black.png");
    black->setPosition(w.width / 2, w.height / 2);
    game.setMainScale(black, true);
    m_pLayerHelp->addChild(black);
    vk::Sprite* page = vk::Sprite::create(CGameMain::howToPlayImage());
    page->setPosition(w.width / 2, w.height / 2);
    float scale = game.getWidthScale();
    // The page is a full-screen picture whose panel keeps to the middle three quarters of its height, so
    // it may run past the top and bottom of a wide window; only a window too wide for the panel shrinks it.
    constexpr float kPanelShare = 0.75f;
    const float height = page->contentSize().height;
    if (height > 0 && kPanelShare * height * scale > w.height) scale = w.height / (kPanelShare * height);
    page->setScale(scale);
    m_pLayerHelp->addChild(page, 0, kHowToPlayTag);

    vk::MenuItemImage* close =
        vk::MenuItemImage::create("image/bt_close_off.png", "image/bt_close_on.png",
                                  [this](vk::Ref* sender) { CloesHelpNInfoLayer(sender); });
    close->setTag(kCloseTag);
    close->setPosition(w.width * kCloseX, w.height * (w.width == 480 ? kCloseY480 : kCloseY));
    game.setMainScale(close, false);
    vk::Menu* menu = vk::Menu::create({close});
    menu->setKeyItem(close); // Enter closes
    menu->setPosition(0, 0);
    m_pLayerHelp->addChild(menu, 0, kHelpMenuTag);
    m_pLayerHelp->setVisible(true);
}

void CGameSelect::ShowJogInfo() {
    CGameMain& game = *m_pGameMain;
    m_bBusy = true;
    if (vk::Menu* menu = buttonMenu()) menu->setEnabled(false);
    m_pLayerHelp->removeAllChildren();
    const vk::Size w = win();
    // The callouts point at controls placed by fractions of the window; scaled by the width alone they
    // would run into each other and past the bottom edge on windows wider than 4:3.
    const float scale = std::min(game.getWidthScale(), game.getHeightScale());
    const struct {
        const char* image;
        float x, y;
        vk::Vec2 anchor;
        bool backdrop;
    } pieces[] = {
        {"image/bg_black.png", 0.5f, 0.5f, {0.5f, 0.5f}, true},
        {"image/info_jog.png", 0.83f, 0.72f, {0.5f, 0.5f}, false},
        {"image/info_lp.png", 0.60f, 0.17f, {1, 0.5f}, false},
        {"image/info_speed.png", 0.805f, 0.245f, {0.5f, 1}, false},
        {"image/info_spin.png", 0.38f, 0.5f, {0.5f, 0.5f}, false},
    };
    for (const auto& piece : pieces) {
        vk::Sprite* sprite = vk::Sprite::create(piece.image);
        sprite->setAnchorPoint(piece.anchor);
        sprite->setPosition(w.width * piece.x, w.height * piece.y);
        if (piece.backdrop) {
            game.setMainScale(sprite, true);
        } else {
            sprite->setScale(scale);
        }
        m_pLayerHelp->addChild(sprite);
    }
    vk::MenuItemImage* close =
        vk::MenuItemImage::create("image/bt_close_off.png", "image/bt_close_on.png",
                                  [this](vk::Ref* sender) { CloesHelpNInfoLayer(sender); });
    close->setTag(kCloseTag);
    close->setPosition(w.width * kCloseX, w.height * kGuideCloseY);
    close->setScale(scale);
    vk::Menu* menu = vk::Menu::create({close});
    menu->setKeyItem(close); // Enter closes
    menu->setPosition(0, 0);
    m_pLayerHelp->addChild(menu, 0, kHelpMenuTag);
    m_pLayerHelp->setVisible(true);
}

void CGameSelect::CloesHelpNInfoLayer(vk::Ref* sender) {
    (void)sender;
    CGameMain& game = *m_pGameMain;
    if (vk::Menu* menu = buttonMenu()) menu->setEnabled(true);
    m_bBusy = false;
    game.m_pAudio->playEffect(kButtonSound);
    m_pLayerHelp->setVisible(false);
    m_pLayerHelp->removeAllChildren();
    game.m_record.m_bJogInfoSeen = 1;
    // Saved now: a play started next reloads the record from the file before this scene saves it.
    game.GameSaveFile();
}
