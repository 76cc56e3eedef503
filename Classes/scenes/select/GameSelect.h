// CGameSelect: the song select, drawn as a record player: the covers of the record's songs on a circle
// round the middle of the left edge, the jog that changes records, the level slider, the auto/manual dial,
// the information panel of the selected song, the help overlays, and the home and play buttons.
//
// Index: lifecycle, records and songs, the kept view and play start (GameSelect.cpp) · the circle of
// covers, coasting, snapping and the record change (GameSelectTurntable.cpp) · dial, level, jog and the
// buttons (GameSelectControls.cpp) · information panel and help overlays (GameSelectInfo.cpp) · touch
// gestures (GameSelectTouch.cpp) · the keyboard (GameSelectKeys.cpp).
#pragma once

#include "engine/base/geometry.h"
#include "engine/core/layer.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"

#include <string>

class CGameSelect : public vk::Layer {
public:
    // ---- child layers: each added with a z-order equal to its tag ----
    static constexpr int kBaseLayerTag = 0;
    static constexpr int kCoverLayerTag = 1;
    static constexpr int kMenuLayerTag = 2;
    static constexpr int kHelpLayerTag = 5;

    // ---- tags in the base layer ----
    static constexpr int kManualLabelTag = 5;
    static constexpr int kAutoLabelTag = 6;
    static constexpr int kDialTag = 7;
    static constexpr int kJogTag = 8;
    static constexpr int kUpArrowTag = 9;
    static constexpr int kDownArrowTag = 10;
    static constexpr int kPanelTag = 20;
    static constexpr int kPanelLightTag = 21;
    static constexpr int kPanelCoverTag = 22;
    static constexpr int kBestCaptionTag = 23;
    static constexpr int kRecordMarkTag = 24;
    static constexpr int kRankTag = 25;
    static constexpr int kRankWellTag = 26;   // the last of the panel's tags
    static constexpr int kLevelLabelTag = 30; // 30, 31, 32: levels 0, 1, 2
    static constexpr int kKnobTag = 33;
    static constexpr int kLevelBarTag = 34;
    static constexpr int kLpTag = 40;
    static constexpr int kLightTag = 42;
    static constexpr int kLightZ = 10;

    // ---- the button menu (menu layer) and the overlays' (help layer) ----
    static constexpr int kMenuTag = 1000;
    static constexpr int kHomeTag = 0;
    static constexpr int kPlayTag = 1;
    static constexpr int kHowToPlayTag = 1901;
    static constexpr int kHelpMenuTag = 1902;
    static constexpr int kCloseTag = 1;

    // ---- records and songs ----
    static constexpr int kMaxLps = 5;    // rows of the save record's score tables
    static constexpr int kMaxSlots = 50; // covers the position tables can hold: five records of ten
    static constexpr int kShippedLps = 2;
    static constexpr int kSlotsPerLp = 10;

    // ---- the turntable ----
    static constexpr float kStepSeconds = 0.01f; // the timed step that coasts and snaps
    static constexpr float kTapSpeed = 1.6f;     // a touch start's speed: a tap re-centres the selection
    static constexpr float kSlowSpeed = 3;       // at or below: the slow phase, which snaps
    static constexpr float kSnapPixels = 5;      // the target is centred once this near the centre line
    static constexpr float kCoastBrake = 0.5f;   // speed lost per fast step
    static constexpr double kStartAngle = double(1.6f);

    // m_nLpMoveDir.
    static constexpr int kLpMoveNone = 0;
    static constexpr int kLpMoveNext = 1;
    static constexpr int kLpMovePrevious = 2;
    // m_nJogDir.
    static constexpr int kJogUp = 0;
    static constexpr int kJogDown = 1;
    static constexpr int kJogNone = -1;

    // A new scene holding a new select layer.
    static vk::Scene* scene();
    // An autoreleased select layer, or null when init fails.
    static CGameSelect* node();

    ~CGameSelect() override;
    bool init() override;
    // The timed step (every kStepSeconds): coasting after a release, then the snap.
    void update(float dt) override;
    void ccTouchesBegan(const vk::TouchSet& touches, vk::TouchEvent* event) override;
    void ccTouchesMoved(const vk::TouchSet& touches, vk::TouchEvent* event) override;
    void ccTouchesEnded(const vk::TouchSet& touches, vk::TouchEvent* event) override;
    void ccTouchesCancelled(const vk::TouchSet& touches, vk::TouchEvent* event) override;
    // Up and Down turn the turntable one slot, Left and Right move the level knob one stop, Page Up and
    // Page Down swipe the jog, Enter presses play; each through the code of its gesture or button.
    bool keyPressed(vk::KeyCode key) override;
    // The back key (Escape) closes an open overlay, else presses home.
    void keyBackClicked() override;

    // ---- lifecycle and play start (GameSelect.cpp) ----
    void setBG();
    // The cover sprites, and the view the previous select scene of this run left.
    void setScrollUi();
    // Hides the covers; flag 0 shows them again.
    void selectStateCtrl(int flag);
    void saveCurLpSelectSong(int lp);
    void getCurLpSelectSong(int lp);
    // The callback of home (tag 0) and play (tag 1).
    void selectBack_Play(vk::Ref* sender);
    // Frees the record tables and lets the image caches go: the next scene loads its own images.
    void gameSelectDestroy();

