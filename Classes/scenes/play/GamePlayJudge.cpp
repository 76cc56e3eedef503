// Touches and judgment: which note a touch takes, the six grades by the ratio of the time flown to the
// time the flight was meant to take, holds of long notes followed by their finger, drag notes caught on
// the way and judged on arrival, and the exit of every note with the end of the song.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "host/ZelkCommon.h"

#include "engine/core/actions.h"
#include "engine/core/texture.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr float kFirstMinimum = 1000; // where the running minima of the choice start
constexpr float kExitGrowth = 1.5f;
constexpr float kCollectHeight = 50; // a hold takes the pieces below target + H / this at once
constexpr int kLongAutoMaxKind = 99; // auto play holds heads of this remaining length at most

// Gauge change of each grade (pperfect, perfect, great, good, bad, miss).
constexpr float kGaugeChange[CGamePlay::kGrades] = {4, 4, 2, 0, 0, -40};

// The hit effect's frames: six animation frames from the first, and the flash frame.
struct HitLook {
    int firstFrame;
    int flashFrame;
};
constexpr HitLook kTapHit{21, 44};
constexpr HitLook kDragHit{27, 46};
constexpr HitLook kLongHit{33, 45};
constexpr float kHitFrameDelay = 0.05f;
constexpr float kFlashSeconds = 0.49f;
constexpr float kFlashGrowth = 4;

constexpr float kPopupScale = 0.6f;
constexpr float kPopupGrowth = 1.3f;
constexpr float kPopupGrowSeconds = 0.15f;
constexpr float kPopupFadeSeconds = 0.4f;

// Keeps a node alive to the end of the frame: callbacks that remove the node running them must not
// destroy it under their own feet.
void keepForThisFrame(vk::Node* node) {
    node->retain();
    node->autorelease();
}
} // namespace

CGamePlay::Grade CGamePlay::gradeOf(float percent) {
    if (percent >= 99) return kPPerfect;
    if (percent >= 95) return kPerfect;
    if (percent >= 91) return kGreat;
    if (percent >= 86) return kGood;
    if (percent >= kBadPercent) return kBad;
    return kMiss;
}

int CGamePlay::setTouchPos(const vk::TouchSet& touches, vk::TouchEvent* event) {
    (void)event;
    int n = 0;
    for (vk::Touch* touch : touches) {
        if (n == CGameMain::kTouchPoints) break;
        m_pGameMain->m_touchPos[n++] = touch->location();
    }
    return n;
}

vk::Rect CGamePlay::touchBoxOf(const CNote* note) const {
    return PlayRules::TouchBox(note->m_pSprite->position(), note->m_pSprite->scale(), m_nTouchScale);
}

bool CGamePlay::isCandidate(const CNote* note, vk::Vec2 point) const {
    const vk::Sprite* sprite = note->m_pSprite.get();
    return point.y <= PlayRules::kTouchReach * note->m_ptTarget.y && sprite->isVisible() &&
           note->m_bJudgeable && touchBoxOf(note).contains(point) && sprite->position().y > 0;
}

// The lowest notes under the finger, and among them the one nearest in x (the first at equal distance).
// Body segments take part in "lowest" but are never chosen.
CNote* CGamePlay::findTouchedNote(vk::Vec2 point) const {
    float lowest = kFirstMinimum, nearest = kFirstMinimum;
    CNote* chosen = nullptr;
    for (CNote* note : m_pNoteArray) {
        if (!isCandidate(note, point)) continue;
        const vk::Vec2 at = note->m_pSprite->position();
        if (at.y > lowest) continue;
        lowest = at.y;
        if (note->m_bLongBody) continue;
        const float dx = std::fabs(at.x - point.x);
        if (dx < nearest) {
            nearest = dx;
            chosen = note;
        }
    }
    return chosen;
}

void CGamePlay::hideNote(CNote* note) {
    note->m_pSprite->setVisible(false);
    if (note->m_pGuide) note->m_pGuide->setVisible(false);
}

