// Textures and the two caches. A texture gives its backend texture back when its last holder goes,
// so emptying a cache frees only the images no sprite uses any more; an entry listed but not held
// leaves its cache when its object goes.
#include "engine/core/texture.h"

#include "engine/base/files.h"
#include "engine/core/internal.h"
#include "engine/base/log.h"

#include <utility>

namespace vk {
namespace {
// Large enough to be seen wherever a missing image was meant to be, small enough for any slot.
constexpr int kPlaceholderSize = 64;
constexpr Color4 kPlaceholderColour{255, 0, 255, 255};
} // namespace

Texture::Texture(TextureId id, int w, int h, std::string name, bool placeholder)
    : id_(id), width_(w), height_(h), name_(std::move(name)), placeholder_(placeholder) {
    RenderBackend* r = internal::renderer();
    opaque_ = id != 0 && r && r->isOpaque(id);
}

Texture* Texture::create(TextureId id, int width, int height, std::string name, bool placeholder) {
    return internal::autoreleased(new Texture(id, width, height, std::move(name), placeholder));
}

Texture::~Texture() {
    if (weakEntries_ > 0) TextureCache::shared().forget(this);
    if (id_ == 0) return;
    if (RenderBackend* r = internal::renderer()) r->destroyTexture(id_);
}

Blending Texture::blendingFor(BlendMode mode, uint8_t alpha) const {
    if (mode == BlendMode::Additive) return Blending::Additive;
    return opaque_ && alpha == 255 ? Blending::Opaque : Blending::Normal;
}

TextureCache& TextureCache::shared() {
    static TextureCache* cache = new TextureCache; // emptied by Director::reset, never destroyed
    return *cache;
}

Texture* TextureCache::add(const std::string& path) {
    if (Texture* t = find(path)) return t;
    const std::string full = Files::shared().fullPath(path);
    RenderBackend* r = internal::renderer();
    int w = 0, h = 0;
    TextureId id = r ? r->loadTexture(full, w, h) : 0;
    bool placeholder = false;
    if (id == 0) {
        log("missing image %s (%s): drawing a placeholder", path.c_str(), full.c_str());
        placeholder = true;
        w = h = kPlaceholderSize;
        id = r ? r->solidTexture(w, h, kPlaceholderColour) : 0;
    }
    Texture* t = Texture::create(id, w, h, path, placeholder);
    SceneCache::add(path, t);
    return t;
}

SpriteFrame::SpriteFrame(Texture* texture, const Rect& rect) : texture_(texture), rect_(rect) {
    if (texture_) texture_->retain();
}

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect) {
    return internal::autoreleased(new SpriteFrame(texture, rect));
}

SpriteFrame::~SpriteFrame() {
    if (weakEntries_ > 0) SpriteFrameCache::shared().forget(this);
    if (texture_) texture_->release();
}

SpriteFrameCache& SpriteFrameCache::shared() {
    static SpriteFrameCache* cache = new SpriteFrameCache;
    return *cache;
}

} // namespace vk
