// Colour helpers, the drawing surface, the box blur behind every glow and shadow, and PNG output.
// cairo's PNG writer adds no time stamp, so equal pixels give equal files.
#include "canvas.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

namespace artgen {

// Alpha is interpolated along with the three colours. t is not clamped: 0 gives this colour, 1
// gives o, and values outside that range run past them.
Rgba Rgba::mix(const Rgba& o, double t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

// The white or black target carries this colour's own alpha, so mix leaves the opacity as it was.
// For example, shade(-0.25) turns a channel of 0.8 into 0.6.
Rgba Rgba::shade(double amount) const {
    return amount >= 0 ? mix(Rgba{1, 1, 1, a}, amount) : mix(Rgba{0, 0, 0, a}, -amount);
}

// Bits above the lowest 24 are ignored. 0xffa930 gives 1.0, 169/255 and 48/255, about 1, 0.66 and
// 0.19.
Rgba hex(std::uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

Rgba hsv(double hue, double s, double v, double alpha) {
    // The inner fmod keeps the sign of a negative hue, so 360 is added and the range reduced
    // again: -30 becomes 330, then 5.5, which is sector 5 with f = 0.5.
    hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 60.0;
    const int sector = static_cast<int>(hue);
    const double f = hue - sector;
    // In each sector one channel stays at v, one at the low value p, and one moves between them: t
    // rises with f and q falls. Hue 90 with s = v = 1 is sector 1 with f = 0.5, so the result is
    // (0.5, 1, 0).
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0:
        return {v, t, p, alpha};
    case 1:
        return {q, v, p, alpha};
    case 2:
        return {p, v, t, alpha};
    case 3:
        return {p, q, v, alpha};
    case 4:
        return {t, p, v, alpha};
    default:
        return {v, p, q, alpha};
    }
}

Rgba parseColour(const std::string& text) {
    static const std::map<std::string, Rgba> names = {
        {"ink", palette::ink},       {"night", palette::night}, {"walnut", palette::walnut},
        {"brass", palette::brass},   {"cream", palette::cream}, {"amber", palette::amber},
        {"gold", palette::gold},     {"pink", palette::pink},   {"cyan", palette::cyan},
        {"violet", palette::violet}, {"mint", palette::mint},   {"red", palette::red},
        {"dim", palette::dim},       {"vinyl", palette::vinyl}, {"walnutLight", palette::walnutLight}};
    if (auto it = names.find(text); it != names.end()) return it->second;
    // Only the two lengths are accepted: "#ffa930" is opaque, while "#ffa93080" has alpha 128/255,
    // about 0.5.
    if (!text.empty() && text[0] == '#' && (text.size() == 7 || text.size() == 9)) {
        const std::uint32_t v = static_cast<std::uint32_t>(std::stoul(text.substr(1, 6), nullptr, 16));
        const double alpha = text.size() == 9 ? std::stoul(text.substr(7, 2), nullptr, 16) / 255.0 : 1.0;
        return hex(v, alpha);
    }
    throw std::runtime_error("not a colour: '" + text + "'");
}

void setSource(cairo_t* cr, const Rgba& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// cairo_create reads surface_, so surface_ must stay declared before cr_ in the class. A new image
// surface starts fully transparent, which paintBlurred relies on for its layer.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), cr_(cairo_create(surface_)) {
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " image");
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

namespace {

// Box radii whose three passes approximate a Gaussian of the given sigma (the classic Kovesi construction).
std::vector<int> boxRadii(double sigma) {
    const int n = 3;
    // Three boxes of width w have a variance of 3(w² - 1)/12; solving that for sigma² gives the
    // ideal width, for sigma 4 about 8.06.
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1);
    int lower = static_cast<int>(std::floor(ideal));
    // Widths must be odd so that a box has a centre pixel and the blur does not shift the image.
    // For sigma 4, 8 becomes 7 and upper is 9.
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m =
        (12 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4);
    // This many passes use the lower width and the rest the upper, to come close to the wanted
    // variance. For sigma 4, m is 1.5 and count 2, so the radii are 3, 3 and 4.
    const int count = static_cast<int>(std::lround(m));
    std::vector<int> radii;
    for (int i = 0; i < n; ++i)
        radii.push_back(((i < count ? lower : upper) - 1) / 2);
    return radii;
}

// One box pass over `count` pixels spaced `stride` words apart, each of the four channels on its own.
void boxLine(std::uint32_t* line, int count, int stride, int radius, std::vector<std::uint32_t>& scratch) {
    if (radius <= 0 || count == 0) return;
    // The line is overwritten in place, so the window must read from a copy or it would average
    // pixels that are already blurred.
    scratch.resize(count);
    for (int i = 0; i < count; ++i)
        scratch[i] = line[i * stride];
    const int window = 2 * radius + 1;
    // ARGB32 colours are premultiplied by alpha, so the channels can be averaged separately:
    // transparent pixels add no colour, and no colour ends above its alpha.
    for (int shift = 0; shift < 32; shift += 8) {
        // Outside the image counts as transparent, so glows fade out at the edges instead of smearing.
        auto at = [&](int i) -> std::uint32_t {
            return (i < 0 || i >= count) ? 0u : (scratch[i] >> shift) & 0xffu;
        };
        // The sum starts as the window around pixel 0. Each step then adds one entering pixel and
        // drops one leaving pixel, so the cost per pixel does not grow with the radius.
        std::uint32_t sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += at(i);
        for (int i = 0; i < count; ++i) {
            // Half a window is added to round to nearest: with window 7, a sum of 102 gives 15
            // rather than 14.
            const std::uint32_t value = (sum + window / 2) / window;
            std::uint32_t& px = line[i * stride];
            px = (px & ~(0xffu << shift)) | (std::min(value, 255u) << shift);
            sum += at(i + radius + 1);
            sum -= at(i - radius);
        }
    }
}

} // namespace

void Canvas::blur(double sigma) {
    if (sigma < 0.5) return;
    // Pending drawing must reach the pixels before they are changed directly, and cairo must be
    // told afterwards through cairo_surface_mark_dirty.
    cairo_surface_flush(surface_);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
    // The stride comes in bytes and may exceed the visible width, so rows are stepped by it and
    // not by width_.
    const int stride = cairo_image_surface_get_stride(surface_) / 4;
    std::vector<std::uint32_t> scratch;
    for (int radius : boxRadii(sigma)) {
        for (int y = 0; y < height_; ++y)
            boxLine(data + y * stride, width_, 1, radius, scratch);
        for (int x = 0; x < width_; ++x)
            boxLine(data + x, height_, stride, radius, scratch);
    }
    cairo_surface_mark_dirty(surface_);
}

void Canvas::featherEdges(double width) {
    if (width <= 0) return;
    cairo_surface_flush(surface_);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
    const int stride = cairo_image_surface_get_stride(surface_) / 4;
    // Fixed-point factors keep the result independent of floating-point rounding in the pixel loop.
    auto factor = [&](int i, int n) -> std::uint32_t {
        // Distance from the pixel centre to the nearer end. With width 4 the factors from the
        // border inwards are 32, 96, 160, 224 and then 256, which means unchanged.
        const double d = std::min(i, n - 1 - i) + 0.5;
        return d >= width ? 256u : static_cast<std::uint32_t>(std::lround(256.0 * d / width));
    };
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t fy = factor(y, height_);
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t f = std::min(fy, factor(x, width_));
            if (f == 256u) continue;
            std::uint32_t& px = data[y * stride + x];
            std::uint32_t out = 0;
            // Alpha and the premultiplied colours are scaled by the same factor, so the pixel
            // fades without changing hue.
            for (int shift = 0; shift < 32; shift += 8)
                out |= ((((px >> shift) & 0xffu) * f) >> 8) << shift;
            px = out;
        }
    }
    cairo_surface_mark_dirty(surface_);
}

void Canvas::savePng(const std::string& path) const {
    cairo_surface_flush(surface_);
    // The temporary file lies beside the target, so the rename stays within one file system, and
    // the process id keeps parallel runs apart.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    if (cairo_surface_write_to_png(surface_, temporary.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write " + path);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot rename " + temporary + " to " + path);
    }
}

void paintBlurred(Canvas& target, const Shape& shape, double sigma, cairo_operator_t op, double opacity) {
    Canvas layer(target.width(), target.height());
    // The layer takes over the target's transform so that shape lands on the same pixels. sigma is
    // in pixels and is not scaled by that transform.
    cairo_matrix_t matrix;
    cairo_get_matrix(target.cr(), &matrix);
    cairo_set_matrix(layer.cr(), &matrix);
    shape(layer.cr());
    layer.blur(sigma);
    cairo_t* cr = target.cr();
    cairo_save(cr);
    // The layer is already in device pixels; without the identity matrix the transform would be
    // applied twice. The target's clip still applies.
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, op);
    cairo_set_source_surface(cr, layer.surface(), 0, 0);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
}

} // namespace artgen
