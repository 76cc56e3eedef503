// CGameTitle: the home screen between the logo and the song select: the title art with its neon flicker
// and music, the options page (volumes, vibration), the information pictures and the data reset.
//
// Index: main page and page switching (GameTitle.cpp) · options page and knob dragging
// (GameTitleOptions.cpp) · information pictures and data reset on the overlay (GameTitleOverlay.cpp).
#pragma once

#include "engine/base/geometry.h"
#include "engine/core/layer.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"

#include <string>

class CGameTitle : public vk::Layer {
public:
    // ---- child pages: each added with a z-order equal to its tag ----
    static constexpr int kMainPageTag = 0;
    static constexpr int kOptionPageTag = 2;
    static constexpr int kOverlayTag = 9;

    // ---- main page ----
    static constexpr int kBackgroundTag = 123;
    static constexpr int kStartTag = 0;    // start button: to the song select
    static constexpr int kOptionsTag = 30; // options button: the options page

    // ---- options page ----
    static constexpr int kBgmLabelTag = 11;
    static constexpr int kBgmFillTag = 12;
    static constexpr int kBgmMinTag = 13;
    static constexpr int kBgmMaxTag = 14;
    static constexpr int kBgmKnobTag = 15;
    static constexpr int kEffLabelTag = 16;
    static constexpr int kEffFillTag = 17;
    static constexpr int kEffMinTag = 18;
    static constexpr int kEffMaxTag = 19;
    static constexpr int kEffKnobTag = 20;
    static constexpr int kVibLabelTag = 21;
    static constexpr int kVibOffTag = 22;
    static constexpr int kVibOnTag = 23;
    static constexpr int kVibKnobTag = 24;
    static constexpr int kOptionMenuTag = 1; // back, reset, information, how to play
    static constexpr int kBackTag = 0;
    static constexpr int kResetTag = 1;
    static constexpr int kInfoTag = 2;
    static constexpr int kHelpTag = 3;

    // ---- overlay ----
    static constexpr int kOverlayPictureTag = 1901; // the picture, or the reset pop-up's box
    static constexpr int kOverlayMenuTag = 1902;
    static constexpr int kOverlayTextTag = 1903; // the reset pop-up's message
    static constexpr int kCloseTag = 1;
    static constexpr int kOkTag = 1;
    static constexpr int kCancelTag = 2;
    static constexpr int kInfoPicture = 2; // ShowInfoNHelp kinds, the tags of their option buttons
    static constexpr int kHelpPicture = 3;

    // Grabbed knob (m_nGrabKnob).
    static constexpr int kKnobNone = 0;
    static constexpr int kKnobBgm = 1;
    static constexpr int kKnobEff = 2;
    static constexpr int kKnobVib = 3;

    static constexpr const char* kQuitQuestion = "ARE YOU SURE YOU WANT TO QUIT?";

    // A new scene holding a new title layer.
    static vk::Scene* scene();
    // An autoreleased title layer, or null when init fails.
    static CGameTitle* node();

    ~CGameTitle() override;
    bool init() override;

    // ---- main page (GameTitle.cpp) ----
    void setLayerUi();
    // One step of the neon flicker; the completion callback of the neon logo's fade-in.
    void titleEff(vk::Node* neon);
    void selectPlay(vk::Ref* item);
    // Hides every page and the overlay; flag 0 shows the main page again.
    void titleStateCtrl(int flag);
    // Back (Escape) closes the topmost page or picture; on the bare title it asks whether to quit.
    void keyBackClicked() override;
    // Writes the save record and empties the image caches: the next scene loads its own images.
    void gameTitleDestroy();

    // ---- options page (GameTitleOptions.cpp) ----
    // (Re)builds the page from the save record and applies its volumes.
    void setOption();
    void selectOption(vk::Ref* item);
    void ccTouchesBegan(const vk::TouchSet& touches, vk::TouchEvent* event) override;
    void ccTouchesMoved(const vk::TouchSet& touches, vk::TouchEvent* event) override;
    void ccTouchesEnded(const vk::TouchSet& touches, vk::TouchEvent* event) override;
    void ccTouchesCancelled(const vk::TouchSet& touches, vk::TouchEvent* event) override;

    // ---- overlay (GameTitleOverlay.cpp) ----
    // kInfoPicture: the information picture with its two links; kHelpPicture: how to play.
    void ShowInfoNHelp(int kind);
    void CloesHelpNInfoLayer();
    void GoToHomePage();
    void GoToAppUrl();
    void ReviewOff();
    // Kind 1 asks first, kind 2 a second time; OK on the second resets.
    void ResetPopUp(int kind);
    void GoSecondResetPopUp();
    // Fresh results and settings (reserved bytes kept), saved at once; back to the main page.
    void ResetData();

    // ---- state ----
    vk::Layer* m_pMainLayer = nullptr;
    vk::Layer* m_pOptionLayer = nullptr;
    vk::Layer* m_pOverlayLayer = nullptr;
    vk::Menu* m_pMainMenu = nullptr; // the start and options buttons
    int m_nTitleEffCount = 0;        // neon flicker steps so far

    // Ends of the volume bars (shared by both) and of the vibration bar, in pixels.
    float m_fSliderRight = 0, m_fSliderLeft = 0;
    float m_fSwitchRight = 0, m_fSwitchLeft = 0;
    float m_fBgmRowY = 0, m_fEffRowY = 0, m_fVibRowY = 0;

    int m_nGrabKnob = kKnobNone;
    vk::Node* m_pGrabKnob = nullptr; // a child of the options page while grabbed
    float m_fLastTouchX = 0, m_fLastTouchY = 0;
    float m_fBgmVolumeNow = 0, m_fEffVolumeNow = 0;

private:
    CGameTitle();

    // ---- building blocks every page uses (GameTitle.cpp) ----
    // A sprite of the image centred at pos, scaled to the window by width or height, added to parent.
    static vk::Sprite* addImage(vk::Node* parent, const std::string& image, vk::Vec2 pos, bool byWidth,
                                int tag = vk::kNoTag);
    // Replaces the tagged image of parent by another one in the same place and scale.
    static void swapImage(vk::Node* parent, int tag, const std::string& image);
    // An image button of the pair base + "_off.png" / base + "_on.png", height-scaled, centred at pos.
    static vk::MenuItemImage* imageButton(const std::string& base, vk::Vec2 pos, int tag,
                                          vk::MenuItemImage::Callback fn);
    // The same from a normal and a pressed image.
    static vk::MenuItemImage* imageButton(const std::string& normal, const std::string& pressed, vk::Vec2 pos,
                                          int tag, vk::MenuItemImage::Callback fn);
    // The window size.
    static vk::Size win();

    // ---- options page helpers (GameTitleOptions.cpp) ----
    // Cuts a volume bar's fill so that it ends at the knob.
    void cutFill(int fillTag, float knobX);
    // Shows the vibration off/on labels of a state.
    void showVibrationLabels(bool on);
    // Puts every lit label of the page back to its unlit image.
    void unlightLabels();
    // Lets go of the grabbed knob: the vibration switch snaps to a side; the record is saved.
    void releaseKnob();
    // Clears the knob-drag state and the game's touch points after a release or a cancel.
    void releaseTouches(int phase);

    // ---- overlay helpers (GameTitleOverlay.cpp) ----
    // Empties the overlay, lays the black backdrop and shows it over the disabled page buttons.
    void openOverlay();
    // The option page's button menu and the main page's buttons take touches, or not.
    void setPageButtonsEnabled(bool on);
};
