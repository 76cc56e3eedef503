// Sprites, sprite batches and labels: a texture rectangle drawn as one quad at the node's transform.
// A placeholder texture (a missing image) is drawn as 2 × 2 magenta and black checks so it stands out.
#include "engine/core/sprite.h"

#include "engine/core/internal.h"
#include "engine/base/log.h"

#include <cmath>

namespace vk {
namespace {
// Takes src in image pixels, whose rows run top down, and local in node units, where y runs up.
// The corners go to the backend as lower left, lower right, upper right, upper left.
void drawRect(RenderBackend& r, const Affine& m, TextureId id, const Rect& src, const Rect& local,
              Color4 colour, Blending blending) {
    const Vec2 corners[4] = {m.apply({local.minX(), local.minY()}), m.apply({local.maxX(), local.minY()}),
                             m.apply({local.maxX(), local.maxY()}), m.apply({local.minX(), local.maxY()})};
    r.drawQuad(id, src, corners, colour, blending);
}

// Edges may touch: on a 64 × 64 texture a rectangle ending at 64 fits, one ending at 65 does not.
bool within(const Rect& rect, const Texture& t) {
    return rect.minX() >= 0 && rect.minY() >= 0 && rect.maxX() <= float(t.width()) &&
           rect.maxY() <= float(t.height());
}

Rect wholeOf(const Texture* t) {
    return t ? Rect(0, 0, float(t->width()), float(t->height())) : Rect();
}
} // namespace

// ---- Sprite ----

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

Sprite* Sprite::create(const std::string& imagePath) {
    return createWithTexture(TextureCache::shared().add(imagePath));
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    return createWithTexture(texture, wholeOf(texture));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    auto* s = new Sprite;
    if (!s->initWithTexture(texture, rect)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithFrame(SpriteFrame* frame) {
    // A null frame still gives a sprite, one without texture or size, rather than a null pointer.
    return frame ? createWithTexture(frame->texture(), frame->rect()) : createWithTexture(nullptr);
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
    if (!Node::init()) return false;
    // Retaining before releasing keeps the texture alive when the old and the new one are the same
    // object.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    // The same texture again leaves the rectangle alone, even if it covers only part of the image.
    if (texture == texture_) return;
    sceneChanged();
    // Needs an old texture as well, so a sprite that had none takes the whole new one. A 32 × 32
    // rectangle at the origin survives a change to a 64 × 64 image, but becomes 16 × 16 on a 16 ×
    // 16 one.
    const bool keepRect = texture && texture_ && within(rect_, *texture);
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    if (!keepRect) setTextureRect(wholeOf(texture));
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) {
        // The texture stays held; the empty rectangle alone makes draw() return early.
        setTextureRect(Rect());
        return;
    }
    if (frame->texture() != texture_) {
        if (frame->texture()) frame->texture()->retain();
        if (texture_) texture_->release();
        texture_ = frame->texture();
    }
    setTextureRect(frame->rect());
}

void Sprite::draw() {
    RenderBackend* r = internal::renderer();
    if (!r || !texture_ || rect_.empty()) return;
    const Affine& m = currentTransform();
    // Rounds to the nearest step, so opacity 0.5 gives 127.5 and then 128. The opacity must lie
    // within 0..1 to fit the byte.
    const auto alpha = uint8_t(std::lround(currentOpacity() * 255));
    const Color3 tint = color();
    const Color4 colour{tint.r, tint.g, tint.b, alpha};
    const float w = rect_.size.width, h = rect_.size.height;
    const Blending blending = texture_->blendingFor(blend_, alpha);
    if (!texture_->isPlaceholder()) {
        drawRect(*r, m, texture_->id(), rect_, {0, 0, w, h}, colour, blending);
        return;
    }
    const float sw = rect_.size.width / 2, sh = rect_.size.height / 2;
    // For a whole 64 × 64 placeholder, qy 0 samples rows 32 to 64 and is drawn at y 0 to 32.
    for (int qy = 0; qy < 2; ++qy) {
        for (int qx = 0; qx < 2; ++qx) {
            // Texture rows run top down, so the lower quadrant (qy 0) samples the lower half.
            const Rect src(rect_.minX() + float(qx) * sw, rect_.minY() + float(1 - qy) * sh, sw, sh);
            // Quadrants (1, 0) and (0, 1) are black, the other two take the tint; both kinds share
            // the alpha, so the checks fade together.
            const bool black = (qx + qy) % 2 == 1;
            drawRect(*r, m, texture_->id(), src, {float(qx) * w / 2, float(qy) * h / 2, w / 2, h / 2},
                     black ? Color4{0, 0, 0, alpha} : colour, blending);
        }
    }
}

// ---- SpriteBatch ----

SpriteBatch* SpriteBatch::create(const std::string& imagePath, int capacity) {
    auto* batch = new SpriteBatch;
    if (!batch->init()) {
        delete batch;
        return nullptr;
    }
    // A missing image yields a placeholder texture, so the result is used without a null test.
    batch->texture_ = TextureCache::shared().add(imagePath);
    batch->texture_->retain();
    batch->capacity_ = capacity;
    batch->autorelease();
    return batch;
}

SpriteBatch::~SpriteBatch() {
    if (texture_) texture_->release();
}

// ---- Label ----

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize) {
    TextStyle style;
    style.font = fontName;
    style.size = fontSize;
    return create(text, style);
}

Label* Label::create(const std::string& text, const TextStyle& style) {
    auto* label = new Label;
    if (!label->initWithTexture(nullptr, Rect())) {
        delete label;
        return nullptr;
    }
    label->text_ = text;
    label->style_ = style;
    // Must follow the two assignments above, as it reads both the text and the style.
    label->render();
    label->autorelease();
    return label;
}

void Label::setString(std::string_view text) {
    if (text == text_) return;
    text_.assign(text);
    render();
}

void Label::render() {
    RenderBackend* r = internal::renderer();
    int w = 0, h = 0;
    // The id is 0 without a renderer, for empty text or when the backend makes no texture; only
    // the last case is logged.
    const TextureId id = r && !text_.empty() ? r->textTexture(text_, style_, w, h) : 0;
    if (id == 0 && r && !text_.empty())
        log("no font for label \"%s\" (font %s, size %g): drawing nothing", text_.c_str(),
            style_.font.c_str(), double(style_.size));
    Texture* texture = id ? Texture::create(id, w, h, "text:" + text_) : nullptr;
    // The label's reference is what keeps this texture, as no cache lists it; the previous one
    // loses that reference here.
    setTexture(texture);
    // Needed because setTexture may keep the old rectangle: going from a text 100 wide to one 140
    // wide of the same height would show only the first 100 pixels.
    setTextureRect(wholeOf(texture));
}

} // namespace vk
