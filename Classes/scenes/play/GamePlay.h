// CGamePlay: the play scene. One song, one chart, from the count-in to the result screen: notes flying
// in perspective, touches judged into six grades, score and combo, the life gauge and the fever meter.
//
// Index: lifecycle, play states, count-in, touch queue, samples, clean-up (GamePlay.cpp) · atlas frames
// (GamePlayAtlas.cpp) · lane geometry, spawning and the frame step (GamePlaySpawn.cpp) · touches,
// judgment, holds, arrival and exit (GamePlayJudge.cpp) · score and combo digits (GamePlayScore.cpp) ·
// gauge and fever (GamePlayFever.cpp) · background and interface layout (GamePlayLayout.cpp) · pause menu
// (GamePlayPause.cpp) · result screen (GamePlayResult.cpp) · the button menus of both and the ways out
// (GamePlayMenu.cpp).
#pragma once

#include "scenes/play/Note.h"

#include "NeL/PlayRules.h"
#include "NeL/RecordData.h"

#include "engine/base/geometry.h"
#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "engine/core/sprite.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class CGamePlay : public vk::Layer {
public:
    // ---- play states (m_nPlayState) ----
    static constexpr int kPlayStateInit = 0;
    static constexpr int kPlayStateReady = 1;
    static constexpr int kPlayStatePlaying = 3;
    static constexpr int kPlayStateResult = 5;

    // ---- child layers: z-order equal to tag ----
    static constexpr int kBgLayerTag = 0;
    static constexpr int kNoteLayerTag = 1;
    static constexpr int kUiLayerTag = 2;
    static constexpr int kResultLayerTag = 3;
    static constexpr int kPauseLayerTag = 4;

    // ---- timing ----
    static constexpr float kReadyInterval = 0.1f;     // one count-in tick
    static constexpr int kReadyTicks = 6;             // ticks of the count-in; the last one starts the music
    static constexpr float kOverEmptyInterval = 0.1f; // the over step after the gauge ran out
    static constexpr float kOverEndInterval = 4.0f;   // after the last note left the screen
    static constexpr float kOverDelayInterval = 0.5f; // until the result buttons answer
    static constexpr float kRetryDelayInterval = 0.5f;

    // ---- touches ----
    // Touch-began points wait here for the frame, which judges one per frame. Ten is more than fingers
    // can make between two frames; when it is full a new touch is dropped, never one still waiting.
    static constexpr int kTouchQueueSize = 10;
    static constexpr int kHolds = 3; // long notes held at once; a fourth takes the oldest entry
    // Touch ids of the keys, apart from the fingers' (0 to 9): lane k is kKeyTouchBase + k, the fever
    // key the one after the last lane.
    static constexpr int kKeyTouchBase = 100;
    static constexpr int kFeverKeyTouchId = kKeyTouchBase + vk::kMaxKeyLanes;
    static bool isLaneKeyTouch(int id) { return id >= kKeyTouchBase && id < kFeverKeyTouchId; }

    // ---- judgment ----
    enum Grade { kPPerfect = 0, kPerfect, kGreat, kGood, kBad, kMiss, kGrades };
    static constexpr float kBadPercent = 75;         // below it a judgment is a miss
    static constexpr float kForcedPercentFloor = 74; // a forced percent above it replaces the timing
    static constexpr float kLongPiecePercent = 95;   // every long-note piece judged grades perfect
    // judgmentNote's forced percent for a note nobody touched leaving the screen (a tap, a drag note, a
    // long note's head): always a miss.
    static constexpr float kForceMiss = -1;

    // ---- tags of the note layer ----
    static constexpr int kJudgeImageTag = 14; // 14..19: miss, bad, good, great, perfect, pperfect
    static constexpr int kJudgePopupTag = 5000;
    static constexpr int kComboDigitTag = 5001; // 5001 + digit

    // ---- tags of the UI layer ----
    static constexpr int kScoreTag = 4001;    // the score's digit label
    static constexpr int kMaxComboTag = 4105; // the maximum combo's
    static constexpr int kAtlasBatchTag = 9999;
    static constexpr int kPauseButtonMenuTag = 0;
    static constexpr int kPauseButtonTag = 0;
    // Held in members, as the tags are looked up through them.
    int m_nTagGauge = 7000;
    int m_nTagFever = 7100;
    int m_nTagFeverBtn = 7200; // the label is + 1, the multiplier pop-up's z-order + 2
    int m_nTagFeverStage2 = 7300;
    int m_nTagFeverStage5 = 7400;
    int m_nTagFeverBar = 7500; // left bars 7500..7508, right bars 7510..7518

    // ---- tags of the background layer ----
    static constexpr int kJudgeLineTag = 9870;
    static constexpr int kLaneLinesTag = 9871;  // the lines between lanes, under everything the play moves
    static constexpr int kKeyLettersTag = 9872; // the lane keys' letters under the targets

    // ---- pause layer ----
    static constexpr int kPauseMenuTag = 1;
    static constexpr int kPauseRetryTag = 0;
    static constexpr int kPauseSelectTag = 1;
    static constexpr int kPauseTitleTag = 2;
    static constexpr int kPauseContinueTag = 3;
    // The 3-2-1 before a continued play goes on, a child of the play layer above the pause layer.
    static constexpr int kResumeCountTag = 5;
    static constexpr int kResumeCounts = 3;
    static constexpr float kResumeCountInterval = 0.6f; // one number of the 3-2-1

    // ---- result layer ----
    static constexpr int kResultSelectTag = 0;
    static constexpr int kResultTitleTag = 1;
    static constexpr int kResultRetryTag = 2;
    static constexpr int kResultColdTag = 10;    // the cold cast over the room after a game over
    static constexpr int kResultNewBestTag = 11; // the mark of a score that beat the stored best
    static constexpr int kResultMenuTag = 12;

    // ---- fever ----
    static constexpr float kFeverMax = 500;
    static constexpr float kGaugeStart = 600;
    static constexpr float kGaugeMax = 1000;
    static constexpr int kFeverBars = 9; // side bars per edge
    static constexpr uint8_t kFeverBarLit = 232;

    // ---- atlas ----
    static constexpr int kNoteFrames = 48;
    static constexpr int kUiFrames = 64;
    static constexpr int kLaneLineFrame = 16; // a spare note frame, painted as the line between lanes

    // A new scene holding a new play layer.
    static vk::Scene* scene();
    // An autoreleased play layer, or null when init fails.
    static CGamePlay* node();
    // The running play layer, or null when there is none.
    static CGamePlay* getSharedEngine();

    ~CGamePlay() override;
    bool init() override;
    void update(float dt) override;
    void ccTouchesBegan(const vk::TouchSet& touches, vk::TouchEvent* event) override;
    void ccTouchesMoved(const vk::TouchSet& touches, vk::TouchEvent* event) override;
    void ccTouchesEnded(const vk::TouchSet& touches, vk::TouchEvent* event) override;
    void ccTouchesCancelled(const vk::TouchSet& touches, vk::TouchEvent* event) override;

    // ---- lifecycle and play states (GamePlay.cpp) ----
    void playStateCtrl(int state);
    void scheduleReady(float dt);
    void scheduleOver(float dt);
    void scheduleOverDelay(float dt);
    void scheduleRetryDelay(float dt);
    // Hands at most one waiting touch-began point to TouchBeganHandler.
    void KeyUpdate();
    // The chart, its samples and the play resources; false when the chart cannot be played.
    bool initPlay();
    void gamePlayEffect(int index);
    void gamePlayEffect_preLoad(int index);
    void gamePlayEffect_UnLoad(int index);
    void allNoteRemove();
    // The clean-up before the scene is left: notes, event copies, sample paths, texture holders, caches.
    void gamePlayDestroy();

    // ---- atlas frames (GamePlayAtlas.cpp) ----
    void initFrames();

    // ---- spawning and the frame step (GamePlaySpawn.cpp) ----
    void initGeometry();
    void initNote();
    void ProcUpdate(float dt);
    void createNote(int lane, int sound, float late, int type, int spawnArg, int index);
    void createLongNote(int lane, int sound, float late, int type, int spawnArg, int index, int slot);
    void LongCreate(int lane, int remaining, int slot);
    // Turns a so that its strip points at b.
    void SetDragNoteRoataionParticle(vk::Sprite* a, vk::Sprite* b);
    // Milliseconds from music start to event i.
    float eventTimeMs(int index) const;
    // The wall clock in whole milliseconds, the song clock's unit.
    static int64_t nowMs();

    // ---- touches and judgment (GamePlayJudge.cpp) ----
    // touchId follows a hold's finger; -1 for a hold no finger makes (auto play).
    void TouchBeganHandler(vk::Vec2 point, int touchId = -1);
    // Stores up to ten touch positions of the set, in GL coordinates, into CGameMain::m_touchPos.
    int setTouchPos(const vk::TouchSet& touches, vk::TouchEvent* event);
    void touchNote(CNote* note);
    void judgmentNote(CNote* note, float forcedPercent);
    static Grade gradeOf(float percent);
    void noteFinish(vk::Node* node, CNote* note);
    void noteLongFinish(vk::Node* node, CNote* note);
    void noteRemoveMiss(vk::Node* node, CNote* note);
    void removeNoteEffect(vk::Node* node);
    void removeTargetCircle(vk::Node* node);
    // The square a touch must land in to take the note.
    vk::Rect touchBoxOf(const CNote* note) const;

    // ---- score and combo (GamePlayScore.cpp) ----
    void setPlayScore();
    void setMaxCombo();
    void SetBestScoreInPlayGame();
    // The combo's pop-up digits after a judgment; a broken combo clears the fever build-up.
    void showCombo(const CNote* note);

    // ---- gauge and fever (GamePlayFever.cpp) ----
    void setUiGauge(float gauge);
    void setUiGaugeFever(float value, bool feverMode);
    void setFever1x(float percent);
    void setFever2x(float percent);
    void setFever3x(float percent);
    void setFever4x(float percent);
    void setFever5x(float percent);
    void setPlayFeverBtn(int level, bool pressed);
    void feverNumeffect(int level);
    void feverBackEffect(float dt);
    void StopBackEffect();
    void removeUiLayer(vk::Node* node);
    // Offers a touch-began point to the fever button; true when it started a fever.
    bool pressFeverButton(vk::Vec2 point);
    // The off-look fever button in place of whatever the button showed.
    void addIdleFeverButton();
    // The fever build-up is gone (a miss outside a fever): meter 0, idle button.
    void resetFeverBuildUp();
    void feverCountdown(float dt);

    // ---- layout (GamePlayLayout.cpp) ----
    void setPlayBG();
    void setPlayUI();
    // One faint line between each two neighbouring lanes of m_lanes, from where their notes are born to
    // where they meet the judgment line; a node of its own on the background layer.
    void addLaneLines();
    // The lane keys' letters under the targets, in a play whose lanes the keyboard plays.
    void addKeyLetters();
    // A sprite of atlas frame `frame` of m_uiFrame.
    vk::Sprite* uiSprite(int frame) const;
    vk::Sprite* noteSprite(int frame) const;
    vk::Sprite* effectSprite(int frame) const;
    vk::Texture* atlasTexture() const;

    // ---- pause (GamePlayPause.cpp) ----
    void setPause();
    void btnPause(vk::Ref* sender);
    void playPause(float dt);
    void pauseSelect(vk::Ref* sender);
    // Stops every note, target circle and hit effect where it is, or sets them going again from there.
    void freezeField(bool frozen);
    // The continue choice: the menu goes and the 3-2-1 count-in begins over the frozen field.
    void continuePlay();
    void scheduleResumeCount(float dt);
    // The count-in's number m_nResumeCount over the field; none at 0.
    void showResumeCount();
    // The end of the count-in: the song clock skips the time it stood still, the field and the music go
    // on from where they froze.
    void resumePlay();
    // Whether the pause menu is up (paused, and no count-in running).
    bool pauseMenuShown() const { return m_bPaused && m_nResumeCount == 0; }

    // ---- keyboard and pointer (GamePlayKeys.cpp) ----
    void onEnter() override;
    void onExit() override;
    // A lane key presses a finger on its lane's target, a fever key on the fever button.
    bool keyPressed(vk::KeyCode key) override;
    void keyReleased(vk::KeyCode key) override;
    // The back key presses the pause button; on the pause menu CONTINUE, on the result SONGS.
    void keyBackClicked() override;
    // The mouse pointer hides while the notes fly and shows on the pause menu and the result.
    static void showPointer(bool visible);
    // The finger of key slot (a lane, or the fever button after the lanes) begins at gl, or lifts.
    void keyTouch(int slot, vk::Vec2 gl, bool down);
    // The lane's key is held down: a finger rests on its target.
    bool laneKeyHeld(int lane) const;
    vk::RefPtr<vk::Touch> m_keyTouches[vk::kMaxKeyLanes + 1];

    // ---- what a play tells its observer (GamePlayReplay.cpp) ----
    // The play scene is being built: its song and level.
    void reportPlayBegan();
    // The result screen is being built: score, counts, maximum combo and the rank image shown.
    void reportPlayResult(const char* rankImage);

    // ---- the pause and result menus (GamePlayMenu.cpp) ----
    enum class PlayExit { kSongList, kTitle, kRetry };
    struct MenuButton {
        const char* name; // shows image/btn_<name>_off.png, pressed image/btn_<name>_on.png
        vk::Vec2 at;
        int tag;
    };
    // A menu at the origin of the buttons, in the height scale, each answering onPress with itself.
    vk::Menu* buttonMenu(std::initializer_list<MenuButton> buttons, void (CGamePlay::*onPress)(vk::Ref*));
    // The button sounds, the play is cleaned up and the game goes the way chosen.
    void leavePlay(PlayExit way);

    // ---- result (GamePlayResult.cpp) ----
    void setPlayResult(bool gameOver);
    void btn_Result(vk::Ref* sender);
    // Accuracy in percent of the counts; 0 for a failed play; NaN when nothing was judged.
    float resultAccuracy(bool gameOver) const;
    // The "new best" mark of a play whose score replaced the stored best.
    void addNewBestMark();
    // Leaves for the song list.
    static void goToSongList();

    // ---- lifecycle state ----
    int m_nPlayState = kPlayStateInit;
    uint8_t m_bRetrying = 0;
    uint8_t m_bPaused = 0;
    uint8_t m_bGameOver = 0;
    uint8_t m_bOverDelayDone = 0;
    uint8_t m_bButtonLock = 0;
    uint8_t m_bOverArmed = 0; // the over step is scheduled; it is never armed twice
    uint8_t m_bOverDone = 0;  // the over step ran: the result (or the way out of an auto play) is under way
    uint8_t m_bPlayable = 0;  // initPlay found a chart that can be played
    uint8_t m_bDestroyed = 0; // gamePlayDestroy ran
    int m_nReadyCount = 0;
    int m_nResumeCount = 0;      // numbers left of a continue's count-in; 0 when none runs
    int64_t m_nFrameMs = 0;      // the wall clock of the latest frame that moved the field
    int64_t m_nPausedAtMs = 0;   // the same when the song clock stopped
    int64_t m_nMusicStartMs = 0; // the wall clock at which the music was, or would have been, at 0 s
    int64_t m_nOverDueMs = 0;    // the wall clock at which an armed over step falls due

    vk::Layer* m_pBgLayer = nullptr;
    vk::Layer* m_pNoteLayer = nullptr;
    vk::Layer* m_pUiLayer = nullptr;
    vk::Layer* m_pResultLayer = nullptr;
    vk::Layer* m_pPauseLayer = nullptr;

    // A touch-began point as it waits for the frame; `lifted` is set when the finger leaves meanwhile.
    struct QueuedTouch {
        vk::Vec2 pos;
        int id = -1;
        bool lifted = false;
    };
    QueuedTouch m_touchQueue[kTouchQueueSize];
    int m_nTouchQueueWrite = 0, m_nTouchQueueRead = 0, m_nTouchQueueCount = 0;
    uint8_t m_bTouchQueueFullLogged = 0;
    int m_nTouchScale = 1;

    CRecordData* m_pRecordData = nullptr; // the chart; the data layer owns it
    std::string m_bgmPath;
    std::vector<std::string> m_ppEffPath; // one sample path per event
    std::vector<CSel> m_ppSel;            // owned copies of the chart's events
    int m_nSelCnt = 0;

    // ---- chart header copies ----
    int m_nBpm = 0, m_nNodeMaxCnt = 0, m_nMeter = 0, m_nBeat = 0, m_nMeterPerBeat = 0, m_nBeatMaxCnt = 0;
    int m_nLine = 0;
    float m_fMsPerBeat = 0;

    // ---- lane geometry ----
    PlayRules::LaneLayout m_lanes; // the members below are its copies
    int m_nLaneWidth = 0;
    int m_nDragGap = 1;
    float m_fLaneCenterX = 0;
    float m_fTopY = 0;
    vk::Rect m_rcTouchArea;
    vk::Rect m_rcJudgeLine;
    vk::Vec2 m_ptLaneBase;
    vk::Vec2 m_ptMissBase;

    // ---- notes ----
    float m_fNoteScaleBase = 0.13333334f;
    float m_fNoteScaleGrow = 8.0f;
    float m_fScaleMul = 1.0f;
    float m_fLongScale = 1.0f;
    vk::RefPtr<vk::Sprite> m_pNoteSprite;    // holds "image/bg_note.png"
    vk::RefPtr<vk::Sprite> m_pNoteEffSprite; // holds "image/note_eff.png"
    vk::Rect m_noteFrame[kNoteFrames];
    vk::Rect m_uiFrame[kUiFrames];
    vk::RefVector<CNote> m_pNoteArray;
    vk::RefVector<vk::Node> m_pEffectArray;        // target circles and hit effects
    vk::RefVector<vk::Sprite> m_pFeverSpriteArray; // the first one is the fever fill
    // Per long note, by slot: sized for the chart, as a slot is given to every long note of the play.
    std::vector<uint8_t> m_bLongBroken;
    std::vector<uint8_t> m_bLongTouched; // its head was held: the pieces leaving after it keep their rule
    std::vector<uint8_t> m_bLongFever;
    std::vector<int> m_longSel; // long notes (event indices) by slot; their lengths count down
    int m_nNoteCount = 0;
    int m_nNoteSerial = 0;

    // ---- song clock and spawning ----
    int64_t m_nStartTimeMs = 0;
    float m_fTravelTime = 1.0f;
    int m_nNextSel = 0;
    uint8_t m_bAllSpawned = 0;
    int m_nTailWait = 0;
    int m_nSpawnArg = 0;
    float m_fTickTimer = 0;

    // ---- holds and drag chains ----
    struct _Touch {
        vk::Vec2 pos;  // the finger position
        int state = 0; // 0 free, 1 holding, 2 holding and moved
        int note = 0;  // not used
        int id = -1;   // the finger (touch id); -1 for auto play's holds
    };
    struct _longCheck {
        vk::Rect rect; // the head's touch box when it was hit
        int slot = -1; // the long-note slot held; -1 free
    };
    _Touch m_touch[kHolds];
    _longCheck m_longCheck[kHolds];
    int m_nLongCheckNext = 0;
    uint8_t m_bDragChainA = 0, m_bDragChainB = 0;

    // ---- counts, score, combo ----
    int m_nCntPerfect = 0, m_nCntGreat = 0, m_nCntGood = 0, m_nCntBad = 0, m_nCntMiss = 0;
    int m_nScore = 0;
    int m_nShownBestScore = 0;
    int m_nCombo = 0;
    int m_nMaxCombo = 0;
    int m_nScoreTable[3][kGrades] = {
        {240, 120, 90, 60, 30, 0}, {240, 120, 90, 60, 30, 0}, {240, 120, 90, 60, 30, 0}};
    vk::RefPtr<vk::Sprite> m_pNumWSprite;
    vk::RefPtr<vk::Sprite> m_pComboNumSprite;
    vk::RefPtr<vk::Sprite> m_pPointNumBgSprite;

    // ---- gauge and fever ----
    float m_fGauge = kGaugeStart;
    uint8_t m_bGaugeFull = 0;
    float m_fFeverGauge = 0;
    uint8_t m_bFeverOn = 0;
    float m_fFeverTimeMs = 0;
    int m_nFeverMul = 1;
    int m_nFeverNext = 1;
    uint8_t m_bFeverLevel[5] = {};
    uint8_t m_bFeverLook = 0;
    uint8_t m_bFeverDrawMode = 0;
    float m_fFeverBtnX = 0, m_fFeverBtnY = 0, m_fFeverFillY = 0;
    int m_nFeverBackWait = 1;
    int m_nFeverBackA = 0, m_nFeverBackB = 0;
    int m_nFeverBackWrapA = 0, m_nFeverBackWrapB = 0;

