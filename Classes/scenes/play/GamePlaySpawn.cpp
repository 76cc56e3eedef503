// The play field in perspective: lane geometry from the window size, the song clock, and the frame step
// that counts the fever down, grows long notes tick by tick, spawns the notes that are due and keeps
// their guides in place. A note is born on a narrow band at the top and flies, growing, to its lane on
// the judgment line, where a target circle fades in to meet it.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "engine/core/actions.h"
#include "engine/core/director.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr float kCircleEase = 4.5f;
constexpr float kAnimationDelay = 0.1f;
constexpr float kDegreesPerRadian = 57.29577951f;

// The note frames of a note's fever animation, after its first frame 0.
constexpr int kTapFever[] = {1, 2, 3};
constexpr int kDragFever[] = {5, 6, 7};
constexpr int kHeadFever[] = {9, 10, 11};
} // namespace

float CGamePlay::eventTimeMs(int index) const {
    const CSel& e = m_ppSel[size_t(index)];
    return PlayRules::EventMs(m_fMsPerBeat, m_nBeat, e.m_nBar, e.m_nTick);
}

void CGamePlay::initGeometry() {
    m_lanes = PlayRules::MakeLaneLayout(m_nLine, win());
    m_nLaneWidth = m_lanes.laneWidth;
    m_nDragGap = m_lanes.dragGap;
    m_fLaneCenterX = m_lanes.centerX;
    m_fTopY = m_lanes.topY;
    m_rcTouchArea = m_lanes.touchArea;
    m_rcJudgeLine = m_lanes.judgeLine;
    m_ptLaneBase = m_lanes.laneBase;
    m_ptMissBase = m_lanes.missBase;
}

void CGamePlay::initNote() {
    m_nNoteSerial = 0;
    m_nNextSel = 0;
    m_nSpawnArg = 0;
    m_fTravelTime = m_pGameMain->m_fNoteTravelTime;
    m_fScaleMul = 1.0f;
    m_bAllSpawned = 0;
    m_bDragChainA = 0;
    m_bDragChainB = 0;
    m_nTailWait = 0;
    m_fLongScale = PlayRules::LongScale(m_fMsPerBeat, m_nMeterPerBeat, m_nBeat, win().width);
    allNoteRemove();
}

// ---- spawning ----

namespace {
// Runs the three-frame fever animation of a note's main sprite for ever.
void runFeverAnimation(vk::Sprite* sprite, vk::Texture* atlas, const vk::Rect* frames, const int (&ids)[3]) {
    std::vector<vk::SpriteFrame*> list;
    for (int id : ids)
        list.push_back(vk::SpriteFrame::create(atlas, frames[id]));
    sprite->runAction(
        vk::RepeatForever::create(vk::Animate::create(vk::Animation::create(list, kAnimationDelay))));
}

// A new note bound for its lane's target; the handle holds the one reference until the array takes its own.
vk::RefPtr<CNote> newNote(const PlayRules::LaneLayout& lanes, int lane, int slot, bool longHead) {
    vk::RefPtr<CNote> held(new CNote());
    held->release();
    held->m_nLongSlot = slot;
    held->m_bLongHead = longHead ? 1 : 0;
    held->m_ptTarget = lanes.Target(lane);
    return held;
}

} // namespace

void CGamePlay::addTargetCircle(CNote* note, int frame, float rate) {
    vk::Sprite* circle = noteSprite(frame);
    circle->setPosition(note->m_ptTarget);
    circle->setAnchorPoint({0.5f, 0.5f});
    circle->setOpacity(0);
    circle->setScale(PlayRules::TargetCircleScale(win().width, vk::Director::shared().contentScaleFactor()));
    m_pEffectArray.push_back(circle);
    m_pGameMain->setMainScale(circle, false);
    // Auto play shows no circles; they still run their fade, so each one leaves when it ends.
    if (m_pGameMain->m_bAutoPlay) circle->setVisible(false);
    m_pNoteLayer->addChild(circle);
    circle->runAction(vk::Sequence::create({
        vk::EaseIn::create(vk::FadeIn::create(float(note->m_dTravel)), rate),
        vk::CallNode::create([this](vk::Node* node) { removeTargetCircle(node); }),
    }));
}

