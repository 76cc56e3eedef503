// Textures, quads and read-back on an SDL_Renderer. A run of quads of one texture and blending is one
// SDL_RenderGeometry call with each quad's colour on its vertices, so rotation, scale and opacity cost
// the same on every SDL renderer. The software renderer's triangle blitter has 32-bit limits that the
// quads are kept within.
//
// Cannot do: textures larger than the renderer's limit (the image fails to load; text is cut at the
// limit); per-texture filtering choices (textures filter linearly where the renderer can, except
// in runs that show one texel a pixel, where filtering would change nothing).
#include "engine/backend/render/sdl_renderer.h"

#include "engine/backend/render/letterbox.h"

#include "engine/base/log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace vk {
namespace {

SDL_Color toSdl(Color4 c) {
    return {c.r, c.g, c.b, c.a};
}

// Both triangles of a quad end on its top-left corner (vertex 3). SDL's software triangle blitter
// multiplies the last vertex's texel coordinates by the triangle's area in 32 bits: ending on the
// image's top-left corner keeps that product 0 for whole images. (The order 0-1-2, 0-2-3 ends one
// triangle on the top-right corner and overflows for a 1024 × 768 picture drawn at full size.)
constexpr int kQuadIndices[6] = {0, 1, 3, 1, 2, 3};

// The same product, texel coordinate × 8 × triangle area (1 bit of sub-pixel precision, doubled
// area), must stay below 2^31; half of that leaves room for the blitter's other sums.
constexpr double kSoftwareProductLimit = double(1u << 30);
// Each split quarters the area: eight take a quad far larger than any screen down to safe sizes.
constexpr int kMaxSoftwareSplits = 8;

double triangleArea(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c) {
    return std::fabs(double(b.x - a.x) * double(c.y - a.y) - double(b.y - a.y) * double(c.x - a.x)) / 2;
}

SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    return {{(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
            a.color,
            {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
}

// Whether the software blitter would overflow on this quad (see kSoftwareProductLimit).
bool overflowsSoftware(const SDL_Vertex v[4], int texW, int texH) {
    const double texel = std::max({1.0, double(v[3].tex_coord.x) * texW, double(v[3].tex_coord.y) * texH});
    const double area = std::max(triangleArea(v[0].position, v[1].position, v[3].position),
                                 triangleArea(v[1].position, v[2].position, v[3].position));
    return texel * 8 * area >= kSoftwareProductLimit;
}

// Whether the quad, drawn at `scale`, lands upright at its own size on whole pixels, so that each
// pixel shows exactly one texel: filtering would then compute the same colour, at four texel reads a
// pixel.
bool pixelExact(const Quad& q, float scale) {
    auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
    Vec2 c[4];
    for (int k = 0; k < 4; ++k) {
        c[k] = q.corners[k] * scale;
        if (!whole(c[k].x) || !whole(c[k].y)) return false;
    }
    return c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[3].x && c[1].x == c[2].x &&
           c[1].x - c[0].x == q.src.size.width && c[3].y - c[0].y == q.src.size.height &&
           q.src.minX() == std::round(q.src.minX()) && q.src.minY() == std::round(q.src.minY());
}

// Whether the renderer fills pixels on the CPU: SDL's own software renderer, or a GL driver that is
// a software rasterizer (Mesa's llvmpipe and softpipe, the older swrast). Their cost grows with every
// pixel drawn, where a GPU's hardly does.
bool fillsOnCpu(const SDL_RendererInfo& info) {
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    const std::string name = info.name ? info.name : "";
    // The renderer's context is the current one once it is made.
    if (name.rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
    if (!text) return false;
    std::string lower(reinterpret_cast<const char*>(text));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(soft) != std::string::npos) return true;
    return false;
}

SDL_BlendMode sdlBlend(Blending blending) {
    switch (blending) {
    case Blending::Opaque:
        return SDL_BLENDMODE_NONE;
    case Blending::Additive:
        return SDL_BLENDMODE_ADD;
    default:
        return SDL_BLENDMODE_BLEND;
    }
}

// Calls read(pixels, width, height, pitch, alphaMask) on the image as 32-bit pixels with alpha
// (converted to ARGB8888 first where they are not, a colour key becoming clear pixels); false when
// they cannot be read.
template <class Read> bool readPixels32(SDL_Surface* surface, Read read) {
    const SDL_PixelFormat* f = surface->format;
    const bool direct = f->BytesPerPixel == 4 && f->Amask != 0 && !SDL_HasColorKey(surface);
    SDL_Surface* argb = direct ? surface : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return false;
    const bool locked = SDL_LockSurface(argb) == 0;
    if (locked) {
        read(static_cast<const uint32_t*>(argb->pixels), argb->w, argb->h, argb->pitch, argb->format->Amask);
        SDL_UnlockSurface(argb);
    }
    if (argb != surface) SDL_FreeSurface(argb);
    return locked;
}

// Whether no pixel of the decoded image is even partly transparent.
bool allOpaque(SDL_Surface* surface) {
    Uint32 key = 0;
    if (SDL_GetColorKey(surface, &key) == 0) return false; // a colour key makes some pixels clear
    const SDL_PixelFormat* f = surface->format;
    if (f->palette) {
        for (int i = 0; i < f->palette->ncolors; ++i)
            if (f->palette->colors[i].a != 255) return false;
        return true;
    }
    if (f->Amask == 0) return true;
    bool opaque = true;
    const bool read =
        readPixels32(surface, [&](const uint32_t* pixels, int w, int h, int pitch, Uint32 mask) {
            for (int y = 0; opaque && y < h; ++y) {
                const auto* row =
                    reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + y * pitch);
                for (int x = 0; x < w; ++x)
                    if ((row[x] & mask) != mask) {
                        opaque = false;
                        break;
                    }
            }
        });
    return read && opaque;
}

// Which texels of the image show anything; null when its pixels cannot be read.
std::unique_ptr<Coverage> coverageOf(SDL_Surface* surface) {
    std::unique_ptr<Coverage> coverage;
    readPixels32(surface, [&](const uint32_t* pixels, int w, int h, int pitch, Uint32 mask) {
        coverage = std::make_unique<Coverage>(pixels, w, h, pitch, mask);
    });
    return coverage;
}

// The area of the triangle within the rectangle from (0, 0) to (w, h).
double areaWithin(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, float w, float h) {
    // Four clips of a triangle leave at most seven corners.
    SDL_FPoint poly[8] = {a, b, c}, next[8];
    int n = 3;
    // Keeps the side of the line where `along` (x or y) is at least (low) or at most `edge`.
    const auto clip = [&](bool x, bool low, float edge) {
        int m = 0;
        const auto value = [x](SDL_FPoint p) { return x ? p.x : p.y; };
        const auto inside = [&](SDL_FPoint p) { return low ? value(p) >= edge : value(p) <= edge; };
        for (int i = 0; i < n; ++i) {
            const SDL_FPoint p = poly[i], q = poly[(i + 1) % n];
            if (inside(p)) next[m++] = p;
            if (inside(p) != inside(q)) {
                const float t = (edge - value(p)) / (value(q) - value(p));
                next[m++] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
            }
        }
        std::copy(next, next + m, poly);
        n = m;
    };
    clip(true, true, 0), clip(true, false, w), clip(false, true, 0), clip(false, false, h);
    double twice = 0;
    for (int i = 0; i < n; ++i)
        twice += double(poly[i].x) * poly[(i + 1) % n].y - double(poly[(i + 1) % n].x) * poly[i].y;
    return std::fabs(twice) / 2;
}

// Outlines cut a quad into up to six triangles: worth it only where they spare many pixels.
constexpr float kOutlineMinArea = 1024;
// Frames of one image an outline is kept for: an image shown through ever-changing rectangles (a
// gauge's fill) is drawn whole beyond that.
constexpr size_t kMaxOutlines = 256;

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    // Room for a long run, so that a steady frame allocates nothing.
    vertices_.reserve(4096);
    indices_.reserve(6144);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        const int side = std::min(info.max_texture_width, info.max_texture_height);
        maxTextureSide_ = side > 0 ? side : 0;
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        drawsOnCpu_ = fillsOnCpu(info);
    }
    outlines_ = !software_;
    frameHeight_ = outputHeight();
}

SdlRenderer::~SdlRenderer() {
    for (auto& [id, entry] : textures_)
        SDL_DestroyTexture(entry.texture);
    if (canvasTexture_) SDL_DestroyTexture(canvasTexture_);
}

void SdlRenderer::realOutputSize(int& w, int& h) const {
    w = h = 0;
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    if (target) SDL_SetRenderTarget(renderer_, nullptr);
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (target) SDL_SetRenderTarget(renderer_, target);
}

int SdlRenderer::outputWidth() const {
    if (canvasActive_ && canvasW_ > 0) return canvasW_;
    int w = 0, h = 0;
    realOutputSize(w, h);
    return w;
}

int SdlRenderer::outputHeight() const {
    if (canvasActive_ && canvasH_ > 0) return canvasH_;
    int w = 0, h = 0;
    realOutputSize(w, h);
    return h;
}

void SdlRenderer::setCanvasSize(Size size) {
    canvasW_ = std::max(0, int(std::lround(size.width)));
    canvasH_ = std::max(0, int(std::lround(size.height)));
}

void SdlRenderer::setRenderScale(float scale) {
    renderScale_ = std::isfinite(scale) ? std::clamp(scale, 0.1f, 1.0f) : 1.0f;
}

bool SdlRenderer::prepareCanvas() {
    int w = 0, h = 0;
    realOutputSize(w, h);
    const bool asked = canvasW_ > 0 && canvasH_ > 0;
    const int layoutW = asked ? canvasW_ : w, layoutH = asked ? canvasH_ : h;
    const int targetW = std::max(1, int(std::lround(float(layoutW) * frameScale_)));
    const int targetH = std::max(1, int(std::lround(float(layoutH) * frameScale_)));
    const bool wanted = layoutW > 0 && layoutH > 0 && (targetW != w || targetH != h);
    if (!wanted) {
        if (canvasTexture_) SDL_DestroyTexture(std::exchange(canvasTexture_, nullptr));
        frameScale_ = 1;
        return false;
    }
    if (!canvasTexture_ || canvasTextureW_ != targetW || canvasTextureH_ != targetH) {
        if (canvasTexture_) SDL_DestroyTexture(canvasTexture_);
        canvasTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                           targetW, targetH);
        if (!canvasTexture_) {
            log("cannot make a %dx%d canvas (%s); drawing unscaled", targetW, targetH, SDL_GetError());
            canvasW_ = canvasH_ = 0; // asked again by the next scene's size
            renderScale_ = frameScale_ = 1;
            return false;
        }
        canvasTextureW_ = targetW, canvasTextureH_ = targetH;
        SDL_SetTextureScaleMode(canvasTexture_, SDL_ScaleModeLinear);
        // Shown over the whole picture's place as it is: blending it would read every pixel under it.
        SDL_SetTextureBlendMode(canvasTexture_, SDL_BLENDMODE_NONE);
    }
    return SDL_SetRenderTarget(renderer_, canvasTexture_) == 0;
}

