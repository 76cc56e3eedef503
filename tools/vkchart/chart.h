// The record file as vkchart writes it: the record-list name and its charts, each a header of timing
// numbers, the music file name and the note events. Charts written here carry no sample entries.
#pragma once

#include "NeL/PlayRules.h"

#include <string>
#include <vector>

namespace vkchart {

// What a chart's header may hold. A tick, a length and a lane are one byte in the record.
constexpr int kMaxTicksPerBar = 255;
constexpr int kMaxLengthTicks = 255;
// The lane counts vkchart writes: fewer crowd the melody's contour, more stop fitting the player's hand.
constexpr int kMinLanes = 4;
constexpr int kMaxLanes = 6;
constexpr int kDefaultLanes = 5;
// Faster than this, a tick would be shorter than the frame the game grows long notes on.
constexpr int kMaxBpm = 1000;

// Note type codes the game gives a meaning to (PlayRules::IsDragType); every other value plays as a tap.
enum NoteType : int {
    kTap = 1,
    kChainAStart = PlayRules::kChainAFirst,
    kChainAMiddle = PlayRules::kChainAFirst + 1,
    kChainAEnd = PlayRules::kChainAEnd,
    kChainBStart = PlayRules::kChainBFirst,
    kChainBMiddle = PlayRules::kChainBFirst + 1,
    kChainBEnd = PlayRules::kChainBEnd,
};

struct ChartEvent {
    int bar = 0;
    int tick = 0;   // within the bar, 0..beat-1
    int lane = 0;   // 0 = leftmost
    int sound = 0;  // 128..255: built-in key 255 - sound
    int length = 0; // in ticks; above 1 the note is held
    int type = kTap;

    bool isLong() const { return PlayRules::IsLongEvent(length); }
};

struct ChartHeader {
    int bpm = 0;
    int nodeMaxCnt = 0;
    int meter = 0; // beats per bar
    int beat = 0;  // ticks per bar
    int meterPerBeat = 0;
    int beatMaxCnt = 0;
    int line = 0; // lanes
};

struct Chart {
    std::string name;
    ChartHeader header;
    std::string music; // file name inside the song's folder
    std::vector<ChartEvent> events;
};

struct RecordFile {
    std::string listName;
    std::vector<Chart> charts;
};

// What is wrong with a header, one line each; empty when the game can play it as vkchart writes charts.
std::vector<std::string> headerProblems(const ChartHeader& header);

// Milliseconds per tick as the data layer computes it for a loaded chart, and an event's time as the play
// scene computes it from that (PlayRules::EventMs).
float gameMsPerTick(int bpm, int meter, int beat);
float gameEventMs(const ChartHeader& header, int bar, int tick);

// The built-in piano key a sound code plays, and the code that plays a key.
constexpr int kFirstKeyCode = 128; // codes below index the chart's own samples
inline int soundCodeForKey(int key) {
    return 255 - key;
}
inline int keyForSoundCode(int code) {
    return 255 - code;
}

} // namespace vkchart
