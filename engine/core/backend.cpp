// The frame calls every renderer shares: consecutive quads of one texture and blending are gathered
// into runs, so that a renderer draws each run with one call.
#include "engine/core/backend.h"

namespace vk {

void RenderBackend::beginFrame(Color4 clear) {
    run_.clear(); // a frame that never ended is not drawn into this one
    clearFrame(clear);
}

void RenderBackend::drawQuad(TextureId texture, const Rect& src, const Vec2 corners[4], Color4 colour,
                             Blending blending) {
    if (src.empty()) return; // draws nothing, so it does not end the run either
    if (!run_.empty() && (texture != runTexture_ || blending != runBlending_)) flushRun();
    runTexture_ = texture;
    runBlending_ = blending;
    run_.push_back({src, {corners[0], corners[1], corners[2], corners[3]}, colour});
}

void RenderBackend::fillRect(const Rect& rect, Color4 colour) {
    flushRun();
    fill(rect, colour);
}

void RenderBackend::endFrame() {
    flushRun();
    presentFrame();
}

void RenderBackend::flushRun() {
    if (run_.empty()) return;
    drawRun(runTexture_, runBlending_, run_.data(), run_.size());
    run_.clear();
}

} // namespace vk
