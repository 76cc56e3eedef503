// Music loops: a piece written as one repeat is rendered twice through, and exactly the second pass
// is kept, so the reverb and the notes still ringing from the first pass lead into the loop's start.
#pragma once

#include "midi.h"
#include "wav.h"

#include <cstddef>
#include <cstdint>

namespace sndgen {

struct LoopSpan {
    int64_t ticks = 0;
    size_t firstFrame = 0, frames = 0; // the second pass in the render
};

// Finds the pass from the notes: the second half of them must repeat the first, shifted by one pass.
LoopSpan findLoop(const MidiSong& song, const std::string& path, int rate);
Audio cutLoop(const Audio& render, const LoopSpan& span);

} // namespace sndgen
