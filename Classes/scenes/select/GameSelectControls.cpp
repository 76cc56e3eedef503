// The select's controls beside the turntable: the auto/manual dial with its labels, the three-stop level
// slider that sets the notes' travel time, the jog that starts a record change, and home and play.
#include "scenes/select/GameSelect.h"

#include "app/GameMain.h"

#include "NeL/PlayRules.h"

#include "engine/core/actions.h"
#include "engine/core/texture.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {
constexpr const char* kButtonSound = "sound/button.ogg";
constexpr const char* kKnobSound = "sound/knob.ogg";

constexpr int kDialFrames = 13; // manual is the first, auto the last
// A full turn of the dial takes 13 frames of 0.01 s, about 0.13 s, before selectDialAniEnd runs.
constexpr float kDialFrameSeconds = 0.01f;
constexpr int kJogFrames = 5;
constexpr float kJogFrameSeconds = 0.03f;
// The stop arrays in this file are declared with three elements and loops over them run to
// kLevels, so the two must stay equal.
constexpr int kLevels = PlayRules::kLevels;

// Positions, as fractions of the window.
constexpr float kBarX = 0.825f, kBarY = 0.78f;
constexpr float kManualX = 0.70f, kAutoX = 0.94f, kModeLabelY = 0.81f;
constexpr float kDialX = 0.83f, kDialY = 0.72f;
constexpr float kLevelBarX = 0.93f, kLevelBarY = 0.245f, kLevelLabelY = 0.325f;
constexpr float kJogY = 0.17f, kUpY = 0.33f, kDownY = 0.04f;
constexpr float kButtonX = 0.99f, kHomeY = 0.985f, kPlayY = 0.02f;

// The frame number is padded to two digits and counts from 1: frame 1 gives ui_dial_01.png, frame
// 13 gives ui_dial_13.png.
std::string dialImage(int frame) {
    char name[40];
    std::snprintf(name, sizeof name, "image/ui_dial_%02d.png", frame);
    return name;
}

// The number in the file name is the one PlayRules::ShownLevel returns, not the level index
// itself.
std::string levelLabel(int level, bool lit) {
    return "image/ui_song_level_" + std::to_string(PlayRules::ShownLevel(level)) +
           (lit ? "_on.png" : "_off.png");
}

// An animation of whole images, shown for `delay` each.
vk::Animation* imageAnimation(const std::vector<std::string>& images, float delay) {
    std::vector<vk::SpriteFrame*> frames;
    for (const std::string& image : images) {
        // Each frame covers its whole texture, so the size is read from the loaded image and the
        // images need not share one.
        vk::Texture* texture = vk::TextureCache::shared().add(image);
        frames.push_back(
            vk::SpriteFrame::create(texture, {0, 0, float(texture->width()), float(texture->height())}));
    }
    return vk::Animation::create(frames, delay);
}

// The cast yields null for a missing node as well as for one that is no sprite, so callers can
// pass the result of childByTag unchecked.
void setImage(vk::Node* node, const std::string& image) {
    if (auto* sprite = dynamic_cast<vk::Sprite*>(node))
        sprite->setTexture(vk::TextureCache::shared().add(image));
}
} // namespace

// ---- dial ----

void CGameSelect::setSelUi() {
    const vk::Size w = win();
    const bool autoPlay = m_pGameMain->m_bAutoPlay == 1;
    addBase("image/ui_a_m_sel_bar.png", {w.width * kBarX, w.height * kBarY});
    addBase(autoPlay ? "image/ui_dial_manual_off.png" : "image/ui_dial_manual_on.png",
            {w.width * kManualX, w.height * kModeLabelY}, kManualLabelTag);
    addBase(autoPlay ? "image/ui_dial_auto_on.png" : "image/ui_dial_auto_off.png",
            {w.width * kAutoX, w.height * kModeLabelY}, kAutoLabelTag);
    addBase(dialImage(autoPlay ? kDialFrames : 1), {w.width * kDialX, w.height * kDialY}, kDialTag);
}

