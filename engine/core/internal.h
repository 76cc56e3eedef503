// Helpers shared by the engine core's own sources; game code does not include this header.
// Time comparisons, second-phase construction and access to the running renderer live here.
#pragma once

#include "engine/core/backend.h"

#include <cassert>

namespace vk::internal {

// Slack for "has this much time passed": summed frame times carry rounding (36 frames of 1/60 s add
// up to a hair under or over 0.6 s). 10 µs is far below any frame (1 ms even at 1000 fps) and far
// above the error of a minute of summed single-precision frame times (about 5 µs).
inline constexpr double kTimeEpsilon = 1e-5;

// The shape of a create() without init: the new object's one reference goes to the pool.
template <class T> T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

// The shape of every create() with init: run init, delete the object when it fails, else autorelease it.
template <class T> T* initAndAutorelease(T* object) {
    if (!object->init()) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

// The renderer of the engine context (context.h), or null when no backend is set (nothing is drawn then).
RenderBackend* renderer();

} // namespace vk::internal
