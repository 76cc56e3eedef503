// The two meters besides the score: the life gauge (a bar at the top left that flashes when low) and the
// fever meter in five stages of 100, whose button offers x2 to x5 from stage 2 on. A pressed button runs
// a fever: score gains multiplied for mul × 1000 + 3000 ms, another judgment line, light bars climbing
// both screen edges, and the icon draining as the time runs out. Auto play draws none of the fever.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "engine/core/actions.h"
#include "engine/core/director.h"

#include <algorithm>

namespace {
constexpr const char* kFeverSound = "sound/FeverBtn.ogg";
constexpr float kGaugeFlashPercent = 30; // at or below this the bar flashes
constexpr float kGaugeFrameDelay = 0.1f;
constexpr float kLitButtonDelay = 0.2f;
constexpr float kStageFiveDelay = 0.1f;
constexpr float kBarStepSeconds = 0.1f;
constexpr float kRunningFadeSeconds = 0.5f;
constexpr float kPopupSeconds = 0.5f;
constexpr float kPopupScale = 2;
constexpr float kPopupGrowth = 4;
constexpr int kStageFiveZ = 100;
// Heights of the side bars in percent of H, bottom (short) to top (long).
constexpr float kBarHeights[CGamePlay::kFeverBars] = {34.2f, 45, 54, 62, 68.5f, 74, 78.5f, 82.5f, 86};
constexpr int kSecondLightStart = 5; // the second light starts when the first reaches this bar

// A frame of the atlas with its width cut to `width`.
vk::SpriteFrame* cutFrame(vk::Texture* atlas, const vk::Rect& r, float width) {
    return vk::SpriteFrame::create(atlas, vk::Rect(r.origin.x, r.origin.y, width, r.size.height));
}
} // namespace

// Converts atlas size to screen size for a layout 512 units wide. Frame rectangles are already
// divided by the content scale, so the factor here cancels that: a 100-pixel frame in a 512-wide
// window is 100 × 1 at content scale 1 and 50 × 2 at content scale 2, the same width both times.
float CGamePlay::uiScale() {
    return m_pGameMain->m_winSize.width * vk::Director::shared().contentScaleFactor() / 512;
}

float CGamePlay::uiScaleY() {
    return m_pGameMain->m_winSize.height * vk::Director::shared().contentScaleFactor() / 384;
}

// The retain is handed straight to the autorelease pool, so the count ends up unchanged but the
// node outlives the removal until the pool drains. Both must come before removeFromParent, which
// may drop the last other reference.
void CGamePlay::removeUiLayer(vk::Node* node) {
    node->retain();
    node->autorelease(); // the callback removing it runs on it
    node->removeFromParent(true);
}

// ---- life gauge ----

void CGamePlay::setUiGauge(float gauge) {
    // The gauge is clamped and divided by 10 to give a percentage, so the flashing starts at a
    // gauge of 300. A gauge of 250 gives 25, a bar a quarter of the full width that flashes.
    const float p = std::clamp(gauge, 0.0f, kGaugeMax) / 10;
    m_pUiLayer->removeChildByTag(m_nTagGauge);
    vk::Texture* atlas = atlasTexture();
    // The sprite starts with an empty rectangle because the animation below supplies its picture,
    // even when there is only one frame. The top left anchor keeps the left end in place as the
    // bar shortens.
    vk::Sprite* bar = vk::Sprite::createWithTexture(atlas, vk::Rect());
    bar->setAnchorPoint({0, 1});
    bar->setPosition(win().width * 5.2f / 100, win().height * 99 / 100);
    bar->setTag(m_nTagGauge);
    bar->setScale(uiScale(), uiScaleY());
    m_pUiLayer->addChild(bar, 0, m_nTagGauge);

    // Frame 1 sets the full width for the flashing frames 2 and 3 too, so the bar's length does
    // not jump when it changes look.
    const float width = p * m_uiFrame[1].size.width / 100;
    std::vector<vk::SpriteFrame*> frames;
    if (p <= kGaugeFlashPercent) {
        frames = {cutFrame(atlas, m_uiFrame[2], width), cutFrame(atlas, m_uiFrame[3], width)};
    } else {
        frames = {cutFrame(atlas, m_uiFrame[1], width)};
    }
    bar->runAction(
        vk::RepeatForever::create(vk::Animate::create(vk::Animation::create(frames, kGaugeFrameDelay))));
}