void CGamePlay::initChartNote(CNote* note, int lane, int type, int spawnArg) {
    note->m_nType = note->m_nType2 = type;
    note->m_nEffIndex = m_nNoteCount++;
    note->m_bTouched = 0;
    note->m_ptTouch = vk::Vec2();
    note->m_bLongBody = 0;
    note->m_nLane = lane;
    note->m_nSpawnArg = note->m_nSpawnArg2 = spawnArg;
    note->m_nSerial = m_nNoteSerial++;
    note->m_nEventType = type;
    note->m_pAttached.reset();
    note->m_nHoldPercent = 0;
}

void CGamePlay::launchNote(CNote* note, float travel, int guideZ, int spriteZ,
                           void (CGamePlay::*finish)(vk::Node*, CNote*)) {
    vk::Sprite* sprite = note->m_pSprite.get();
    m_pNoteArray.push_back(note);
    m_pNoteLayer->addChild(note->m_pGuide.get(), guideZ);
    m_pNoteLayer->addChild(sprite, spriteZ);

    note->m_dTravel = travel;
    sprite->runAction(vk::Sequence::create({
        vk::EaseIn::create(vk::Spawn::create({vk::MoveTo::create(travel, note->m_ptTarget),
                                              vk::ScaleBy::create(travel, m_fNoteScaleGrow * m_fScaleMul)}),
                           PlayRules::kFlightEaseRate),
        vk::CallNode::create([this, note, finish](vk::Node* node) { (this->*finish)(node, note); }),
    }));
}

void CGamePlay::createNote(int lane, int sound, float late, int type, int spawnArg, int index) {
    (void)sound;
    vk::RefPtr<CNote> held = newNote(m_lanes, lane, CNote::kNoLongSlot, false);
    CNote* note = held.get();
    const bool drag = PlayRules::IsDragType(type);
    const bool fever = m_nFeverMul > 1;
    vk::Texture* atlas = atlasTexture();

    vk::Sprite* sprite = nullptr;
    int circleFrame = 0;
    if (drag) {
        const int neighbour = PlayRules::DragNeighbourIndex(type, index, m_nSelCnt);
        const int neighbourLane = m_ppSel[size_t(neighbour)].m_nLane;
        note->m_nNeighbourX = int(m_lanes.Start(neighbourLane).x);
        sprite = noteSprite(fever ? 0 : 4);
        if (fever) runFeverAnimation(sprite, atlas, m_noteFrame, kDragFever);
        circleFrame = 42;
        note->m_nKind = CNote::kKindDrag;
    } else {
        sprite = noteSprite(0);
        if (fever) runFeverAnimation(sprite, atlas, m_noteFrame, kTapFever);
        circleFrame = 41;
        note->m_nKind = CNote::kKindTap;
    }
    sprite->setPosition(m_lanes.Start(lane));
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setScale(PlayRules::StartScale(m_fScaleMul));
    m_pGameMain->setMainScale(sprite, false);

    vk::Sprite* guide = noteSprite(40);
    if (drag && m_nFeverMul == 1) {
        guide->setPosition(sprite->position());
        guide->setAnchorPoint({0.5f, 0});
        guide->setRotation(PlayRules::GuideRotationToTarget(sprite->position(), note->m_ptTarget));
    }
    m_pGameMain->setMainScale(guide, false);

    note->m_pSprite = sprite;
    note->m_pGuide = guide;
    initChartNote(note, lane, type, spawnArg);

    launchNote(note, PlayRules::FlightSeconds(m_fTravelTime, -late), 0, 0, &CGamePlay::noteFinish);
    addTargetCircle(note, circleFrame, kCircleEase);
    note->m_dSpawnMs = double(nowMs());
}

