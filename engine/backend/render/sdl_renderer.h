// The engine's renderer on an SDL_Renderer, shared by the desktop window (GPU or software) and the
// headless backend (software renderer on an offscreen surface), so both draw with the same code.
#pragma once

#include "engine/backend/render/fonts.h"
#include "engine/backend/render/outline.h"
#include "engine/core/backend.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_FPoint;

namespace vk {

class SdlRenderer : public RenderBackend {
public:
    // Draws through `renderer`, which the caller keeps alive longer than this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    TextureId loadTexture(const std::string& fullPath, int& width, int& height) override;
    TextureId solidTexture(int width, int height, Color4 colour) override;
    TextureId textTexture(const std::string& text, const TextStyle& style, int& width, int& height) override;
    void destroyTexture(TextureId id) override;
    // Images are opaque when no pixel has alpha below 255 (a colour key counts as transparent);
    // solid textures when their colour is; text never.
    bool isOpaque(TextureId id) const override;

    bool saveFrame(const std::string& pngPath) override;
    // A canvas of another size than the output is drawn into a texture of its own and shown letterboxed;
    // one of the output's size (or 0 × 0) is drawn straight to the output.
    void setCanvasSize(Size size) override;
    // The canvas asked for, 0 × 0 for none.
    Size canvasSize() const { return Size(float(canvasW_), float(canvasH_)); }

    // Whether endFrame copies the finished frame back for saveFrame. A GPU read-back stalls the
    // pipeline, so the desktop turns it on only for frames it captures; headless keeps it on.
    void setReadBack(bool on) { readBack_ = on; }
    bool readBack() const { return readBack_; }

    // Frames drawn at this share of their pixel size (0 < scale <= 1), shown stretched to it, where
    // every pixel costs CPU time. A frame that is read back is drawn whole, so captures keep their size.
    void setRenderScale(float scale);
    float renderScale() const { return renderScale_; }
    // Whether pixels are filled by the CPU: SDL's software renderer, or GL on a software rasterizer.
    bool drawsOnCpu() const { return drawsOnCpu_; }
    // Whether large frames of images are drawn within their outlines (see outline.h), which fills
    // fewer pixels for the same picture. On by default where SDL does not draw in software (whose
    // triangle blitter would place texels slightly differently, and headless pictures are kept
    // exact); off draws every quad whole.
    void setOutlines(bool on) { outlines_ = on; }

    // The pixel size frames are laid out at: the canvas's, else the output's.
    int outputWidth() const;
    int outputHeight() const;
    // Whether the last frame went through a canvas texture, shown scaled.
    bool scaledCanvas() const { return canvasTexture_ != nullptr && canvasActive_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    size_t textureCount() const { return textures_.size(); }
    // SDL_RenderGeometry calls and their triangles, of the frame being drawn or of the last one once
    // it has ended.
    int geometryCalls() const { return geometryCalls_; }
    int triangles() const { return triangles_; }
    // When counting, the pixels those triangles cover within the target, overlaps counted each time
    // (for measuring what a frame costs a renderer that fills pixels on the CPU).
    void setCountingFill(bool on) { countingFill_ = on; }
    double filledPixels() const { return filledPixels_; }

protected:
    void clearFrame(Color4 clear) override;
    void drawRun(TextureId texture, Blending blending, const Quad* quads, size_t count) override;
    void fill(const Rect& rect, Color4 colour) override;
    void presentFrame() override;

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        bool opaque = false;
        int blend = -1;       // the SDL_BlendMode last set on the texture; -1 before the first draw
        bool nearest = false; // sampled texel for pixel (see drawRun), else filtered
        std::unique_ptr<Coverage> coverage; // of images with clear texels, where outlines are drawn
        std::unordered_map<uint64_t, Outline> outlines; // by frame rectangle
    };
    TextureId adopt(SDL_Texture* texture, int width, int height, bool opaque);
    TextureId adoptSurface(SDL_Surface* surface, int& width, int& height, bool opaque);
    // Appends a quad's two triangles to the run being built, split first where the software
    // renderer's blitter would overflow.
    void appendQuad(const SDL_Vertex v[4], const Entry& e, int splits);
    // The outline to draw a quad of this image within, or null to draw it whole.
    const Outline* outlineFor(Entry& e, const Quad& q);

    // The output's own size, whatever the canvas.
    void realOutputSize(int& w, int& h) const;
    // Makes or drops the canvas texture for this frame; true when the frame draws into it.
    bool prepareCanvas();
    // A point of the frame being drawn, from the engine's y-up coordinates to the target's pixels.
    SDL_FPoint toTarget(Vec2 gl) const;

    SDL_Renderer* renderer_;
    FontCache fonts_;
    int canvasW_ = 0, canvasH_ = 0; // 0: none asked for
    SDL_Texture* canvasTexture_ = nullptr;
    int canvasTextureW_ = 0, canvasTextureH_ = 0;
    bool canvasActive_ = false; // the frame being drawn goes to the canvas texture
    float renderScale_ = 1;
    float frameScale_ = 1; // of the frame being drawn
    bool drawsOnCpu_ = false;
    bool outlines_ = false;
    std::unordered_map<TextureId, Entry> textures_;
    TextureId nextId_ = 1;
    int maxTextureSide_ = 0; // 0: the renderer sets no limit
    bool software_ = false;
    int frameHeight_ = 0; // of the target drawn on, to turn GL y-up into window y-down
    bool readBack_ = false;
    int geometryCalls_ = 0;
    int triangles_ = 0;
    bool countingFill_ = false;
    double filledPixels_ = 0;

    // The run being built, kept between frames so that a steady frame allocates nothing.
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;

    // The last frame copied back: RGB, 3 bytes a pixel, rows top to bottom.
    std::vector<uint8_t> lastFrame_;
    int lastWidth_ = 0, lastHeight_ = 0;
};

} // namespace vk
