// The frame calls every renderer shares: they hand the backend's protected part what the core draws.
#include "engine/core/backend.h"

namespace vk {

void RenderBackend::beginFrame(Color4 clear) {
    clearFrame(clear);
}

void RenderBackend::drawQuad(TextureId texture, const Rect& src, const Vec2 corners[4], Color4 colour,
                             Blending blending) {
    const Quad quad{src, {corners[0], corners[1], corners[2], corners[3]}, colour};
    drawRun(texture, blending, &quad, 1);
}

void RenderBackend::fillRect(const Rect& rect, Color4 colour) {
    fill(rect, colour);
}

void RenderBackend::endFrame() {
    presentFrame();
}

} // namespace vk