// Only a real change gets past the guard: mode 0 while auto is on, or mode 1 while it is off. Any
// other value returns before a sound or an animation starts.
void CGameSelect::selectDial(int mode) {
    CGameMain& game = *m_pGameMain;
    const bool toAuto = mode == 1;
    if (!(game.m_bAutoPlay == 1 && mode == 0) && !(game.m_bAutoPlay == 0 && mode == 1)) return;
    // The mode changes at once, not when the animation ends; selectDialAniEnd reads it back to
    // choose the resting image.
    game.m_bAutoPlay = toAuto ? 1 : 0;
    game.m_pAudio->playEffect(kKnobSound);
    setImage(m_pLayerBase->childByTag(kManualLabelTag),
             toAuto ? "image/ui_dial_manual_off.png" : "image/ui_dial_manual_on.png");
    setImage(m_pLayerBase->childByTag(kAutoLabelTag),
             toAuto ? "image/ui_dial_auto_on.png" : "image/ui_dial_auto_off.png");
    m_pLayerBase->removeChildByTag(kDialTag);
    std::vector<std::string> images;
    // Towards auto the frames run 1 to 13, towards manual 13 down to 1, so both turns start from
    // the image the dial was resting on.
    for (int i = 0; i < kDialFrames; ++i)
        images.push_back(dialImage(toAuto ? i + 1 : kDialFrames - i));
    const vk::Size w = win();
    vk::Sprite* dial = addBase(images.front(), {w.width * kDialX, w.height * kDialY}, kDialTag);
    dial->runAction(vk::Sequence::create({
        vk::Animate::create(imageAnimation(images, kDialFrameSeconds)),
        vk::CallNode::create([this](vk::Node* node) { selectDialAniEnd(node); }),
    }));
}

// Swaps the animated sprite for a still one under the same tag. The second removal clears any
// other dial still carrying the tag, so one is left.
void CGameSelect::selectDialAniEnd(vk::Node* dial) {
    m_pLayerBase->removeChild(dial);
    m_pLayerBase->removeChildByTag(kDialTag);
    const vk::Size w = win();
    addBase(dialImage(m_pGameMain->m_bAutoPlay == 1 ? kDialFrames : 1), {w.width * kDialX, w.height * kDialY},
            kDialTag);
}

// ---- level ----

void CGameSelect::levelStops(float stops[3]) const {
    // The bar is anchored at its right end, so its x is the right stop and the others lie half and
    // a whole on-screen width to the left. A bar at x 930 that is 200 wide when scaled gives 730,
    // 830 and 930. Without a bar all three stops fall on the same x.
    const vk::Node* bar = m_pLayerBase->childByTag(kLevelBarTag);
    const float bx = bar ? bar->position().x : win().width * kLevelBarX;
    const float span = bar ? bar->contentSize().width * bar->scaleX() : 0;
    stops[0] = bx - span;
    stops[1] = bx - span / 2;
    stops[2] = bx;
}

int CGameSelect::nearestStop() const {
    float stops[3];
    levelStops(stops);
    const vk::Node* knob = m_pLayerBase->childByTag(kKnobTag);
    // With no knob the middle stop's own x is used, which makes the answer 1.
    const float x = knob ? knob->position().x : stops[1];
    int nearest = 1;
    float distance = 2000; // farther than any stop
    for (int j = 0; j < kLevels; ++j) {
        const float d = std::abs(x - stops[j]);
        // The strict comparison keeps the earlier stop on a tie: with stops at 730, 830 and 930, a
        // knob at 780 is 50 from the first two and gets stop 0.
        if (d < distance) {
            nearest = j;
            distance = d;
        }
    }
    return nearest;
}

// Rebuilds all three labels with only the given level lit; the old ones go first so that each tag
// stays unique.
void CGameSelect::placeLevelLabels(int level) {
    float stops[3];
    levelStops(stops);
    for (int j = 0; j < kLevels; ++j) {
        m_pLayerBase->removeChildByTag(kLevelLabelTag + j);
        addBase(levelLabel(j, j == level), {stops[j], win().height * kLevelLabelY}, kLevelLabelTag + j);
    }
}

void CGameSelect::setLevel() {
    const vk::Size w = win();
    // The bar has to be added before the labels and the knob, because levelStops measures it to
    // place them.
    addBase("image/ui_song_level_bar.png", {w.width * kLevelBarX, w.height * kLevelBarY}, kLevelBarTag, 0,
            false, {1, 0.5f});
    const int level = PlayRules::ValidLevel(m_pGameMain->m_nLevel);
    placeLevelLabels(level);
    float stops[3];
    levelStops(stops);
    addBase("image/ui_song_level_btn.png", {stops[level], w.height * kLevelBarY}, kKnobTag);
}

void CGameSelect::changeLevel(int level) {
    CGameMain& game = *m_pGameMain;
    // The comparison must come before the assignment below, or the sound would never play. Labels
    // and travel time are refreshed even when the level stays the same.
    if (level != game.m_nLevel) game.m_pAudio->playEffect(kButtonSound);
    game.m_nLevel = level;
    placeLevelLabels(level);
    game.m_fNoteTravelTime = PlayRules::TravelSeconds(level);
}

// The stop doubles as the level and as an index into the stops, unchecked, so it must be 0 to 2,
// as nearestStop returns.
void CGameSelect::snapKnob(int stop) {
    changeLevel(stop);
    if (vk::Node* knob = m_pLayerBase->childByTag(kKnobTag)) {
        float stops[3];
        levelStops(stops);
        knob->setPosition(stops[stop], win().height * kLevelBarY);
    }
}

// ---- jog ----