// Window coordinates are y-down; the engine's GL coordinates are y-up.
SDL_FPoint SdlRenderer::toTarget(Vec2 gl) const {
    return {gl.x * frameScale_, float(frameHeight_) - gl.y * frameScale_};
}

TextureId SdlRenderer::adopt(SDL_Texture* texture, int width, int height, bool opaque) {
    if (!texture) return 0;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    const TextureId id = nextId_++;
    Entry& e = textures_[id];
    e.texture = texture, e.width = width, e.height = height, e.opaque = opaque;
    return id;
}

// Takes and frees the surface; the size goes out only with a texture, as the interface promises.
TextureId SdlRenderer::adoptSurface(SDL_Surface* surface, int& width, int& height, bool opaque) {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    const TextureId id = adopt(texture, w, h, opaque);
    if (id) width = w, height = h;
    return id;
}

TextureId SdlRenderer::loadTexture(const std::string& fullPath, int& width, int& height) {
    SDL_Surface* surface = IMG_Load(fullPath.c_str());
    if (!surface) return 0; // the texture cache logs the path
    const bool opaque = allOpaque(surface);
    std::unique_ptr<Coverage> coverage = opaque || software_ ? nullptr : coverageOf(surface);
    const TextureId id = adoptSurface(surface, width, height, opaque);
    if (id) textures_[id].coverage = std::move(coverage);
    return id;
}

