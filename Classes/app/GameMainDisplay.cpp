// The display helpers: art made for a 1024 × 768 screen scaled to the real window, and whole numbers
// drawn as digit sprites cut from a strip image, or as a digit label laid out the same way.
#include "app/GameMain.h"

#include "engine/core/actions.h"
#include "engine/core/digit_label.h"
#include "engine/core/director.h"
#include "engine/base/log.h"
#include "engine/core/sprite.h"

#include <cstdio>

namespace {
constexpr float kDesignWidth = 1024;
constexpr float kDesignHeight = 768;

// Room for "%d" of any int with its terminator; the text is never longer.
constexpr int kNumberTextMax = 30;

constexpr int kFadingStyle = 3; // the song information's rank digits fade in
constexpr uint8_t kFadeStartOpacity = 10;
constexpr float kFadeSeconds = 0.5f;
constexpr float kFadeRate = 0.5f;

// The strip image of a number style; null for a style that has none.
const char* stripImage(int style) {
    switch (style) {
    case 0:
        return "image/ui_num_w.png";
    case 1:
        return "image/ui_font_re_big_num.png";
    case 3:
        return "image/ui_info_rank_num.png";
    case 4:
        return "image/ui_num_y.png";
    default:
        return nullptr;
    }
}
} // namespace

float CGameMain::getWidthScale() {
    return m_winSize.width / kDesignWidth * vk::Director::shared().contentScaleFactor();
}

float CGameMain::getHeightScale() {
    return m_winSize.height / kDesignHeight * vk::Director::shared().contentScaleFactor();
}

void CGameMain::setMainScale(vk::Node* node, bool byWidth) {
    node->setScale(node->scale() * (byWidth ? getWidthScale() : getHeightScale()));
}

void CGameMain::setDrawNumber(vk::Node* layer, int style, int number, vk::Vec2 anchor, vk::Vec2 position,
                              int unused) {
    (void)unused;
    const char* image = stripImage(style);
    if (!image) {
        vk::log("setDrawNumber: no digit strip for style %d; %d not drawn", style, number);
        m_nNumberDigits = 0;
        return;
    }
    char text[kNumberTextMax];
    const int len = std::snprintf(text, sizeof text, "%d", number);
    m_nNumberDigits = len;

    const float glyphScale = getHeightScale(); // as setMainScale(digit, false) below
    for (int i = 0; i < len; ++i) {
        vk::Sprite* digit = vk::Sprite::create(image);
        setMainScale(digit, false);
        const vk::Rect strip = digit->textureRect();
        const float cell = strip.size.width / vk::DigitLabel::kCells;
        digit->setTextureRect(
            vk::Rect(float(vk::DigitLabel::cellOf(text[i])) * cell, strip.origin.y, cell, strip.size.height));
        digit->setAnchorPoint(anchor);
        // The digit label's layout: the number ends one cell left of position.x, shifted in whole pixels.
        // The digits advance by a cell at the scale they are drawn at, so that they stay together on any
        // window shape; the width scale would spread them apart on a window wider than 4:3.
        digit->setPosition(position.x + vk::DigitLabel::digitOffset(i, len, cell * glyphScale), position.y);
        if (style == kFadingStyle) {
            digit->setOpacity(kFadeStartOpacity);
            digit->runAction(vk::EaseIn::create(vk::FadeIn::create(kFadeSeconds), kFadeRate));
        }
        layer->addChild(digit, kNumberZ, kNumberTag + i);
    }
}

vk::DigitLabel* CGameMain::makeNumberLabel(int style, vk::Vec2 anchor, vk::Vec2 position) {
    const char* image = stripImage(style);
    if (!image) {
        vk::log("makeNumberLabel: no digit strip for style %d", style);
        return nullptr;
    }
    vk::DigitLabel* label = vk::DigitLabel::create(image);
    label->setPosition(position);
    label->setDigitAnchor(anchor);
    label->setDigitScale(getHeightScale());                   // as setMainScale(digit, false)
    label->setAdvance(label->cellWidth() * getHeightScale()); // as setDrawNumber: digits stay together
    return label;
}

// The keyboard picture draws the default keys: a player who remapped them knows their own.
const char* CGameMain::howToPlayImage() {
    return vk::Director::shared().hasKeyboard() ? "image/howtoplay_keys.png" : "image/howtoplay.png";
}
