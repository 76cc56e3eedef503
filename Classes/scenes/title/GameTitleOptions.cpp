// The options page of the title: music and effect volume sliders and the vibration switch, driven by
// dragging their knobs with the first touch; every change goes straight into the save record and audio,
// and the record reaches the disk by the end of the frame.
#include "scenes/title/GameTitle.h"

#include "app/GameMain.h"

#include "engine/base/log.h"

#include <algorithm>

namespace {
constexpr const char* kButtonSound = "sound/button.ogg";
constexpr const char* kKnobImage = "image/ui_song_level_btn.png";
constexpr const char* kMinOff = "image/ui_font_min_off.png";
constexpr const char* kMinOn = "image/ui_font_min_on.png";
constexpr const char* kMaxOff = "image/ui_font_max_off.png";
constexpr const char* kMaxOn = "image/ui_font_max_on.png";
constexpr const char* kVibLabelOff = "image/ui_font_vib_off.png";
constexpr const char* kVibLabelOn = "image/ui_font_vib_on.png";

// Rows, as fractions of the window height: the first row's base, the label's lift above its bar and
// the distance between rows; knobs sit a little below their bar so that they look seated in it.
constexpr float kRowBase = 0.63f;
constexpr float kLabelLift = 0.097f;
constexpr float kRowStep = 0.205f;
constexpr float kKnobDrop = 0.015f;
// Where the slider art's empty end lies, as a fraction of the window width: the fills are cut from it.
constexpr float kFillStart = 0.195f;

// One volume slider: its nodes, the record fields it drives and where it keeps its running value.
struct VolumeRow {
    int knob, label, fill, min, max;
    const char* labelOff;
    const char* labelOn;
    float GameRecord::*knobX;
    float GameRecord::*volume;
    float CGameTitle::*rowY;
    float CGameTitle::*volumeNow;
    bool music; // the music slider drives the music, the other the effects
};

constexpr VolumeRow kVolumeRows[] = {
    {CGameTitle::kBgmKnobTag, CGameTitle::kBgmLabelTag, CGameTitle::kBgmFillTag, CGameTitle::kBgmMinTag,
     CGameTitle::kBgmMaxTag, "image/ui_font_sound_off.png", "image/ui_font_sound_on.png",
     &GameRecord::m_fBgmKnobX, &GameRecord::m_fBgmVolume, &CGameTitle::m_fBgmRowY,
     &CGameTitle::m_fBgmVolumeNow, true},
    {CGameTitle::kEffKnobTag, CGameTitle::kEffLabelTag, CGameTitle::kEffFillTag, CGameTitle::kEffMinTag,
     CGameTitle::kEffMaxTag, "image/ui_font_sfx_off.png", "image/ui_font_sfx_on.png",
     &GameRecord::m_fEffKnobX, &GameRecord::m_fEffVolume, &CGameTitle::m_fEffRowY,
     &CGameTitle::m_fEffVolumeNow, false},
};

const VolumeRow* volumeRowOf(int knob) {
    for (const VolumeRow& row : kVolumeRows)
        if ((row.music ? CGameTitle::kKnobBgm : CGameTitle::kKnobEff) == knob) return &row;
    return nullptr;
}

// The off and on labels beside the vibration switch, lit on the side the switch stands on.
const char* vibrationOffLabel(bool on) {
    return on ? "image/ui_font_off_off.png" : "image/ui_font_off_on.png";
}
const char* vibrationOnLabel(bool on) {
    return on ? "image/ui_font_on_on.png" : "image/ui_font_on_off.png";
}

void setVolume(bool music, float volume) {
    if (music) {
        m_pGameMain->m_pAudio->setMusicVolume(volume);
    } else {
        m_pGameMain->m_pAudio->setEffectsVolume(volume);
    }
}

// A knob position within [left, right]; a value that is not a number (a damaged record) goes left.
float clampTo(float x, float left, float right) {
    return x >= left ? std::min(x, right) : left;
}

// The game's copy of the touches of this event, at most its ten points.
void recordTouchPoints(const vk::TouchSet& touches) {
    const size_t n = std::min<size_t>(touches.size(), CGameMain::kTouchPoints);
    for (size_t i = 0; i < n; ++i)
        m_pGameMain->m_touchPos[i] = touches[i]->location();
}

// The knob's rectangle for hit tests: the image's own size, centred on the knob.
bool knobHit(const vk::Node* knob, vk::Vec2 at) {
    const vk::Size size = knob->contentSize();
    const vk::Vec2 p = knob->position();
    return vk::Rect(p.x - size.width / 2, p.y - size.height / 2, size.width, size.height).contains(at);
}
} // namespace

