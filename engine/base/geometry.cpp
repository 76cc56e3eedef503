// The 2D affine transform: composition, inversion and the clockwise rotation of a y-up space.
// Rotation is clockwise because the game's guide and cover angles are written for that sense.
#include "engine/base/geometry.h"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace vk {

Affine Affine::rotation(float degrees) {
    const double radians = double(degrees) * std::numbers::pi / 180.0;
    const float c = float(std::cos(radians)), s = float(std::sin(radians));
    // Counter-clockwise by −θ: x' = x·cos θ + y·sin θ, y' = −x·sin θ + y·cos θ.
    return {c, -s, s, c, 0, 0};
}

Affine Affine::operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) {
        // A node scaled to nothing has no inside: send every point far outside any rectangle.
        return {0, 0, 0, 0, -FLT_MAX, -FLT_MAX};
    }
    const float inv = 1 / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

} // namespace vk
