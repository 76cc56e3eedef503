// The play on a keyboard. A lane key is a finger on its lane's target point for as long as the key is
// held, so the touch judgment and holds apply unchanged, and several keys are several fingers; a fever
// key taps the fever button; the back key (Escape) presses the pause button. Keys go through the play's
// own touch handlers, never around them. A finger resting on a target is what a held key is, so a drag
// note arriving in a lane whose key is down is caught (noteFinish), and a key cannot slide onto a drag
// note, so one pressed late catches it as late as it would hit a tap note (TouchBeganHandler).
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "engine/core/director.h"
#include "engine/core/keys.h"
#include "engine/core/menu.h"

void CGamePlay::onEnter() {
    vk::Layer::onEnter();
    setKeyboardEnabled(true);
    setBackKeyEnabled(true);
    // Enter on the pause menu continues, the first of its choices; the arrows move between them.
    if (auto* menu =
            dynamic_cast<vk::Menu*>(m_pPauseLayer ? m_pPauseLayer->childByTag(kPauseMenuTag) : nullptr))
        menu->setKeyItem(dynamic_cast<vk::MenuItemImage*>(menu->childByTag(kPauseContinueTag)), true);
}

void CGamePlay::onExit() {
    for (vk::RefPtr<vk::Touch>& held : m_keyTouches)
        held.reset();
    showPointer(true);
    vk::Layer::onExit();
}

void CGamePlay::showPointer(bool visible) {
    vk::Director::shared().setPointerVisible(visible);
}

void CGamePlay::keyTouch(int slot, vk::Vec2 gl, bool down) {
    vk::RefPtr<vk::Touch>& held = m_keyTouches[size_t(slot)];
    if (down == bool(held)) return; // a press of a held key, or a release of one never pressed here
    if (down) held = vk::Touch::create(kKeyTouchBase + slot, vk::Vec2(gl.x, win().height - gl.y));
    const vk::TouchSet set{held.get()};
    if (down) {
        ccTouchesBegan(set, nullptr);
    } else {
        vk::RefPtr<vk::Touch> keep = std::move(held);
        ccTouchesEnded(set, nullptr);
    }
}

bool CGamePlay::laneKeyHeld(int lane) const {
    return lane >= 0 && lane < vk::kMaxKeyLanes && m_keyTouches[size_t(lane)];
}

bool CGamePlay::keyPressed(vk::KeyCode key) {
    const vk::KeyBindings& bindings = vk::keyBindings();
    if (const int lane = bindings.laneOf(key, m_nLine); lane >= 0 && m_bPlayable) {
        keyTouch(lane, m_lanes.Target(lane), true);
        return true;
    }
    if (bindings.isFever(key)) {
        if (vk::Node* button = m_pUiLayer ? m_pUiLayer->childByTag(m_nTagFeverBtn) : nullptr)
            keyTouch(kFeverKeyTouchId - kKeyTouchBase, button->position(), true);
        return true;
    }
    return false;
}

void CGamePlay::keyReleased(vk::KeyCode key) {
    const vk::KeyBindings& bindings = vk::keyBindings();
    if (const int lane = bindings.laneOf(key, m_nLine); lane >= 0) keyTouch(lane, {}, false);
    if (bindings.isFever(key)) keyTouch(kFeverKeyTouchId - kKeyTouchBase, {}, false);
}

namespace {
// Presses a button as a tap would, through its own callback.
void pressItem(vk::Node* layer, int menuTag, int itemTag) {
    auto* menu = layer ? dynamic_cast<vk::Menu*>(layer->childByTag(menuTag)) : nullptr;
    if (auto* button = menu ? dynamic_cast<vk::MenuItemImage*>(menu->childByTag(itemTag)) : nullptr)
        button->activate();
}
} // namespace

void CGamePlay::keyBackClicked() {
    if (m_bDestroyed) return;
    if (m_nPlayState == kPlayStateResult) {
        // The result's buttons wait for the over-delay, and so does this.
        pressItem(m_pResultLayer, kResultMenuTag, kResultSelectTag);
    } else if (m_nPlayState == kPlayStatePlaying && pauseMenuShown()) {
        pressItem(m_pPauseLayer, kPauseMenuTag, kPauseContinueTag);
    } else if (m_nPlayState == kPlayStatePlaying) {
        pressItem(m_pUiLayer, kPauseButtonMenuTag, kPauseButtonTag);
    }
}
