// The select's touches: the first touch of each event drives one gesture at a time (turning the record,
// the dial, a jog swipe or the level knob), measured between consecutive events; the end of a touch
// snaps the turntable and the knob and carries out a jog swipe.
#include "scenes/select/GameSelect.h"

#include "app/GameMain.h"

#include <algorithm>
#include <cmath>

namespace {
// Gesture areas, as fractions of the window.
constexpr float kRecordRight = 0.47f;
constexpr float kDialLeft = 0.73f, kDialBottom = 0.62f, kDialWidth = 0.20f, kDialHeight = 0.20f;
constexpr float kJogLeft = 0.53f, kJogBottom = 0, kJogWidth = 0.16f, kJogHeight = 0.35f;

// A drag turns the record at one unit of speed per this many pixels of finger movement per event.
constexpr float kDragPixelsPerSpeed = 1.7f;
constexpr float kMaxDragSpeed = 16;
constexpr float kMaxDragSpeed1024 = 33;
// Dial and jog react to more than this many pixels between two events.
constexpr float kSwipePixels = 5;

bool inside(vk::Vec2 p, float left, float bottom, float width, float height) {
    return p.x >= left && p.x <= left + width && p.y >= bottom && p.y <= bottom + height;
}

// The knob's rectangle for hit tests: the image's own size, centred on the knob.
bool knobHit(const vk::Node* knob, vk::Vec2 at) {
    const vk::Size size = knob->contentSize();
    const vk::Vec2 p = knob->position();
    return vk::Rect(p.x - size.width / 2, p.y - size.height / 2, size.width, size.height).contains(at);
}

void clearTouchPoints() {
    for (vk::Vec2& p : m_pGameMain->m_touchPos)
        p = vk::Vec2();
}
} // namespace

void CGameSelect::setTouchPos(const vk::TouchSet& touches) {
    if (m_bBusy || m_bInputLocked) return;
    const size_t n = std::min<size_t>(touches.size(), CGameMain::kTouchPoints);
    for (size_t i = 0; i < n; ++i)
        m_pGameMain->m_touchPos[i] = touches[i]->location();
}

void CGameSelect::ccTouchesBegan(const vk::TouchSet& touches, vk::TouchEvent* event) {
    (void)event;
    setTouchPos(touches);
    if (m_bInputLocked) return;
    const vk::Vec2 p = m_pGameMain->m_touchPos[0];
    m_fTouchX = p.x;
    m_fTouchY = p.y;
    m_fSpinSpeed = kTapSpeed;
    m_bReleasePending = false;
    m_pGameMain->m_nTouchPhase = 1;
}

void CGameSelect::ccTouchesMoved(const vk::TouchSet& touches, vk::TouchEvent* event) {
    (void)event;
    if (m_bBusy) return;
    setTouchPos(touches);
    CGameMain& game = *m_pGameMain;
    const vk::Size w = win();
    const vk::Vec2 p = game.m_touchPos[0];
    bool claimed = false;

    if (p.x < w.width * kRecordRight && !m_bLpChanging) {
        if (vk::Node* light = m_pLayerBase->childByTag(kLightTag)) light->setScaleX(0);
        if (!m_bDragDial && !m_bDragJog && !m_bInputLocked && !m_bDragKnob) {
            if (vk::MenuItemImage* play = menuItem(kPlayTag)) play->setEnabled(false);
            const float limit = w.width == 1024 ? kMaxDragSpeed1024 : kMaxDragSpeed;
            float v = std::clamp((p.y - m_fTouchY) / kDragPixelsPerSpeed, -limit, limit);
            if (v > 0 && v < 1) v = 1;
            if (v < 0 && v > -1) v = -1;
            m_fSpinSpeed = v;
            songScroll(v, false);
            claimed = true;
            m_bDragRecord = true;
        }
    }

    if (inside(p, w.width * kDialLeft, w.height * kDialBottom, w.width * kDialWidth,
               w.height * kDialHeight) &&
        m_fTouchX != 0 && !claimed && !m_bDragRecord && !m_bDragJog && !m_bInputLocked && !m_bDragKnob) {
        const float dx = p.x - m_fTouchX;
        if (dx > kSwipePixels) {
            selectDial(1);
        } else if (dx < -kSwipePixels) {
            selectDial(0);
        }
        claimed = true;
        m_bDragDial = true;
    }

    const vk::MenuItemImage* home = menuItem(kHomeTag);
    if (!m_bLpChanging && home && home->isEnabled() &&
        inside(p, w.width * kJogLeft, w.height * kJogBottom, w.width * kJogWidth, w.height * kJogHeight) &&
        m_fTouchY != 0 && !claimed && !m_bDragDial && !m_bDragRecord && !m_bInputLocked && !m_bDragKnob) {
        const float dy = p.y - m_fTouchY;
        if (dy > kSwipePixels) {
            m_nJogDir = kJogUp;
        } else if (dy < -kSwipePixels) {
            m_nJogDir = kJogDown;
        }
        claimed = true;
        m_bDragJog = true;
    }

    vk::Node* knob = m_pLayerBase->childByTag(kKnobTag);
    if (knob && knobHit(knob, p) && !claimed) {
        const int nearest = nearestStop();
        if (!m_bDragDial && !m_bDragRecord && !m_bInputLocked && !m_bDragJog) {
            float stops[3];
            levelStops(stops);
            const float x = std::clamp(knob->position().x + (p.x - m_fTouchX), stops[0], stops[2]);
            changeLevel(nearest);
            knob->setPosition(x, knob->position().y);
            m_bDragKnob = true;
        }
    }

    m_bReleasePending = false;
    m_fTouchX = p.x;
    m_fTouchY = p.y;
    game.m_nTouchPhase = 2;
}

void CGameSelect::ccTouchesEnded(const vk::TouchSet& touches, vk::TouchEvent* event) {
    (void)touches, (void)event;
    if (m_bBusy) return;
    m_bDragRecord = m_bDragDial = m_bDragKnob = false;
    if (m_bDragJog) {
        selectJog(m_nJogDir);
        m_bDragJog = false;
    }
    AutoPosition();
    snapKnob(nearestStop());
    m_bReleasePending = true;
    m_pGameMain->m_nTouchPhase = 3;
    m_fTouchX = m_fTouchY = 0;
    clearTouchPoints();
}

void CGameSelect::ccTouchesCancelled(const vk::TouchSet& touches, vk::TouchEvent* event) {
    (void)touches, (void)event;
    m_pGameMain->m_nTouchPhase = 0;
    m_fTouchX = m_fTouchY = 0;
    clearTouchPoints();
}
