// What stands between the backend and the frames: each frame's time and input pass through the
// director's frame hooks (Director::addFrameHook) before anything sees them. A recorder reads them; a
// player supplies its own in their place (a replay's recorded frames, a script timed from the song).
// Every other call stays the backend's, so a hook has nothing to pass on and nothing it can drop.
#pragma once

#include "engine/core/backend.h"

#include <cstdint>
#include <vector>

namespace vk {

class FrameHook {
public:
    virtual ~FrameHook() = default;

    // Before the backend waits for the frame: the interval it is to wait. A player that keeps the
    // pace of its own frames answers 0 (the backend's upkeep without its pacing) and waits in frame().
    virtual double pace(double intervalSeconds) { return intervalSeconds; }

    // The frame's clock (the backend's, in microseconds, read once the frame was waited for) and its
    // input in arrival order, as the backend and the hooks added before this one left them. The frame,
    // and every reading of the clock until the next one, sees them as this hook leaves them.
    virtual void frame(int64_t& micros, std::vector<InputEvent>& events) = 0;
};

} // namespace vk
