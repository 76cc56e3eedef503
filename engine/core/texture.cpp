// Textures and the two caches. A texture gives its backend texture back when its last holder goes,
// so emptying a cache frees only the images no sprite uses any more; an entry listed but not held
// leaves its cache when its object goes.
#include "engine/core/texture.h"

#include "engine/core/files.h"
#include "engine/core/internal.h"
#include "engine/core/log.h"

#include <utility>
#include <vector>

namespace vk {
namespace {
// Large enough to be seen wherever a missing image was meant to be, small enough for any slot.
constexpr int kPlaceholderSize = 64;
constexpr Color4 kPlaceholderColour{255, 0, 255, 255};

uint64_t g_sceneGeneration = 0; // scenes made so far
} // namespace

void internal::noteSceneMade() {
    ++g_sceneGeneration;
}

uint64_t internal::sceneGeneration() {
    return g_sceneGeneration;
}

Texture::Texture(TextureId id, int w, int h, std::string name, bool placeholder)
    : id_(id), width_(w), height_(h), name_(std::move(name)), placeholder_(placeholder) {
    RenderBackend* r = internal::renderer();
    opaque_ = id != 0 && r && r->isOpaque(id);
}

Texture* Texture::create(TextureId id, int width, int height, std::string name, bool placeholder) {
    return internal::autoreleased(new Texture(id, width, height, std::move(name), placeholder));
}

Texture::~Texture() {
    if (weaklyCached_) TextureCache::shared().forget(this);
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

void TextureCache::take(Entry& e) {
    e.generation = g_sceneGeneration;
    if (e.held) return;
    e.texture->retain();
    e.texture->weaklyCached_ = false;
    e.held = true;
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
    t->retain();
    textures_[path] = Entry{t, g_sceneGeneration, true};
    return t;
}

Texture* TextureCache::find(const std::string& path) {
    auto it = textures_.find(path);
    if (it == textures_.end()) return nullptr;
    take(it->second);
    return it->second.texture;
}

void TextureCache::removeUnused() {
    // Listed first, let go of after: a texture's last release takes its entry out of the list.
    std::vector<Texture*> letGo;
    for (auto& [path, e] : textures_) {
        if (!e.held || e.generation == g_sceneGeneration) continue;
        e.held = false;
        e.texture->weaklyCached_ = true;
        letGo.push_back(e.texture);
    }
    for (Texture* t : letGo)
        t->release();
}

void TextureCache::forget(const Texture* texture) {
    auto it = textures_.find(texture->name());
    if (it != textures_.end() && it->second.texture == texture) textures_.erase(it);
}

void TextureCache::removeAll() {
    auto textures = std::move(textures_);
    textures_.clear();
    for (auto& [path, e] : textures) {
        if (e.held) {
            e.texture->release();
        } else {
            e.texture->weaklyCached_ = false;
        }
    }
}

SpriteFrame::SpriteFrame(Texture* texture, const Rect& rect) : texture_(texture), rect_(rect) {
    if (texture_) texture_->retain();
}

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect) {
    return internal::autoreleased(new SpriteFrame(texture, rect));
}

SpriteFrame::~SpriteFrame() {
    if (weakNames_ > 0) SpriteFrameCache::shared().forget(this);
    if (texture_) texture_->release();
}

SpriteFrameCache& SpriteFrameCache::shared() {
    static SpriteFrameCache* cache = new SpriteFrameCache;
    return *cache;
}

void SpriteFrameCache::take(Entry& e) {
    e.generation = g_sceneGeneration;
    if (e.held) return;
    e.frame->retain();
    --e.frame->weakNames_;
    e.held = true;
}

void SpriteFrameCache::add(const std::string& name, SpriteFrame* frame) {
    if (!frame) return;
    frame->retain();
    auto [it, inserted] = frames_.try_emplace(name, Entry{frame, g_sceneGeneration, true});
    if (inserted) return;
    Entry old = std::exchange(it->second, Entry{frame, g_sceneGeneration, true});
    if (old.held) {
        old.frame->release();
    } else {
        --old.frame->weakNames_;
    }
}

SpriteFrame* SpriteFrameCache::find(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return nullptr;
    take(it->second);
    return it->second.frame;
}

void SpriteFrameCache::removeUnused() {
    // Listed first, let go of after: a frame's last release takes all its entries out of the list.
    std::vector<SpriteFrame*> letGo;
    for (auto& [name, e] : frames_) {
        if (!e.held || e.generation == g_sceneGeneration) continue;
        e.held = false;
        ++e.frame->weakNames_;
        letGo.push_back(e.frame);
    }
    for (SpriteFrame* f : letGo)
        f->release();
}

void SpriteFrameCache::forget(const SpriteFrame* frame) {
    for (auto it = frames_.begin(); it != frames_.end();)
        it = !it->second.held && it->second.frame == frame ? frames_.erase(it) : std::next(it);
}

void SpriteFrameCache::removeAll() {
    auto frames = std::move(frames_);
    frames_.clear();
    // Unlisted first: a frame held under one name and listed under another may go with its release.
    for (auto& [name, e] : frames)
        if (!e.held) --e.frame->weakNames_;
    for (auto& [name, e] : frames)
        if (e.held) e.frame->release();
}

} // namespace vk
