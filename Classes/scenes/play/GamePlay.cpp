// The play scene's lifecycle: building the scene, the chart and its samples, the play states with the
// count-in and the over step, the frame entry, the queue that hands touch-began points to the frame, and
// the clean-up before the scene is left.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"
#include "app/GameMainScenes.h"
#include "scenes/play/GamePlayBackground.h"

#include "NeL/DataPath.h"
#include "host/ZelkCommon.h"

#include "NeL/PlayRules.h"

#include "engine/core/audio.h"
#include "engine/core/clock.h"
#include "engine/base/log.h"
#include "engine/core/texture.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kFeverSound = "sound/FeverBtn.ogg";
constexpr const char* kInstrument = "Piano";
} // namespace

// Set at the end of init and cleared by gamePlayDestroy or the destructor. The background and
// foreground hooks find the play only through it, so they do nothing for a scene still being built
// or a play already left.
CGamePlay* CGamePlay::sm_pSharedGamePlay = nullptr;

const SceneRegistration scene_registry::kPlay{&CGamePlay::scene, &playSceneBackground<CGamePlay>,
                                              &playSceneForeground<CGamePlay>};

vk::Scene* CGamePlay::scene() {
    return sceneWith(&CGamePlay::node);
}

CGamePlay* CGamePlay::node() {
    return initAutoreleased(new CGamePlay());
}

CGamePlay* CGamePlay::getSharedEngine() {
    return sm_pSharedGamePlay;
}

// A retry makes the new scene before the old one goes, so only the instance that is still the running
// one clears the pointer (gamePlayDestroy has cleared it for a play that was left).
CGamePlay::~CGamePlay() {
    if (sm_pSharedGamePlay == this) sm_pSharedGamePlay = nullptr;
}

int64_t CGamePlay::nowMs() {
    return PlayRules::WallMs(vk::nowMicros());
}

vk::Size CGamePlay::win() {
    return m_pGameMain->m_winSize;
}

bool CGamePlay::init() {
    if (vk::Layer::init()) {
        m_bPaused = 0;
        m_bRetrying = 0;
        m_bFeverLook = 0;

        // The play keeps plain pointers to these five layers, and being its children is what keeps
        // them alive. Tag and z-order are the same number, so the pause layer (4) draws over the
        // result layer (3), and both draw over the notes (1).
        m_pBgLayer = vk::Layer::create();
        m_pNoteLayer = vk::Layer::create();
        m_pUiLayer = vk::Layer::create();
        m_pResultLayer = vk::Layer::create();
        m_pPauseLayer = vk::Layer::create();
        addChild(m_pBgLayer, kBgLayerTag, kBgLayerTag);
        addChild(m_pNoteLayer, kNoteLayerTag, kNoteLayerTag);
        addChild(m_pUiLayer, kUiLayerTag, kUiLayerTag);
        addChild(m_pResultLayer, kResultLayerTag, kResultLayerTag);
        addChild(m_pPauseLayer, kPauseLayerTag, kPauseLayerTag);

        // initPlay has to run first: it fills the chart copies, lane geometry, atlas frames and
        // counters of the play. The state change comes last because it leads straight into the
        // count-in, whose timer expects a complete scene.
        m_bPlayable = initPlay() ? 1 : 0;
        if (m_bPlayable) reportPlayBegan();
        if (m_bPlayable) {
            setPlayBG();
            setPlayUI();
            setPause();
            initNote();
            setMaxCombo();
            setPlayScore();
            playStateCtrl(kPlayStateInit);
        } else {
            m_pResultLayer->setVisible(false);
            m_pPauseLayer->setVisible(false);
            // The scene is still being built here, so leaving waits for the first timer tick. init
            // still answers true, since a failed init would release the layer and leave an empty
            // scene with nothing to lead back to the song list.
            schedule(&CGamePlay::leaveUnplayable, 0);
        }

        m_pGameMain->m_nTouchPhase = 0;
        setTouchEnabled(true);
        m_nTouchScale = PlayRules::TouchScale(win().width);
        ZelkCommon::sharedZelkCommon();
        m_pGameMain->m_pAudio->preloadEffect(kFeverSound);
    }
    sm_pSharedGamePlay = this;
    return true;
}

