// Digit-strip labels: the number's characters become quads on the strip texture, rewritten in place
// when the number or the layout changes and transformed by the node as it is drawn.
#include "engine/core/digit_label.h"

#include "engine/core/internal.h"
#include "engine/core/texture.h"

#include <charconv>
#include <cmath>

namespace vk {

// The label holds its own reference to the texture, given back in the destructor. The label itself
// is autoreleased, so a caller that wants to keep it must retain it.
DigitLabel* DigitLabel::create(const std::string& stripImage) {
    auto* label = new DigitLabel;
    if (!label->init()) {
        delete label;
        return nullptr;
    }
    label->texture_ = TextureCache::shared().add(stripImage);
    label->texture_->retain();
    label->setNumber(0);
    label->autorelease();
    return label;
}

DigitLabel::~DigitLabel() {
    if (texture_) texture_->release();
}

float DigitLabel::cellWidth() const {
    return texture_ ? float(texture_->width()) / kCells : 0;
}

// The number ends near x = 0 and grows to the left. With advance 10.5 and 3 digits, -31.5 is cut
// to -31, so the digits start at -31, -20.5 and -10.
float DigitLabel::digitOffset(int index, int count, float advance) {
    // Whole units, so digits drawn at integer positions stay sharp.
    const int shift = static_cast<int>(-(advance * float(count)));
    return advance * float(index) + float(shift);
}

void DigitLabel::setNumber(int number) {
    // The count_ test lets a first setNumber(0) through when number_ is already 0 but nothing has
    // been laid out.
    if (number == number_ && count_ > 0) return;
    number_ = number;
    // to_chars writes no terminator, so count_ alone marks the end of the text. A number that does
    // not fit leaves count_ at 0, and nothing is drawn.
    const auto [end, ec] = std::to_chars(text_, text_ + kMaxDigits, number);
    count_ = ec == std::errc() ? int(end - text_) : 0;
    layOut();
}

void DigitLabel::setDigitScale(float sx, float sy) {
    scaleX_ = sx, scaleY_ = sy;
    layOut();
}

void DigitLabel::setDigitAnchor(Vec2 anchor) {
    digitAnchor_ = anchor;
    layOut();
}

void DigitLabel::setAdvance(float advance) {
    advance_ = advance;
    advanceSet_ = true;
    layOut();
}

// Builds the quads in the node's own space. The anchor is a fraction of the scaled cell: with w =
// 10, anchor x 0.5, step 10 and 2 digits, the first quad runs from -25 to -15.
void DigitLabel::layOut() {
    sceneChanged(); // the quads are drawn state of this node's own
    const float cell = cellWidth(), height = texture_ ? float(texture_->height()) : 0;
    const float w = cell * scaleX_, h = height * scaleY_, step = advance();
    const float y0 = -digitAnchor_.y * h;
    for (int i = 0; i < count_; ++i) {
        Quad& q = quads_[i];
        q.src = Rect(float(cellOf(text_[i])) * cell, 0, cell, height);
        const float x0 = digitOffset(i, count_, step) - digitAnchor_.x * w;
        q.corners[0] = {x0, y0};
        q.corners[1] = {x0 + w, y0};
        q.corners[2] = {x0 + w, y0 + h};
        q.corners[3] = {x0, y0 + h};
    }
}

// Transform, tint and opacity are read at each draw, so changing them needs no new layout; the
// corners are transformed into a copy and quads_ stays untouched.
void DigitLabel::draw() {
    RenderBackend* r = internal::renderer();
    if (!r || !texture_ || count_ == 0) return;
    const Affine& m = currentTransform();
    const Color3 tint = color();
    const Color4 colour{tint.r, tint.g, tint.b, uint8_t(std::lround(currentOpacity() * 255))};
    // Chosen once from the final alpha, so all digits share one texture and blending and can be
    // gathered into one run.
    const Blending blending = texture_->blendingFor(blend_, colour.a);
    for (int i = 0; i < count_; ++i) {
        const Quad& q = quads_[i];
        const Vec2 corners[4] = {m.apply(q.corners[0]), m.apply(q.corners[1]), m.apply(q.corners[2]),
                                 m.apply(q.corners[3])};
        r->drawQuad(texture_->id(), q.src, corners, colour, blending);
    }
}

} // namespace vk
