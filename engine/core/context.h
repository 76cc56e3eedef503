// Where the engine runs: the backend, its renderer and the window. The director sets it when it is given a
// backend; textures, sprites, layers and touches read it here, so they need nothing above them in the core.
#pragma once

#include "engine/base/geometry.h"

namespace vk {

class Backend;
class RenderBackend;

struct Context {
    Backend* backend = nullptr;        // null before the director has one (nothing runs then)
    RenderBackend* renderer = nullptr; // the backend's, or null: nothing is drawn
    Size winSize() const;              // the window in pixels; 0 × 0 without a backend
    float contentScaleFactor() const;  // 1 without a backend
    // The running scene's layout size, which touches arrive in (0 × 0 before a scene: the window's).
    Size canvas;
    Vec2 convertToGL(Vec2 window) const; // window (origin top left, y down) to GL: (x, H − y)
};

const Context& context();

namespace internal {
// The director's: every reader sees the new backend from the next call on.
void setContext(Backend* backend);
// The director's, as a scene starts running.
void setCanvas(Size canvas);
} // namespace internal

} // namespace vk
