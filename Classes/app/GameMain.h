// CGameMain: the one game object that outlives the scenes: what one scene hands to the next, the device
// facts, the player's save record, scene switching and the display helpers every scene draws with.
//
// Index: the save record (GameRecord) · CGameMain: lifecycle and scenes (GameMain.cpp, GameMainScenes.cpp),
// save record (GameMainSave.cpp), display helpers (GameMainDisplay.cpp).
#pragma once

#include "NeL/Catalogue.h"
#include "NeL/NeL.h"
#include "NeL/PlayRules.h"

#include "app/RunDescription.h"

#include "engine/core/audio.h"
#include "engine/base/geometry.h"
#include "engine/core/layer.h"

namespace vk {
class DigitLabel;
}

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The save record: the exact image of newData.dat (and of the older data.dat), 484 bytes, little-endian,
// no header. Every field sits at its natural alignment, so the layout needs no packing; the asserts below
// pin each offset, because a moved field would silently misread every player's file.
struct GameRecord {
    static constexpr int kLps = 5;    // score table rows: LP 0..4
    static constexpr int kSlots = 10; // columns: song slot 0..9
    static constexpr int kNeverPlayed = -1;

    int32_t m_nBestScore[kLps][kSlots]; // best score per song, [LP][slot]
    uint8_t m_reserved200[4];           // kept unchanged, as every reserved byte
    uint8_t m_bShowPlayHelp;            // 1: the select's next play press shows the help instead
    uint8_t m_bJogInfoSeen;             // 1: the jog information was closed once
    uint8_t m_reserved206;
    uint8_t m_reserved207[50];
    uint8_t m_reserved257;
    uint8_t m_padding258[2];
    int32_t m_nBestRate[kLps][kSlots]; // best accuracy in whole percent, kNeverPlayed when never played
    float m_fBgmKnobX;                 // music volume knob x in pixels
    float m_fEffKnobX;                 // effect volume knob x in pixels
    uint8_t m_bVibration;              // 1: vibrate on a missed note
    uint8_t m_padding469[3];
    float m_fBgmVolume; // 0..1
    float m_fEffVolume; // 0..1
    uint8_t m_reserved480;
    uint8_t m_reserved481;
    uint8_t m_padding482[2];
};

// The record is written and read as raw bytes.
static_assert(std::endian::native == std::endian::little, "the save record is stored little-endian");
static_assert(sizeof(float) == 4 && sizeof(GameRecord) == 484, "the save record is 484 bytes");
static_assert(offsetof(GameRecord, m_nBestScore) == 0);
static_assert(offsetof(GameRecord, m_reserved200) == 200);
static_assert(offsetof(GameRecord, m_bShowPlayHelp) == 204);
static_assert(offsetof(GameRecord, m_bJogInfoSeen) == 205);
static_assert(offsetof(GameRecord, m_reserved206) == 206);
static_assert(offsetof(GameRecord, m_reserved207) == 207);
static_assert(offsetof(GameRecord, m_reserved257) == 257);
static_assert(offsetof(GameRecord, m_padding258) == 258);
static_assert(offsetof(GameRecord, m_nBestRate) == 260);
static_assert(offsetof(GameRecord, m_fBgmKnobX) == 460);
static_assert(offsetof(GameRecord, m_fEffKnobX) == 464);
static_assert(offsetof(GameRecord, m_bVibration) == 468);
static_assert(offsetof(GameRecord, m_padding469) == 469);
static_assert(offsetof(GameRecord, m_fBgmVolume) == 472);
static_assert(offsetof(GameRecord, m_fEffVolume) == 476);
static_assert(offsetof(GameRecord, m_reserved480) == 480);
static_assert(offsetof(GameRecord, m_reserved481) == 481);
static_assert(offsetof(GameRecord, m_padding482) == 482);

class CGameMain {
public:
    // Main states for changeState.
    static constexpr int kStateTitle = 1;
    static constexpr int kStateSelect = 2;
    static constexpr int kStatePlay = 3;

    static constexpr int kTouchPoints = 10; // the scenes keep at most this many touches of one event
    // Records on the turntable with a remembered view: the two shipped ones and up to three of the
    // player's own songs, one for each row of the save record's score tables.
    static constexpr int kLpSlots = GameRecord::kLps;

    // Digit sprites of setDrawNumber are tagged kNumberTag + i; callers remove that range before a redraw.
    static constexpr int kNumberTag = 1900;
    static constexpr int kNumberZ = 6;

    static constexpr const char* kSaveFileName = "newData.dat";
    static constexpr const char* kOldSaveFileName = "data.dat";

