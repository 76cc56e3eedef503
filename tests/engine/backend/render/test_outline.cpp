// Outlines of image frames: nothing for a clear frame, the whole quad where cutting saves little, and
// otherwise a polygon that holds every texel that shows, grown by the texel filtering may read.
#include "engine/backend/render/outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vk {
namespace {

// An image of w × h texels, alpha from `alpha(x, y)`.
template <class F> Coverage image(int w, int h, F alpha) {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * w + x] = uint32_t(alpha(x, y)) << 24 | 0xffffff;
    return Coverage(pixels.data(), w, h, w * 4, 0xff000000u);
}

// Whether p lies inside the convex polygon (either winding), edges included.
bool inside(const Outline& o, Vec2 p) {
    int sign = 0;
    for (int i = 0; i < o.count; ++i) {
        const Vec2 a = o.points[i], b = o.points[(i + 1) % o.count];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (std::fabs(cross) < 1e-4f) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

TEST(Outline, ClearFullAndOutsideFrames) {
    const Coverage clear = image(16, 16, [](int, int) { return 0; });
    EXPECT_EQ(outlineOf(clear, 0, 0, 16, 16).kind, Outline::Kind::Nothing);
    const Coverage full = image(16, 16, [](int, int) { return 255; });
    EXPECT_EQ(outlineOf(full, 0, 0, 16, 16).kind, Outline::Kind::Whole);
    EXPECT_EQ(outlineOf(full, 8, 8, 16, 16).kind, Outline::Kind::Whole) << "past the image's edge";
    EXPECT_EQ(outlineOf(full, 0, 0, 0, 16).kind, Outline::Kind::Whole) << "an empty frame";
}

TEST(Outline, HoldsEveryTexelThatShowsGrownByATexel) {
    // Frames of a glow atlas: a soft disc, a small dot off-centre, a thin diagonal, each in a 40 × 40
    // cell with clear margins; and a frame whose only shown texels are just outside it.
    const Coverage atlas = image(160, 40, [](int x, int y) {
        const int cell = x / 40, u = x % 40;
        const float dx = float(u) - 19.5f, dy = float(y) - 19.5f;
        switch (cell) {
        case 0:
            return std::hypot(dx, dy) < 16 ? 200 : 0;
        case 1:
            return std::hypot(float(u) - 8, float(y) - 30) < 4 ? 255 : 0;
        case 2:
            return std::abs(u - y) <= 1 && u > 5 && u < 35 ? 90 : 0;
        default:
            return 0;
        }
    });
    for (int cell = 0; cell < 3; ++cell) {
        const Outline o = outlineOf(atlas, cell * 40, 0, 40, 40);
        ASSERT_EQ(o.kind, Outline::Kind::Polygon) << "cell " << cell;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                if (!atlas.shows(cell * 40 + x, y)) continue;
                for (Vec2 corner :
                     {Vec2(x - 1, y - 1), Vec2(x + 2, y - 1), Vec2(x - 1, y + 2), Vec2(x + 2, y + 2)}) {
                    const Vec2 clamped(std::fmax(0, std::fmin(40, corner.x)),
                                       std::fmax(0, std::fmin(40, corner.y)));
                    EXPECT_TRUE(inside(o, clamped)) << "cell " << cell << " texel " << x << "," << y;
                }
            }
        float twice = 0;
        for (int i = 0; i < o.count; ++i)
            twice +=
                o.points[i].x * o.points[(i + 1) % o.count].y - o.points[(i + 1) % o.count].x * o.points[i].y;
        EXPECT_LT(std::fabs(twice) / 2, 0.9f * 1600) << "cell " << cell;
    }
    // The disc's cell beside the clear one: filtering at the clear cell's left edge reads the disc's
    // rightmost column only if it shows; it does not, so the clear cell is nothing.
    EXPECT_EQ(outlineOf(atlas, 120, 0, 40, 40).kind, Outline::Kind::Nothing);
    const Coverage column = image(20, 10, [](int x, int) { return x == 9 ? 255 : 0; });
    const Outline beside = outlineOf(column, 10, 0, 10, 10);
    ASSERT_EQ(beside.kind, Outline::Kind::Polygon) << "a shown texel next to the frame is read at its edge";
    EXPECT_TRUE(inside(beside, {0, 5}));
}

} // namespace
} // namespace vk