bool CGamePlay::initPlay() {
    CGameMain& game = *m_pGameMain;
    game.GameLoadFile();
    const CVTString listName(game.m_pszRecordListName.data(), unsigned(game.m_pszRecordListName.size()));
    const CVTString dataName(game.m_pszRecordDataName.data(), unsigned(game.m_pszRecordDataName.size()));
    game.m_nel.RecordLoad(listName, dataName, kInstrument);
    m_pRecordData = CRecordList::GetRecordData();
    if (!m_pRecordData) {
        vk::log("play: no chart \"%s\" in record list \"%s\"; back to the song list",
                CNeLPath::ForLog(dataName).c_str(), CNeLPath::ForLog(listName).c_str());
        return false;
    }
    // Nothing would ever end a play without notes, and lanes divide the width.
    if (m_pRecordData->GetSelCnt() <= 0 || m_pRecordData->GetInfoLine() < 1) {
        vk::log("play: chart \"%s\" of \"%s\" has %d events on %d lanes; back to the song list",
                CNeLPath::ForLog(dataName).c_str(), CNeLPath::ForLog(listName).c_str(),
                m_pRecordData->GetSelCnt(), m_pRecordData->GetInfoLine());
        m_pRecordData = nullptr;
        return false;
    }

    // The path is copied into a string of the play's own because scheduleReady needs it again when
    // the count-in ends.
    const CVTString bgm = m_pRecordData->GetBgmFilePath();
    m_bgmPath.assign(bgm.data(), bgm.length());
    game.m_pAudio->preloadMusic(m_bgmPath);

    m_nBpm = int(m_pRecordData->GetInfoBpm());
    m_nNodeMaxCnt = m_pRecordData->GetInfoNodeMxCnt();
    m_nMeter = m_pRecordData->GetInfoMeter();
    m_nBeat = m_pRecordData->GetInfoBeat();
    m_nMeterPerBeat = m_pRecordData->GetInfoMeterPerBeat();
    m_nBeatMaxCnt = m_pRecordData->GetInfoBeatMxCnt();
    m_nLine = m_pRecordData->GetInfoLine();
    m_fMsPerBeat = m_pRecordData->GetInfoMsPerBeat();
    m_nSelCnt = m_pRecordData->GetSelCnt();
    // Both arrays get their full size before the loop, because gamePlayEffect_preLoad writes to
    // entry i directly instead of appending.
    m_ppSel.resize(size_t(m_nSelCnt));
    m_ppEffPath.resize(size_t(m_nSelCnt));
    int longNotes = 0;
    const vk::Audio::PreloadBatch samples(*game.m_pAudio);
    for (int i = 0; i < m_nSelCnt; ++i) {
        // Each event is copied, so the play can count a long note's length down without changing
        // the chart held by the data layer.
        m_ppSel[size_t(i)] = *m_pRecordData->GetSel(i);
        // A length above 1 makes an event a long note. Lengths 1, 4, 1, 8 give longNotes = 2, and
        // the per-slot arrays below are then sized for two slots.
        longNotes += m_ppSel[size_t(i)].m_nLength > 1;
        gamePlayEffect_preLoad(i);
    }

    initGeometry();
    initFrames();

    // Notes and their resources.
    m_fNoteScaleBase = PlayRules::kNoteScaleBase;
    m_fNoteScaleGrow = PlayRules::kNoteScaleGrow;
    vk::SpriteBatch* batch = vk::SpriteBatch::create("image/bg_note.png", 29);
    m_pUiLayer->addChild(batch, kAtlasBatchTag, kAtlasBatchTag);
    // These sprites join no layer. They are held only to keep their images loaded, and
    // gamePlayDestroy lets go of them before it empties the texture cache.
    m_pNoteSprite = vk::Sprite::create("image/bg_note.png");
    m_pNoteEffSprite = vk::Sprite::create("image/note_eff.png");
    for (int i = 0; i < 5; ++i)
        m_pFeverSpriteArray.push_back(uiSprite(8));
    // One flag per long-note slot, all cleared. m_longSel starts empty with room reserved, as
    // slots are handed out only while the play runs.
    m_bLongBroken.assign(size_t(longNotes), 0);
    m_bLongTouched.assign(size_t(longNotes), 0);
    m_bLongFever.assign(size_t(longNotes), 0);
    m_longSel.clear();
    m_longSel.reserve(size_t(longNotes));
    m_nNoteCount = 0;

    // The judgment images only lend their textures to the pop-ups.
    static constexpr const char* kJudgeImages[] = {
        "image/judgment_miss.png",   "image/judgment_bad.png",     "image/judgment_good.png",
        "image/judgment_greate.png", "image/judgment_perfect.png", "image/judgment_pperfect.png"};
    // The images run from miss to pperfect, the reverse of Grade. kMiss (5) therefore belongs to
    // tag 14 and kPPerfect (0) to tag 19, which is kJudgeImageTag + 5 - grade.
    for (int i = 0; i < 6; ++i) {
        vk::Sprite* image = vk::Sprite::create(kJudgeImages[i]);
        image->setVisible(false);
        m_pNoteLayer->addChild(image, 0, kJudgeImageTag + i);
    }

    // Counts, score and combo.
    m_nCntPerfect = m_nCntGreat = m_nCntGood = m_nCntBad = m_nCntMiss = 0;
    m_nScore = m_nCombo = m_nMaxCombo = 0;
    // The record has a fixed number of rows and slots. A song placed outside them shows a best
    // score of 0 instead of reading past the table.
    const bool hasRow = game.m_nCurLp >= 0 && game.m_nCurLp < GameRecord::kLps && game.m_nCurSlot >= 0 &&
                        game.m_nCurSlot < GameRecord::kSlots;
    m_nShownBestScore = hasRow ? game.m_record.m_nBestScore[game.m_nCurLp][game.m_nCurSlot] : 0;
    m_pNumWSprite = vk::Sprite::create("image/ui_num_w.png");
    m_pComboNumSprite = vk::Sprite::create("image/ui_font_combo_num.png");
    m_pPointNumBgSprite = vk::Sprite::create("image/ui_point_num_bg.png");

    // Gauge and fever.
    m_fGauge = kGaugeStart;
    m_bGaugeFull = 0;
    m_fFeverGauge = 0;
    m_bFeverOn = 0;
    m_fFeverTimeMs = 0;
    m_nFeverMul = 1;
    m_nFeverNext = 1;
    std::fill(std::begin(m_bFeverLevel), std::end(m_bFeverLevel), 0);
    return true;
}

