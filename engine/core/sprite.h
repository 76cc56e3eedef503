// Sprites (a texture rectangle drawn at the node's transform), sprite batches and labels.
// A sprite's content size is its texture rectangle's size; an empty rectangle draws nothing.
#pragma once

#include "engine/core/backend.h"
#include "engine/core/node.h"
#include "engine/core/texture.h"

#include <string>
#include <string_view>

namespace vk {

class Sprite : public Node {
public:
    // From an image file (resource path); a missing image gives the placeholder and one log line.
    static Sprite* create(const std::string& imagePath);
    // From a texture: the whole texture, or a rectangle of it.
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    static Sprite* createWithFrame(SpriteFrame* frame);
    ~Sprite() override;

    Texture* texture() const { return texture_; }
    void setTexture(Texture* texture);     // keeps the rectangle when it fits, else the whole texture
    void setTextureRect(const Rect& rect); // also sets the content size
    const Rect& textureRect() const { return rect_; }
    void setDisplayFrame(SpriteFrame* frame); // texture and rectangle of the frame; null: empty
    // Normal by default; Additive adds the sprite's light to what lies under it.
    void setBlendMode(BlendMode mode) { blend_ = mode, sceneChanged(); }
    BlendMode blendMode() const { return blend_; }

    void draw() override;

protected:
    Sprite();
    bool initWithTexture(Texture* texture, const Rect& rect);

private:
    Texture* texture_ = nullptr;
    Rect rect_;
    BlendMode blend_ = BlendMode::Normal;
};

// A node whose children are sprites of one texture; it keeps the texture for code that takes it
// from the batch. Drawing is the children's as usual (the renderer batches by texture itself).
class SpriteBatch : public Node {
public:
    static SpriteBatch* create(const std::string& imagePath, int capacity = 29);
    ~SpriteBatch() override;
    Texture* texture() const { return texture_; }
    int capacity() const { return capacity_; }

private:
    SpriteBatch() = default;
    Texture* texture_ = nullptr;
    int capacity_ = 0;
};

// Text in a named system font and size, drawn as a sprite of a texture the backend renders. When no
// font can be found it logs one line naming the text and shows nothing (content size 0 × 0).
class Label : public Sprite {
public:
    static Label* create(const std::string& text, const std::string& fontName, float fontSize);
    static Label* create(const std::string& text, const TextStyle& style);
    // Renders the text again only when it differs from the shown one; the same text costs nothing.
    void setString(std::string_view text);
    const std::string& string() const { return text_; }

private:
    Label() = default;
    void render();
    std::string text_;
    TextStyle style_;
};

} // namespace vk