void CGamePlay::createLongNote(int lane, int sound, float late, int type, int spawnArg, int index, int slot) {
    (void)sound;
    vk::RefPtr<CNote> held = newNote(m_lanes, lane, slot, true);
    CNote* note = held.get();
    m_bLongFever[size_t(slot)] = m_nFeverMul != 1;

    vk::Sprite* sprite = noteSprite(8);
    if (m_nFeverMul > 1) runFeverAnimation(sprite, atlasTexture(), m_noteFrame, kHeadFever);
    sprite->setPosition(m_lanes.Start(lane));
    sprite->setAnchorPoint({0.5f, 0.5f});
    const float startScale = PlayRules::StartScale(m_fScaleMul);
    sprite->setScale(startScale);
    m_pGameMain->setMainScale(sprite, false);

    vk::Sprite* guide = noteSprite(12);
    guide->setPosition(sprite->position());
    guide->setAnchorPoint({0.5f, 0});
    guide->setScale(startScale * m_fLongScale);
    guide->setRotation(PlayRules::GuideRotationToTarget(sprite->position(), note->m_ptTarget));
    m_pGameMain->setMainScale(guide, false);

    const int length = m_ppSel[size_t(index)].m_nLength;
    note->m_pSprite = sprite;
    note->m_pGuide = guide;
    note->m_nKind = length - 1;
    note->m_bLongPart = 1;
    initChartNote(note, lane, type, spawnArg);

    launchNote(note, PlayRules::FlightSeconds(m_fTravelTime, -late), 1, 2, &CGamePlay::noteLongFinish);
    addTargetCircle(note, 43, m_fMsPerBeat * float(length) * kCircleEase / 1000);
    note->m_dSpawnMs = double(nowMs());
}

void CGamePlay::LongCreate(int lane, int remaining, int slot) {
    vk::RefPtr<CNote> held = newNote(m_lanes, lane, slot, false);
    CNote* note = held.get();
    note->m_nKind = remaining;
    note->m_nLane = lane;
    note->m_bLongBody = 1;

    vk::Sprite* sprite = noteSprite(40);
    int strip = 12;
    if (m_bLongBroken[size_t(slot)])
        strip = 14;
    else if (!m_bLongFever[size_t(slot)] && (remaining == 2 || remaining == 3))
        strip = 47; // the strip's faded end closes the long note
    vk::Sprite* guide = noteSprite(strip);

    const float startScale = PlayRules::StartScale(m_fScaleMul);
    sprite->setPosition(m_lanes.Start(lane));
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setScale(startScale);
    m_pGameMain->setMainScale(sprite, false);
    guide->setPosition(sprite->position());
    guide->setAnchorPoint({0.5f, 0});
    guide->setScale(startScale);
    guide->setRotation(PlayRules::GuideRotationToTarget(sprite->position(), note->m_ptTarget));
    m_pGameMain->setMainScale(guide, false);

    note->m_pSprite = sprite;
    note->m_pGuide = guide;
    launchNote(note, m_fTravelTime, 1, 2, &CGamePlay::noteLongFinish);
    addTargetCircle(note, 43, kCircleEase);
    note->m_dSpawnMs = double(nowMs());
}

void CGamePlay::SetDragNoteRoataionParticle(vk::Sprite* a, vk::Sprite* b) {
    a->setRotation(PlayRules::GuideRotationToward(a->position(), b->position()));
}

// ---- the frame step ----

