// The part of an image's frame worth drawing: a convex outline, at most eight corners, around every
// texel that shows anything (alpha above 0), with room for the texels filtering reads beside them.
// Pixels outside it would blend nothing, so a frame drawn within its outline looks the same and fills
// fewer pixels: round glows and the empty margins of animation frames are most of their squares.
#pragma once

#include "engine/base/geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vk {

// Which texels of an image show anything, a bit each.
class Coverage {
public:
    Coverage() = default;
    // From 32-bit pixels, `pitch` bytes a row, alpha where `alphaMask` says.
    Coverage(const uint32_t* pixels, int width, int height, int pitch, uint32_t alphaMask);
    int width() const { return width_; }
    int height() const { return height_; }
    bool shows(int x, int y) const { return (bits_[size_t(y) * words_ + size_t(x) / 64] >> (x % 64)) & 1; }

private:
    int width_ = 0, height_ = 0;
    size_t words_ = 0; // a row's
    std::vector<uint64_t> bits_;
};

struct Outline {
    enum class Kind { Whole, Nothing, Polygon } kind = Kind::Whole;
    int count = 0;  // corners of a polygon, in order around it
    Vec2 points[8]; // in texels from the frame's top-left corner, y down
};

// The outline of the frame at (x, y), w × h texels of the image. Whole when cutting would save under a
// tenth of the frame or the frame lies outside the image; Nothing when no texel of it shows.
Outline outlineOf(const Coverage& coverage, int x, int y, int w, int h);

} // namespace vk
