// The fixed parts of the play screen: the background with the judgment line, and the interface that no
// note owns (the start state of both meters, the fever icon's frame and button, the pause button, the
// best score), and the lane keys' letters for a keyboard player. The play's art is drawn for 512 × 384
// and stretched to the window.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "engine/core/director.h"
#include "engine/core/keys.h"
#include "engine/core/menu.h"

#include <algorithm>
#include <cmath>

namespace {
// The lane keys' letters: a faint white, in the band under the judgment line, as large as the design
// height makes them and never wider than most of a lane.
constexpr const char* kKeyLetterFont = "Verdana";
constexpr float kKeyLetterSize = 30; // pixels at a height of 768
constexpr float kKeyLetterDesignHeight = 768;
constexpr uint8_t kKeyLetterOpacity = 120;
constexpr float kKeyLetterDepth = 0.45f;    // the letters' centre: this share of the line's height
constexpr float kKeyLetterLaneShare = 0.8f; // of a lane's width at most
} // namespace

vk::Texture* CGamePlay::atlasTexture() const {
    if (auto* batch = dynamic_cast<vk::SpriteBatch*>(m_pUiLayer->childByTag(kAtlasBatchTag)))
        return batch->texture();
    return m_pNoteSprite ? m_pNoteSprite->texture() : nullptr;
}

vk::Sprite* CGamePlay::uiSprite(int frame) const {
    return vk::Sprite::createWithTexture(atlasTexture(), m_uiFrame[frame]);
}

vk::Sprite* CGamePlay::noteSprite(int frame) const {
    return vk::Sprite::createWithTexture(atlasTexture(), m_noteFrame[frame]);
}

vk::Sprite* CGamePlay::effectSprite(int frame) const {
    return vk::Sprite::createWithTexture(m_pNoteEffSprite ? m_pNoteEffSprite->texture() : nullptr,
                                         m_noteFrame[frame]);
}

void CGamePlay::setPlayBG() {
    const vk::Size w = win();
    // The room round the field, with its round lights: one scale for both axes, the one that covers the
    // window, so that the lights stay round on any shape.
    vk::Sprite* room = vk::Sprite::create("image/bg_512_room.png");
    room->setAnchorPoint({0.5f, 0.5f});
    room->setPosition(w.width / 2, w.height / 2);
    room->setScale(std::max(uiScale(), uiScaleY()));
    m_pBgLayer->addChild(room);
    vk::Sprite* background = vk::Sprite::create("image/bg_512.png");
    background->setAnchorPoint({0.5f, 0.5f});
    background->setPosition(w.width / 2, w.height / 2);
    background->setScale(uiScale(), uiScaleY());
    m_pBgLayer->addChild(background);
    addLaneLines();

    vk::Sprite* line = vk::Sprite::create("image/bg_line.png");
    line->setAnchorPoint({0.5f, 0.5f});
    line->setPosition(w.width / 2, m_ptLaneBase.y);
    line->setScale(uiScale(), uiScaleY());
    m_pBgLayer->addChild(line, 0, kJudgeLineTag);
    addKeyLetters();
}

// A newcomer at a keyboard learns the lanes from the field itself: each target shows its key underneath.
void CGamePlay::addKeyLetters() {
    m_pBgLayer->removeChildByTag(kKeyLettersTag);
    if (m_pGameMain->m_bAutoPlay || !vk::Director::shared().hasKeyboard()) return;
    const std::vector<vk::KeyCode>& keys = vk::keyBindings().lanesFor(m_nLine);
    if (keys.empty()) return;
    vk::Node* letters = vk::Node::create();
    const float size = kKeyLetterSize * win().height / kKeyLetterDesignHeight;
    const float widest = float(m_nLaneWidth) * kKeyLetterLaneShare;
    for (int lane = 0; lane < m_nLine && lane < int(keys.size()); ++lane) {
        vk::Label* letter = vk::Label::create(vk::keyLabel(keys[size_t(lane)]), kKeyLetterFont, size);
        const float width = letter->contentSize().width;
        if (width > widest) letter->setScale(widest / width);
        letter->setAnchorPoint({0.5f, 0.5f});
        letter->setPosition(m_lanes.Target(lane).x, m_ptLaneBase.y * kKeyLetterDepth);
        letter->setOpacity(kKeyLetterOpacity);
        letters->addChild(letter);
    }
    // Over the judgment line's glow, which the fever swaps at z-order 0.
    m_pBgLayer->addChild(letters, 1, kKeyLettersTag);
}

// The field's art serves every lane count, so the lanes themselves are drawn here, following the paths
// the notes fly: between two lanes, from the middle of their start points to the middle of their targets.
void CGamePlay::addLaneLines() {
    m_pBgLayer->removeChildByTag(kLaneLinesTag);
    vk::Node* lines = vk::Node::create();
    const float frameHeight = m_noteFrame[kLaneLineFrame].size.height;
    for (int k = 0; k + 1 < m_lanes.lanes && frameHeight > 0; ++k) {
        const vk::Vec2 bottom = (m_lanes.Target(k) + m_lanes.Target(k + 1)) * 0.5f;
        const vk::Vec2 top = (m_lanes.Start(k) + m_lanes.Start(k + 1)) * 0.5f;
        const vk::Vec2 along = top - bottom;
        vk::Sprite* line = noteSprite(kLaneLineFrame);
        line->setAnchorPoint({0.5f, 0});
        line->setPosition(bottom);
        line->setRotation(PlayRules::GuideRotationToward(bottom, top));
        line->setScale(uiScale() / 2, std::sqrt(along.x * along.x + along.y * along.y) / frameHeight);
        lines->addChild(line);
    }
    // Over the background, under the judgment line (which the fever swaps, always adding it last).
    m_pBgLayer->addChild(lines, 0, kLaneLinesTag);
    if (vk::Node* judgeLine = m_pBgLayer->childByTag(kJudgeLineTag)) m_pBgLayer->reorderChild(judgeLine, 0);
}

void CGamePlay::setPlayUI() {
    const vk::Size w = win();
    const bool autoPlay = m_pGameMain->m_bAutoPlay != 0;
    if (!autoPlay) {
        setUiGauge(m_fGauge);
        setUiGaugeFever(m_fFeverGauge, false); // an empty fill, placed by its next redraw
        m_fFeverBtnX = w.width * 92 / 100;
        m_fFeverBtnY = w.height * 57 / 100;
        vk::Sprite* frame = uiSprite(49);
        frame->setAnchorPoint({0.5f, 0.5f});
        frame->setPosition(m_fFeverBtnX, m_fFeverBtnY);
        frame->setScale(uiScale());
        m_pUiLayer->addChild(frame);
        m_fFeverFillY = m_fFeverBtnY - frame->contentSize().height * frame->scale() / 2;
        addIdleFeverButton();
    }

    vk::MenuItemImage* pause = vk::MenuItemImage::createWithSprites(
        uiSprite(28), uiSprite(29), [this](vk::Ref* sender) { btnPause(sender); });
    pause->setAnchorPoint({0, 1});
    pause->setPosition(0, w.height * 100 / 100);
    pause->setTag(kPauseButtonTag);
    // A badge: one scale for both axes, the smaller, so that it stays square in its corner on any shape.
    const float badgeScale = std::min(uiScale(), uiScaleY());
    pause->setScale(badgeScale);
    vk::Menu* menu = vk::Menu::create({pause});
    menu->setPosition(0, 0);
    m_pUiLayer->addChild(menu, 0, kPauseButtonMenuTag);

    SetBestScoreInPlayGame();
}
