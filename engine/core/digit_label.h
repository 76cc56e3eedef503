// A whole number drawn from a digit strip, changed in place: the strip is one image of ten equal cells
// in the order 1, 2, …, 9, 0, and setNumber only rewrites the label's own quads, so a score or combo
// that changes every frame costs no allocation and no new node.
//
// Layout (in the label's space, its position being the number's reference point): digit i of a
// number of n characters sits at x = advance · i + shift, y = 0, with shift = −(advance · n) cut
// toward zero to whole units, so the digits run left to right and the number ends one advance left of
// the position; each digit is a cell drawn at the digit scale and placed by the digit anchor.
// A minus sign, like '0', shows the 0 cell. The label's own anchor and content size play no part.
#pragma once

#include "engine/core/backend.h"
#include "engine/core/node.h"

#include <string>

namespace vk {

class Texture;

class DigitLabel : public Node {
public:
    // The strip is a resource path loaded through the texture cache (a missing image shows the
    // placeholder, as for a sprite). The label starts at 0.
    static DigitLabel* create(const std::string& stripImage);
    ~DigitLabel() override;

    void setNumber(int number);
    int number() const { return number_; }
    int digitCount() const { return count_; } // characters of "%d", the minus sign included

    // Each cell is drawn at its size in image pixels times this (per axis); 1 by default.
    void setDigitScale(float s) { setDigitScale(s, s); }
    void setDigitScale(float sx, float sy);
    // Where each digit's position lies in its cell (0,0 bottom left, 1,1 top right); the centre by default.
    void setDigitAnchor(Vec2 anchor);
    // The distance between two digits' positions; the scaled cell width until it is set.
    void setAdvance(float advance);
    float advance() const { return advanceSet_ ? advance_ : cellWidth() * scaleX_; }

    void setBlendMode(BlendMode mode) { blend_ = mode, sceneChanged(); }
    BlendMode blendMode() const { return blend_; }
    Texture* texture() const { return texture_; }
    float cellWidth() const;

    void draw() override;

    // The layout rule, shared with code that places digit sprites itself.
    static float digitOffset(int index, int count, float advance);
    // The cell of a character of "%d": '1'…'9' are cells 0…8; '0' and '-' cell 9.
    static int cellOf(char c) { return c < '1' ? kZeroCell : c - '1'; }

    static constexpr int kCells = 10;
    static constexpr int kZeroCell = 9;
    static constexpr int kMaxDigits = 11; // "-2147483648"

private:
    DigitLabel() = default;
    void layOut(); // rewrites the quads from the number and the layout settings

    Texture* texture_ = nullptr;
    int number_ = 0;
    int count_ = 0;
    char text_[kMaxDigits + 1] = {};
    Quad quads_[kMaxDigits]; // corners in the label's space
    float scaleX_ = 1, scaleY_ = 1;
    Vec2 digitAnchor_{0.5f, 0.5f};
    float advance_ = 0;
    bool advanceSet_ = false;
    BlendMode blend_ = BlendMode::Normal;
};

} // namespace vk