void CGamePlay::TouchBeganHandler(vk::Vec2 point, int touchId) {
    if (m_nPlayState != kPlayStatePlaying || m_pGameMain->m_bAutoPlay || m_bPaused || m_bDestroyed) return;
    if (pressFeverButton(point)) return;
    CNote* n = findTouchedNote(point);
    if (!n) return;
    if (n->isDrag()) {
        catchDrag(n);
        // A finger passes over a drag note; a key only presses, so one late takes it as late as a tap.
        if (n->m_bArrived && isLaneKeyTouch(touchId)) hitNote(n);
        return;
    }
    if (n->m_bTouched || n->m_bLongBody) return;
    if (n->m_nKind <= 1) {
        hitNote(n);
        return;
    }
    startHold(n, point, touchId, 0);
}

void CGamePlay::catchDrag(CNote* n) {
    if (n->m_nType == 10 || n->m_nType == 11)
        m_bDragChainA = 1;
    else
        m_bDragChainB = 1;
    n->m_bHitOnArrival = 1;
}

void CGamePlay::hitNote(CNote* n) {
    gamePlayEffect(n->m_nEffIndex);
    touchNote(n);
    hideNote(n);
}

void CGamePlay::startHold(CNote* n, vk::Vec2 point, int touchId, int holdPercent) {
    gamePlayEffect(n->m_nEffIndex);
    n->m_bLongPart = 0;
    n->m_bTouched = 1;
    n->m_fHoldTime += 1;
    n->m_ptTouch = n->m_pSprite->position();
    n->m_nHoldPercent = holdPercent;
    if (n->m_nLongSlot >= 0 && n->m_nLongSlot < int(m_bLongTouched.size()))
        m_bLongTouched[size_t(n->m_nLongSlot)] = 1;
    const int k = m_nLongCheckNext;
    m_longCheck[k].rect = touchBoxOf(n);
    m_longCheck[k].slot = n->m_nLongSlot;
    m_touch[k].state = 1;
    m_touch[k].pos = point;
    m_touch[k].id = touchId;
    m_nLongCheckNext = (m_nLongCheckNext + 1) % kHolds;
    touchNote(n);
    hideNote(n);

    // Pieces of this long note already at the line are taken at once.
    const float reach = win().height / kCollectHeight;
    for (CNote* piece : m_pNoteArray.snapshot()) {
        if (piece->m_nLongSlot != n->m_nLongSlot || !piece->m_bLongBody || !piece->m_bJudgeable ||
            !piece->m_pSprite->isVisible())
            continue;
        if (piece->m_pSprite->position().y < piece->m_ptTarget.y + reach) {
            piece->m_fHoldTime += 1;
            touchNote(piece);
            hideNote(piece);
        }
    }
    reachHeldBodiesToLine();
}

void CGamePlay::releaseHold(int k, bool broken) {
    const int slot = m_longCheck[k].slot;
    m_longCheck[k] = _longCheck();
    m_touch[k] = _Touch();
    if (!broken || slot < 0 || slot >= int(m_bLongBroken.size())) return;
    m_bLongBroken[size_t(slot)] = 1;
    for (CNote* note : m_pNoteArray)
        if (note->m_bLongBody && note->m_nLongSlot == slot) note->m_pGuide->setTextureRect(m_noteFrame[14]);
}

void CGamePlay::ccTouchesMoved(const vk::TouchSet& touches, vk::TouchEvent* event) {
    m_pGameMain->m_nTouchPhase = 2;
    if (m_nPlayState == kPlayStatePlaying && !m_bPaused && !m_pGameMain->m_bAutoPlay && !m_bDestroyed) {
        const int n = setTouchPos(touches, event);
        for (int i = 0; i < n; ++i) {
            const vk::Vec2 t = m_pGameMain->m_touchPos[i];
            const int id = touches[size_t(i)]->id();
            // A finger passing over a drag note catches it.
            CNote* caught = nullptr;
            float nearest = kFirstMinimum;
            for (CNote* note : m_pNoteArray) {
                if (!isCandidate(note, t)) continue;
                const float dy = std::fabs(note->m_pSprite->position().y - t.y);
                if (dy < nearest) {
                    nearest = dy;
                    caught = note;
                }
            }
            if (caught && caught->isDrag()) caught->m_bHitOnArrival = 1;
            // A holding finger that leaves its hold's box lets go.
            for (int k = 0; k < kHolds; ++k) {
                if (m_touch[k].state == 0 || m_touch[k].id != id) continue;
                m_touch[k].state = 2;
                m_touch[k].pos = t;
                if (!m_longCheck[k].rect.contains(t)) releaseHold(k, true);
            }
        }
    }
    for (vk::Vec2& p : m_pGameMain->m_touchPos)
        p = vk::Vec2();
}

