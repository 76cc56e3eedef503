// Colours, the palette every image shares, and the drawing surface with the few raster steps cairo lacks.
// Blur and PNG writing use integer arithmetic only, so the same recipe always gives the same bytes.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

namespace artgen {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;

    Rgba withAlpha(double alpha) const { return {r, g, b, alpha}; }
    // Straight interpolation towards another colour, t in 0..1.
    Rgba mix(const Rgba& other, double t) const;
    // Towards white (amount > 0) or black (amount < 0).
    Rgba shade(double amount) const;
};

Rgba hex(std::uint32_t rgb, double alpha = 1.0);
// "#rrggbb", "#rrggbbaa" or a palette name; throws on anything else.
Rgba parseColour(const std::string& text);
// Hue in degrees, saturation and value in 0..1.
Rgba hsv(double hue, double saturation, double value, double alpha = 1.0);

void setSource(cairo_t* cr, const Rgba& colour);

// The record-player identity: warm wood and amber light, with pink and cyan neon for what the player acts on.
namespace palette {
inline const Rgba ink = hex(0x0d0907);
inline const Rgba night = hex(0x171019);
inline const Rgba walnut = hex(0x2a1a13);
inline const Rgba walnutLight = hex(0x5a3724);
inline const Rgba brass = hex(0xc89b5a);
inline const Rgba cream = hex(0xfff1dc);
inline const Rgba amber = hex(0xffa930);
inline const Rgba gold = hex(0xffd66b);
inline const Rgba pink = hex(0xff3d8b);
inline const Rgba cyan = hex(0x35dcff);
inline const Rgba violet = hex(0xa46bff);
inline const Rgba mint = hex(0x58f0a8);
inline const Rgba red = hex(0xff4a4a);
inline const Rgba dim = hex(0x6d5a52);
inline const Rgba vinyl = hex(0x121012);
} // namespace palette

// An ARGB32 cairo image with its drawing context.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Gaussian-like blur of the whole image (three box passes each way).
    void blur(double sigma);
    // Fades everything to transparent over the outermost `width` pixels, so a halo that reaches the image
    // border ends softly instead of in a visible straight edge.
    void featherEdges(double width);
    // Writes the image as PNG through a temporary file and one rename; throws on failure.
    void savePng(const std::string& path) const;

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

using Shape = std::function<void(cairo_t*)>;

// Paints `shape` (which fills or strokes in whatever source it sets) blurred by sigma onto target with the
// given operator: the light halo of neon and the soft drop shadows.
void paintBlurred(Canvas& target, const Shape& shape, double sigma, cairo_operator_t op = CAIRO_OPERATOR_OVER,
                  double opacity = 1.0);

} // namespace artgen