float CGameSelect::jogX() const {
    // The jog sits at the panel's x less its on-screen width: a panel at 990 that is 300 wide puts
    // it at 690. This is why init calls setInfo before setJogUi; with no panel the x of the button
    // column is used.
    const vk::Node* panel = m_pLayerBase->childByTag(kPanelTag);
    if (!panel) return win().width * kButtonX;
    return panel->position().x - panel->contentSize().width * panel->scaleX();
}

// Puts the jog and both arrows in their resting state. Removing the old ones first lets it be
// called again without doubling them.
void CGameSelect::setJogUi() {
    m_pLayerBase->removeChildByTag(kJogTag);
    m_pLayerBase->removeChildByTag(kUpArrowTag);
    m_pLayerBase->removeChildByTag(kDownArrowTag);
    const float x = jogX(), h = win().height;
    addBase("image/ui_Jog_default.png", {x, h * kJogY}, kJogTag);
    addBase("image/up_off.png", {x, h * kUpY}, kUpArrowTag);
    addBase("image/down_off.png", {x, h * kDownY}, kDownArrowTag);
}

void CGameSelect::selectJog(int direction) {
    if ((direction != kJogUp && direction != kJogDown) || m_nLpTotal <= 0) return;
    // Both flags go up before the animation starts and are not lowered here; setJogUiAniEnd takes
    // over after the fifth frame, about 0.15 s later.
    m_bLpChanging = true;
    m_bInputLocked = true;
    const bool up = direction == kJogUp;
    m_nLpMoveDir = up ? kLpMoveNext : kLpMovePrevious;
    std::vector<std::string> images;
    for (int i = 1; i <= kJogFrames; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "image/ui_Jog_%s%02d.png", up ? "up" : "down", i);
        images.push_back(name);
    }
    m_pGameMain->m_pAudio->playEffect(kKnobSound);
    m_pLayerBase->removeChildByTag(kJogTag);
    const float x = jogX(), h = win().height;
    vk::Sprite* jog = addBase(images.front(), {x, h * kJogY}, kJogTag);
    jog->runAction(vk::Sequence::create({
        vk::Animate::create(imageAnimation(images, kJogFrameSeconds)),
        vk::CallNode::create([this](vk::Node* node) { setJogUiAniEnd(node); }),
    }));
    // The arrows are replaced so that only the one in the swipe's direction is lit.
    m_pLayerBase->removeChildByTag(kUpArrowTag);
    m_pLayerBase->removeChildByTag(kDownArrowTag);
    addBase(up ? "image/up_on.png" : "image/up_off.png", {x, h * kUpY}, kUpArrowTag);
    addBase(up ? "image/down_off.png" : "image/down_on.png", {x, h * kDownY}, kDownArrowTag);
}

// ---- home and play ----

vk::MenuItemImage* CGameSelect::makePlayItem() {
    const vk::Size w = win();
    vk::MenuItemImage* play = vk::MenuItemImage::create("image/btn_play_off.png", "image/btn_play_on.png",
                                                        [this](vk::Ref* sender) { selectBack_Play(sender); });
    // selectBack_Play serves both buttons and tells them apart by this tag; menuItem looks the
    // button up by it too.
    play->setTag(kPlayTag);
    play->setAnchorPoint({1, 0});
    play->setPosition(w.width * kButtonX, w.height * kPlayY);
    m_pGameMain->setMainScale(play, false);
    return play;
}

void CGameSelect::setButtonUi() {
    const vk::Size w = win();
    vk::MenuItemImage* home = vk::MenuItemImage::create("image/btn_home_off.png", "image/btn_home_on.png",
                                                        [this](vk::Ref* sender) { selectBack_Play(sender); });
    home->setTag(kHomeTag);
    home->setAnchorPoint({1, 1});
    home->setPosition(w.width * kButtonX, w.height * kHomeY);
    m_pGameMain->setMainScale(home, false);
    vk::Menu* menu = vk::Menu::create({home, makePlayItem()});
    // With the menu at the origin, the items' positions are window coordinates.
    menu->setPosition(0, 0);
    m_pLayerMenu->addChild(menu, 0, kMenuTag);
}

// Disables both buttons; ButtonArousal is the counterpart. Before setButtonUi has built the menu,
// menuItem returns null and nothing happens.
void CGameSelect::ButtonIsEnable() {
    if (vk::MenuItemImage* home = menuItem(kHomeTag)) home->setEnabled(false);
    if (vk::MenuItemImage* play = menuItem(kPlayTag)) play->setEnabled(false);
}

void CGameSelect::ButtonArousal() {
    if (vk::MenuItemImage* home = menuItem(kHomeTag)) home->setEnabled(true);
    // Play comes back only if the selected slot holds a song. With 13 songs, slot 5 of the second
    // record is song 15, which the catalogue lacks, so play stays disabled while home works.
    if (vk::MenuItemImage* play = menuItem(kPlayTag)) play->setEnabled(playable());
}
