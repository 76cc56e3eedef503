// The turntable: the record's covers on a circle centred on the middle of the left edge, turned by drags,
// coasting after a release and snapping the selected cover onto the centre line; and the record change,
// which throws the record off along a curve and brings the next one in from the other side.
#include "scenes/select/GameSelect.h"

#include "app/GameMain.h"

#include "engine/core/actions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr const char* kLpImage = "image/bg_lp_01.png";
constexpr const char* kLightImage = "image/bg_select_light.png";
constexpr const char* kSelectSound = "sound/select.ogg";

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiusDivisor = 2.7; // the circle's radius is the window width over this
constexpr double kCentredScale = 1.1;  // a cover on the centre line
constexpr double kMinScale = 0.8;      // the covers away from it
constexpr float kParked = -200;        // covers of other records wait off screen here
constexpr float kNoSearch = 1000;      // the nearest-slot search starts farther than any cover can be

constexpr float kLpRestX = 0.235f;
constexpr float kLightX = 0.38f;
constexpr float kLightScale = 0.4f;
constexpr float kLightSeconds = 0.3f;
// The record change: a nudge right, the throw along a curve past a corner, the entry from the other
// corner, and the settle back to rest.
constexpr float kLpNudgeX = 0.255f;
constexpr float kLpCurveX = 0.105f;
constexpr float kLpOffX = -0.245f;
constexpr float kLpOffTop = 1.70f;
constexpr float kLpOffBottom = -0.70f;
constexpr float kLpShortSeconds = 0.1f;
constexpr float kLpThrowSeconds = 0.3f;
// AutoPosition's push, and the stronger one of a 1024-wide window.
constexpr float kAutoPush = 5;
constexpr float kAutoPush1024 = 10;
} // namespace

void CGameSelect::setLP() {
    makeLp({win().width * kLpRestX, win().height / 2});
    makeLight();
}

vk::Sprite* CGameSelect::makeLp(vk::Vec2 at) {
    return addBase(kLpImage, at, kLpTag, 0, true);
}

void CGameSelect::makeLight() {
    vk::Sprite* light = vk::Sprite::create(kLightImage);
    light->setAnchorPoint({0.5f, 0.5f});
    light->setPosition(win().width * kLightX, win().height / 2);
    light->setScale(kLightScale);
    m_pGameMain->setMainScale(light, false);
    m_pLayerBase->addChild(light, 0, kLightTag);
    m_pLayerBase->reorderChild(light, kLightZ);
}

void CGameSelect::startStep() {
    schedule(&CGameSelect::update, kStepSeconds);
}

void CGameSelect::parkCovers() {
    for (int tag = 0; tag < m_nCoverCount; ++tag)
        if (vk::Node* cover = m_pLayerCover->childByTag(tag)) cover->setPosition(kParked, kParked);
}