void CGameTitle::setOption() {
    vk::Layer* page = m_pOptionLayer;
    page->removeAllChildren();
    m_nGrabKnob = kKnobNone;
    m_pGrabKnob = nullptr;

    GameRecord& record = m_pGameMain->m_record;
    const vk::Size w = win();
    const float a = kLabelLift * w.height, b = kRowStep * w.height;
    m_fBgmRowY = kRowBase * w.height - a;
    m_fEffRowY = kRowBase * w.height - b - a;
    m_fVibRowY = kRowBase * w.height - 2 * b - a;
    const float knobDrop = kKnobDrop * w.height;
    const float midX = w.width / 2;

    // The page's frame is stretched to the window, as the rows are laid out in fractions of its height.
    vk::Sprite* frame = addImage(page, "image/bg_title_sub.png", {midX, w.height / 2}, true);
    frame->setScaleY(m_pGameMain->getHeightScale());
    addImage(page, "image/bg_select_light.png", {midX, m_fBgmRowY + 2 * a}, false);
    addImage(page, "image/ui_font_options.png", {midX, m_fBgmRowY + 2 * a}, false);

    for (const VolumeRow& row : kVolumeRows) {
        const float y = this->*row.rowY;
        addImage(page, row.labelOff, {midX, y + a}, false, row.label);
        addImage(page, kMinOff, {w.width * 0.12f, y}, false, row.min);
        addImage(page, kMaxOff, {w.width * 0.88f, y}, false, row.max);
        const vk::Sprite* bar = addImage(page, "image/ui_sound_bar_01.png", {midX, y}, true);
        const float half = bar->contentSize().width * bar->scaleX() / 2;
        m_fSliderRight = midX + half;
        m_fSliderLeft = midX - half;
        vk::Sprite* fill = addImage(page, "image/ui_sound_bar_02.png", {m_fSliderLeft, y}, true, row.fill);
        fill->setAnchorPoint({0, 0.5f});

        float& knobX = record.*row.knobX;
        if (record.*row.volume == 1.0f) knobX = m_fSliderRight;
        // A record made on a wider window (or damaged) would put the knob off its bar.
        knobX = clampTo(knobX, m_fSliderLeft, m_fSliderRight);
        addImage(page, kKnobImage, {knobX, y - knobDrop}, false, row.knob);
        cutFill(row.fill, knobX);
        this->*row.volumeNow = record.*row.volume;
        setVolume(row.music, record.*row.volume);
    }

    const bool vibration = record.m_bVibration == 1;
    addImage(page, kVibLabelOff, {midX, m_fVibRowY + a}, false, kVibLabelTag);
    addImage(page, vibrationOffLabel(vibration), {w.width * 0.25f, m_fVibRowY}, false, kVibOffTag);
    addImage(page, vibrationOnLabel(vibration), {w.width * 0.75f, m_fVibRowY}, false, kVibOnTag);
    const vk::Sprite* vibBar = addImage(page, "image/ui_vib_bar_01.png", {midX, m_fVibRowY}, false);
    const float vibHalf = vibBar->contentSize().width * vibBar->scaleX() / 2;
    m_fSwitchRight = midX + vibHalf;
    m_fSwitchLeft = midX - vibHalf;
    addImage(page, kKnobImage, {vibration ? m_fSwitchRight : m_fSwitchLeft, m_fVibRowY - knobDrop}, false,
             kVibKnobTag);

    auto onPress = [this](vk::Ref* item) { selectOption(item); };
    vk::Menu* menu = vk::Menu::create({
        imageButton("image/btn_back", {w.width * 0.93f, w.height * 0.92f}, kBackTag, onPress),
        imageButton("image/btn_reset", {w.width * 0.10f, w.height * 0.92f}, kResetTag, onPress),
        imageButton("image/btn_info", {w.width * 0.82f, w.height * 0.92f}, kInfoTag, onPress),
        imageButton("image/btn_help", {w.width * 0.71f, w.height * 0.92f}, kHelpTag, onPress),
    });
    menu->setPosition(0, 0);
    page->addChild(menu, 0, kOptionMenuTag);
}

