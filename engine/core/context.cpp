// The engine context. The window size is asked of the backend each time rather than kept, so a backend
// whose window changes size never leaves a stale copy here.
#include "engine/core/context.h"

#include "engine/core/backend.h"
#include "engine/core/internal.h"

namespace vk {
namespace {
Context g_context;
} // namespace

const Context& context() {
    return g_context;
}

Size Context::winSize() const {
    return backend ? backend->windowSize() : Size();
}

float Context::contentScaleFactor() const {
    return backend ? backend->contentScaleFactor() : 1.0f;
}

Vec2 Context::convertToGL(Vec2 window) const {
    // A scene keeps the size it was laid out for while the window changes under it.
    const float height = canvas.height > 0 ? canvas.height : winSize().height;
    return {window.x, height - window.y};
}

void internal::setCanvas(Size canvas) {
    g_context.canvas = canvas;
}

void internal::setContext(Backend* backend) {
    g_context.backend = backend;
    g_context.renderer = backend ? &backend->renderer() : nullptr;
    g_context.canvas = Size();
}

RenderBackend* internal::renderer() {
    return g_context.renderer;
}

} // namespace vk
