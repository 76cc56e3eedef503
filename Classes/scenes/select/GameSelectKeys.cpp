// The select on a keyboard. Each key stands for a gesture or a button and goes through its code: Up and
// Down aim the snap a release ends in at the next cover above or below, Left and Right put the level knob
// on the next stop as the end of a knob drag does, Page Up and Page Down are a jog swipe up (the next
// record) and down (the previous one), Tab turns the auto/manual dial to the other side as a swipe on it
// does, Enter presses play and the back key (Escape) home. A key is refused
// where its gesture or button would be: while an overlay is open or a play starts, during a record change,
// and, for the jog, home and play, while the turntable coasts.
#include "scenes/select/GameSelect.h"

#include "app/GameMain.h"

#include "engine/core/keys.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr int kTopStop = 2; // the level knob's stops are 0, 1 and 2

// Whether an item exists and takes presses.
bool pressable(const vk::Menu* menu, const vk::MenuItemImage* item) {
    return menu && menu->isEnabled() && item && item->isEnabled() && item->isVisible();
}
} // namespace

bool CGameSelect::keyPressed(vk::KeyCode key) {
    namespace keys = vk::keys;
    if (keys::isEnter(key)) {
        if (!m_bBusy && pressable(buttonMenu(), menuItem(kPlayTag))) menuItem(kPlayTag)->activate();
        return true;
    }
    switch (key) {
    case keys::kUp:
        turnOneSlot(+1);
        return true;
    case keys::kDown:
        turnOneSlot(-1);
        return true;
    case keys::kRight:
        moveKnob(+1);
        return true;
    case keys::kLeft:
        moveKnob(-1);
        return true;
    case keys::kPageUp:
        swipeJog(kJogUp);
        return true;
    case keys::kPageDown:
        swipeJog(kJogDown);
        return true;
    case keys::kTab:
        turnDial();
        return true;
    default:
        return false;
    }
}

void CGameSelect::keyBackClicked() {
    if (auto* menu = static_cast<vk::Menu*>(m_pLayerHelp->childByTag(kHelpMenuTag))) {
        auto* close = static_cast<vk::MenuItemImage*>(menu->childByTag(kCloseTag));
        if (pressable(menu, close)) close->activate();
        return;
    }
    if (!m_bBusy && pressable(buttonMenu(), menuItem(kHomeTag))) menuItem(kHomeTag)->activate();
}

int CGameSelect::restingSlot() const {
    // A snap under way has chosen its target; a coast or a pending release has not yet, and the
    // turntable at rest may hold a target a cancelled touch left behind.
    const bool snapping = m_pGameMain->m_nTouchPhase == 3 && !m_bReleasePending && m_fSpinSpeed != 0 &&
                          std::abs(m_fSpinSpeed) <= kSlowSpeed;
    return snapping ? m_nTargetSlot : m_nSlot;
}

void CGameSelect::turnOneSlot(int step) {
    if (m_bBusy || m_bInputLocked || m_bLpChanging || m_nLpSongCount <= 0) return;
    const int n = m_nLpSongCount;
    const int to = ((restingSlot() + step) % n + n) % n;
    // A press during a snap moves on from where the snap is going; the turntable speeds up to keep up
    // (GameSelectTurntable.cpp). The target stays on the near half of the circle from the selection, so
    // that the shorter way round is the way the keys point: only a burst of presses far quicker than the
    // turntable can show would take it further, and the presses past that are not taken.
    const int reach = std::max(1, (n - 1) / 2);
    const int apart = std::abs(to - m_nSlot) % n;
    if (std::min(apart, n - apart) > reach) return;
    // The slow phase of the timed step: it turns towards the target, selects each cover that comes to the
    // centre line on the way and snaps the target there, as after a release. A coast stops, as under a
    // finger. The way to turn is the shorter way round to the target, wherever the turntable is now.
    m_nTargetSlot = to;
    m_fSpinSpeed = angleTo(to) >= 0 ? kSlowSpeed : -kSlowSpeed;
    m_bReleasePending = false;
    m_pGameMain->m_nTouchPhase = 3;
}

void CGameSelect::turnDial() {
    if (m_bBusy || m_bInputLocked) return;
    selectDial(m_pGameMain->m_bAutoPlay == 1 ? 0 : 1);
}

void CGameSelect::moveKnob(int step) {
    if (m_bBusy || m_bInputLocked) return;
    // At an end the knob stays, and the level is set again silently, as the end of any touch does.
    snapKnob(std::clamp(nearestStop() + step, 0, kTopStop));
}

void CGameSelect::swipeJog(int direction) {
    const vk::MenuItemImage* home = menuItem(kHomeTag);
    if (m_bBusy || m_bInputLocked || m_bLpChanging || !home || !home->isEnabled()) return;
    // The swipe's touch starts at tap speed and its end sets the jog off and leaves a release pending,
    // so the new record's selection is centred once it is in.
    m_fSpinSpeed = kTapSpeed;
    m_nJogDir = direction;
    selectJog(m_nJogDir);
    m_bReleasePending = true;
    m_pGameMain->m_nTouchPhase = 3;
}