void CGamePlay::ccTouchesEnded(const vk::TouchSet& touches, vk::TouchEvent* event) {
    (void)event;
    m_pGameMain->m_nTouchPhase = 3;
    for (vk::Touch* touch : touches) {
        // A touch still waiting for its frame must not start a hold its finger no longer makes.
        for (QueuedTouch& queued : m_touchQueue)
            if (queued.id == touch->id()) queued.lifted = true;
        if (m_nPlayState != kPlayStatePlaying || m_bPaused || m_pGameMain->m_bAutoPlay || m_bDestroyed)
            continue;
        // The finger is followed by its id, so a lift anywhere ends its hold.
        for (int k = 0; k < kHolds; ++k)
            if (m_touch[k].state != 0 && m_touch[k].id == touch->id()) releaseHold(k, true);
    }
    for (vk::Vec2& p : m_pGameMain->m_touchPos)
        p = vk::Vec2();
}

void CGamePlay::ccTouchesCancelled(const vk::TouchSet& touches, vk::TouchEvent* event) {
    // A cancelled touch ends like a lifted one: its hold is over.
    ccTouchesEnded(touches, event);
    m_pGameMain->m_nTouchPhase = 0;
}

// ---- judgment ----

void CGamePlay::touchNote(CNote* note) {
    if (!m_pGameMain->m_bAutoPlay) judgmentNote(note, float(note->m_nHoldPercent));
    note->m_bJudgeable = 0;
    showHitEffect(note);
}

void CGamePlay::showHitEffect(const CNote* note) {
    const HitLook look = note->isDrag() ? kDragHit : note->isLongPiece() ? kLongHit : kTapHit;
    vk::Texture* effects = m_pNoteEffSprite ? m_pNoteEffSprite->texture() : nullptr;
    auto place = [this, note](vk::Sprite* sprite) {
        sprite->setPosition(note->m_ptTarget);
        sprite->setAnchorPoint({0.5f, 0.5f});
        sprite->setScale(uiScale());
        m_pGameMain->setMainScale(sprite, false);
        m_pEffectArray.push_back(sprite);
        m_pNoteLayer->addChild(sprite);
    };
    auto remove = [this](vk::Node* node) { removeNoteEffect(node); };

    std::vector<vk::SpriteFrame*> frames;
    for (int i = 0; i < 6; ++i)
        frames.push_back(vk::SpriteFrame::create(effects, m_noteFrame[look.firstFrame + i]));
    frames.push_back(nullptr); // one empty frame closes the burst
    vk::Sprite* burst = effectSprite(look.firstFrame);
    place(burst);
    burst->runAction(vk::Sequence::create({
        vk::Animate::create(vk::Animation::create(frames, kHitFrameDelay)),
        vk::CallNode::create(remove),
    }));

    // The flash is light spreading from the hit: it adds to what lies under it.
    vk::Sprite* flash = effectSprite(look.flashFrame);
    flash->setBlendMode(vk::BlendMode::Additive);
    place(flash);
    flash->runAction(vk::Sequence::create({
        vk::EaseIn::create(vk::Spawn::create({vk::ScaleBy::create(kFlashSeconds, kFlashGrowth),
                                              vk::FadeOut::create(kFlashSeconds)}),
                           kFlashSeconds),
        vk::CallNode::create(remove),
    }));
}

