// Textures, sprite frames and their caches. Texture rectangles are in image pixels from the image's
// top-left corner, as atlas tables list them. Emptying a cache drops its references only: textures
// still used by live sprites stay alive until those sprites go.
#pragma once

#include "engine/core/backend.h"
#include "engine/core/geometry.h"
#include "engine/core/ref.h"

#include <map>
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
    // How a quad of this texture drawn in the mode at the opacity is blended.
    Blending blendingFor(BlendMode mode, uint8_t alpha) const;

private:
    Texture(TextureId id, int w, int h, std::string name, bool placeholder);
    TextureId id_;
    int width_, height_;
    std::string name_;
    bool placeholder_;
};

// Loaded images by resource path.
class TextureCache {
public:
    static TextureCache& shared();
    // The texture of a resource path, loading it on first use. A missing or broken image gives a
    // visible placeholder (64 × 64, drawn as magenta and black checks) and one log line naming the
    // path; the placeholder is cached under that path too, so the line is not repeated every frame
    // (until the cache is emptied).
    Texture* add(const std::string& path);
    Texture* find(const std::string& path) const; // null when not loaded
    void removeAll();
    size_t size() const { return textures_.size(); }

private:
    std::map<std::string, Texture*> textures_;
};

class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture* texture, const Rect& rect);
    ~SpriteFrame() override;
    Texture* texture() const { return texture_; }
    const Rect& rect() const { return rect_; }

private:
    SpriteFrame(Texture* texture, const Rect& rect);
    Texture* texture_;
    Rect rect_;
};

// Named sprite frames.
class SpriteFrameCache {
public:
    static SpriteFrameCache& shared();
    void add(const std::string& name, SpriteFrame* frame);
    SpriteFrame* find(const std::string& name) const;
    void removeAll();
    size_t size() const { return frames_.size(); }

private:
    std::map<std::string, SpriteFrame*> frames_;
};

} // namespace vk
