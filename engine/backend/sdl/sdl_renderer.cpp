// Textures, quads and read-back on an SDL_Renderer. Every sprite is one SDL_RenderGeometry quad with
// its colour on the vertices, so rotation, scale and opacity cost the same on every SDL renderer.
//
// Cannot do: textures larger than the renderer's limit (the image fails to load; text is cut at the
// limit); per-texture filtering choices (all textures filter linearly where the renderer can).
#include "engine/backend/sdl/sdl_renderer.h"

#include "engine/core/log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vk {
namespace {

// Window coordinates are y-down; the engine's GL coordinates are y-up.
SDL_FPoint toWindow(Vec2 gl, int frameHeight) { return {gl.x, static_cast<float>(frameHeight) - gl.y}; }

SDL_Color toSdl(Color4 c) { return {c.r, c.g, c.b, c.a}; }

// A quad turned by a quarter (or three quarters): still axis-aligned, but the image's x runs along
// the window's y. Rounding in the rotation leaves a hair of error, far below a pixel.
bool isQuarterTurn(const SDL_Vertex v[4]) {
    constexpr float kSlack = 0.01f;
    auto same = [](float a, float b) { return std::fabs(a - b) < kSlack; };
    return same(v[0].position.x, v[1].position.x) && same(v[1].position.y, v[2].position.y) &&
           same(v[2].position.x, v[3].position.x) && same(v[3].position.y, v[0].position.y);
}

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        const int side = std::min(info.max_texture_width, info.max_texture_height);
        maxTextureSide_ = side > 0 ? side : 0;
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    frameHeight_ = outputHeight();
}

SdlRenderer::~SdlRenderer() {
    for (auto& [id, entry] : textures_) SDL_DestroyTexture(entry.texture);
}

int SdlRenderer::outputWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderer::outputHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

TextureId SdlRenderer::adopt(SDL_Texture* texture, int width, int height) {
    if (!texture) return 0;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    const TextureId id = nextId_++;
    textures_[id] = Entry{texture, width, height};
    return id;
}

TextureId SdlRenderer::loadTexture(const std::string& fullPath, int& width, int& height) {
    SDL_Surface* surface = IMG_Load(fullPath.c_str());
    if (!surface) return 0; // the texture cache logs the path
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    const TextureId id = adopt(texture, w, h);
    if (id) width = w, height = h;
    return id;
}

TextureId SdlRenderer::solidTexture(int width, int height, Color4 colour) {
    if (width <= 0 || height <= 0) return 0;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return 0;
    const uint32_t pixel = uint32_t(colour.a) << 24 | uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), pixel);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
    return adopt(texture, width, height);
}

TextureId SdlRenderer::textTexture(const std::string& text, const TextStyle& style, int& width, int& height) {
    SDL_Surface* surface = fonts_.render(text, style, maxTextureSide_);
    if (!surface) return 0;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    const TextureId id = adopt(texture, w, h);
    if (id) width = w, height = h;
    return id;
}

void SdlRenderer::destroyTexture(TextureId id) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
}

void SdlRenderer::beginFrame(Color4 clear) {
    frameHeight_ = outputHeight();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::drawQuad(TextureId texture, const Rect& src, const Vec2 corners[4], Color4 colour) {
    auto it = textures_.find(texture);
    if (it == textures_.end() || src.empty()) return;
    const Entry& e = it->second;
    const float u0 = src.minX() / float(e.width), u1 = src.maxX() / float(e.width);
    const float v0 = src.minY() / float(e.height), v1 = src.maxY() / float(e.height);
    const SDL_Color c = toSdl(colour);
    // Corners come bottom-left, bottom-right, top-right, top-left; the rectangle's top row is v0.
    const SDL_Vertex vertices[4] = {
        {toWindow(corners[0], frameHeight_), c, {u0, v1}},
        {toWindow(corners[1], frameHeight_), c, {u1, v1}},
        {toWindow(corners[2], frameHeight_), c, {u1, v0}},
        {toWindow(corners[3], frameHeight_), c, {u0, v0}},
    };
    // SDL's software renderer draws two triangles that form an axis-aligned rectangle as a plain
    // copy, and turns the image the wrong way when the rectangle is a quarter turn. Triangles drawn
    // one by one are never taken for a rectangle.
    if (software_ && isQuarterTurn(vertices)) {
        const SDL_Vertex first[3] = {vertices[0], vertices[1], vertices[2]};
        const SDL_Vertex second[3] = {vertices[0], vertices[2], vertices[3]};
        SDL_RenderGeometry(renderer_, e.texture, first, 3, nullptr, 0);
        SDL_RenderGeometry(renderer_, e.texture, second, 3, nullptr, 0);
        return;
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, e.texture, vertices, 4, indices, 6);
}

void SdlRenderer::fillRect(const Rect& rect, Color4 colour) {
    if (rect.empty()) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    const SDL_FRect r{rect.minX(), float(frameHeight_) - rect.maxY(), rect.size.width, rect.size.height};
    SDL_RenderFillRectF(renderer_, &r);
}

void SdlRenderer::endFrame() {
    if (readBack_) {
        const int w = outputWidth(), h = outputHeight();
        lastFrame_.resize(size_t(w) * size_t(h) * 3);
        if (w > 0 && h > 0 && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, lastFrame_.data(), w * 3) == 0) {
            lastWidth_ = w, lastHeight_ = h;
        } else {
            log("cannot read the frame back: %s", SDL_GetError());
            lastWidth_ = lastHeight_ = 0;
        }
    }
    SDL_RenderPresent(renderer_);
}

bool SdlRenderer::saveFrame(const std::string& pngPath) {
    if (lastWidth_ <= 0 || lastHeight_ <= 0) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(lastFrame_.data(), lastWidth_, lastHeight_, 24,
                                                              lastWidth_ * 3, SDL_PIXELFORMAT_RGB24);
    if (!surface) return false;
    const bool ok = IMG_SavePNG(surface, pngPath.c_str()) == 0; // the caller logs a failure
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace vk