TextureId SdlRenderer::solidTexture(int width, int height, Color4 colour) {
    if (width <= 0 || height <= 0) return 0;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return 0;
    const uint32_t pixel =
        uint32_t(colour.a) << 24 | uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), pixel);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
    return adopt(texture, width, height, colour.a == 255);
}

TextureId SdlRenderer::textTexture(const std::string& text, const TextStyle& style, int& width, int& height) {
    SDL_Surface* surface = fonts_.render(text, style, maxTextureSide_);
    if (!surface) return 0;
    return adoptSurface(surface, width, height, false);
}

void SdlRenderer::destroyTexture(TextureId id) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
}

bool SdlRenderer::isOpaque(TextureId id) const {
    auto it = textures_.find(id);
    return it != textures_.end() && it->second.opaque;
}

void SdlRenderer::clearFrame(Color4 clear) {
    frameScale_ = readBack_ ? 1 : renderScale_;
    canvasActive_ = prepareCanvas();
    if (canvasActive_) {
        frameHeight_ = canvasTextureH_;
    } else {
        int w = 0;
        realOutputSize(w, frameHeight_);
    }
    geometryCalls_ = triangles_ = 0;
    filledPixels_ = 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::appendQuad(const SDL_Vertex v[4], const Entry& e, int splits) {
    if (software_ && splits < kMaxSoftwareSplits && overflowsSoftware(v, e.width, e.height)) {
        const SDL_Vertex bottom = midpoint(v[0], v[1]), right = midpoint(v[1], v[2]),
                         top = midpoint(v[2], v[3]), left = midpoint(v[3], v[0]),
                         centre = midpoint(bottom, top);
        const SDL_Vertex quarters[4][4] = {{v[0], bottom, centre, left},
                                           {bottom, v[1], right, centre},
                                           {centre, right, v[2], top},
                                           {left, centre, top, v[3]}};
        for (const auto& q : quarters)
            appendQuad(q, e, splits + 1);
        return;
    }
    const int base = int(vertices_.size());
    vertices_.insert(vertices_.end(), v, v + 4);
    for (int i : kQuadIndices)
        indices_.push_back(base + i);
}

const Outline* SdlRenderer::outlineFor(Entry& e, const Quad& q) {
    if (!outlines_ || !e.coverage) return nullptr;
    const Vec2* c = q.corners;
    // Only where the quad is a parallelogram is the texel under a point an affine function of it.
    const Vec2 skew = c[0] + c[2] - c[1] - c[3];
    if (std::fabs(skew.x) > 0.01f || std::fabs(skew.y) > 0.01f) return nullptr;
    const Vec2 across = c[1] - c[0], up = c[3] - c[0];
    if (std::fabs(across.x * up.y - across.y * up.x) * frameScale_ * frameScale_ < kOutlineMinArea)
        return nullptr;
    const Rect& r = q.src;
    const auto whole = [](float v) { return v >= 0 && v < 65536 && v == std::floor(v); };
    if (!whole(r.minX()) || !whole(r.minY()) || !whole(r.size.width) || !whole(r.size.height)) return nullptr;
    const uint64_t key = uint64_t(r.minX()) | uint64_t(r.minY()) << 16 | uint64_t(r.size.width) << 32 |
                         uint64_t(r.size.height) << 48;
    auto it = e.outlines.find(key);
    if (it == e.outlines.end()) {
        if (e.outlines.size() >= kMaxOutlines) return nullptr;
        it = e.outlines
                 .emplace(key, outlineOf(*e.coverage, int(r.minX()), int(r.minY()), int(r.size.width),
                                         int(r.size.height)))
                 .first;
    }
    return it->second.kind == Outline::Kind::Whole ? nullptr : &it->second;
}

void SdlRenderer::drawRun(TextureId texture, Blending blending, const Quad* quads, size_t count) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    Entry& e = it->second;
    vertices_.clear();
    indices_.clear();
    bool exact = true;
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        if (q.src.empty() || q.colour.a == 0) continue; // shows nothing in any blending
        exact = exact && pixelExact(q, frameScale_);
        const float u0 = q.src.minX() / float(e.width), u1 = q.src.maxX() / float(e.width);
        const float v0 = q.src.minY() / float(e.height), v1 = q.src.maxY() / float(e.height);
        const SDL_Color c = toSdl(q.colour);
        if (const Outline* outline = blending == Blending::Opaque ? nullptr : outlineFor(e, q)) {
            if (outline->kind == Outline::Kind::Nothing) continue;
            // Outline points are texels from the frame's top-left corner (corner 3), y down.
            const Vec2 origin = q.corners[3], across = q.corners[2] - q.corners[3],
                       down = q.corners[0] - q.corners[3];
            const float w = q.src.size.width, h = q.src.size.height;
            const int base = int(vertices_.size());
            for (int k = 0; k < outline->count; ++k) {
                const Vec2 p = outline->points[k];
                const Vec2 at = origin + across * (p.x / w) + down * (p.y / h);
                vertices_.push_back(
                    {toTarget(at),
                     c,
                     {(q.src.minX() + p.x) / float(e.width), (q.src.minY() + p.y) / float(e.height)}});
            }
            for (int k = 1; k + 1 < outline->count; ++k)
                indices_.insert(indices_.end(), {base, base + k, base + k + 1});
            continue;
        }
        // Corners come bottom-left, bottom-right, top-right, top-left; the rectangle's top row is v0.
        const SDL_Vertex v[4] = {
            {toTarget(q.corners[0]), c, {u0, v1}},
            {toTarget(q.corners[1]), c, {u1, v1}},
            {toTarget(q.corners[2]), c, {u1, v0}},
            {toTarget(q.corners[3]), c, {u0, v0}},
        };
        appendQuad(v, e, 0);
    }
    if (indices_.empty()) return;
    const SDL_BlendMode mode = sdlBlend(blending);
    if (e.blend != int(mode)) {
        SDL_SetTextureBlendMode(e.texture, mode);
        e.blend = int(mode);
    }
    if (e.nearest != exact) {
        SDL_SetTextureScaleMode(e.texture, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        e.nearest = exact;
    }
    SDL_RenderGeometry(renderer_, e.texture, vertices_.data(), int(vertices_.size()), indices_.data(),
                       int(indices_.size()));
    ++geometryCalls_;
    triangles_ += int(indices_.size() / 3);
    if (countingFill_) {
        const float w = float(canvasActive_ ? canvasTextureW_ : outputWidth()), h = float(frameHeight_);
        for (size_t i = 0; i + 2 < indices_.size(); i += 3)
            filledPixels_ += areaWithin(vertices_[size_t(indices_[i])].position,
                                        vertices_[size_t(indices_[i + 1])].position,
                                        vertices_[size_t(indices_[i + 2])].position, w, h);
    }
}

