// CNote: one note in flight on the play field (a tap or drag note, a long-note head or one body segment
// of a long note), with its sprites and the bookkeeping its judgment needs.
#pragma once

#include "NeL/PlayRules.h"

#include "engine/base/geometry.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/core/sprite.h"

#include <cstdint>

class CNote : public vk::Ref {
public:
    // m_nKind of a tap note and of a drag note; long-note pieces hold their remaining length in ticks.
    static constexpr int kKindTap = 1;
    static constexpr int kKindDrag = 100;
    static constexpr int kNoLongSlot = -1;

    CNote() = default;
    ~CNote() override;

    // A drag note; a long note is a long note whatever its event type.
    bool isDrag() const { return PlayRules::IsDragType(m_nType) && !isLongPiece(); }
    bool isLongPiece() const { return m_nLongSlot != kNoLongSlot; }

    // The sprites are children of the note layer; the note keeps them alive until it is destroyed, so a
    // note outliving its sprites' removal never points at freed nodes.
    vk::RefPtr<vk::Sprite> m_pSprite; // main sprite
    vk::RefPtr<vk::Sprite> m_pGuide;  // guide of tap and drag notes, body strip of long notes
    vk::RefPtr<vk::Node> m_pAttached; // a third node removed and paused with the note (none so far)
    vk::Vec2 m_ptTarget;              // where the note meets the judgment line
    int m_bLongHead = 0;              // 1 for a long-note head
    int m_nType = 1;                  // event type
    int m_nType2 = 1;                 // copy of the event type
    int m_nSpawnArg = 0, m_nSpawnArg2 = 0;
    int m_nEffIndex = 0; // the event whose sample the note plays
    int m_nLane = 0;
    int m_nSerial = 0;        // spawn order of taps, drags and heads
    uint8_t m_bJudgeable = 1; // still open to judgment
    double m_dElapsed = 0;    // seconds from spawn to judgment
    double m_dTravel = 0;     // flight time in seconds
    double m_dSpawnMs = 0;    // wall-clock milliseconds at spawn
    int m_nEventType = 0;
    int m_nKind = 0;        // kKindTap, kKindDrag, or a long piece's remaining length
    float m_fHoldTime = 0;  // how often a hold took the piece
    uint8_t m_bTouched = 0; // a finger holds this head
    vk::Vec2 m_ptTouch;
    int m_nHoldPercent = 0;        // the timing kept for a held long note
    uint8_t m_bHitOnArrival = 0;   // judge when the flight ends (touched drag notes)
    uint8_t m_bArrived = 0;        // the flight has ended: the note is on its way out
    uint8_t m_bLongBody = 0;       // 1 for a long-note body segment
    int m_nLongSlot = kNoLongSlot; // long-note slot
    int m_nNeighbourX = 0;         // start-band x of the neighbouring drag note
    uint8_t m_bLongPart = 0;       // 1 for a long-note head not held yet
};