void CGameTitle::cutFill(int fillTag, float knobX) {
    auto* fill = static_cast<vk::Sprite*>(m_pOptionLayer->childByTag(fillTag));
    if (!fill) return;
    const vk::Size full = fill->texture()->size();
    // The fill's full width on screen; a zero-sized image or scale leaves nothing to show.
    const float span = full.width * fill->scaleX();
    const float ratio = span > 0 ? std::clamp((knobX - kFillStart * win().width) / span, 0.0f, 1.0f) : 0.0f;
    fill->setTextureRect(vk::Rect(0, 0, full.width * ratio, full.height));
}

void CGameTitle::showVibrationLabels(bool on) {
    swapImage(m_pOptionLayer, kVibOffTag, vibrationOffLabel(on));
    swapImage(m_pOptionLayer, kVibOnTag, vibrationOnLabel(on));
}

void CGameTitle::unlightLabels() {
    for (const VolumeRow& row : kVolumeRows) {
        swapImage(m_pOptionLayer, row.label, row.labelOff);
        swapImage(m_pOptionLayer, row.min, kMinOff);
        swapImage(m_pOptionLayer, row.max, kMaxOff);
    }
    swapImage(m_pOptionLayer, kVibLabelTag, kVibLabelOff);
}

void CGameTitle::selectOption(vk::Ref* item) {
    m_pGameMain->m_pAudio->playEffect(kButtonSound);
    switch (static_cast<vk::Node*>(item)->tag()) {
    case kBackTag:
        m_pOptionLayer->setVisible(false);
        m_pMainLayer->setVisible(true);
        break;
    case kResetTag:
        ResetPopUp(1);
        break;
    case kInfoTag:
        ShowInfoNHelp(kInfoPicture);
        break;
    case kHelpTag:
        ShowInfoNHelp(kHelpPicture);
        break;
    default:
        break;
    }
}

// ---- knob dragging ----

void CGameTitle::ccTouchesBegan(const vk::TouchSet& touches, vk::TouchEvent* event) {
    (void)event;
    // The overlay's pictures cover the knobs: a touch on them must not move one unseen.
    if (touches.empty() || !m_pOptionLayer->isVisible() || m_pOverlayLayer->isVisible() ||
        m_nGrabKnob != kKnobNone)
        return;
    recordTouchPoints(touches);
    const vk::Vec2 at = touches[0]->location();
    const struct {
        int knob, grab, label;
        const char* lit;
    } knobs[] = {
        {kBgmKnobTag, kKnobBgm, kBgmLabelTag, kVolumeRows[0].labelOn},
        {kEffKnobTag, kKnobEff, kEffLabelTag, kVolumeRows[1].labelOn},
        {kVibKnobTag, kKnobVib, kVibLabelTag, kVibLabelOn},
    };
    for (const auto& k : knobs) {
        vk::Node* knob = m_pOptionLayer->childByTag(k.knob);
        if (!knob || !knobHit(knob, at)) continue;
        m_nGrabKnob = k.grab;
        m_pGrabKnob = knob;
        swapImage(m_pOptionLayer, k.label, k.lit);
        break;
    }
    m_fLastTouchX = at.x;
    m_fLastTouchY = at.y;
    m_pGameMain->m_nTouchPhase = 1;
}

