// The rules of a play that the play scene and the chart tools must agree on: when an event is due, where
// its lane meets the judgment line, how a note flies there in perspective, and on which frame of a steady
// frame loop it is born and arrives. Pure functions of the chart and the window; nothing here touches the
// engine beyond its value types, so a tool can replay a whole song without running one.
//
// Conventions: W × H is the window in pixels (origin bottom left, y up, as the play scene works); times
// in milliseconds are floats where the chart gives them and whole int64 numbers where the wall clock does.
//
// Index: levels · note types and events · lanes · flight · touch reach · the song clock · frames of a
// steady loop.
#pragma once

#include "engine/base/geometry.h"

#include <cstdint>
#include <limits>
#include <string>

namespace PlayRules {

// ---- Levels ----------------------------------------------------------------------------------------

// The game counts its levels 0, 1, 2 from the slowest notes up; the player sees them, and the command
// lines, replays and play reports write them, as 1, 2, 3.
constexpr int kLevels = 3;
constexpr int kMiddleLevel = 1;
constexpr int kLowestShownLevel = 1;
constexpr int kHighestShownLevel = kLevels;

// The one reading of a level the game holds: 0..2 as it is, anything else (a state no control makes) as
// the middle level, so the slider, the flight time, the score and the reports all see the same level.
constexpr int ValidLevel(int level) {
    return level >= 0 && level < kLevels ? level : kMiddleLevel;
}
// Between the game's 0..2 and the shown 1..3; either way a level out of range is read as the middle one.
constexpr int ShownLevel(int level) {
    return ValidLevel(level) + 1;
}
constexpr int LevelOfShown(int shown) {
    return ValidLevel(shown > std::numeric_limits<int>::min() ? shown - 1 : -1);
}

// Seconds a note flies to the judgment line at a level: 1.3 at level 0, 1.0 at 1, 0.8 at 2 (ValidLevel's
// reading of any other).
constexpr float TravelSeconds(int level) {
    constexpr float kSeconds[kLevels] = {1.3f, 1.0f, 0.8f};
    return kSeconds[ValidLevel(level)];
}

// ---- Note types and events -------------------------------------------------------------------------

// Drag chains: A is 10 (first), 11 (middle), 12 (end); B likewise 20, 21, 22. Every other type is a tap.
constexpr int kChainAFirst = 10;
constexpr int kChainAEnd = 12;
constexpr int kChainBFirst = 20;
constexpr int kChainBEnd = 22;

bool IsDragType(int type);
// 12 and 22 close their chain.
bool IsChainEnd(int type);
// More than one tick long: a long note, whatever its type.
inline bool IsLongEvent(int lengthTicks) {
    return lengthTicks > 1;
}
// The event whose lane a drag note's guide points at: the one before a chain end, else the one after.
// index itself when that event does not exist (a chain left open at either end of the chart).
int DragNeighbourIndex(int type, int index, int eventCount);

// Milliseconds from the start of the music: (bar × ticks per bar + tick) × ms per tick, in single
// precision as the scene compares it. Bars are widened first, so no bar a damaged file claims overflows.
float EventMs(float msPerTick, int ticksPerBar, int bar, int tick);

// ---- Lanes -----------------------------------------------------------------------------------------

// The lane geometry of a window: lanes fill 85 % of the width on the judgment line and start from a
// narrow band at the top of the screen (the perspective's vanishing row).
struct LaneLayout {
    int lanes = 1;      // the chart's lane count (at least 1)
    int laneWidth = 0;  // lane spacing on the judgment line
    int dragGap = 1;    // lane spacing at the top, at least 1
    float centerX = 0;  // x of the middle lane (the lane right of the middle for an even count)
    float topY = 0;     // where notes are born: H
    vk::Rect touchArea; // (0, 0, W, h), the band above the bottom edge the field is judged in
    vk::Rect judgeLine; // (0, 0.6 h, W, 1)
    vk::Vec2 laneBase;  // (centerX, judgment line y)
    vk::Vec2 missBase;  // (centerX, h/2 - H/2): below the screen, where missed notes leave to

