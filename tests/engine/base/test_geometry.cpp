// The affine transform: clockwise rotation in a y-up space, composition order and inversion.
// Node transforms are built from these, so a sign error here would turn every sprite the wrong way.
#include "engine/base/geometry.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace vk {
namespace {

// cos and sin of multiples of 90° in single precision leave a few 1e-8 behind.
constexpr float kTolerance = 1e-5f;

void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

TEST(AffineTest, PositiveRotationTurnsClockwiseWithYUp) {
    struct Case {
        float degrees;
        Vec2 in, out;
    } cases[] = {
        {90, {1, 0}, {0, -1}}, // east turns to south
        {90, {0, 1}, {1, 0}},  // north turns to east
        {180, {1, 2}, {-1, -2}},
        {-90, {1, 0}, {0, 1}}, // negative turns counter-clockwise
        {45, {1, 0}, {0.70710678f, -0.70710678f}},
        {0, {3, 4}, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        expectNear(Affine::rotation(c.degrees).apply(c.in), c.out);
    }
}

TEST(AffineTest, ProductAppliesTheRightFactorFirst) {
    const Affine moveThenScale = Affine::scaling(2, 3) * Affine::translation(1, 1);
    expectNear(moveThenScale.apply({0, 0}), {2, 3});
    const Affine scaleThenMove = Affine::translation(1, 1) * Affine::scaling(2, 3);
    expectNear(scaleThenMove.apply({1, 1}), {3, 4});
}

TEST(AffineTest, InverseUndoesTheTransform) {
    const Affine t = Affine::translation(10, -4) * Affine::rotation(30) * Affine::scaling(2, 0.5f);
    const Vec2 p{7, 3};
    expectNear(t.inverse().apply(t.apply(p)), p);
    expectNear((t * t.inverse()).apply(p), p);
}

TEST(AffineTest, ACollapsedTransformHasNoInside) {
    const Affine flat = Affine::scaling(1, 0);
    const Vec2 p = flat.inverse().apply({5, 5});
    EXPECT_FALSE(Rect(-1e6f, -1e6f, 2e6f, 2e6f).contains(p)) << "no touch can hit a node scaled to nothing";
}

} // namespace
} // namespace vk