void CGameSelect::songScroll(float delta, bool release) {
    CGameMain& game = *m_pGameMain;
    if (game.m_bSelectRestore) m_dAngle = game.m_fLpSaved[m_nLp];
    if (m_bLpChanging) return;
    const vk::Size w = win();
    const double midY = w.height / 2.0, radius = w.width / kRadiusDivisor;
    m_dAngle += delta / midY;

    parkCovers();
    const int n = m_nLpSongCount, base = baseOf(m_nLp);
    int nearest = -1;
    float nearestDistance = kNoSearch;
    for (int i = 0; i < n; ++i) {
        const double theta = m_dAngle + 2 * kPi * i / n;
        const double x = std::sin(theta) * radius, y = midY - std::cos(theta) * radius;
        m_fCoverX[i] = float(x);
        m_fCoverY[i] = float(y);
        const double off = y - midY;
        const double scale = std::max(kMinScale, kCentredScale - std::abs(off) / midY);
        // The covers lie along the radius; a cover straight above or below the centre stands upright.
        const double a = x != 0 ? std::atan(off / x) : std::copysign(kPi / 2, off);
        const double degrees = (x >= 0 ? -a : a) * 180 / kPi;
        if (vk::Node* cover = m_pLayerCover->childByTag(m_pSongOrder[base + i])) {
            cover->setScale(float(scale));
            cover->setPosition(m_fCoverX[i], m_fCoverY[i]);
            cover->setRotation(float(degrees));
            game.setMainScale(cover, false);
        }
        const float distance = std::abs(float(midY) - m_fCoverY[i]);
        if (m_fCoverX[i] > 0 && distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }

    if (nearest >= 0) {
        // A record of one song has no neighbour to measure against; the range waits for one that has.
        const int previous = (nearest + n - 1) % n;
        if (m_fSnapRange == 0 && previous != nearest)
            m_fSnapRange = std::abs(m_fCoverY[nearest] - m_fCoverY[previous]) / 2;
        if (nearest != m_nSlot && nearestDistance < m_fSnapRange) {
            game.m_pAudio->playEffect(kSelectSound);
            m_nSlot = nearest;
            setInfo(selectedSong());
            game.m_nSelectSlot = m_nSlot;
        }
    }

    if (release) {
        aimAt(m_nSlot);
        m_bReleasePending = false;
    }

    game.m_nSelectSaved = m_nSong;
    game.m_nCurSlot = m_nTargetSlot;
    game.m_fLpSaved[m_nLp] = float(m_dAngle);
    game.m_bSelectRestore = 1;
}

void CGameSelect::aimAt(int slot) {
    m_nTargetSlot = slot;
    // A positive speed moves the visible covers up: turn the target towards the centre line.
    const float d = m_fCoverY[m_nTargetSlot] - win().height / 2;
    if ((m_fSpinSpeed > 0 && d > 0) || (m_fSpinSpeed < 0 && d < 0)) m_fSpinSpeed = -m_fSpinSpeed;
}

double CGameSelect::angleTo(int slot) const {
    const int n = m_nLpSongCount > 0 ? m_nLpSongCount : 1;
    // A cover is on the centre line, on the visible half, at a quarter turn.
    const double turn = kPi / 2 - (m_dAngle + 2 * kPi * slot / n);
    return std::remainder(turn, 2 * kPi);
}

void CGameSelect::update(float dt) {
    (void)dt;
    if (m_pGameMain->m_nTouchPhase != 3 || m_fSpinSpeed == 0) return;
    if (m_fSpinSpeed >= -kSlowSpeed && m_fSpinSpeed <= kSlowSpeed) {
        // Keys can aim the snap more than one cover past the selection: the further the target, the faster
        // the turntable turns, so that it keeps up with presses as quick as fingers make them. The last
        // cover comes in at the snap's own speed.
        const int n = m_nLpSongCount > 0 ? m_nLpSongCount : 1;
        const int apart = std::abs(m_nTargetSlot - m_nSlot) % n;
        const int ahead = std::max(1, std::min(apart, n - apart));
        songScroll(m_fSpinSpeed * float(ahead * ahead), m_bReleasePending);
        // The target is home on the visible half only: a key can aim at a slot that starts on the hidden
        // half, straight across from the centre line.
        if (m_nTargetSlot < m_nLpSongCount && m_fCoverX[m_nTargetSlot] > 0 &&
            std::abs(m_fCoverY[m_nTargetSlot] - win().height / 2) < kSnapPixels) {
            m_fSpinSpeed = 0;
            if (vk::Node* light = m_pLayerBase->childByTag(kLightTag)) {
                // Back to the size it was made with; a drag had folded it to nothing.
                const float scale = kLightScale * m_pGameMain->getHeightScale();
                light->runAction(vk::Sequence::create({
                    vk::ScaleTo::create(kLightSeconds, scale),
                    vk::CallNode::create([this](vk::Node*) { ButtonArousal(); }),
                }));
            } else {
                ButtonArousal();
            }
        }
        return;
    }
    ButtonIsEnable();
    songScroll(m_fSpinSpeed, false);
    m_fSpinSpeed += m_fSpinSpeed > 0 ? -kCoastBrake : kCoastBrake;
}

void CGameSelect::AutoPosition() {
    if (m_fSpinSpeed != 0 || m_nTargetSlot >= m_nLpSongCount) return;
    const float off = m_fCoverY[m_nTargetSlot] - win().height / 2;
    if (std::abs(off) <= kSnapPixels) return;
    const float push = win().width == 1024 ? kAutoPush1024 : kAutoPush;
    m_fSpinSpeed = off < 0 ? -push : push;
}

// ---- record change ----

void CGameSelect::setJogUiAniEnd(vk::Node* jog) {
    (void)jog;
    m_pLayerBase->removeChildByTag(kLightTag);
    parkCovers();
    setLPMove();
    setJogUi();
}

void CGameSelect::setLPMove() {
    unschedule(&CGameSelect::update);
    ButtonIsEnable();
    saveCurLpSelectSong(m_nLp);
    if (m_nLpMoveDir == kLpMoveNext) {
        m_nLp = m_nLp + 1 < m_nLpTotal ? m_nLp + 1 : 0;
    } else if (m_nLpMoveDir == kLpMovePrevious) {
        m_nLp = m_nLp > 0 ? m_nLp - 1 : m_nLpTotal - 1;
    }
    m_nLpSongCount = m_pLpSongCounts[m_nLp];
    vk::Node* lp = m_pLayerBase->childByTag(kLpTag);
    if (!lp) return;
    const vk::Size w = win();
    const bool next = m_nLpMoveDir == kLpMoveNext;
    lp->runAction(vk::Sequence::create({
        vk::MoveTo::create(kLpShortSeconds, {w.width * kLpNudgeX, w.height / 2}),
        vk::CallNode::create([this, next](vk::Node* node) {
            if (next) {
                setLPMove_Out(node);
            } else {
                setLPMove_Out_Down(node);
            }
        }),
    }));
}

void CGameSelect::setLPMove_Out(vk::Node* lp) {
    const vk::Size w = win();
    lp->runAction(vk::Sequence::create({
        vk::BezierTo::create(kLpThrowSeconds, {w.width * kLpNudgeX, w.height / 2},
                             {w.width * kLpCurveX, w.height}, {w.width * kLpOffX, w.height * kLpOffTop}),
        vk::CallNode::create([this](vk::Node* node) { setLPMove_In(node); }),
    }));
}

void CGameSelect::setLPMove_Out_Down(vk::Node* lp) {
    const vk::Size w = win();
    lp->runAction(vk::Sequence::create({
        vk::BezierTo::create(kLpThrowSeconds, {w.width * kLpNudgeX, w.height / 2}, {w.width * kLpCurveX, 0},
                             {w.width * kLpOffX, w.height * kLpOffBottom}),
        vk::CallNode::create([this](vk::Node* node) { setLPMove_In_Down(node); }),
    }));
}

void CGameSelect::setLPMove_In(vk::Node* lp) {
    m_pLayerBase->removeChild(lp);
    const vk::Size w = win();
    vk::Sprite* entering = makeLp({w.width * kLpOffX, w.height * kLpOffBottom});
    entering->runAction(vk::Sequence::create({
        vk::MoveTo::create(kLpShortSeconds, {w.width * kLpNudgeX, w.height / 2}),
        vk::CallNode::create([this](vk::Node* node) { setLPMove_Ori(node); }),
    }));
}

void CGameSelect::setLPMove_In_Down(vk::Node* lp) {
    m_pLayerBase->removeChild(lp);
    const vk::Size w = win();
    vk::Sprite* entering = makeLp({w.width * kLpOffX, w.height * kLpOffTop});
    entering->runAction(vk::Sequence::create({
        vk::MoveTo::create(kLpShortSeconds, {w.width * kLpNudgeX, w.height / 2}),
        vk::CallNode::create([this](vk::Node* node) { setLPMove_Ori(node); }),
    }));
}

void CGameSelect::setLPMove_Ori(vk::Node* lp) {
    lp->runAction(vk::Sequence::create({
        vk::MoveTo::create(kLpShortSeconds, {win().width * kLpRestX, win().height / 2}),
        vk::CallNode::create([this](vk::Node* node) { setLPMove_End(node); }),
    }));
}

void CGameSelect::setLPMove_End(vk::Node* lp) {
    m_pLayerBase->removeChild(lp);
    makeLp({win().width * kLpRestX, win().height / 2});
    m_nLpMoveDir = kLpMoveNone;
    setJogUi();
    getCurLpSelectSong(m_nLp);
    setInfo(selectedSong());
    m_bLpChanging = false;
    songScroll(0, false);
    m_fSpinSpeed = kTapSpeed;
    makeLight();
    ButtonArousal();
    m_bInputLocked = false;
    startStep();
}