void CGamePlay::leaveUnplayable(float dt) {
    (void)dt;
    // Timers repeat until they are unscheduled, so this one is stopped before the scene is handed
    // over. The clean-up comes before the state change, as on the auto play's way out.
    unschedule(&CGamePlay::leaveUnplayable);
    gamePlayDestroy();
    goToSongList();
}

void CGamePlay::goToSongList() {
    m_pGameMain->changeState(CGameMain::kStateSelect);
}

// ---- play states ----

void CGamePlay::playStateCtrl(int state) {
    // Init passes on to Ready within the same call, so it never lasts a frame. Ready ends in
    // scheduleReady and Playing in scheduleOver. A number without a case leaves the state as it
    // was.
    switch (state) {
    case kPlayStateInit:
        m_nPlayState = state;
        m_pResultLayer->setVisible(false);
        m_pPauseLayer->setVisible(false);
        m_pBgLayer->setVisible(true);
        m_pUiLayer->setVisible(true);
        playStateCtrl(kPlayStateReady);
        break;
    case kPlayStateReady:
        m_nPlayState = state;
        m_nReadyCount = 0;
        m_bButtonLock = 1; // no pause during the count-in
        schedule(&CGamePlay::scheduleReady, kReadyInterval);
        break;
    case kPlayStatePlaying:
        m_nPlayState = state;
        showPointer(false);
        m_pNoteLayer->setVisible(true);
        m_pPauseLayer->setVisible(false);
        m_bButtonLock = 0;
        break;
    case kPlayStateResult:
        m_nPlayState = state;
        showPointer(true);
        // Without the frame update no waiting touch is judged and no note moves behind the result.
        // The result is built from the final counts before its layer is shown.
        unscheduleUpdate();
        m_pGameMain->m_pAudio->stopMusic();
        m_pGameMain->m_pAudio->stopAllEffects();
        setPlayResult(m_bGameOver != 0);
        m_pBgLayer->setVisible(false);
        m_pUiLayer->setVisible(false);
        m_pNoteLayer->setVisible(false);
        m_pResultLayer->setVisible(true);
        m_pPauseLayer->setVisible(false);
        break;
    default:
        break;
    }
}