// ---- fever meter ----

void CGamePlay::setUiGaugeFever(float value, bool feverMode) {
    // The meaning of value depends on the mode: the gathered gauge in the normal display, where
    // each 100 is a stage, but the percentage of time left during a fever, as feverCountdown
    // passes it.
    if (m_pGameMain->m_bAutoPlay) return;
    m_bFeverDrawMode = feverMode ? 1 : 0;
    // Once stage 5 is drawn the normal display stays until a reset or a fever.
    if (!feverMode && m_bFeverLevel[4]) return;

    auto swapJudgeLine = [this](const char* image) {
        m_pBgLayer->removeChildByTag(kJudgeLineTag);
        vk::Sprite* line = vk::Sprite::create(image);
        line->setAnchorPoint({0.5f, 0.5f});
        line->setPosition(win().width / 2, m_ptLaneBase.y);
        line->setScale(uiScale(), uiScaleY());
        m_pBgLayer->addChild(line, 0, kJudgeLineTag);
    };

    if (feverMode) {
        // This branch runs on every countdown step, so m_bFeverLook limits the swap of the
        // judgment line to the first one. The same flag later tells the normal display that there
        // is a fever look to undo.
        if (!m_bFeverLook) {
            swapJudgeLine("image/bg_line_1.png");
            m_bFeverLook = 1;
        }
        // Clearing the stage flags lets the normal display, and the button for each stage, be
        // built again once the fever is over.
        std::fill(std::begin(m_bFeverLevel), std::end(m_bFeverLevel), 0);
        const float g = m_fFeverGauge; // as it was when the fever started
        // The last countdown step has already zeroed the gauge and leaves here, so it draws no
        // fill. The fever look stays up until the next normal call takes it down.
        if (g <= 100) return;
        if (g <= 200)
            setFever1x(value);
        else if (g <= 300)
            setFever2x(value);
        else if (g < 400)
            setFever3x(value);
        else
            setFever4x(value);
        return;
    }

    // The first normal call after a fever restores the idle look. The running icon has to go
    // before the idle button is added, as both use m_nTagFeverBtn.
    if (m_bFeverLook) {
        m_pUiLayer->removeChildByTag(m_nTagFeverBtn);
        StopBackEffect();
        addIdleFeverButton();
        swapJudgeLine("image/bg_line.png");
        m_bFeverLook = 0;
    }
    const float v = value;
    // Each stage shows its own part of the gauge: 250 falls in the third, offers x3 and fills the
    // meter to 50 percent. Exactly 100 is still a full first stage, while exactly 200 opens the
    // third with an empty fill. In each later branch setPlayFeverBtn must run before the stage
    // flag is set, because it returns early on a set flag; this way the button is built once per
    // stage while the fill follows every call.
    if (v <= 100) {
        setFever1x(v);
        m_bFeverLevel[0] = 1;
    } else if (v < 200) {
        m_nFeverNext = 2;
        setPlayFeverBtn(1, false);
        setFever2x(v - 100);
        m_bFeverLevel[1] = 1;
    } else if (v < 300) {
        m_nFeverNext = 3;
        setPlayFeverBtn(2, false);
        setFever3x(v - 200);
        m_bFeverLevel[2] = 1;
    } else if (v < 400) {
        m_nFeverNext = 4;
        setPlayFeverBtn(3, false);
        setFever4x(v - 300);
        m_bFeverLevel[3] = 1;
    } else {
        m_nFeverNext = 5;
        setPlayFeverBtn(4, false);
        setFever5x(100);
        m_bFeverLevel[4] = 1;
    }
}

