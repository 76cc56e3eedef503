// Textures, sprite frames and their caches. Texture rectangles are in image pixels from the image's
// top-left corner, as atlas tables list them. Emptying a cache drops its references only: textures
// still used by live sprites stay alive until those sprites go.
//
// A scene that ends empties the caches while the next scene, already built, waits to enter; that
// scene may have registered frames in its init that nothing holds yet. So the caches remember which
// scene last registered or looked up each entry (scenes are counted as they are made), and
// removeUnused keeps everything the newest scene took. Of the rest, what nothing else holds goes at
// once; what is still held (by the ending scene's sprites, say) stays findable, without the cache
// keeping it alive, until its last holder lets go.
#pragma once

#include "engine/core/backend.h"
#include "engine/base/geometry.h"
#include "engine/core/ref.h"
#include "engine/core/scene_cache.h"

#include <cstdint>
#include <string>

namespace vk {

class Texture : public Ref {
public:
    // Takes ownership of a backend texture.
    static Texture* create(TextureId id, int width, int height, std::string name, bool placeholder = false);
    ~Texture() override;
    TextureId id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return Size(float(width_), float(height_)); }
    const std::string& name() const { return name_; }
    // True for the stand-in drawn where an image could not be loaded.
    bool isPlaceholder() const { return placeholder_; }
    // Whether the image has no transparent pixel (as the renderer found when it was made).
    bool isOpaque() const { return opaque_; }
    // How a quad of this texture drawn in the mode at the opacity is blended: an opaque image drawn
    // normally at full opacity needs no blending at all.
    Blending blendingFor(BlendMode mode, uint8_t alpha) const;

private:
    friend class TextureCache;
    friend class internal::SceneCache<Texture>;
    Texture(TextureId id, int w, int h, std::string name, bool placeholder);
    TextureId id_;
    int width_, height_;
    std::string name_;
    bool placeholder_;
    bool opaque_;
    int weakEntries_ = 0; // the cache still lists it without holding it (once at most)
};

// Loaded images by resource path. find (null when not loaded), removeUnused, removeAll and size (the
// textures it lists, held or not) are the shared cache's (scene_cache.h).
class TextureCache : public internal::SceneCache<Texture> {
public:
    static TextureCache& shared();
    // The texture of a resource path, loading it on first use. A missing or broken image gives a
    // visible placeholder (64 × 64, drawn as magenta and black checks) and one log line naming the
    // path; the placeholder is cached under that path too, so the line is not repeated every frame
    // (until the cache is emptied).
    Texture* add(const std::string& path);

private:
    friend class Texture;
};

class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture* texture, const Rect& rect);
    ~SpriteFrame() override;
    Texture* texture() const { return texture_; }
    const Rect& rect() const { return rect_; }

private:
    friend class SpriteFrameCache;
    friend class internal::SceneCache<SpriteFrame>;
    SpriteFrame(Texture* texture, const Rect& rect);
    Texture* texture_;
    Rect rect_;
    int weakEntries_ = 0; // names the cache lists it under without holding it
};

// Named sprite frames; a frame may be listed under several names. add (which replaces a frame of that
// name), find, removeUnused, removeAll and size (the names it lists, held or not) are the shared
// cache's (scene_cache.h).
class SpriteFrameCache : public internal::SceneCache<SpriteFrame> {
public:
    static SpriteFrameCache& shared();

private:
    friend class SpriteFrame;
};

} // namespace vk