void CGamePlay::scheduleReady(float dt) {
    (void)dt;
    // With six ticks, the first five raise the count from 0 to 5 and return, and the sixth falls
    // through. At 0.1 s a tick the music starts about 0.6 s after Ready.
    if (m_nReadyCount < kReadyTicks - 1) {
        ++m_nReadyCount;
        return;
    }
    unschedule(&CGamePlay::scheduleReady);
    // The frame update starts only now, so touches made during the count-in stay in the queue
    // until the first frames of the play.
    scheduleUpdate();
    m_pGameMain->m_pAudio->playMusic(m_bgmPath, false);
    playStateCtrl(kPlayStatePlaying);
    // The clock is read after playMusic, so time spent starting the music does not count as song
    // time. With an audioOffsetMs of 80, the song start lies 80 ms later and every note follows
    // it.
    m_nMusicStartMs = m_nFrameMs = nowMs();
    // The music is heard the audio offset later than it starts: the notes and their judgment follow it.
    m_nStartTimeMs =
        PlayRules::SongStartMs(m_nMusicStartMs, m_fTravelTime) + m_pGameMain->m_run.audioOffsetMs;
}

void CGamePlay::armOver(float interval) {
    // The first caller wins: once the step is armed, a later call changes neither its due time nor
    // its timer. The interval is in seconds, so 4.0 puts m_nOverDueMs 4000 ms ahead.
    if (m_bOverArmed) return;
    m_bOverArmed = 1;
    m_nOverDueMs = nowMs() + int64_t(interval * 1000);
    schedule(&CGamePlay::scheduleOver, interval);
}

void CGamePlay::scheduleOver(float dt) {
    (void)dt;
    unschedule(&CGamePlay::scheduleOver);
    if (m_bOverDone) return;
    m_bOverDone = 1;
    // This timer only matters to the result screen. On the auto play's way out, gamePlayDestroy
    // unschedules it again at once, and the play goes to the song list without a result.
    schedule(&CGamePlay::scheduleOverDelay, kOverDelayInterval);
    if (m_pGameMain->m_bAutoPlay) {
        gamePlayDestroy();
        goToSongList();
    } else {
        playStateCtrl(kPlayStateResult);
    }
}

void CGamePlay::scheduleOverDelay(float dt) {
    (void)dt;
    // The timer is not stopped here. Later ticks set the same flag again, which changes nothing,
    // until the clean-up unschedules everything.
    m_bOverDelayDone = 1;
}

void CGamePlay::scheduleRetryDelay(float dt) {
    (void)dt;
    m_bButtonLock = 0;
}

// ---- the frame ----

void CGamePlay::update(float dt) {
    // The frame's time is taken once, before anything uses it. The waiting touch is then judged
    // before ProcUpdate moves the field on.
    m_nFrameMs = nowMs();
    KeyUpdate();
    ProcUpdate(dt);
}

void CGamePlay::KeyUpdate() {
    if (m_nTouchQueueCount == 0) return;
    // The point is copied out and its slot reset before the handler runs, so the queue is already
    // consistent by then. Indices wrap at ten: after slot 9 the read index returns to 0. Three
    // fingers landing together are judged over three frames.
    const QueuedTouch touch = m_touchQueue[m_nTouchQueueRead];
    m_touchQueue[m_nTouchQueueRead] = QueuedTouch();
    m_nTouchQueueRead = (m_nTouchQueueRead + 1) % kTouchQueueSize;
    --m_nTouchQueueCount;
    TouchBeganHandler(touch.pos, touch.id);
    // A finger that already left while its touch waited holds nothing.
    if (touch.lifted && touch.id >= 0) {
        for (int k = 0; k < kHolds; ++k)
            if (m_touch[k].state != 0 && m_touch[k].id == touch.id) releaseHold(k, true);
    }
}