private:
    CGamePlay() = default;

    static CGamePlay* sm_pSharedGamePlay;

    // Leaves a play that cannot be played, once the scene is on screen.
    void leaveUnplayable(float dt);
    // The window size.
    static vk::Size win();
    // Scale of every fever sprite and hit effect: W × content scale / 512.
    static float uiScale();
    // The same in y for the 512 × 384 design: H × content scale / 384.
    static float uiScaleY();
    // Releases hold k: it takes no more segments; `broken` marks its strip as let go too early.
    void releaseHold(int k, bool broken);
    // Starts a hold on head n with the finger `touchId` at `point`.
    void startHold(CNote* n, vk::Vec2 point, int touchId, int holdPercent);
    // The note whose touch box holds the point, chosen as a touch-began chooses; null when none.
    CNote* findTouchedNote(vk::Vec2 point) const;
    // Whether a note can take a touch at point (the tests every touch makes).
    bool isCandidate(const CNote* note, vk::Vec2 point) const;
    // Hides a judged note: it flies on unseen and leaves without being judged again.
    static void hideNote(CNote* note);
    // Plays the note's sample, judges it and hides it.
    void hitNote(CNote* note);
    // A drag note taken by a finger or a key: its chain is touched, and it is judged when its flight ends.
    void catchDrag(CNote* note);
    // The hit effect of a judged note at its target.
    void showHitEffect(const CNote* note);
    // The exit move after a flight, then noteRemoveMiss.
    void runExit(CNote* note, bool grow);
    void armOver(float interval);
    // The digit label `tag` of the UI layer showing number, ending at rightX (made on first use).
    void drawDigits(int tag, int number, float rightX);
    // The per-frame guide update of every live note.
    void updateGuides();
    // The body of each held long note starts at the judgment line.
    void reachHeldBodiesToLine();
    // The target circle that fades in to meet a note.
    void addTargetCircle(CNote* note, int frame, float rate);
    // The fields every note the chart spawns (tap, drag, long head) starts with.
    void initChartNote(CNote* note, int lane, int type, int spawnArg);
    // Puts the note's guide and sprite on the note layer and flies the sprite, growing, to its target in
    // `travel` seconds; `finish` takes the note when it arrives.
    void launchNote(CNote* note, float travel, int guideZ, int spriteZ,
                    void (CGamePlay::*finish)(vk::Node*, CNote*));
};
