// The play's shared rules. Every formula keeps the scene's own arithmetic (which parts are whole numbers,
// which are float), because a tool that predicts a frame must round exactly where the scene rounds.
#include "NeL/PlayRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PlayRules {
namespace {

constexpr double kRadiansToDegrees = 57.29577951;
constexpr float kPi = 3.14159265f;
// The engine ends an action once its elapsed time is within this of its duration.
constexpr double kActionEndToleranceSeconds = 1e-5;
// Past this many frames (about a week at 60 frames a second) a count is only a damaged input's.
constexpr int64_t kFrameCap = int64_t(1) << 25;
// An event time that never comes due (not a number, or infinite) spawns on no frame.
constexpr int64_t kNeverFrame = std::numeric_limits<int64_t>::max() / 4;

} // namespace

// ---- Note types and events ----

bool IsDragType(int type) {
    return (type >= kChainAFirst && type <= kChainAEnd) || (type >= kChainBFirst && type <= kChainBEnd);
}

bool IsChainEnd(int type) {
    return type == kChainAEnd || type == kChainBEnd;
}

int DragNeighbourIndex(int type, int index, int eventCount) {
    const int neighbour = IsChainEnd(type) ? index - 1 : index + 1;
    return neighbour >= 0 && neighbour < eventCount ? neighbour : index;
}

float EventMs(float msPerTick, int ticksPerBar, int bar, int tick) {
    return static_cast<float>(static_cast<int64_t>(bar) * ticksPerBar + tick) * msPerTick;
}

// ---- Lanes ----

LaneLayout MakeLaneLayout(int lanes, vk::Size window) {
    const float w = window.width, h = window.height;
    LaneLayout l;
    l.lanes = std::max(1, lanes);
    l.laneWidth = static_cast<int>((w - w * 15 / 100) / static_cast<float>(l.lanes));
    l.dragGap = std::max(1, l.laneWidth * 40 / 100);
    l.centerX = l.lanes % 2 == 1 ? w / 2 : w / 2 + static_cast<float>(l.laneWidth / 2);
    l.topY = h;
    // 768 is the height the art was laid out on; every other height keeps 43 px clear of the bottom.
    const float area = h == 768 ? h * 32 / 100 : (h - 43) * 32 / 100;
    l.touchArea = vk::Rect(0, 0, w, area);
    l.judgeLine = vk::Rect(0, area * 60 / 100, w, 1);
    l.laneBase = vk::Vec2(l.centerX, l.judgeLine.origin.y);
    l.missBase = vk::Vec2(l.centerX, area / 2 - h / 2);
    return l;
}

vk::Vec2 LaneLayout::Target(int lane) const {
    return {laneBase.x - static_cast<float>((lanes / 2) * laneWidth) + static_cast<float>(lane * laneWidth),
            laneBase.y};
}

vk::Vec2 LaneLayout::Start(int lane) const {
    return {centerX - static_cast<float>((lanes / 2) * dragGap) + static_cast<float>(lane * dragGap), topY};
}

vk::Vec2 LaneLayout::ExitPoint(int lane) const {
    const int gap = laneWidth * 43 / 100 + laneWidth;
    return {missBase.x - static_cast<float>((lanes / 2) * gap) + static_cast<float>(lane * gap), missBase.y};
}

// ---- Flight ----

float StartScale(float scaleMul) {
    return kNoteScaleBase * scaleMul * 4 / 2;
}

float EasedFraction(float t) {
    return std::pow(std::clamp(t, 0.0f, 1.0f), kFlightEaseRate);
}

vk::Vec2 FlightPoint(vk::Vec2 start, vk::Vec2 target, float t) {
    if (t >= 1) return target; // an ended move sits exactly on its end point
    const float e = EasedFraction(t);
    return {start.x + (target.x - start.x) * e, start.y + (target.y - start.y) * e};
}

float FlightScale(float startScale, float t, float scaleMul) {
    const float end = startScale * kNoteScaleGrow * scaleMul;
    if (t >= 1) return end;
    return startScale + (end - startScale) * EasedFraction(t);
}

float GuideRotationToTarget(vk::Vec2 from, vk::Vec2 target) {
    return -std::atan2(from.x - target.x, target.y - from.y) * 180 / kPi + 180;
}

float GuideRotationToward(vk::Vec2 a, vk::Vec2 b) {
    return static_cast<float>(std::atan2(b.x - a.x, b.y - a.y) * kRadiansToDegrees);
}

float LongScale(float msPerTick, int meterPerBeat, int ticksPerBar, float windowWidth) {
    if (windowWidth != 480) return msPerTick / kLongStripMsPerScale;
    return ticksPerBar > 0 ? static_cast<float>(meterPerBeat / ticksPerBar) : 0.0f;
}

// ---- Touch reach ----

int TouchScale(float windowWidth) {
    return std::max(1, static_cast<int>(windowWidth / 480));
}