    // ---- the turntable (GameSelectTurntable.cpp) ----
    void setLP();
    // Turns the circle by delta, lays the covers out and follows the selection; release picks the target.
    void songScroll(float delta, bool release);
    // Makes the slot the snap target and turns the speed's sign towards it.
    void aimAt(int slot);
    // The angle the circle turns through, the shorter way, until the slot's cover sits on the centre line
    // (positive: the way a positive speed turns).
    double angleTo(int slot) const;
    // Starts a snap when the turntable rests away from its target.
    void AutoPosition();
    void setJogUiAniEnd(vk::Node* jog);
    // The stages of a record change; all but the first run on the LP sprite.
    void setLPMove();
    void setLPMove_Out(vk::Node* lp);
    void setLPMove_Out_Down(vk::Node* lp);
    void setLPMove_In(vk::Node* lp);
    void setLPMove_In_Down(vk::Node* lp);
    void setLPMove_Ori(vk::Node* lp);
    void setLPMove_End(vk::Node* lp);

    // ---- controls (GameSelectControls.cpp) ----
    void setSelUi();
    // 1 turns the dial to auto, 0 to manual; towards the mode already set it does nothing.
    void selectDial(int mode);
    void selectDialAniEnd(vk::Node* dial);
    void setLevel();
    // Sets level 0..2 and its travel time; the button sound plays only on a change.
    void changeLevel(int level);
    // The end of a knob drag: the level of the stop, and the knob put on it.
    void snapKnob(int stop);
    void setJogUi();
    // 0 up (next record), 1 down (previous record); anything else does nothing.
    void selectJog(int direction);
    void setButtonUi();
    void ButtonIsEnable();
    void ButtonArousal();

    // ---- information panel and overlays (GameSelectInfo.cpp) ----
    void setInfo(int song);
    void ShowInfoNHelp();
    void ShowJogInfo();
    void CloesHelpNInfoLayer(vk::Ref* sender);
    // The panel's rank letter of a stored best rate, or null for none (never played).
    static const char* rankImageOf(int bestRate);

    // ---- touches (GameSelectTouch.cpp) ----
    void setTouchPos(const vk::TouchSet& touches);

    // ---- keys (GameSelectKeys.cpp) ----
    // The slot the turntable will come to rest on: the target of a snap under way, else the selection.
    int restingSlot() const;
    // Aims the snap one slot on from where the turntable is heading: +1 the cover above, -1 below.
    void turnOneSlot(int step);
    // The knob one stop to the right (+1) or left (-1).
    void moveKnob(int step);
    // The dial to the other mode, as a swipe across it.
    void turnDial();
    // The record change a jog swipe up (kJogUp) or down (kJogDown) makes, where the swipe would be taken.
    void swipeJog(int direction);

    // ---- records and songs (GameSelect.cpp) ----
    // The song number on a slot of a record, through the record tables.
    int songOf(int lp, int slot) const;
    // Whether the catalogue has that song: a slot without one is empty and cannot be played.
    static bool hasSong(int song);
    // The records on the turntable for a catalogue of that many songs: the two shipped ones always,
    // then one for each ten (or fewer) of the player's own songs that follow the twentieth, up to five.
    static int recordsFor(int songs);
    // The songs on record lp for a catalogue of that many songs.
    static int songsOnRecord(int lp, int songs);

    // ---- state, in the order of the scene's data model ----
    vk::Layer* m_pLayerBase = nullptr;
    vk::Layer* m_pLayerCover = nullptr;
    vk::Layer* m_pLayerMenu = nullptr;
    vk::Layer* m_pLayerHelp = nullptr;
    int m_nCoverCount = 20;
    int m_nLpSongCount = kSlotsPerLp;
    int m_nTargetSlot = 0;
    int m_nJogDir = kJogNone;
    float m_fCoverY[kMaxSlots] = {};
    float m_fCoverX[kMaxSlots] = {};
    float m_fTouchY = 0, m_fTouchX = 0;
    double m_dAngle = kStartAngle;
    float m_fSpinSpeed = 0;
    bool m_bReleasePending = true;
    int m_nSlot = 0;
    int m_nLpTotal = kShippedLps;
    int m_nLpMoveDir = kLpMoveNone;
    bool m_bLpChanging = false;
    bool m_bBusy = false;
    int m_nLp = 0;
    int* m_pLpSongCounts = nullptr;
    int* m_pSongOrder = nullptr;
    int m_nSong = 0;
    float m_fSnapRange = 0;
    bool m_bDragRecord = false, m_bDragDial = false, m_bDragJog = false, m_bDragKnob = false;
    bool m_bInputLocked = false;

private:
    CGameSelect() = default;

    // ---- building blocks (GameSelect.cpp) ----
    static vk::Size win();
    // A sprite of the image at pos with the anchor, height-scaled (or width-scaled), added to the base
    // layer at z with the tag.
    vk::Sprite* addBase(const std::string& image, vk::Vec2 pos, int tag = vk::kNoTag, int z = 0,
                        bool byWidth = false, vk::Vec2 anchor = {0.5f, 0.5f});
    vk::Menu* buttonMenu() const;
    vk::MenuItemImage* menuItem(int tag) const;
    // The first slot of record lp in the song order.
    int baseOf(int lp) const;
    // The song of the selected slot on the record on the turntable.
    int selectedSong() const { return songOf(m_nLp, m_nSlot); }
    // Play takes touches only where the selected slot holds a song.
    bool playable() const { return hasSong(selectedSong()); }

    // ---- turntable helpers (GameSelectTurntable.cpp) ----
    vk::Sprite* makeLp(vk::Vec2 at);
    void makeLight();
    void startStep();
    void parkCovers();

    // ---- control helpers (GameSelectControls.cpp) ----
    // The three stops of the level slider: left, middle, right.
    void levelStops(float stops[3]) const;
    // The stop nearest to the knob's x (the lower one on a tie).
    int nearestStop() const;
    void placeLevelLabels(int level);
    float jogX() const;
    vk::MenuItemImage* makePlayItem();
};
