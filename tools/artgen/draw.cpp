// Shared drawing primitives: gradients, neon, vinyl, wood, bokeh, sparkles, icons and text lines.
// Icons are drawn from simple geometry in a unit box, so they stay crisp at every button size.
#include "draw.h"

#include <cmath>
#include <stdexcept>

namespace artgen {

namespace {
constexpr double kPi = 3.14159265358979323846;

void addStops(cairo_pattern_t* p, const Stops& stops) {
    for (const auto& [offset, c] : stops)
        cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, c.a);
}
} // namespace

// Appends a closed outline to the current path without clearing it, so several shapes can share
// one fill, as the holes of the bin icon do. cairo_arc joins each corner to the previous one,
// which draws the straight sides.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is held to half the shorter side, or the corner arcs would cross: a 40 by 10 box
    // with r = 8 gets r = 5 and fully round ends.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void circlePath(cairo_t* cr, double cx, double cy, double r) {
    // A new sub-path keeps cairo_arc from drawing a line from the current point to the start of
    // the circle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_close_path(cr);
}

void sourceLinear(cairo_t* cr, double x0, double y0, double x1, double y1, const Stops& stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    addStops(p, stops);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so this one can be dropped at once.
    cairo_pattern_destroy(p);
}

void sourceRadial(cairo_t* cr, double cx, double cy, double r0, double r1, const Stops& stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
    addStops(p, stops);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void fillLinear(cairo_t* cr, double x0, double y0, double x1, double y1, const Stops& stops) {
    sourceLinear(cr, x0, y0, x1, y1, stops);
    // The path is kept so the caller can clip to it or outline it. A caller that does neither must
    // clear it before building the next shape.
    cairo_fill_preserve(cr);
}

void fillRadial(cairo_t* cr, double cx, double cy, double r0, double r1, const Stops& stops) {
    sourceRadial(cr, cx, cy, r0, r1, stops);
    cairo_fill_preserve(cr);
}

// Uses up the current path, unlike fillLinear and fillRadial.
void stroke(cairo_t* cr, const Rgba& colour, double width) {
    setSource(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Draws a circle in a squashed coordinate system, which makes both the outline and its gradient
// elliptical: radius 100 with scaleY 0.3 is 200 wide and 60 high. The path must be empty on entry,
// since cairo_arc would connect to a current point. scaleY must not be 0, which cairo rejects as a
// matrix it can't invert.
void lightPool(cairo_t* cr, double cx, double cy, double radius, const Rgba& colour, double scaleY) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1.0, scaleY);
    // The stops share one colour and differ only in alpha, which reaches 0 at the rim, so the edge
    // of the filled circle does not show.
    sourceRadial(cr, 0, 0, 0, radius,
                 {{0, colour}, {0.45, colour.withAlpha(colour.a * 0.35)}, {1, colour.withAlpha(0)}});
    cairo_arc(cr, 0, 0, radius, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Paints the two halos first and the sharp sign over them. path must only build a path and must
// give the same one each time, because it is called five times for a filled sign and four times
// for a stroked tube.
void neon(Canvas& canvas, const Shape& path, const Neon& style) {
    cairo_t* cr = canvas.cr();
    // Clears any earlier path before calling path again. With style.fill the width has no effect,
    // so the two halos then differ only in blur and opacity.
    auto tube = [&](cairo_t* c, const Rgba& colour, double width) {
        cairo_new_path(c);
        path(c);
        setSource(c, colour);
        if (style.fill) {
            cairo_fill(c);
        } else {
            cairo_set_line_width(c, width);
            cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(c);
        }
    };
    // Wide faint halo and a tighter bright one: neon light falls off fast near the tube and lingers.
    paintBlurred(
        canvas, [&](cairo_t* c) { tube(c, style.colour, style.width * 2.2); }, style.glow * 1.8,
        CAIRO_OPERATOR_OVER, 0.55 * style.intensity);
    // With glow 10 the blur sigmas are 18 for the first halo and 6 for this one.
    paintBlurred(
        canvas, [&](cairo_t* c) { tube(c, style.colour, style.width * 1.4); }, style.glow * 0.6,
        CAIRO_OPERATOR_OVER, 0.9 * style.intensity);
    if (style.fill) {
        // Pale centre with the colour strongest at the letter edges, the way a filled neon sign glows.
        tube(cr, style.colour.shade(0.6), 0);
        // Clipping to the letter shape before stroking keeps only the inner half of the stroke, so
        // the rim is style.width / 2 wide and the letters do not grow thicker.
        cairo_save(cr);
        cairo_new_path(cr);
        path(cr);
        cairo_clip(cr);
        // cairo_clip uses up the path, so it is built again for the stroke.
        cairo_new_path(cr);
        path(cr);
        setSource(cr, style.colour.shade(0.1));
        cairo_set_line_width(cr, style.width);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        cairo_restore(cr);
    } else {
        tube(cr, style.colour.shade(0.25), style.width);
        // A near-white core over the coloured tube makes it look lit from inside. It is 35% of the
        // width but at least 1 unit, so a width of 6 gives 2.1 and a width of 2 gives 1.
        tube(cr, Rgba{1, 0.97, 0.93, 0.9}, std::max(1.0, style.width * 0.35));
    }
    cairo_new_path(cr);
}

// Works on everything already drawn on the canvas, so whatever must stay visible outside the
// circle has to be drawn afterwards.
void fadeOutsideCircle(Canvas& canvas, double cx, double cy, double inner, double outer) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    // DEST_IN multiplies the existing pixels by the source's alpha, so the black of the stops is
    // not seen. Up to inner nothing changes and beyond outer everything is erased; with inner 100
    // and outer 200, a pixel at 150 keeps 60%.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    // Eased rather than linear, so that the halo thins out without a visible ring where the fade starts.
    sourceRadial(
        cr, cx, cy, inner, outer,
        {{0, Rgba{0, 0, 0, 1}}, {0.5, Rgba{0, 0, 0, 0.6}}, {0.8, Rgba{0, 0, 0, 0.2}}, {1, Rgba{0, 0, 0, 0}}});
    // The whole surface must be painted, not just the circle, because the area beyond outer has to
    // be erased too.
    cairo_paint(cr);
    cairo_restore(cr);
}

// Call this before drawing the object itself, as the shadow is painted over what is there. dy
// follows the canvas transform, while blur is in pixels.
void dropShadow(Canvas& canvas, const Shape& path, double dy, double blur, double opacity) {
    paintBlurred(
        canvas,
        [&](cairo_t* c) {
            // The shift is made on the temporary layer's context, so the canvas keeps its own
            // transform.
            cairo_translate(c, 0, dy);
            path(c);
            cairo_set_source_rgba(c, 0, 0, 0, 1);
            cairo_fill(c);
        },
        blur, CAIRO_OPERATOR_OVER, opacity);
}

// Works from the bottom up: disc, grooves, sheen, then label and hole. The order matters because
// each layer is painted over the last, and the label hides the inner tips of the sheen wedges.
void vinylDisc(Canvas& canvas, double cx, double cy, double r, const Vinyl& style) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    circlePath(cr, cx, cy, r);
    fillRadial(
        cr, cx, cy, 0, r,
        {{0, palette::vinyl.shade(0.06)}, {0.9, palette::vinyl}, {0.97, hex(0x222022)}, {1, hex(0x050405)}});
    // fillRadial left the circle as the current path, and it now becomes the clip for the rest of
    // the method. It also stops the blurred sheen from spilling past the edge of the disc.
    cairo_clip(cr);
    cairo_new_path(cr);
    if (style.grooves) {
        // Alternating faint rings; their count follows the size so small discs do not turn grey.
        const double inner = r * (style.labelRatio + 0.04);
        // With r = 180 and a labelRatio of 0.35, inner is 70.2 and the spacing 2, which gives 54
        // rings. Below r = 144 the spacing stays at 1.6.
        const int rings = static_cast<int>((r - inner) / std::max(1.6, r / 90.0));
        for (int i = 0; i < rings; ++i) {
            // Spreads the rings evenly from inner to 96% of the radius. The max avoids a division
            // by zero when there is only one ring.
            const double rr = inner + (r * 0.96 - inner) * i / std::max(1, rings - 1);
            circlePath(cr, cx, cy, rr);
            cairo_set_source_rgba(cr, 1, 1, 1, (i % 3 == 0) ? 0.06 : 0.025);
            cairo_set_line_width(cr, std::max(0.5, r / 260.0));
            cairo_stroke(cr);
        }
        // Two wider gaps between tracks.
        for (double f : {0.62, 0.8}) {
            circlePath(cr, cx, cy, r * f);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
            cairo_set_line_width(cr, std::max(1.0, r / 120.0));
            cairo_stroke(cr);
        }
    }
    if (style.sheen) {
        // Light caught by the grooves: two opposite soft wedges, warm on one side and cool on the other.
        paintBlurred(
            canvas,
            [&](cairo_t* c) {
                for (int side = 0; side < 2; ++side) {
                    // Each wedge is 0.6 radians wide, about 34 degrees. The first is centred half
                    // a radian to the left of straight up, and the second lies exactly opposite.
                    const double a0 = (side ? kPi : 0) - kPi / 2 - 0.5 - 0.3, a1 = a0 + 0.6;
                    cairo_move_to(c, cx, cy);
                    cairo_arc(c, cx, cy, r, a0, a1);
                    cairo_close_path(c);
                    const Rgba tint = side ? palette::cyan : palette::amber;
                    // The tint is clear up to 30% of the radius and strongest about seven tenths
                    // of the way out. Because the layer is added to the canvas, it can only
                    // brighten the vinyl.
                    sourceRadial(
                        c, cx, cy, r * 0.3, r,
                        {{0, tint.withAlpha(0)}, {0.6, tint.withAlpha(0.09)}, {1, tint.withAlpha(0.03)}});
                    cairo_fill(c);
                }
            },
            std::max(1.0, r * 0.06), CAIRO_OPERATOR_ADD);
    }
    // Label, its rim and the spindle hole.
    const double lr = r * style.labelRatio;
    circlePath(cr, cx, cy, lr);
    // The gradient centre is moved up and to the left so the label looks lit from there. The far
    // rim is about 1.42 lr from that centre, past the gradient's end at 1.3 lr, so it shows label2
    // in full.
    fillRadial(cr, cx - lr * 0.3, cy - lr * 0.3, 0, lr * 1.3,
               {{0, style.label.shade(0.25)}, {0.7, style.label}, {1, style.label2}});
    // fillRadial keeps its path; without this the next stroke would also outline the label's edge.
    cairo_new_path(cr);
    circlePath(cr, cx, cy, lr * 0.98);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_set_line_width(cr, std::max(0.6, lr * 0.02));
    cairo_stroke(cr);
    circlePath(cr, cx, cy, lr * 0.62);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_set_line_width(cr, std::max(0.5, lr * 0.015));
    cairo_stroke(cr);
    circlePath(cr, cx, cy, std::max(1.0, r * 0.025));
    cairo_set_source_rgba(cr, 0.05, 0.04, 0.04, 1);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The clip confines the wavy lines to the rectangle, as they can swing past its top and bottom.
// The same seed and size give the same grain.
void woodGrain(cairo_t* cr, double x, double y, double w, double h, const Rgba& base, unsigned seed) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    setSource(cr, base);
    cairo_paint(cr);
    Random rnd(seed);
    // Every random draw in the loop moves the generator on, so adding, removing or reordering one
    // changes all the grain after it. The step must stay above zero for the loop to end.
    for (double yy = y; yy < y + h; yy += rnd.range(2.0, 6.0)) {
        const double amp = rnd.range(0.5, 3.0), phase = rnd.range(0, 6.28), freq = rnd.range(0.002, 0.01);
        cairo_move_to(cr, x, yy);
        // Each line is a sine sampled every 8 units. Even at a freq of 0.01 one wave is about 628
        // units long, so the grain bends gently.
        for (double xx = x; xx <= x + w; xx += 8)
            cairo_line_to(cr, xx, yy + amp * std::sin(phase + xx * freq));
        // A line is either a warm highlight or black. Both are drawn at low alpha, so the base
        // colour stays dominant.
        const bool light = rnd.next() < 0.5;
        cairo_set_source_rgba(cr, light ? 1 : 0, light ? 0.85 : 0, light ? 0.6 : 0, rnd.range(0.02, 0.07));
        cairo_set_line_width(cr, rnd.range(0.6, 2.2));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// A xorshift generator: the same starting state gives the same sequence, which keeps the images
// repeatable. A state of 0 would stay 0, so it must not start there.
double Random::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Only the low 24 bits are used. The largest result is 0xffffff / 0x1000000, so the value is
    // at least 0 and stays below 1.
    return (state_ & 0xffffff) / double(0x1000000);
}

// All discs go onto one layer that is blurred once and then added to the canvas as light. Only the
// centres are kept inside the rectangle, so a disc can reach past its edge by its radius.
void bokeh(Canvas& canvas, double x, double y, double w, double h, int count,
           const std::vector<Rgba>& colours, unsigned seed, double maxRadius) {
    Random rnd(seed);
    paintBlurred(
        canvas,
        [&](cairo_t* c) {
            for (int i = 0; i < count; ++i) {
                const double cx = rnd.range(x, x + w), cy = rnd.range(y, y + h);
                const double r = rnd.range(maxRadius * 0.3, maxRadius);
                // colours must not be empty, since the index is taken modulo its size. With three
                // colours, a draw of 0.5 gives 1.5 and picks index 1.
                const Rgba colour =
                    colours[static_cast<std::size_t>(rnd.next() * colours.size()) % colours.size()];
                circlePath(c, cx, cy, r);
                setSource(c, colour.withAlpha(rnd.range(0.12, 0.35)));
                // Keeps the circle so that stroke can draw a slightly brighter rim on it; stroke
                // then clears the path for the next disc.
                cairo_fill_preserve(c);
                stroke(c, colour.withAlpha(0.25), 1.5);
            }
        },
        2.0, CAIRO_OPERATOR_ADD);
}

// Adds a closed four-pointed star to the current path, so several sparkles can be filled together.
void sparklePath(cairo_t* cr, double cx, double cy, double r, double thin) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 8; ++i) {
        // Starts straight up and turns 45 degrees a step. Even points are the tips at distance r,
        // odd ones the waist between them: r = 20 with thin = 0.2 puts the waist at 4.
        const double a = i * kPi / 4 - kPi / 2;
        const double rr = (i % 2 == 0) ? r : r * thin;
        if (i == 0)
            cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else
            cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
}

void drawIcon(cairo_t* cr, const std::string& name, double cx, double cy, double size, const Rgba& colour) {
    // cairo_save does not cover the path, so it should be empty on entry; otherwise the first fill
    // or stroke takes the old path too.
    cairo_save(cr);
    // Maps a box of 100 by 100 units onto a square of the given size centred on (cx, cy). All
    // coordinates and line widths below are in that box, so at size 50 the line width of 11
    // becomes 5.5.
    cairo_translate(cr, cx - size / 2, cy - size / 2);
    cairo_scale(cr, size / 100.0, size / 100.0);
    setSource(cr, colour);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 11);
    // (x, y) lies inside the head, not at its tip. The tip is len away in the direction of angle,
    // and the two back corners are 0.75 len away, turned 2.2 radians (126 degrees) to either side.
    auto arrowHead = [&](double x, double y, double angle, double len) {
        cairo_move_to(cr, x + len * std::cos(angle), y + len * std::sin(angle));
        cairo_line_to(cr, x + len * 0.75 * std::cos(angle + 2.2), y + len * 0.75 * std::sin(angle + 2.2));
        cairo_line_to(cr, x + len * 0.75 * std::cos(angle - 2.2), y + len * 0.75 * std::sin(angle - 2.2));
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    if (name == "home") {
        cairo_move_to(cr, 50, 10);
        cairo_line_to(cr, 92, 48);
        cairo_line_to(cr, 80, 48);
        cairo_line_to(cr, 80, 90);
        cairo_line_to(cr, 60, 90);
        cairo_line_to(cr, 60, 64);
        cairo_line_to(cr, 40, 64);
        cairo_line_to(cr, 40, 90);
        cairo_line_to(cr, 20, 90);
        cairo_line_to(cr, 20, 48);
        cairo_line_to(cr, 8, 48);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "play") {
        cairo_move_to(cr, 24, 10);
        cairo_line_to(cr, 88, 50);
        cairo_line_to(cr, 24, 90);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "replay") {
        // The arc leaves a gap of 0.2 pi, or 36 degrees, near the top. The head sits on the arc's
        // starting end and points clockwise, turned 0.2 radians inwards from the tangent to follow
        // the curve.
        cairo_arc(cr, 50, 52, 33, -kPi * 0.35, kPi * 1.45);
        cairo_stroke(cr);
        const double a = -kPi * 0.35;
        arrowHead(50 + 33 * std::cos(a), 52 + 33 * std::sin(a) - 2, a + kPi / 2 + 0.2, 22);
    } else if (name == "songs") {
        // A record with a note beside it: back to the record player.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        circlePath(cr, 42, 55, 36);
        circlePath(cr, 42, 55, 12);
        cairo_fill(cr);
        cairo_arc(cr, 42, 55, 4, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_set_line_width(cr, 8);
        cairo_move_to(cr, 86, 12);
        cairo_line_to(cr, 86, 62);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, 78, 64);
        cairo_scale(cr, 1.3, 1);
        cairo_arc(cr, 0, 0, 8, 0, 2 * kPi);
        // Points are transformed when they are added to the path, so the note head stays an
        // ellipse after the restore.
        cairo_restore(cr);
        cairo_fill(cr);
        cairo_move_to(cr, 86, 12);
        cairo_curve_to(cr, 92, 22, 100, 24, 96, 36);
        cairo_stroke(cr);
    } else if (name == "gear") {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        const int teeth = 8;
        for (int i = 0; i < teeth * 4; ++i) {
            // Each tooth takes four points, a quarter of its 45 degrees apart. i / 4 is a
            // whole-number division that gives the tooth's index, and the two middle points lie on
            // the outer radius of 46, forming the flat top.
            const double a = (i / 4 + (i % 4) * 0.25 - 0.125) * 2 * kPi / teeth;
            const double r = (i % 4 == 1 || i % 4 == 2) ? 46 : 36;
            if (i == 0)
                cairo_move_to(cr, 50 + r * std::cos(a), 50 + r * std::sin(a));
            else
                cairo_line_to(cr, 50 + r * std::cos(a), 50 + r * std::sin(a));
        }
        cairo_close_path(cr);
        circlePath(cr, 50, 50, 15);
        cairo_fill(cr);
    } else if (name == "info" || name == "help") {
        cairo_set_line_width(cr, 8);
        circlePath(cr, 50, 50, 42);
        cairo_stroke(cr);
        if (name == "info") {
            circlePath(cr, 50, 29, 6.5);
            cairo_fill(cr);
            roundedRect(cr, 44, 41, 12, 36, 4);
            cairo_fill(cr);
        } else {
            cairo_set_line_width(cr, 10);
            // The hook runs from the left over the top to the lower right, and the curve then
            // leads it back to the middle above the dot.
            cairo_arc(cr, 50, 38, 14, -kPi, kPi * 0.25);
            cairo_curve_to(cr, 56, 55, 50, 54, 50, 62);
            cairo_stroke(cr);
            circlePath(cr, 50, 76, 6.5);
            cairo_fill(cr);
        }
    } else if (name == "back") {
        cairo_move_to(cr, 86, 50);
        cairo_line_to(cr, 30, 50);
        cairo_stroke(cr);
        // The head covers x from -2 to about 35, so it hides the round end of the shaft at x = 30.
        arrowHead(24, 50, kPi, 26);
    } else if (name == "bin") {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        roundedRect(cr, 24, 30, 52, 62, 7);
        // The slots lie inside the body's outline, so the even-odd rule turns them into holes.
        for (double x : {38.0, 50.0, 62.0})
            roundedRect(cr, x - 3, 40, 6, 42, 3);
        cairo_fill(cr);
        // Lid and handle are filled separately because they overlap between y = 16 and 19; in one
        // even-odd path that strip would become a hole.
        roundedRect(cr, 16, 16, 68, 10, 4);
        cairo_fill(cr);
        roundedRect(cr, 38, 7, 24, 12, 4);
        cairo_fill(cr);
    } else if (name == "close") {
        cairo_set_line_width(cr, 13);
        cairo_move_to(cr, 24, 24);
        cairo_line_to(cr, 76, 76);
        cairo_move_to(cr, 76, 24);
        cairo_line_to(cr, 24, 76);
        cairo_stroke(cr);
    } else if (name == "ok") {
        cairo_set_line_width(cr, 13);
        cairo_move_to(cr, 16, 52);
        cairo_line_to(cr, 40, 76);
        cairo_line_to(cr, 86, 24);
        cairo_stroke(cr);
    } else if (name == "link") {
        cairo_set_line_width(cr, 9);
        // The box is left open at its top right corner, where the arrow passes out.
        cairo_move_to(cr, 44, 22);
        cairo_line_to(cr, 18, 22);
        cairo_line_to(cr, 18, 82);
        cairo_line_to(cr, 78, 82);
        cairo_line_to(cr, 78, 56);
        cairo_stroke(cr);
        cairo_move_to(cr, 46, 54);
        cairo_line_to(cr, 80, 20);
        cairo_stroke(cr);
        arrowHead(84, 16, -kPi / 4, 22);
    } else if (name == "up" || name == "down") {
        cairo_set_line_width(cr, 14);
        // Mirrors the chevron about y = 50: for "up" the middle is at 30 and the ends at 70, for
        // "down" the other way round.
        const double dir = name == "up" ? 1 : -1;
        cairo_move_to(cr, 14, 50 + 20 * dir);
        cairo_line_to(cr, 50, 50 - 20 * dir);
        cairo_line_to(cr, 86, 50 + 20 * dir);
        cairo_stroke(cr);
    } else if (name == "pause") {
        roundedRect(cr, 22, 14, 20, 72, 5);
        roundedRect(cr, 58, 14, 20, 72, 5);
        cairo_fill(cr);
    } else {
        // The exception skips the restore at the end, so the caller's transform and colour are put
        // back here first.
        cairo_restore(cr);
        throw std::runtime_error("unknown icon '" + name + "'");
    }
    cairo_restore(cr);
    cairo_new_path(cr);
}

// The text is filled as outlines, so it follows the context's transform like any other shape. The
// current path is discarded.
void drawText(cairo_t* cr, const std::string& text, const TextStyle& style, double x, double cy, Align align,
              const Rgba& colour) {
    ShapedText shaped(text, style);
    cairo_new_path(cr);
    addTextPathCentered(cr, shaped, x, cy, align);
    setSource(cr, colour);
    cairo_fill(cr);
}

// Returns the y just below the last line so that more can be placed under it: three lines of
// height 20 from top 100 return 160. If wrapText gives no lines, the result is top.
double drawParagraph(cairo_t* cr, const std::string& text, const TextStyle& style, double x, double top,
                     double width, double lineHeight, const Rgba& colour, Align align) {
    double y = top;
    for (const std::string& line : wrapText(text, style, width)) {
        ShapedText shaped(line, style);
        double left = x;
        if (align == Align::Center) left = x + (width - shaped.advance()) / 2;
        if (align == Align::Right) left = x + width - shaped.advance();
        cairo_new_path(cr);
        // y is the top of the line, so the ascent is added to reach the baseline.
        shaped.addPath(cr, left, y + shaped.ascent());
        setSource(cr, colour);
        cairo_fill(cr);
        y += lineHeight;
    }
    return y;
}

} // namespace artgen