void CGamePlay::ProcUpdate(float dt) {
    if (m_bPaused || m_bDestroyed) return;
    if (m_bFeverOn) feverCountdown(dt);

    if (m_nNextSel < m_nSelCnt + m_nTailWait) {
        int64_t now = nowMs();
        if (now < m_nStartTimeMs) return;
        int64_t elapsed = now - m_nStartTimeMs;
        float next = eventTimeMs(m_bAllSpawned ? m_nSelCnt - 1 : m_nNextSel);

        // One growth tick per frame at most; the rest of a long frame is dropped.
        m_fTickTimer += dt;
        if (m_fTickTimer >= m_fMsPerBeat / 1000) {
            for (size_t j = 0; j < m_longSel.size(); ++j) {
                CSel& e = m_ppSel[size_t(m_longSel[j])];
                if (e.m_nLength > 1) {
                    LongCreate(e.m_nLane, e.m_nLength, int(j));
                    --e.m_nLength;
                }
            }
            m_fTickTimer = 0;
        }

        while (PlayRules::IsDue(elapsed, next) && !m_bAllSpawned) {
            const CSel& e = m_ppSel[size_t(m_nNextSel)];
            if (PlayRules::IsLongEvent(e.m_nLength)) {
                createLongNote(e.m_nLane, e.m_nSound, -dt, e.m_nType, m_nSpawnArg, m_nNextSel,
                               int(m_longSel.size()));
                m_longSel.push_back(m_nNextSel);
            } else {
                createNote(e.m_nLane, e.m_nSound, -dt, e.m_nType, m_nSpawnArg, m_nNextSel);
            }
            ++m_nNextSel;
            now = nowMs();
            elapsed = now - m_nStartTimeMs;
            if (m_nNextSel >= m_nSelCnt) {
                m_bAllSpawned = 1;
                // A single event has no event before it: that one counts as length 0.
                const int last = m_ppSel[size_t(m_nSelCnt - 1)].m_nLength;
                const int before = m_nSelCnt >= 2 ? m_ppSel[size_t(m_nSelCnt - 2)].m_nLength : 0;
                m_nTailWait = last > before ? last : before;
                break;
            }
            next = eventTimeMs(m_nNextSel);
        }
    }
    updateGuides();
}

void CGamePlay::updateGuides() {
    const float linkDistance = PlayRules::DragLinkDistance(win().width);
    const size_t n = m_pNoteArray.size();
    for (size_t i = 0; i < n; ++i) {
        CNote* note = m_pNoteArray[i];
        vk::Sprite* guide = note->m_pGuide.get();
        vk::Sprite* sprite = note->m_pSprite.get();
        if (!guide || !sprite) continue;
        guide->setPosition(sprite->position());
        if (note->isDrag()) {
            guide->setScale(sprite->scale());
            for (size_t j = i + 1; j < n; ++j) {
                CNote* other = m_pNoteArray[j];
                if (!other->isDrag() || !other->m_pGuide) continue;
                const vk::Vec2 d = other->m_pGuide->position() - guide->position();
                if (std::sqrt(d.x * d.x + d.y * d.y) < linkDistance) {
                    SetDragNoteRoataionParticle(guide, other->m_pGuide.get());
                    break;
                }
            }
        } else if (note->m_nKind == 2) {
            guide->setScale(sprite->scale(), 0); // the last segment draws no strip beyond itself
        } else {
            guide->setScale(sprite->scale());
        }
    }
    reachHeldBodiesToLine();
}

// A hold takes its long note's pieces one tick apart as they reach the line, and each goes with its strip:
// the lowest strip still showing is drawn from the line up to where its far end is anyway, so the held
// body never comes away from the line. Pieces fly along their lane's line, which the strips follow.
void CGamePlay::reachHeldBodiesToLine() {
    for (const _longCheck& hold : m_longCheck) {
        if (hold.slot < 0) continue;
        for (CNote* note : m_pNoteArray) {
            vk::Sprite* strip = note->m_pGuide.get();
            if (note->m_nLongSlot != hold.slot || !strip || !strip->isVisible()) continue;
            const float height = strip->contentSize().height;
            const float turn = strip->rotation() / kDegreesPerRadian;
            const vk::Vec2 along(std::sin(turn), std::cos(turn)); // the strip's length, clockwise turn
            const vk::Vec2 farEnd = strip->position() + along * (height * strip->scaleY());
            const vk::Vec2 fromLine = farEnd - note->m_ptTarget;
            const float reach = fromLine.x * along.x + fromLine.y * along.y;
            if (height > 0 && reach > 0) {
                strip->setPosition(note->m_ptTarget);
                strip->setScaleY(reach / height);
            }
            break; // pieces are in spawn order: the first one showing is the lowest
        }
    }
}
