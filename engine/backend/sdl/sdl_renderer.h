// The engine's renderer on an SDL_Renderer, shared by the desktop window (GPU or software) and the
// headless backend (software renderer on an offscreen surface), so both draw with the same code.
#pragma once

#include "engine/backend/sdl/fonts.h"
#include "engine/core/backend.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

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

    void beginFrame(Color4 clear) override;
    void drawQuad(TextureId texture, const Rect& src, const Vec2 corners[4], Color4 colour) override;
    void fillRect(const Rect& rect, Color4 colour) override;
    void endFrame() override;

    bool saveFrame(const std::string& pngPath) override;

    // Whether endFrame copies the finished frame back for saveFrame. A GPU read-back stalls the
    // pipeline, so the desktop turns it on only for frames it captures; headless keeps it on.
    void setReadBack(bool on) { readBack_ = on; }
    bool readBack() const { return readBack_; }

    // The pixel size frames are drawn at.
    int outputWidth() const;
    int outputHeight() const;
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    size_t textureCount() const { return textures_.size(); }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    TextureId adopt(SDL_Texture* texture, int width, int height);
    TextureId adoptSurface(SDL_Surface* surface, int& width, int& height);

    SDL_Renderer* renderer_;
    FontCache fonts_;
    std::unordered_map<TextureId, Entry> textures_;
    TextureId nextId_ = 1;
    int maxTextureSide_ = 0; // 0: the renderer sets no limit
    bool software_ = false;
    int frameHeight_ = 0; // of the frame being drawn, to turn GL y-up into window y-down
    bool readBack_ = false;

    // The last frame copied back: RGB, 3 bytes a pixel, rows top to bottom.
    std::vector<uint8_t> lastFrame_;
    int lastWidth_ = 0, lastHeight_ = 0;
};

} // namespace vk
