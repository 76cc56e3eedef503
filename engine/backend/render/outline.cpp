#include "engine/backend/render/outline.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vk {

Coverage::Coverage(const uint32_t* pixels, int width, int height, int pitch, uint32_t alphaMask)
    : width_(std::max(0, width)), height_(std::max(0, height)), words_((size_t(width_) + 63) / 64),
      bits_(words_ * size_t(height_), 0) {
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                            size_t(y) * size_t(pitch));
        for (int x = 0; x < width_; ++x)
            if (row[x] & alphaMask) bits_[size_t(y) * words_ + size_t(x) / 64] |= uint64_t(1) << (x % 64);
    }
}

namespace {

// Keeps the part of a convex polygon where a·u + b·v <= c.
int clip(const Vec2* in, int n, float a, float b, float c, Vec2* out) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2 p = in[i], q = in[(i + 1) % n];
        const float dp = a * p.x + b * p.y - c, dq = a * q.x + b * q.y - c;
        if (dp <= 0) out[m++] = p;
        if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) {
            const float t = dp / (dp - dq);
            out[m++] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
        }
    }
    return m;
}

float area(const Vec2* p, int n) {
    float twice = 0;
    for (int i = 0; i < n; ++i)
        twice += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    return std::fabs(twice) / 2;
}

} // namespace

Outline outlineOf(const Coverage& coverage, int x0, int y0, int w, int h) {
    Outline outline;
    if (w <= 0 || h <= 0 || x0 < 0 || y0 < 0 || x0 > coverage.width() - w || y0 > coverage.height() - h)
        return outline;
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    int minSum = INT_MAX, maxSum = INT_MIN, minDiff = INT_MAX, maxDiff = INT_MIN; // of x + y, y − x
    bool any = false;
    // The ring of texels around the frame counts too: filtering at the frame's edge reads them.
    for (int y = -1; y <= h; ++y)
        for (int x = -1; x <= w; ++x) {
            const int ix = x0 + x, iy = y0 + y;
            if (ix < 0 || iy < 0 || ix >= coverage.width() || iy >= coverage.height()) continue;
            if (!coverage.shows(ix, iy)) continue;
            any = true;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
            minSum = std::min(minSum, x + y), maxSum = std::max(maxSum, x + y);
            minDiff = std::min(minDiff, y - x), maxDiff = std::max(maxDiff, y - x);
        }
    if (!any) {
        outline.kind = Outline::Kind::Nothing;
        return outline;
    }
    // Filtering reads a texel for points up to half a texel outside it: its square grown by a whole
    // texel on each side holds every such point, with room for rounding. The cuts are the grown
    // squares' extremes along each axis and diagonal.
    const float fw = float(w), fh = float(h);
    Vec2 a[8] = {{std::max(0.0f, float(minX - 1)), std::max(0.0f, float(minY - 1))},
                 {std::min(fw, float(maxX + 2)), std::max(0.0f, float(minY - 1))},
                 {std::min(fw, float(maxX + 2)), std::min(fh, float(maxY + 2))},
                 {std::max(0.0f, float(minX - 1)), std::min(fh, float(maxY + 2))}};
    Vec2 b[8];
    int n = 4;
    n = clip(a, n, -1, -1, -float(minSum - 2), b); // u + v >= minSum − 2
    n = clip(b, n, 1, 1, float(maxSum + 4), a);    // u + v <= maxSum + 4
    n = clip(a, n, 1, -1, -float(minDiff - 3), b); // v − u >= minDiff − 3
    n = clip(b, n, -1, 1, float(maxDiff + 3), a);  // v − u <= maxDiff + 3
    if (n < 3 || area(a, n) > 0.9f * fw * fh) return outline;
    outline.kind = Outline::Kind::Polygon;
    outline.count = n;
    std::copy(a, a + n, outline.points);
    return outline;
}

} // namespace vk