// The five stages draw the fill alike; the stage only decides which is called.
void CGamePlay::setFever1x(float percent) {
    // One sprite is reused for every redraw, taken off the layer and added again, so the array has
    // to keep it alive in between.
    if (m_pFeverSpriteArray.empty()) return;
    m_pUiLayer->removeChildByTag(m_nTagFever);
    vk::Sprite* fill = m_pFeverSpriteArray[0];
    fill->setAnchorPoint({0.5f, 0});
    fill->setPosition(m_fFeverBtnX, m_fFeverFillY);
    fill->setScale(uiScale());
    m_pUiLayer->addChild(fill, 0, m_nTagFever);
    const vk::Rect& k = m_uiFrame[m_bFeverDrawMode ? 10 : 8];
    const float h8 = m_uiFrame[8].size.height;
    if (percent <= 0) {
        fill->setTextureRect(vk::Rect(0, k.origin.y, 0, 0));
        return;
    }
    // The cut keeps the lower part of the frame, and the bottom anchor makes the fill rise from
    // below. With a frame 80 high, 25 percent gives a strip 20 high starting 60 below the frame's
    // top. The height comes from frame 8 in both modes.
    const float h = percent * h8 / 100;
    fill->setTextureRect(vk::Rect(k.origin.x, k.origin.y + h8 - h, k.size.width, h));
}

void CGamePlay::setFever2x(float percent) {
    setFever1x(percent);
}

void CGamePlay::setFever3x(float percent) {
    setFever1x(percent);
}

void CGamePlay::setFever4x(float percent) {
    setFever1x(percent);
}

void CGamePlay::setFever5x(float percent) {
    setFever1x(percent);
}

// ---- fever button ----

void CGamePlay::addIdleFeverButton() {
    // The idle button shares its tag with the lit one, so pressFeverButton can find it too; the
    // gauge test there is what keeps it from starting a fever.
    vk::Sprite* button = uiSprite(50);
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(m_fFeverBtnX, m_fFeverBtnY);
    button->setScale(uiScale());
    m_pUiLayer->addChild(button, 0, m_nTagFeverBtn);
}

// Returns the build-up to an empty first stage. The cleared flags also lift the block that
// setUiGaugeFever keeps after stage 5. The fever's own flag, timer and side bars are not touched.
void CGamePlay::resetFeverBuildUp() {
    m_nFeverNext = 1;
    m_fFeverGauge = 0;
    std::fill(std::begin(m_bFeverLevel), std::end(m_bFeverLevel), 0);
    for (int tag : {m_nTagFeverStage5, m_nTagFeverStage2, m_nTagFeverBtn, m_nTagFeverBtn + 1, m_nTagFever})
        m_pUiLayer->removeChildByTag(tag);
    addIdleFeverButton();
}