    // Where a note of lane k meets the judgment line, and where it is born. Lanes outside 0..lanes-1
    // continue the same spacing (a damaged chart still gets finite points).
    vk::Vec2 Target(int lane) const;
    vk::Vec2 Start(int lane) const;
    // Where a note of lane k ends its exit move (the lane spacing widened by 43 %).
    vk::Vec2 ExitPoint(int lane) const;
};

// A lane count below 1 is taken as 1, so no division by zero.
LaneLayout MakeLaneLayout(int lanes, vk::Size window);

// ---- Flight ----------------------------------------------------------------------------------------

constexpr float kNoteScaleBase = 0.13333334f;
constexpr float kNoteScaleGrow = 8.0f;
// The move to the target is eased in: the note hangs near the vanishing row and rushes down at the end.
constexpr float kFlightEaseRate = 1.5f;
// The exit move after arrival lasts this share of the travel time.
constexpr float kExitShare = 0.4f;

// A new note's scale before the screen's height scale is applied (0.26666668 at a multiplier of 1).
float StartScale(float scaleMul = 1.0f);
// The eased share of the way done after fraction t (0..1, clamped) of the flight.
float EasedFraction(float t);
// Position and scale after fraction t of the flight. startScale already includes the screen's scale; the
// flight multiplies it by kNoteScaleGrow × scaleMul by its end.
vk::Vec2 FlightPoint(vk::Vec2 start, vk::Vec2 target, float t);
float FlightScale(float startScale, float t, float scaleMul = 1.0f);

// Degrees (clockwise) that turn a strip anchored at its bottom middle at `from` so it points at target,
// the way a note's guide leaves the start band.
float GuideRotationToTarget(vk::Vec2 from, vk::Vec2 target);
// Degrees that turn guide a's strip towards guide b (a drag chain's link to its next note).
float GuideRotationToward(vk::Vec2 a, vk::Vec2 b);
// A drag note's guide links to the first later drag note whose guide lies closer than this.
inline float DragLinkDistance(float windowWidth) {
    return windowWidth * 14 / 100;
}

// The length factor of a long note's body strip: ms per tick / kLongStripMsPerScale, except on a
// 480-pixel-wide window, where it is meter-per-beat / beat in whole numbers (0 when beat is not above 0).
constexpr float kLongStripMsPerScale = 58.0f;
float LongScale(float msPerTick, int meterPerBeat, int ticksPerBar, float windowWidth);
// The target circle's scale before the screen's height scale: W × content scale / 512.
inline float TargetCircleScale(float windowWidth, float contentScale = 1.0f) {
    return windowWidth * contentScale / 512;
}

// ---- Touch reach -----------------------------------------------------------------------------------

// The multiplier of a note's touch box: W / 480 in whole numbers, at least 1 so narrow screens can hit.
int TouchScale(float windowWidth);
// The square a touch must land in to hit a note whose sprite is at position with the given scale: side
// 100 × scale × touchScale, centred on it; a left or bottom edge below 0 is moved to 0, size kept.
vk::Rect TouchBox(vk::Vec2 position, float spriteScale, int touchScale);
// A touch reaches a note only up to this multiple of the note's target height.
constexpr float kTouchReach = 3.5f;

// ---- The song clock --------------------------------------------------------------------------------

// The wall clock as the scene reads it: whole milliseconds (seconds × 1000 + microseconds / 1000).
int64_t WallMs(int64_t micros);
// The song's clock origin, set when the music starts: now minus the travel time, in whole ms. Song
// position = now − this = music position + travel, so an event is due one travel time early.
int64_t SongStartMs(int64_t nowMs, float travelSeconds);
// Due when the song position has reached the event's time (compared as the scene does, in float).
bool IsDue(int64_t songPositionMs, float eventMs);
// A tap, drag or head note's flight: the travel time plus the frame it was spawned in (the scene passes
// the frame time as a late offset of −dt). Body segments fly the plain travel time.
inline float FlightSeconds(float travelSeconds, float frameDt) {
    return travelSeconds + frameDt;
}
// Frames (of dt each) an action of `seconds` runs before it ends, as the engine steps it: float frame
// times summed in double, ended within 10 µs of its length. At least 1.
int ActionFrames(float seconds, float frameDt);
// Frames between two growth ticks of long notes: the tick timer (float) sums frame times until it
// reaches ms per tick, then starts again from 0, so the rest of each tick is dropped. At least 1.
int GrowthTickFrames(float msPerTick, float frameDt);
// Body segments a long note of this length grows (one per tick, remaining lengths L down to 2).
inline int BodySegments(int lengthTicks) {
    return lengthTicks > 1 ? lengthTicks - 1 : 0;
}

// ---- Frames of a steady frame loop -----------------------------------------------------------------

// A frame loop whose frames all last `interval` seconds and whose clock at frame n reads
// epochMicros + round(n × interval) in µs, as the headless program runs. Frame numbers are absolute
// (the program counts its first frame as 1).
struct FrameClock {
    int64_t epochMicros = 0;
    double interval = 1.0 / 60.0;

