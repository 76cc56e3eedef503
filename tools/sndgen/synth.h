// The effect synthesiser: a recipe of tones (oscillator or noise, envelope, filter) mixed into one sound.
// The mix is brought to the recipe's loudness, or its peak when that comes first (see levelGain).
// A "loop" recipe is rendered at a length the caller gives and wraps around, so it can lie under a music
// loop.
#pragma once

#include "recipe.h"
#include "wav.h"

#include <cstddef>
#include <optional>

namespace sndgen {

bool isLoopRecipe(const Recipe& recipe);
// Mono sound of the recipe; `loopFrames` is the length of a loop recipe and must be absent otherwise.
Audio synthesize(const Recipe& recipe, std::optional<size_t> loopFrames = std::nullopt);

} // namespace sndgen