// Level is one less than the multiplier, so level 2 stands for x3 and shows frame 52. Unpressed,
// it builds the offer for a newly reached stage; pressed, it replaces the offer with the running
// fever. Level 0 and anything above 4 do nothing.
void CGamePlay::setPlayFeverBtn(int level, bool pressed) {
    if (level < 1 || level > 4) return;
    const vk::Vec2 at(m_fFeverBtnX, m_fFeverBtnY);
    auto place = [this, at](vk::Sprite* sprite, int z, int tag) {
        sprite->setAnchorPoint({0.5f, 0.5f});
        sprite->setPosition(at);
        sprite->setScale(uiScale());
        m_pUiLayer->addChild(sprite, z, tag);
    };
    auto loop = [this](vk::Sprite* sprite, std::initializer_list<int> ids, float delay) {
        std::vector<vk::SpriteFrame*> frames;
        for (int id : ids)
            frames.push_back(vk::SpriteFrame::create(atlasTexture(), m_uiFrame[id]));
        sprite->runAction(
            vk::RepeatForever::create(vk::Animate::create(vk::Animation::create(frames, delay))));
    };

    if (!pressed) {
        if (m_bFeverLevel[level]) return; // this stage has been drawn since the last reset
        m_pUiLayer->removeChildByTag(m_nTagFeverBtn);
        m_pUiLayer->removeChildByTag(m_nTagFeverBtn + 1);
        if (level == 1) place(uiSprite(7), 0, m_nTagFeverStage2);
        if (level == 4) {
            vk::Sprite* mark = uiSprite(8);
            place(mark, kStageFiveZ, m_nTagFeverStage5);
            loop(mark, {8, 9}, kStageFiveDelay);
        }
        vk::Sprite* lit = uiSprite(11);
        // The lit sprite takes the main button tag, which makes it the one pressFeverButton
        // measures; the multiplier icon gets the next tag.
        place(lit, m_nTagFeverBtn, m_nTagFeverBtn);
        loop(lit, {11, 12, 13, 14}, kLitButtonDelay);
        place(uiSprite(50 + level), 0, m_nTagFeverBtn + 1);
        feverNumeffect(level);
        return;
    }

    m_pGameMain->m_pAudio->playEffect(kFeverSound, false);
    for (int tag : {m_nTagFeverStage5, m_nTagFeverStage2, m_nTagFeverBtn, m_nTagFeverBtn + 1})
        m_pUiLayer->removeChildByTag(tag);
    m_fFeverBtnX = win().width * 92 / 100;
    m_fFeverBtnY = win().height * 57 / 100;
    for (int i = 0; i < kFeverBars; ++i) {
        const float y = win().height * kBarHeights[i] / 100;
        for (int side = 0; side < 2; ++side) {
            // The lowest bar uses frame 63 and higher ones count down. Tags place the right side
            // 10 after the left, so right bar 3 is m_nTagFeverBar + 13; feverBackEffect and
            // StopBackEffect rely on the same sum, and the sides stay apart only while kFeverBars
            // is at most 10.
            vk::Sprite* bar = uiSprite(63 - i);
            bar->setAnchorPoint({float(side), 0.5f});
            bar->setPosition(side == 0 ? -2 * win().width / 100 : 102 * win().width / 100, y);
            // Bars start invisible and are lit one after another by feverBackEffect.
            bar->setOpacity(0);
            bar->setScale(uiScale());
            m_pUiLayer->addChild(bar, -1, m_nTagFeverBar + side * 10 + i);
        }
    }
    schedule(&CGamePlay::feverBackEffect, kBarStepSeconds);
    feverNumeffect(level);
    vk::Sprite* running = uiSprite(50 + level);
    place(running, 0, m_nTagFeverBtn);
    running->runAction(vk::RepeatForever::create(vk::Spawn::create(
        {vk::FadeIn::create(kRunningFadeSeconds), vk::FadeOut::create(kRunningFadeSeconds)})));
}

void CGamePlay::feverNumeffect(int level) {
    vk::Sprite* popup = uiSprite(50 + level);
    popup->setAnchorPoint({0.5f, 0.5f});
    popup->setPosition(m_fFeverBtnX, m_fFeverBtnY);
    popup->setScale(kPopupScale);
    // The popup gets no tag, so the removals by tag pass it by and it takes itself off when its
    // sequence ends. It grows from scale 2 to 8, since ScaleBy multiplies.
    m_pUiLayer->addChild(popup, m_nTagFeverBtn + 2);
    popup->runAction(vk::Sequence::create({
        vk::Spawn::create(
            {vk::MoveTo::create(kPopupSeconds, {m_fFeverBtnX - win().width / 100, m_fFeverBtnY}),
             vk::ScaleBy::create(kPopupSeconds, kPopupGrowth), vk::FadeOut::create(kPopupSeconds)}),
        vk::CallNode::create([this](vk::Node* node) { removeUiLayer(node); }),
    }));
}

