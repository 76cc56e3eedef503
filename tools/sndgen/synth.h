// The effect synthesiser: a recipe of tones (oscillator or noise, envelope, filter) mixed into one sound.
// A "loop" recipe takes its length from the caller and wraps round, so it can lie under a music loop.
//
// Recipe lines (times in seconds, levels in dB):
//   length S | fade IN OUT      the sound's length and its raised-cosine fades (not in a loop)
//   loop                        the length comes from the music; tones filling it have no edges
//   peak DBFS [loudness LUFS]   the mix is brought to the loudness, or lower where the peak would pass
//   tone key=value ...          one voice:
//     wave=sine|triangle|square|saw|noise|dust   dur=S|end   at=S (start)   gain=DB
//     freq=HZ or FROM>TO (exponential glide over the tone)   partials=RATIO[:DB],...
//     attack=S (smooth rise)   decay=S (exponential time constant; higher partials decay faster)
//     release=S (smooth fall at the end)   gate=ON:OFF,... (on-intervals from the tone's start)
//     lowpass=|highpass=|bandpass=HZ or FROM>TO, q=Q   density=PER_SECOND (dust)   seed=N (noise)
#pragma once

#include "recipe.h"
#include "wav.h"

#include <cstddef>
#include <optional>

namespace sndgen {

// Mono sound of the recipe; `loopFrames` is the length of a loop recipe and must be absent otherwise.
Audio synthesize(const Recipe& recipe, std::optional<size_t> loopFrames = std::nullopt);

} // namespace sndgen