    int64_t Micros(int64_t frame) const;
    float Dt() const { return static_cast<float>(interval); }
};

// One play's frames: the music starts in musicFrame (its song origin is read then); the per-frame step
// runs from the next frame on, so every number below is a frame after musicFrame.
class SongTimeline {
public:
    SongTimeline(const FrameClock& clock, int64_t musicFrame, float travelSeconds, float msPerTick);

    int64_t MusicFrame() const { return m_musicFrame; }
    int64_t SongStartMs() const { return m_startMs; }
    // The frame the event is spawned on: the first one whose song position has reached eventMs.
    int64_t SpawnFrame(float eventMs) const;
    // The frame a tap, drag or head note spawned on spawnFrame ends its flight on its target.
    int64_t ArrivalFrameOf(int64_t spawnFrame) const { return spawnFrame + m_noteFlightFrames; }
    int64_t ArrivalFrame(float eventMs) const { return ArrivalFrameOf(SpawnFrame(eventMs)); }
    // Body segment k (1 .. BodySegments(length)) of a long note whose head spawned on headSpawnFrame:
    // spawned on the k-th growth tick after that frame (growth runs before spawning, so a tick on the
    // head's own frame is not its), and arriving a plain travel time later.
    int64_t SegmentSpawnFrame(int64_t headSpawnFrame, int k) const;
    int64_t SegmentArrivalFrame(int64_t headSpawnFrame, int k) const {
        return SegmentSpawnFrame(headSpawnFrame, k) + m_segmentFlightFrames;
    }
    // The frame a long note's last piece reaches the line: its last segment, or the head for a note
    // without segments. A hold lasts from the head's arrival to this frame.
    int64_t LongEndFrame(float eventMs, int lengthTicks) const;

    int NoteFlightFrames() const { return m_noteFlightFrames; }
    int SegmentFlightFrames() const { return m_segmentFlightFrames; }
    int TickFrames() const { return m_tickFrames; }

private:
    FrameClock m_clock;
    int64_t m_musicFrame;
    int64_t m_startMs;
    int m_noteFlightFrames;
    int m_segmentFlightFrames;
    int m_tickFrames;
};

// ---- Input scripts ---------------------------------------------------------------------------------

// The first line of a headless input script whose times count from the start of the played song's music
// rather than from the program's start (vkchart perfect writes them; vinylkeys --play plays them).
constexpr const char* kSongTimesHeader = "# times: song";

// ---- Sample paths ----------------------------------------------------------------------------------

// The file the scene plays for an event's sound path: the three characters after the first '.' from the
// second character on become "ogg" (".mp3" → ".ogg"). A path with no such '.' or fewer than three
// characters after it is played as it is.
std::string PlayedSoundPath(const std::string& path);

} // namespace PlayRules
