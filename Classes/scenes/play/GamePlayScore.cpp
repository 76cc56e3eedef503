// Score and combo on screen: the score and the maximum combo as digit sprites at the top of the field,
// the best score shown during the play, and the combo's pop-up after each judgment.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "engine/core/actions.h"
#include "engine/core/digit_label.h"

#include <cstdio>

namespace {
constexpr int kScoreStyle = 0;  // "image/ui_num_w.png", the result's counts' strip too
constexpr int kStripCells = 10; // digit strips hold 1, 2, ..., 9, 0
constexpr int kZeroCell = 9;
constexpr int kNumberTextMax = 16;    // "%d" of any int with its terminator
constexpr float kComboSpacing = 1.7f; // combo digits overlap: a cell advances by its width / this
constexpr float kComboFlatten = 0.6f;
constexpr float kComboGrowth = 1.3f;
constexpr float kComboGrowSeconds = 0.1f;
constexpr float kComboFadeSeconds = 0.02f;

int cellOf(char c) {
    return c < '1' ? kZeroCell : c - '1';
}

// Percent of the height the score line sits below 91 %, for the window sizes the art was tuned to.
float scoreLineDrop(vk::Size w) {
    if (w.width == 1280 && w.height == 800) return 0.5f;
    if (w.width == 1280 && w.height == 720) return 0.8f;
    if (w.width == 800 && w.height == 480) return 0.6f;
    return 0;
}
} // namespace

// The number is one digit label that changes in place, laid out as the display helpers lay out every
// number: digit i of n at rightX + advance × (i − n), each cell drawn at the height scale and advancing
// by its drawn width.
void CGamePlay::drawDigits(int tag, int number, float rightX) {
    auto* label = dynamic_cast<vk::DigitLabel*>(m_pUiLayer->childByTag(tag));
    if (!label) {
        label = m_pGameMain->makeNumberLabel(kScoreStyle, {0.5f, 0.5f},
                                             {rightX, win().height * (91 - scoreLineDrop(win())) / 100});
        if (!label) return;
        m_pUiLayer->addChild(label, 0, tag);
    }
    label->setNumber(number);
}

void CGamePlay::setPlayScore() {
    drawDigits(kScoreTag, m_nScore, win().width * 99 / 100);
}

void CGamePlay::setMaxCombo() {
    drawDigits(kMaxComboTag, m_nMaxCombo, win().width * 27 / 100);
}

void CGamePlay::SetBestScoreInPlayGame() {
    const vk::Size w = win();
    const float y = w.width == 1024 ? w.height * 97 / 100 : w.height * 97.1f / 100;
    m_pGameMain->setDrawNumber(m_pUiLayer, 4, m_nShownBestScore, {0.5f, 0.5f}, {w.width * 99 / 100, y}, 2);
}

void CGamePlay::showCombo(const CNote* note) {
    (void)note;
    if (m_nCombo > 1 && m_pComboNumSprite) {
        vk::Texture* strip = m_pComboNumSprite->texture();
        char text[kNumberTextMax];
        const int n = std::snprintf(text, sizeof text, "%d", m_nCombo);
        const float w = strip->size().width / kStripCells;
        const float s = m_pGameMain->getHeightScale();
        const float shift = n > 1 ? w / kComboSpacing * s * float(n) / 3 : 0;
        for (int i = 0; i < n; ++i) {
            m_pNoteLayer->removeChildByTag(kComboDigitTag + i);
            vk::Sprite* digit = vk::Sprite::createWithTexture(
                strip, vk::Rect(float(cellOf(text[i])) * w, 0, w, strip->size().height));
            digit->setAnchorPoint({0.5f, 0.5f});
            m_pGameMain->setMainScale(digit, false);
            digit->setScaleY(digit->scaleY() * kComboFlatten);
            digit->setPosition(win().width * 50 / 100 + w / kComboSpacing * float(i) * s - shift,
                               win().height * 70 / 100);
            m_pNoteLayer->addChild(digit, m_nCombo, kComboDigitTag + i);
            digit->runAction(vk::Sequence::create({
                vk::Spawn::create({vk::ScaleBy::create(kComboGrowSeconds, kComboGrowth),
                                   vk::FadeIn::create(kComboFadeSeconds)}),
                vk::CallNode::create([this](vk::Node* node) { removeNoteEffect(node); }),
            }));
        }
    } else if (m_nCombo == 0) {
        m_pNoteLayer->removeChildByTag(kComboDigitTag);
        if (!m_bFeverLook) resetFeverBuildUp();
    }
}
