// The display helpers: art made for a 1024 × 768 screen scaled to the real window, and whole numbers
// drawn as digit sprites cut from a strip image.
#include "GameMain.h"

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/sprite.h"

#include <cstdio>

namespace {
constexpr float kDesignWidth = 1024;
constexpr float kDesignHeight = 768;

// A strip holds the glyphs 1, 2, …, 9, 0 in ten equal cells.
constexpr int kStripCells = 10;
constexpr int kZeroCell = 9;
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

    const float widthScale = getWidthScale();
    for (int i = 0; i < len; ++i) {
        // '0' and the minus sign both show the 0 glyph.
        const int glyph = text[i] < '1' ? kZeroCell : text[i] - '1';
        vk::Sprite* digit = vk::Sprite::create(image);
        setMainScale(digit, false);
        const vk::Rect strip = digit->textureRect();
        const float cell = strip.size.width / kStripCells;
        digit->setTextureRect(vk::Rect(glyph * cell, strip.origin.y, cell, strip.size.height));
        digit->setAnchorPoint(anchor);
        // The number ends one cell left of position.x; the shift is whole pixels so digits stay sharp.
        const int shift = static_cast<int>(-(cell * len * widthScale));
        digit->setPosition(position.x + cell * i * widthScale + shift, position.y);
        if (style == kFadingStyle) {
            digit->setOpacity(kFadeStartOpacity);
            digit->runAction(vk::EaseIn::create(vk::FadeIn::create(kFadeSeconds), kFadeRate));
        }
        layer->addChild(digit, kNumberZ, kNumberTag + i);
    }
}