void CGamePlay::ccTouchesBegan(const vk::TouchSet& touches, vk::TouchEvent* event) {
    // Touches made while paused are dropped, not queued, so they cannot hit notes once the play
    // goes on.
    if (m_bPaused) return;
    const int n = setTouchPos(touches, event);
    m_pGameMain->m_nTouchPhase = 1;
    for (int i = 0; i < n; ++i) {
        // Read and write index are equal both when the queue is empty and when it is full, so the
        // separate count tells the two apart. The log line appears once per play.
        if (m_nTouchQueueCount == kTouchQueueSize) {
            if (!m_bTouchQueueFullLogged)
                vk::log("play: %d touches wait for the frame; further ones are dropped", kTouchQueueSize);
            m_bTouchQueueFullLogged = 1;
            continue;
        }
        QueuedTouch& slot = m_touchQueue[m_nTouchQueueWrite];
        slot.pos = m_pGameMain->m_touchPos[i];
        slot.id = touches[size_t(i)]->id();
        slot.lifted = false;
        m_nTouchQueueWrite = (m_nTouchQueueWrite + 1) % kTouchQueueSize;
        ++m_nTouchQueueCount;
    }
    for (vk::Vec2& p : m_pGameMain->m_touchPos)
        p = vk::Vec2();
}

// ---- samples ----

void CGamePlay::gamePlayEffect_preLoad(int index) {
    const CVTString sound = m_pRecordData->GetEffFilePath(index);
    std::string path = PlayRules::PlayedSoundPath(std::string(sound.data(), sound.length()));
    // An event without a playable sample keeps an empty path. The entry is stored all the same, so
    // that path i stays with event i, and gamePlayEffect passes over it in silence.
    if (!path.empty()) m_pGameMain->m_pAudio->preloadEffect(path);
    m_ppEffPath[size_t(index)] = std::move(path);
}

void CGamePlay::gamePlayEffect(int index) {
    // gamePlayDestroy empties the path list, so after the clean-up every index fails this test and
    // no sample is played.
    if (m_bPaused || index < 0 || index >= int(m_ppEffPath.size())) return;
    const std::string& path = m_ppEffPath[size_t(index)];
    if (!path.empty()) m_pGameMain->m_pAudio->playEffect(path, false);
}

// Samples stay loaded until the engine's caches are emptied.
void CGamePlay::gamePlayEffect_UnLoad(int index) {
    (void)index;
}

// ---- clean-up ----

void CGamePlay::allNoteRemove() {
    // The loop walks a snapshot, so changes to the live array while nodes are removed cannot
    // disturb it. Actions are stopped first, so that no flight can still end in a finish callback
    // for a note that is gone. A note may lack some of the three nodes.
    for (CNote* note : m_pNoteArray.snapshot()) {
        for (vk::Node* node : {static_cast<vk::Node*>(note->m_pSprite.get()), note->m_pAttached.get(),
                               static_cast<vk::Node*>(note->m_pGuide.get())}) {
            if (!node) continue;
            node->stopAllActions();
            node->removeFromParent(true);
        }
    }
    m_pNoteArray.clear();
    for (vk::Node* node : m_pEffectArray.snapshot()) {
        node->stopAllActions();
        node->removeFromParent(true);
    }
    m_pEffectArray.clear();
}

void CGamePlay::gamePlayDestroy() {
    m_bPaused = 0;
    // The scene may show on for a fade, where its timers still run: a left play is over, so nothing it
    // scheduled (the over step above all) runs any more, and the background hooks no longer find it.
    m_bDestroyed = 1;
    unscheduleAll();
    if (sm_pSharedGamePlay == this) sm_pSharedGamePlay = nullptr;
    allNoteRemove();
    // This loop takes its count from m_ppSel, so it has to come before the events are cleared.
    for (int i = 0; i < int(m_ppSel.size()); ++i)
        gamePlayEffect_UnLoad(i);
    m_ppSel.clear();
    m_ppSel.shrink_to_fit();
    m_nSelCnt = 0;
    m_longSel.clear();
    m_ppEffPath.clear();
    m_ppEffPath.shrink_to_fit();
    // Notes and sprite holders give up their references before the frame and texture caches are
    // emptied. The chart pointer is left alone because the data layer owns the chart.
    m_pComboNumSprite.reset();
    m_pNumWSprite.reset();
    m_pPointNumBgSprite.reset();
    m_pNoteSprite.reset();
    m_pNoteEffSprite.reset();
    vk::SpriteFrameCache::shared().removeAll();
    vk::TextureCache::shared().removeAll();
    m_pGameMain->m_pAudio->removeUnusedSamples();
}