    CGameMain();
    virtual ~CGameMain();

    // ---- lifecycle and scenes ----
    // One-time set-up: start values, save record and volumes, common effects, catalogue. Answers true.
    bool gameInit();
    void gameDestroy();
    // Sound and play handling when the application goes to the background, and when it returns.
    void gameSuspend();
    void gameResume();
    // 1 title, 2 song select, 3 play: pauses the music and replaces the running scene with a fade.
    void changeState(int state);
    // A new scene for a main state, or null for any other state.
    static vk::Scene* newStateScene(int state);

    // ---- save record ----
    void GameSaveFile();
    // The same save as the frame ends: a state that changes many times a frame (a dragged knob) reaches
    // the disk once per frame, as it stands then. A GameSaveFile in the meantime takes its place.
    void GameSaveFileAtFrameEnd();
    // True when a record was read, from newData.dat or taken over from data.dat. A record that is there
    // but cannot be read leaves m_record as it was, and no save writes until a load reads it.
    bool GameLoadFile();
    // Copies every field of m_oldRecord, reserved bytes included, into m_record (padding excepted).
    void transData();
    // Record-list name, tag and first chart name of a global song number, from the catalogue.
    void setPlaySongInfo(int song);

    // ---- display helpers ----
    float getWidthScale();
    float getHeightScale();
    // Multiplies the node's scale by the width scale (byWidth, sprites) or the height scale.
    void setMainScale(vk::Node* node, bool byWidth);
    // Adds the number as digit sprites of a strip image (style 0, 1, 3 or 4) to layer; see m_nNumberDigits.
    void setDrawNumber(vk::Node* layer, int style, int number, vk::Vec2 anchor, vk::Vec2 position,
                       int unused);
    // A digit label that shows each number exactly as setDrawNumber with these arguments would, for a
    // number redrawn often: the caller adds it once and calls setNumber. Null for a style without a
    // strip. Style 3's fade-in is the caller's to run when it wants one.
    vk::DigitLabel* makeNumberLabel(int style, vk::Vec2 anchor, vk::Vec2 position);
    // The how-to-play picture for the device: where keys are pressed it shows the keys, else the touches.
    static const char* howToPlayImage();

    // ---- the run ----
    // What the program asked of this run: its data folder, audio offset, a song to play, an observer.
    vk::RunDescription m_run;

    // ---- scene and device ----
    int m_nState = 0;
    uint8_t m_bSceneRunning = 0;
    vk::Size m_winSize;
    vk::Audio* m_pAudio = nullptr;
    vk::Vec2 m_touchPos[kTouchPoints];
    int m_nTouchPhase = 0; // 1 began, 2 moved, 3 ended, 0 cancelled or none
    int m_nNumberDigits = 0;
    CNeL m_nel;

    // ---- song to play ----
    int m_nCurLp = 0;
    int m_nCurSlot = 0;
    int m_nLevel = PlayRules::kMiddleLevel;
    float m_fNoteTravelTime = PlayRules::TravelSeconds(PlayRules::kMiddleLevel);
    uint8_t m_bAutoPlay = 0;
    int m_nPlaySong = 0;
    std::string m_pszJacketPath;
    std::string m_pszRecordListName;
    _c_tag m_songTag;
    std::string m_pszRecordDataName;

    // ---- song-select memory ----
    uint8_t m_bSelectRestore = 0;
    int m_nSelectSlot = 0;
    float m_fLpSaved[kLpSlots] = {1.6f, 1.6f, 1.6f, 1.6f, 1.6f};
    int m_nSelectSaved = 0;
    int m_nLpSlot[kLpSlots] = {};
    int m_nLastLp = 0;
    int m_nLpCount = 2;

    // ---- save record ----
    GameRecord m_record{};
    GameRecord m_oldRecord{};
    // 1 while the last load found a record it could not read: saves write nothing, so it stays intact.
    uint8_t m_bRecordUnreadable = 0;

private:
    // The record a first start writes; the knob positions follow the window width of that start.
    void makeFreshRecord();
    float freshKnobX() const;
    std::span<const unsigned char> recordBytes() const;
    // Gives volumes outside 0..1 and knob positions that are not finite their fresh values, with one log
    // line naming them (path: the file the record came from).
    void repairRecordValues(const std::string& path);
    // Stops the saves for a record at path that is there but cannot be read, saying so once; false.
    bool keepUnreadableRecord(const std::string& path, const std::string& why);
};

// The single CGameMain, made by the logo scene and kept for the whole run.
extern CGameMain* m_pGameMain;