vk::Rect TouchBox(vk::Vec2 position, float spriteScale, int touchScale) {
    const float side = 100 * spriteScale * static_cast<float>(touchScale);
    vk::Rect box(position.x - side / 2, position.y - side / 2, side, side);
    box.origin.x = std::max(0.0f, box.origin.x);
    box.origin.y = std::max(0.0f, box.origin.y);
    return box;
}

// ---- The song clock ----

int64_t WallMs(int64_t micros) {
    int64_t seconds = micros / 1000000, rest = micros % 1000000;
    if (rest < 0) rest += 1000000, seconds -= 1; // a clock's microseconds are never negative
    return seconds * 1000 + rest / 1000;
}

int64_t SongStartMs(int64_t nowMs, float travelSeconds) {
    return std::llround(static_cast<double>(nowMs) - static_cast<double>(travelSeconds) * 1000.0);
}

bool IsDue(int64_t songPositionMs, float eventMs) {
    return static_cast<float>(songPositionMs) >= eventMs;
}

int ActionFrames(float seconds, float frameDt) {
    if (!(frameDt > 0) || !(seconds > 0)) return 1;
    const double dt = frameDt;
    const double estimate = std::floor((static_cast<double>(seconds) - kActionEndToleranceSeconds) / dt) - 2;
    int64_t frames =
        std::clamp<int64_t>(static_cast<int64_t>(std::max(0.0, std::min(estimate, 1e12))), 0, kFrameCap);
    double elapsed = static_cast<double>(frames) * dt;
    while (elapsed + kActionEndToleranceSeconds < seconds && frames < kFrameCap) {
        elapsed += dt;
        ++frames;
    }
    return static_cast<int>(std::max<int64_t>(1, frames));
}

int GrowthTickFrames(float msPerTick, float frameDt) {
    const float threshold = msPerTick / 1000;
    if (!(frameDt > 0) || !(threshold > 0)) return 1;
    if (threshold / frameDt > static_cast<float>(kFrameCap)) return static_cast<int>(kFrameCap);
    float timer = 0;
    int frames = 0;
    do {
        timer += frameDt;
        ++frames;
    } while (timer < threshold);
    return frames;
}

// ---- Frames of a steady frame loop ----

int64_t FrameClock::Micros(int64_t frame) const {
    // The headless clock's own expression, so its rounding is reproduced to the microsecond.
    return epochMicros + std::llround((0.0 + static_cast<double>(frame) * interval) * 1e6);
}

SongTimeline::SongTimeline(const FrameClock& clock, int64_t musicFrame, float travelSeconds, float msPerTick)
    : m_clock(clock), m_musicFrame(musicFrame),
      m_startMs(PlayRules::SongStartMs(WallMs(clock.Micros(musicFrame)), travelSeconds)),
      m_noteFlightFrames(ActionFrames(FlightSeconds(travelSeconds, clock.Dt()), clock.Dt())),
      m_segmentFlightFrames(ActionFrames(travelSeconds, clock.Dt())),
      m_tickFrames(GrowthTickFrames(msPerTick, clock.Dt())) {}

int64_t SongTimeline::SpawnFrame(float eventMs) const {
    if (!std::isfinite(eventMs)) return eventMs < 0 ? m_musicFrame + 1 : kNeverFrame;
    const int64_t first = m_musicFrame + 1;
    auto due = [&](int64_t frame) { return IsDue(WallMs(m_clock.Micros(frame)) - m_startMs, eventMs); };
    // Start a little before the estimate and walk forward: the clock is monotonic, so the first due
    // frame is found in a few steps.
    const double frameMs = m_clock.interval * 1000.0;
    const double ahead = (static_cast<double>(eventMs) -
                          static_cast<double>(WallMs(m_clock.Micros(m_musicFrame)) - m_startMs)) /
                         frameMs;
    int64_t frame = first;
    if (ahead > 2) frame = m_musicFrame + static_cast<int64_t>(std::min(ahead, 1e12)) - 2;
    frame = std::clamp(frame, first, m_musicFrame + kFrameCap);
    while (frame > first && due(frame - 1))
        --frame;
    while (!due(frame) && frame < m_musicFrame + kFrameCap)
        ++frame;
    return frame;
}

int64_t SongTimeline::SegmentSpawnFrame(int64_t headSpawnFrame, int k) const {
    const int64_t sinceMusic = std::max<int64_t>(0, headSpawnFrame - m_musicFrame);
    const int64_t tick = sinceMusic / m_tickFrames + std::max(1, k);
    return m_musicFrame + tick * m_tickFrames;
}

int64_t SongTimeline::LongEndFrame(float eventMs, int lengthTicks) const {
    const int64_t spawn = SpawnFrame(eventMs);
    const int segments = BodySegments(lengthTicks);
    return segments == 0 ? ArrivalFrameOf(spawn) : SegmentArrivalFrame(spawn, segments);
}

// ---- Sample paths ----

std::string PlayedSoundPath(const std::string& path) {
    std::string played = path;
    const std::size_t dot = played.find('.', 1);
    if (dot != std::string::npos && played.size() >= dot + 4) played.replace(dot + 1, 3, "ogg");
    return played;
}

} // namespace PlayRules