void CGameTitle::ccTouchesMoved(const vk::TouchSet& touches, vk::TouchEvent* event) {
    (void)event;
    if (touches.empty()) return;
    const vk::Vec2 at = touches[0]->location();
    GameRecord& record = m_pGameMain->m_record;
    if (m_pOptionLayer->isVisible() && m_pGrabKnob) {
        const float dx = at.x - m_fLastTouchX;
        vk::Node* knob = m_pGrabKnob;
        if (m_nGrabKnob == kKnobVib) {
            knob->setPosition(clampTo(knob->position().x + dx, m_fSwitchLeft, m_fSwitchRight),
                              knob->position().y);
            if (dx != 0) {
                record.m_bVibration = dx > 0 ? 1 : 0;
                showVibrationLabels(dx > 0);
            }
        } else if (const VolumeRow* row = volumeRowOf(m_nGrabKnob)) {
            const float x = clampTo(knob->position().x + dx, m_fSliderLeft, m_fSliderRight);
            knob->setPosition(x, knob->position().y);
            // The volume is the knob's share of the window width, pinned at the bar's two ends.
            const float volume = x <= m_fSliderLeft ? 0.0f : x >= m_fSliderRight ? 1.0f : x / win().width;
            this->*row->volumeNow = volume;
            record.*row->volume = volume;
            setVolume(row->music, volume);
            record.*row->knobX = x;
            cutFill(row->fill, x);
            if (dx > 0) {
                swapImage(m_pOptionLayer, row->max, kMaxOn);
                swapImage(m_pOptionLayer, row->min, kMinOff);
            } else if (dx < 0) {
                swapImage(m_pOptionLayer, row->min, kMinOn);
                swapImage(m_pOptionLayer, row->max, kMaxOff);
                if (row->music) vk::log("m_fSoundVol = %f", double(volume));
            }
        }
    }
    recordTouchPoints(touches);
    m_fLastTouchX = at.x;
    m_fLastTouchY = at.y;
    m_pGameMain->m_nTouchPhase = 2;
    // A drag gives several moves a frame; each is kept, and the frame's last reaches the disk as it ends.
    m_pGameMain->GameSaveFileAtFrameEnd();
}

void CGameTitle::ccTouchesEnded(const vk::TouchSet& touches, vk::TouchEvent* event) {
    (void)touches, (void)event;
    if (m_pOptionLayer->isVisible() && m_pGrabKnob) {
        if (m_nGrabKnob == kKnobVib) m_pGameMain->m_pAudio->playEffect(kButtonSound);
        releaseKnob();
    }
    releaseTouches(3);
}

void CGameTitle::ccTouchesCancelled(const vk::TouchSet& touches, vk::TouchEvent* event) {
    (void)touches, (void)event;
    // A cancelled drag settles as a release would, or the grab would block every later touch.
    if (m_pGrabKnob) releaseKnob();
    releaseTouches(0);
}

void CGameTitle::releaseKnob() {
    if (m_nGrabKnob == kKnobVib) {
        vk::Node* knob = m_pGrabKnob;
        const bool on = knob->position().x > win().width / 2;
        m_pGameMain->m_record.m_bVibration = on ? 1 : 0;
        knob->setPosition(on ? m_fSwitchRight : m_fSwitchLeft, knob->position().y);
        showVibrationLabels(on);
    }
    unlightLabels();
    // The release can change the switch; the next scene reads the record from the file.
    m_pGameMain->GameSaveFile();
}

void CGameTitle::releaseTouches(int phase) {
    m_nGrabKnob = kKnobNone;
    m_pGrabKnob = nullptr;
    m_pGameMain->m_nTouchPhase = phase;
    m_fLastTouchX = m_fLastTouchY = 0;
    for (vk::Vec2& p : m_pGameMain->m_touchPos)
        p = vk::Vec2();
}