void CGamePlay::judgmentNote(CNote* note, float forcedPercent) {
    if (m_bGameOver) return;
    CGameMain& game = *m_pGameMain;

    // The timing value: the ratio of the time flown to the flight time, the same early and late.
    const int64_t now = nowMs();
    note->m_dElapsed = double(now) / 1000 - note->m_dSpawnMs / 1000;
    const double r = note->m_dElapsed / note->m_dTravel * 100;
    float p = float(r < 100 ? r : note->m_dTravel / note->m_dElapsed * 100);
    if (game.m_bAutoPlay) p = 100;
    if (forcedPercent > kForcedPercentFloor) p = forcedPercent;
    if (forcedPercent == 0 && note->m_bTouched) note->m_nHoldPercent = int(p);
    if (forcedPercent == kForceMiss)
        p = 0;
    else if (note->isLongPiece())
        p = kLongPiecePercent;
    const Grade grade = gradeOf(p);

    switch (grade) {
    case kPPerfect:
    case kPerfect:
        ++m_nCntPerfect;
        break;
    case kGreat:
        ++m_nCntGreat;
        break;
    case kGood:
        ++m_nCntGood;
        break;
    case kBad:
        ++m_nCntBad;
        break;
    default:
        ++m_nCntMiss;
        break;
    }
    const int level = PlayRules::ValidLevel(game.m_nLevel);
    m_nScore = int(float(m_nScore) + float(m_nScoreTable[level][grade]) * float(m_nFeverMul));
    m_fGauge += kGaugeChange[grade];
    if (!m_bFeverOn && grade <= kGreat) {
        float gain = grade == kGreat ? 2.0f : 3.0f;
        if (PlayRules::IsDragType(note->m_nEventType) || note->isLongPiece()) gain /= 10;
        m_fFeverGauge = std::min(m_fFeverGauge + gain, kFeverMax);
        setUiGaugeFever(m_fFeverGauge, false);
    }
    if (m_nScore > m_nShownBestScore) m_nShownBestScore = m_nScore;

    if (m_fGauge < kGaugeMax) m_bGaugeFull = 0;
    if (m_bGaugeFull != 1) setUiGauge(m_fGauge);
    if (m_fGauge >= kGaugeMax) {
        m_bGaugeFull = 1;
        m_fGauge = kGaugeMax;
    }

    // The maximum follows from the second hit of a combo on, up to 9999.
    if (p >= kBadPercent) {
        if (m_nCombo >= 1 && m_nCombo <= 9998) {
            ++m_nCombo;
            if (m_nCombo > m_nMaxCombo) {
                m_nMaxCombo = m_nCombo;
                setMaxCombo();
            }
        } else {
            ++m_nCombo;
        }
    } else {
        m_nCombo = 0;
    }

    // The grade's word over the field.
    m_pNoteLayer->removeChildByTag(kJudgePopupTag);
    const vk::Sprite* image =
        static_cast<vk::Sprite*>(m_pNoteLayer->childByTag(kJudgeImageTag + kMiss - grade));
    vk::Sprite* popup = vk::Sprite::createWithTexture(image ? image->texture() : nullptr);
    popup->setPosition(win().width / 2, win().height * 75 / 100);
    popup->setAnchorPoint({0.5f, 0});
    popup->setScale(kPopupScale);
    popup->setTag(kJudgePopupTag);
    game.setMainScale(popup, false);
    m_pNoteLayer->addChild(popup, int(win().height) + note->m_nSerial, kJudgePopupTag);
    popup->runAction(vk::Sequence::create({
        vk::Spawn::create(
            {vk::ScaleBy::create(kPopupGrowSeconds, kPopupGrowth), vk::FadeOut::create(kPopupFadeSeconds)}),
        vk::CallNode::create([this](vk::Node* node) { removeNoteEffect(node); }),
    }));

    showCombo(note);
    setPlayScore();

    if (m_fGauge <= 0 && !m_bGameOver) {
        m_bGameOver = 1;
        armOver(kOverEmptyInterval);
    }
}

// ---- arrival and exit ----