void SdlRenderer::fill(const Rect& rect, Color4 colour) {
    if (rect.empty()) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    const SDL_FPoint topLeft = toTarget({rect.minX(), rect.maxY()});
    const SDL_FRect r{topLeft.x, topLeft.y, rect.size.width * frameScale_, rect.size.height * frameScale_};
    SDL_RenderFillRectF(renderer_, &r);
}

void SdlRenderer::presentFrame() {
    if (readBack_) {
        const int w = canvasActive_ ? canvasTextureW_ : outputWidth();
        const int h = canvasActive_ ? canvasTextureH_ : outputHeight();
        lastFrame_.resize(size_t(w) * size_t(h) * 3);
        if (w > 0 && h > 0 &&
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, lastFrame_.data(), w * 3) == 0) {
            lastWidth_ = w, lastHeight_ = h;
        } else {
            log("cannot read the frame back: %s", SDL_GetError());
            lastWidth_ = lastHeight_ = 0;
        }
    }
    if (canvasActive_) {
        // The picture is captured as drawn; the window shows it scaled to fit, with black bars.
        SDL_SetRenderTarget(renderer_, nullptr);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        const Size layout =
            canvasW_ > 0 && canvasH_ > 0 ? Size(float(canvasW_), float(canvasH_)) : Size(float(w), float(h));
        const Rect d = Letterbox::fit(Size(float(w), float(h)), layout).destination();
        const SDL_FRect dst{d.minX(), d.minY(), d.size.width, d.size.height};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        // Bars only where the picture leaves room for them: clearing the whole output first would
        // fill every pixel twice.
        const bool bars = d.minX() > 0.5f || d.minY() > 0.5f || d.size.width < float(w) - 0.5f ||
                          d.size.height < float(h) - 0.5f;
        if (bars) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
        }
        SDL_RenderCopyF(renderer_, canvasTexture_, nullptr, &dst);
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
