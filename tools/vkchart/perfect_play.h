// A perfect player: the touches that hit every note of a chart as it reaches the judgment line, hold long
// notes to their last piece and follow drag chains with one finger. The notes' frames and paths come from
// the play rules; each touch is checked against a frame-by-frame model of what the play scene would see
// (which notes are live, where, how big their touch boxes are, the one-touch-a-frame queue, the holds), so
// a touch lands where it picks the note it is meant for and no other.
#pragma once

#include "chart.h"

#include "engine/base/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vkchart {

struct PlayChart {
    float msPerTick = 0;
    int ticksPerBar = 0;
    int lanes = 0;
    std::vector<ChartEvent> events;
};

struct PerfectTouch {
    enum class Kind { Down, Move, Up };
    int64_t frame = 0; // frames after the one the music starts in
    Kind kind = Kind::Down;
    int finger = 0;
    vk::Vec2 gl; // the touch point in the scene's coordinates (origin bottom left)
};

struct PerfectPlan {
    std::vector<PerfectTouch> touches; // in delivery order
    // The frame the last note leaves the screen and the one the result screen is built on.
    int64_t lastExitFrame = 0;
    int64_t resultFrame = 0;
    // Notes the model says would not be hit as planned, one line each ("event 12: ...").
    std::vector<std::string> warnings;
};

// level is the game's 0..2; window the play's size in pixels.
PerfectPlan planPerfectPlay(const PlayChart& chart, int level, vk::Size window);

// The plan as an input script timed from the song's start; every touch is written in the middle of its
// frame, and a quit follows a second after the result screen is built. title goes into a comment.
std::string perfectScript(const PerfectPlan& plan, vk::Size window, const std::string& title);

} // namespace vkchart
