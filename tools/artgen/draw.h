// Drawing primitives shared by every image family: paths, gradients, neon light, vinyl, shadows and icons.
// All take cairo user coordinates, so the same call draws a note in the atlas and on the how-to-play page.
#pragma once

#include "canvas.h"
#include "text.h"

#include <string>
#include <utility>
#include <vector>

namespace artgen {

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circlePath(cairo_t* cr, double cx, double cy, double r);

using Stops = std::vector<std::pair<double, Rgba>>;
void fillLinear(cairo_t* cr, double x0, double y0, double x1, double y1, const Stops& stops);
void fillRadial(cairo_t* cr, double cx, double cy, double r0, double r1, const Stops& stops);
// Fills the current path with a linear or radial gradient, keeping the path.
void sourceLinear(cairo_t* cr, double x0, double y0, double x1, double y1, const Stops& stops);
void sourceRadial(cairo_t* cr, double cx, double cy, double r0, double r1, const Stops& stops);

// Strokes the current path in one colour and line width; the path is used up, as by cairo_stroke.
void stroke(cairo_t* cr, const Rgba& colour, double width);

// A soft pool of light (radial gradient to transparent), added onto what is there.
void lightPool(cairo_t* cr, double cx, double cy, double radius, const Rgba& colour, double scaleY = 1.0);

// Neon: a blurred halo in `colour`, the tube in `colour` and a pale core, all following `path`.
// `fill` fills the path instead of stroking it (neon letters).
struct Neon {
    Rgba colour;
    double width = 4;     // tube width when stroked
    double glow = 8;      // halo blur
    double intensity = 1; // halo opacity
    bool fill = false;
};
void neon(Canvas& canvas, const Shape& path, const Neon& style);

// Fades what is drawn to transparent between two circles round (cx, cy): untouched inside `inner`, gone
// beyond `outer`. A round piece's halo then ends round instead of at its square image's edge.
void fadeOutsideCircle(Canvas& canvas, double cx, double cy, double inner, double outer);

// Drop shadow of a filled path, offset down by dy.
void dropShadow(Canvas& canvas, const Shape& path, double dy, double blur, double opacity);

// A vinyl disc: grooves, sheen, coloured label and spindle hole.
struct Vinyl {
    Rgba label = palette::amber;
    Rgba label2 = palette::pink;
    double labelRatio = 0.34;
    bool grooves = true;
    bool sheen = true;
};
void vinylDisc(Canvas& canvas, double cx, double cy, double r, const Vinyl& style);

// Subtle dark wood grain across a rectangle.
void woodGrain(cairo_t* cr, double x, double y, double w, double h, const Rgba& base, unsigned seed);

// Small deterministic random numbers for scattered decoration (bokeh, sparkles).
class Random {
public:
    explicit Random(unsigned seed) : state_(seed * 2654435761u + 1) {}
    double next(); // 0..1
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }

private:
    unsigned state_;
};

// Out-of-focus lights scattered over a rectangle.
void bokeh(Canvas& canvas, double x, double y, double w, double h, int count,
           const std::vector<Rgba>& colours, unsigned seed, double maxRadius);

// A four-pointed star sparkle.
void sparklePath(cairo_t* cr, double cx, double cy, double r, double thin);

// Icons in a box of side `size` centred on (cx, cy), in one colour: home, play, replay, songs, gear, info,
// help, back, bin, close, ok, link, up, down, pause. Throws on an unknown name.
void drawIcon(cairo_t* cr, const std::string& name, double cx, double cy, double size, const Rgba& colour);

// One line of text filled in colour, ink centred vertically on cy.
void drawText(cairo_t* cr, const std::string& text, const TextStyle& style, double x, double cy, Align align,
              const Rgba& colour);
// Lines of wrapped prose from the top y; returns the y below the last line.
double drawParagraph(cairo_t* cr, const std::string& text, const TextStyle& style, double x, double top,
                     double width, double lineHeight, const Rgba& colour, Align align = Align::Left);

} // namespace artgen