// Returns true only when this press starts a fever. The gauge must be above 100, the same limit at
// which setUiGaugeFever begins to offer a multiplier.
bool CGamePlay::pressFeverButton(vk::Vec2 point) {
    if (m_nPlayState != kPlayStatePlaying || m_pGameMain->m_bAutoPlay || m_bFeverOn || m_fFeverGauge <= 100)
        return false;
    auto* button = dynamic_cast<vk::Sprite*>(m_pUiLayer->childByTag(m_nTagFeverBtn));
    if (!button) return false;
    // The box is twice the image in each direction around its centre, whatever the sprite's scale.
    const vk::Vec2 at = button->position();
    const vk::Size size = button->textureRect().size;
    // A 40 by 40 image centred at (900, 300) accepts points from 860 to 940 across and 260 to 340
    // up.
    if (!vk::Rect(at.x - size.width, at.y - size.height, 2 * size.width, 2 * size.height).contains(point))
        return false;
    m_pUiLayer->removeChildByTag(m_nTagFeverBtn);
    m_pUiLayer->removeChildByTag(m_nTagFeverBtn + 1);
    m_bFeverOn = 1;
    // The multiplier on offer is fixed here for the whole fever: x3 gives 6000 ms and level 2.
    m_nFeverMul = m_nFeverNext;
    m_fFeverTimeMs = float(m_nFeverMul * 1000 + 3000);
    setPlayFeverBtn(m_nFeverMul - 1, true);
    return true;
}

// Does not check m_bFeverOn itself, so it should be called only during a fever.
void CGamePlay::feverCountdown(float dt) {
    const float total = float(m_nFeverMul * 1000 + 3000);
    // Because the percentage is taken first, the step that uses up the time still draws a
    // remainder, and the fever ends on the following call. With 10 ms of 6000 left and a 16 ms
    // step, it draws about 0.17 percent and leaves -6.
    float percent = m_fFeverTimeMs / total * 100; // before this frame's decrease
    m_fFeverTimeMs -= dt * 1000;
    if (percent <= 0) {
        m_fFeverGauge = 0;
        m_bFeverOn = 0;
        m_nFeverMul = 1;
        m_nFeverNext = 1;
        percent = 0;
    }
    if (percent > 100) percent = 100;
    setUiGaugeFever(percent, true);
}

// ---- side bars ----

void CGamePlay::feverBackEffect(float dt) {
    (void)dt;
    auto setBar = [this](int n, uint8_t opacity) {
        for (int side = 0; side < 2; ++side)
            if (vk::Node* bar = m_pUiLayer->childByTag(m_nTagFeverBar + side * 10 + n))
                bar->setOpacity(opacity);
    };
    const int last = kFeverBars - 1;
    // A light that reached the top on the previous step left its last bar lit, so that bar is
    // darkened before the light starts again from the bottom.
    if (m_nFeverBackWrapA == 1) {
        setBar(last, 0);
        m_nFeverBackWrapA = 0;
    } else if (m_nFeverBackWrapB == 1) {
        setBar(last, 0);
        m_nFeverBackWrapB = 0;
    }
    setBar(m_nFeverBackA, kFeverBarLit);
    if (m_nFeverBackA > 0) setBar(m_nFeverBackA - 1, 0);
    // Until the first light gets here the second one waits; afterwards both climb one bar per
    // step, the second five behind.
    if (m_nFeverBackA == kSecondLightStart) m_nFeverBackWait = 0;
    if (m_nFeverBackWait == 0) {
        setBar(m_nFeverBackB, kFeverBarLit);
        if (m_nFeverBackB > 0) setBar(m_nFeverBackB - 1, 0);
        m_nFeverBackB += 1;
    }
    m_nFeverBackA += 1;
    // With nine bars the two lights never reach the top on the same step, so one else-if is
    // enough: when the first wraps, the second moves on to bar 4.
    if (m_nFeverBackA == kFeverBars) {
        m_nFeverBackWrapA = 1;
        m_nFeverBackA = 0;
    } else if (m_nFeverBackB == kFeverBars) {
        m_nFeverBackWrapB = 1;
        m_nFeverBackB = 0;
    }
}

// Undoes what a pressed button set up. Besides removing the bars it rewinds both lights and makes
// the second wait again, so the next fever starts its climb from the bottom.
void CGamePlay::StopBackEffect() {
    unschedule(&CGamePlay::feverBackEffect);
    m_nFeverBackA = m_nFeverBackB = 0;
    m_nFeverBackWrapA = m_nFeverBackWrapB = 0;
    m_nFeverBackWait = 1;
    for (int i = 0; i < kFeverBars; ++i) {
        m_pUiLayer->removeChildByTag(m_nTagFeverBar + i);
        m_pUiLayer->removeChildByTag(m_nTagFeverBar + 10 + i);
    }
}