void CGamePlay::runExit(CNote* note, bool grow) {
    const vk::Vec2 to = m_lanes.ExitPoint(note->m_nLane);
    const float seconds = m_fTravelTime * PlayRules::kExitShare;
    vk::FiniteAction* move = vk::MoveTo::create(seconds, to);
    if (grow)
        move = vk::Spawn::create(
            {move, vk::ScaleBy::create(seconds, m_pGameMain->getHeightScale() * kExitGrowth)});
    note->m_pSprite->runAction(vk::Sequence::create({
        move,
        vk::CallNode::create([this, note](vk::Node* node) { noteRemoveMiss(node, note); }),
    }));
}

void CGamePlay::noteFinish(vk::Node* node, CNote* note) {
    (void)node;
    note->m_bArrived = 1;
    // A held lane key rests on the target the drag note arrives at.
    if (note->isDrag() && note->m_bJudgeable && laneKeyHeld(note->m_nLane)) catchDrag(note);
    if ((m_pGameMain->m_bAutoPlay || note->m_bHitOnArrival) && note->m_bJudgeable) hitNote(note);
    runExit(note, true);
}

void CGamePlay::noteLongFinish(vk::Node* node, CNote* note) {
    (void)node;
    if (m_pGameMain->m_bAutoPlay && !note->m_bLongBody && note->m_bJudgeable) {
        if (note->m_bLongHead && note->m_nKind >= 2 && note->m_nKind <= kLongAutoMaxKind) {
            startHold(note, note->m_pSprite->position(), -1, 100);
        } else {
            gamePlayEffect(note->m_nEffIndex);
            touchNote(note);
            hideNote(note);
        }
    }
    // A hold takes the segments of its own long note, each once.
    if (note->m_bLongBody && note->m_bJudgeable && note->m_pSprite->isVisible()) {
        for (int k = 0; k < kHolds; ++k) {
            if (m_longCheck[k].slot != note->m_nLongSlot) continue;
            note->m_fHoldTime += 1;
            touchNote(note);
            hideNote(note);
            if (note->m_nKind <= 2) releaseHold(k, false); // the last segment: the hold is complete
            break;
        }
    }
    reachHeldBodiesToLine(); // in this frame already, as the piece taken leaves with its strip
    runExit(note, false);
}

void CGamePlay::noteRemoveMiss(vk::Node* node, CNote* note) {
    CGameMain& game = *m_pGameMain;
    if (note->m_nType == 12) m_bDragChainA = 0;
    if (note->m_nType == 22) m_bDragChainB = 0;

    // A note still open here was never touched (a tap, a drag note, a long note's head): a miss, whatever
    // a long last frame did to its timing. A long note never touched is that one miss, so its last pieces
    // pass unjudged; those of a long note whose head was held take the long-piece rule.
    const bool open = note->m_bJudgeable && note->m_pSprite->isVisible();
    const int slot = note->m_nLongSlot;
    const bool heldLong =
        note->m_bLongBody && slot >= 0 && slot < int(m_bLongTouched.size()) && m_bLongTouched[size_t(slot)];
    const bool judged = !note->m_bLongBody || (heldLong && note->m_nKind <= 2 && note->m_fHoldTime == 0);
    if (open && judged && !game.m_bAutoPlay) {
        if (game.m_record.m_bVibration && !m_bGameOver) ZelkCommon::Vibration();
        judgmentNote(note, note->m_bLongBody ? 0 : kForceMiss);
    }

    if (!note->m_bLongBody && note->m_nSerial == m_nNextSel - 1 && m_bAllSpawned) armOver(kOverEndInterval);

    keepForThisFrame(node);
    for (vk::Node* part : {static_cast<vk::Node*>(note->m_pSprite.get()), note->m_pAttached.get(),
                           static_cast<vk::Node*>(note->m_pGuide.get())})
        if (part) part->removeFromParent(true);
    m_pNoteArray.erase(note); // destroys the note
}

void CGamePlay::removeNoteEffect(vk::Node* node) {
    keepForThisFrame(node);
    node->removeFromParent(true);
    m_pEffectArray.erase(node);
}

void CGamePlay::removeTargetCircle(vk::Node* node) {
    removeNoteEffect(node);
}
