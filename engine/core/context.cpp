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
    return {window.x, winSize().height - window.y};
}

void internal::setContext(Backend* backend) {
    g_context.backend = backend;
    g_context.renderer = backend ? &backend->renderer() : nullptr;
}

RenderBackend* internal::renderer() {
    return g_context.renderer;
}

} // namespace vk
