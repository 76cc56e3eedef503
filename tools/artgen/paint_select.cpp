// The record player's controls: the LP, the auto/manual dial and its arc, the jog wheel and its arrows,
// slider tracks, fills and knob, and the level labels.
#include "painters.h"
#include "widgets.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

// Draws the player's controls as PNG images with cairo, one painter for each kind of control. A
// painter reads its keys from the recipe item, makes a fresh canvas for an image, lays shadow,
// body and light over one another from back to front, and hands the canvas to Outputs under its
// index. No state passes from one painter to another, but within an image the cairo path, clip and
// line settings carry over from step to step, so the order of calls matters. Positions round a
// centre come from two small helpers for x and y, and the slider's track and fill share one path
// helper so that they line up.
constexpr double kPi = 3.14159265358979323846;

// Angle 0 points up, positive turns clockwise (screen y grows downwards).
double ax(double angleDeg) {
    return std::sin(angleDeg * kPi / 180);
}
double ay(double angleDeg) {
    // The minus sign turns cosine upwards on a screen: 0 degrees gives (0, -1), 90 gives (1, 0)
    // and 180 gives (0, 1). Multiply by a radius and add the centre to get a point.
    return -std::cos(angleDeg * kPi / 180);
}

} // namespace

void paintRecord(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    Canvas canvas = canvasFor(item);
    const double w = canvas.width(), h = canvas.height();
    // Half the shorter side less the margin keeps the disc inside the image: 400 x 400 with the
    // default margin gives a radius of 192.
    const double r = std::min(w, h) / 2 - p.number("margin", 8);
    cairo_t* cr = canvas.cr();
    dropShadow(
        canvas, [&](cairo_t* c) { circlePath(c, w / 2, h / 2, r); }, 5, 6, 0.8);
    // The label is small enough that the selected cover, whose centre lies a little outside it, leaves it
    // free; its words are sized for the smallest window (0.78 of the art at 800 x 480) to show 10 pixels.
    const double labelRatio = p.number("label-ratio", 0.33);
    vinylDisc(
        canvas, w / 2, h / 2, r,
        Vinyl{p.colour("label", palette::amber), p.colour("label2", palette::pink), labelRatio, true, true});
    // Text limits follow the label's radius. With r = 192 and the default ratio, lr is about 63,
    // so the title gets about 108 x 38 pixels. On the title's centre line, 0.42 lr up, the label
    // is 1.81 lr wide, and on the subtitle's, 0.5 lr down, 1.73 lr, so the limits of 1.7 and 1.5
    // stay within it there.
    const double lr = r * labelRatio;
    const TextStyle title = fitStyle(p.text("title"), {Face::Script, 22, 0}, lr * 1.7, lr * 0.6);
    drawText(cr, p.text("title"), title, w / 2, h / 2 - lr * 0.42, Align::Center, hex(0x2a1008));
    const TextStyle subtitle = fitStyle(p.text("subtitle"), {Face::Display, 15, 1.5}, lr * 1.5, lr * 0.4);
    drawText(cr, p.text("subtitle"), subtitle, w / 2, h / 2 + lr * 0.5, Align::Center, hex(0x2a1008));
    out.save(0, canvas);
}

// Thirteen knob positions from manual (pointing at the MANUAL label) to auto.
void paintDial(const Item& item, Outputs& out) {
    const Params& p = item.params;
    // The number of positions comes from the recipe line itself, so there is no fixed count to
    // expect; the check below guards the division by frames - 1.
    const int frames = static_cast<int>(out.count());
    if (frames < 2) p.fail("a dial needs at least two frames");
    const double from = p.number("from"), to = p.number("to");
    for (int i = 0; i < frames; ++i) {
        Canvas canvas = canvasFor(item);
        cairo_t* cr = canvas.cr();
        const double w = canvas.width(), h = canvas.height();
        const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 10;
        // Runs from exactly 0 to exactly 1, so the first frame stands at from= and the last at
        // to=. With 13 frames from -60 to 60, a frame turns 10 degrees and frame 6 points straight
        // up, halfway between the two colours.
        const double t = double(i) / (frames - 1);
        const double angle = from + (to - from) * t;
        const Rgba colour = palette::amber.mix(palette::cyan, t);
        dropShadow(
            canvas, [&](cairo_t* c) { circlePath(c, cx, cy, r); }, 5, 5, 0.8);
        // Knurled rim, turning with the knob.
        const int ridges = 40;
        for (int k = 0; k < ridges; ++k) {
            // Ridges sit 9 degrees apart and span 2.7 degrees to either side, leaving gaps of 3.6.
            // The pattern repeats every 9 degrees, so a frame step that is a multiple of 9 would
            // make the rim look still while the pointer moves.
            const double a = angle + k * 360.0 / ridges;
            const double a0 = a - 360.0 / ridges * 0.3, a1 = a + 360.0 / ridges * 0.3;
            cairo_move_to(cr, cx + r * ax(a0), cy + r * ay(a0));
            cairo_line_to(cr, cx + r * ax(a1), cy + r * ay(a1));
            cairo_line_to(cr, cx + r * 0.86 * ax(a1), cy + r * 0.86 * ay(a1));
            cairo_line_to(cr, cx + r * 0.86 * ax(a0), cy + r * 0.86 * ay(a0));
            cairo_close_path(cr);
        }
        // The disc reaches 0.9 r while the ridges start at 0.86 r, so the two overlap and no gap
        // opens at the ridges' feet.
        circlePath(cr, cx, cy, r * 0.9);
        fillLinear(cr, cx - r, cy - r, cx + r, cy + r,
                   {{0, hex(0xe8e0d4)}, {0.5, hex(0x6e6860)}, {1, hex(0x2e2a26)}});
        // The fill helper leaves its path in place, as paintJog's stroke straight after a fill
        // relies on; without this the cap's dark gradient would also cover the rim.
        cairo_new_path(cr);
        // Cap: the light stays top-left whatever the angle.
        circlePath(cr, cx, cy, r * 0.78);
        fillRadial(cr, cx - r * 0.3, cy - r * 0.35, 0, r * 1.1,
                   {{0, hex(0x4a4448)}, {0.6, hex(0x1e1b1e)}, {1, hex(0x0c0b0c)}});
        cairo_new_path(cr);
        circlePath(cr, cx, cy, r * 0.78);
        sourceLinear(cr, 0, cy - r, 0, cy + r, {{0, Rgba{1, 1, 1, 0.35}}, {1, Rgba{1, 1, 1, 0.02}}});
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // Six faint rings, at 0.30, 0.38, 0.46, 0.54, 0.62 and 0.70 of the radius, all inside the
        // cap's 0.78.
        for (double k = 0.3; k < 0.75; k += 0.08) {
            circlePath(cr, cx, cy, r * k);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.03);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        neon(
            canvas,
            [&](cairo_t* c) {
                // The pointer turns by recomputing its end points, not by rotating the canvas,
                // which is what lets the gradients above stay put. The dot that follows sits at
                // 0.7 r, just past the line's end and still on the cap.
                cairo_move_to(c, cx + r * 0.2 * ax(angle), cy + r * 0.2 * ay(angle));
                cairo_line_to(c, cx + r * 0.62 * ax(angle), cy + r * 0.62 * ay(angle));
            },
            Neon{colour, 4.5, 5, 1.1, false});
        neon(
            canvas, [&](cairo_t* c) { circlePath(c, cx + r * 0.7 * ax(angle), cy + r * 0.7 * ay(angle), 3); },
            Neon{colour, 2, 5, 1.2, true});
        out.save(i, canvas);
    }
}

// The arc between the MANUAL and AUTO labels that the dial's pointer sweeps over.
void paintModeArc(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    Canvas canvas = canvasFor(item);
    cairo_t* cr = canvas.cr();
    const std::vector<double> centre = p.numbers("centre", 2);
    const double radius = p.number("radius"), from = p.number("from"), to = p.number("to");
    const double cx = centre[0], cy = centre[1];
    const auto arc = [&](cairo_t* c, double r, double a0, double a1) {
        // cairo measures angles from the positive x axis, so 90 is taken off to match the
        // up-is-zero angles of the recipe. It draws towards increasing angles and adds full turns
        // to an end that is smaller than the start: from 40 to -40 would sweep 280 degrees the
        // long way round, so from= must be below to=.
        cairo_arc(c, cx, cy, r, (a0 - 90) * kPi / 180, (a1 - 90) * kPi / 180);
    };
    arc(cr, radius, from, to);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_set_line_width(cr, 12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    const int steps = 48;
    for (int i = 0; i < steps; ++i) {
        // The colour change follows the curve, which a linear gradient cannot do, so the arc is
        // cut into 48 short pieces of one colour. From -60 to 60 a piece covers 2.5 degrees; the
        // extra 0.3 degrees below makes neighbours overlap and hides the joints.
        const double a0 = from + (to - from) * i / steps, a1 = from + (to - from) * (i + 1) / steps;
        // Dividing by steps - 1 lets the last piece reach pure cyan.
        const Rgba colour = palette::amber.mix(palette::cyan, double(i) / (steps - 1));
        neon(
            canvas, [&](cairo_t* c) { arc(c, radius, a0, a1 + 0.3); }, Neon{colour, 3, 3, 0.6, false});
    }
    const int ticks = p.integer("ticks");
    for (int i = 0; i < ticks; ++i) {
        const double a = from + (to - from) * i / (ticks - 1);
        // The dark band is 12 wide and so ends 6 outside the radius; starting at 9 leaves 3 pixels
        // clear. End ticks are 9 long, the others 4.
        const double r0 = radius + 9, r1 = radius + ((i == 0 || i == ticks - 1) ? 18 : 13);
        cairo_move_to(cr, cx + r0 * ax(a), cy + r0 * ay(a));
        cairo_line_to(cr, cx + r1 * ax(a), cy + r1 * ay(a));
        stroke(cr, palette::cream.withAlpha(0.55), 2);
    }
    out.save(0, canvas);
}

// Outputs: rest, five frames rolling up, five rolling down.
void paintJog(const Item& item, Outputs& out) {
    out.expect(11);
    for (int frame = 0; frame < 11; ++frame) {
        Canvas canvas = canvasFor(item);
        cairo_t* cr = canvas.cr();
        const double w = canvas.width(), h = canvas.height();
        const int dir = frame == 0 ? 0 : (frame <= 5 ? -1 : 1); // -1 rolls up
        // Counts 1 to 5 within either direction: frames 1 and 6 are step 1, frame 7 is step 2 and
        // frame 10 is step 5.
        const int step = frame == 0 ? 0 : (frame - 1) % 5 + 1;
        const double m = 6;
        const auto housing = [&](cairo_t* c) { roundedRect(c, m, m, w - 2 * m, h - 2 * m, 18); };
        dropShadow(canvas, housing, 4, 5, 0.8);
        cairo_new_path(cr);
        housing(cr);
        fillLinear(cr, 0, m, 0, h - m, {{0, hex(0x3a373c)}, {1, hex(0x18171a)}});
        stroke(cr, hex(0x6a6670), 1.5);
        // The wheel seen edge-on through its slot: ridges bunch up towards the top and bottom.
        const double sx = m + 16, sw = w - 2 * m - 32, sy = m + 14, sh = h - 2 * m - 28;
        cairo_save(cr);
        roundedRect(cr, sx, sy, sw, sh, 10);
        // The clip rounds off the full-width ridges and holds the light inside the slot.
        // Preserving the path lets the next fill use the same shape.
        cairo_clip_preserve(cr);
        fillLinear(cr, 0, sy, 0, sy + sh, {{0, hex(0x08080a)}, {0.5, hex(0x5a5660)}, {1, hex(0x08080a)}});
        cairo_new_path(cr);
        const double cy = sy + sh / 2, R = sh / 2;
        const double spacing = 14.0; // degrees between ridges
        // One step moves the ridges 2.8 degrees. Step 5 makes a whole spacing of 14, which puts
        // them back where they are at rest, so the roll repeats without a jump.
        const double phase = dir * step * spacing / 5;
        // Starts a spacing before the top edge so that a downward phase leaves no bare strip: at
        // step 4 it is 11.2, and the first ridge is at -92.8, still beyond the edge.
        for (double a = -90 - spacing + std::fmod(phase, spacing); a <= 90 + spacing; a += spacing) {
            // Projects a turning cylinder onto the flat slot: going from 0 to 14 degrees moves a
            // ridge 0.24 R, from 70 to 84 only about 0.05 R. The cosine thins the ridge and dims
            // its highlight in the same way.
            const double y = cy + R * std::sin(a * kPi / 180);
            const double shadeAmount = std::cos(a * kPi / 180);
            cairo_rectangle(cr, sx, y - 1.5 * shadeAmount - 0.4, sw, 3 * shadeAmount + 0.8);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
            cairo_fill(cr);
            cairo_rectangle(cr, sx, y + 1.5 * shadeAmount, sw, 1.2 * shadeAmount + 0.3);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.22 * shadeAmount);
            cairo_fill(cr);
        }
        if (dir != 0) {
            // Light running in the direction of the turn.
            const double ly = dir < 0 ? sy + sh * (0.55 - 0.08 * step) : sy + sh * (0.45 + 0.08 * step);
            lightPool(cr, w / 2, ly, sw * 0.9, palette::pink.withAlpha(0.55), 0.5);
        }
        // Lifts the clip before the rim is drawn, because the rim lies 2 pixels outside the slot
        // and would be cut away.
        cairo_restore(cr);
        neon(
            canvas, [&](cairo_t* c) { roundedRect(c, sx - 2, sy - 2, sw + 4, sh + 4, 11); },
            Neon{dir == 0 ? palette::amber : palette::pink, 1.6, 3, dir == 0 ? 0.4 : 0.9, false});
        out.save(frame, canvas);
    }
}

// Outputs: unlit, lit.
void paintArrowPair(const Item& item, Outputs& out) {
    out.expect(2);
    const Params& p = item.params;
    const std::string dir = p.text("dir");
    if (dir != "up" && dir != "down") p.fail("dir= is up or down");
    for (int lit = 0; lit < 2; ++lit) {
        Canvas canvas = canvasFor(item);
        const double w = canvas.width(), h = canvas.height();
        // Flips the chevron about the middle. On a 100 x 50 image, 1 puts the tip at y = 13 and
        // the ends at 37; -1 swaps the two heights.
        const double up = dir == "up" ? 1 : -1;
        const auto chevron = [&](cairo_t* c) {
            const double cx = w / 2, cy = h / 2, hw = w * 0.34, hh = h * 0.24;
            cairo_move_to(c, cx - hw, cy + hh * up);
            cairo_line_to(c, cx, cy - hh * up);
            cairo_line_to(c, cx + hw, cy + hh * up);
        };
        if (lit) {
            neon(canvas, chevron, Neon{palette::pink, 6, 6, 1.2, false});
        } else {
            // Unlit, but plainly there on the dark plate: a cream chevron with a faint glow.
            neon(canvas, chevron, Neon{palette::cream.mix(palette::pink, 0.35), 5, 3, 0.45, false});
            cairo_t* cr = canvas.cr();
            chevron(cr);
            setSource(cr, hex(0x2a2024));
            cairo_set_line_width(cr, 8);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            // Keeps the path so that the narrower cream stroke follows the same line, leaving 2.25
            // pixels of dark edge on either side to set it off from the glow.
            cairo_stroke_preserve(cr);
            stroke(cr, palette::cream.withAlpha(0.85), 3.5);
        }
        out.save(lit, canvas);
    }
}

namespace {

// The groove the knob slides in, from end to end of the image at height trackY.
void groovePath(cairo_t* cr, double w, double trackY, double thickness) {
    // A corner radius of half the thickness makes the ends half circles. With trackY 40 and
    // thickness 16 the groove fills y 32 to 48. Track and fill images match only if their recipe
    // lines give the same width, track-y= and thickness=.
    roundedRect(cr, 0, trackY - thickness / 2, w, thickness, thickness / 2);
}

} // namespace

void paintSliderTrack(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    Canvas canvas = canvasFor(item);
    cairo_t* cr = canvas.cr();
    const double w = canvas.width();
    const double trackY = p.number("track-y"), thickness = p.number("thickness");
    const int marks = p.integer("marks", 0);
    groovePath(cr, w, trackY, thickness);
    fillLinear(cr, 0, trackY - thickness / 2, 0, trackY + thickness / 2,
               {{0, hex(0x050304)}, {1, hex(0x2a2022)}});
    stroke(cr, palette::amber.withAlpha(0.5), 1.5);
    for (int i = 0; i < marks; ++i) {
        // Marks spread from edge to edge, and the clamp keeps the 2-pixel strokes of the outer
        // ones whole: five marks on 300 pixels stand at 1.5, 75, 150, 225 and 298.5. The max
        // avoids dividing by zero for a single mark.
        const double x = std::clamp(w * i / std::max(1, marks - 1), 1.5, w - 1.5);
        // The middle mark is long only when there are more than four: of five it is index 2, while
        // three marks have long ones just at the ends.
        const bool major = i == 0 || i == marks - 1 || (marks > 4 && i == marks / 2);
        cairo_move_to(cr, x, trackY - thickness / 2 - 4);
        // Marks begin 4 pixels above the groove and are 10 or 5 long, so track-y= needs at least
        // half the thickness plus 14 above it.
        cairo_line_to(cr, x, trackY - thickness / 2 - (major ? 14 : 9));
        stroke(cr, palette::cream.withAlpha(major ? 0.7 : 0.35), 2);
    }
    out.save(0, canvas);
}

// The lit part of a volume slider, full length; the game cuts it at the knob.
void paintSliderFill(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    Canvas canvas = canvasFor(item);
    const double w = canvas.width();
    const double trackY = p.number("track-y"), thickness = p.number("thickness");
    paintBlurred(
        canvas,
        [&](cairo_t* c) {
            groovePath(c, w, trackY, thickness);
            // The gradient spans the full image width, so a colour belongs to a place on the
            // slider and stays there wherever the fill is cut.
            sourceLinear(c, 0, 0, w, 0, {{0, palette::amber}, {1, palette::pink}});
            cairo_fill(c);
        },
        4, CAIRO_OPERATOR_OVER, 0.8);
    cairo_t* cr = canvas.cr();
    // Drawn over the blurred copy and 4 pixels thinner, so 2 pixels of the softer colour show
    // above and below the sharp core.
    groovePath(cr, w, trackY, thickness - 4);
    sourceLinear(cr, 0, 0, w, 0, {{0, palette::amber.shade(0.2)}, {1, palette::pink.shade(0.2)}});
    cairo_fill(cr);
    roundedRect(cr, 2, trackY - 1.5, w - 4, 3, 1.5);
    cairo_set_source_rgba(cr, 1, 0.96, 0.9, 0.8);
    cairo_fill(cr);
    out.save(0, canvas);
}

void paintKnob(const Item& item, Outputs& out) {
    out.expect(1);
    Canvas canvas = canvasFor(item);
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    // The 6 pixels left round the knob hold its glow and shadow. On a 64 x 64 image the radius is
    // 26.
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 6;
    dropShadow(
        canvas, [&](cairo_t* c) { circlePath(c, cx, cy, r); }, 3, 3, 0.8);
    neon(
        canvas, [&](cairo_t* c) { circlePath(c, cx, cy, r - 1); }, Neon{palette::amber, 2.5, 4, 0.9, false});
    circlePath(cr, cx, cy, r - 2.5);
    fillRadial(cr, cx - r * 0.35, cy - r * 0.4, 0, r * 1.3,
               {{0, hex(0xf4ece0)}, {0.5, hex(0x9a9086)}, {1, hex(0x3a3430)}});
    cairo_new_path(cr);
    circlePath(cr, cx, cy, r * 0.42);
    fillRadial(cr, cx, cy, 0, r * 0.42, {{0, palette::gold}, {1, palette::amber.shade(-0.3)}});
    cairo_new_path(cr);
    // Comes after the drawing because it works on the finished image: on 64 x 64 it is given the
    // radii 27 and 32, so the glow is gone by the image's edge instead of being cut off straight.
    fadeOutsideCircle(canvas, cx, cy, r + 1, std::min(w, h) / 2);
    out.save(0, canvas);
}

// Outputs: unlit, lit. The level number with its speed word under it, both centred on the image's middle,
// which the game puts over the slider's stop. The word is 17 pixels high: 10 at 800 x 480.
void paintLevelLabelPair(const Item& item, Outputs& out) {
    out.expect(2);
    const Params& p = item.params;
    const std::string number = p.text("number"), word = p.text("word");
    const Rgba colour = p.colour("colour", palette::amber);
    const double enamel = p.number("enamel", kEnamel);
    for (int lit = 0; lit < 2; ++lit) {
        Canvas canvas = canvasFor(item);
        const double w = canvas.width(), h = canvas.height();
        const ShapedText big(number, {Face::Display, h * 0.56, 0});
        const TextStyle small = fitStyle(word, {Face::Display, 17, 1.2}, w - 8, h * 0.34);
        const ShapedText label(word, small);
        const double gap = h * 0.06;
        const double top = (h - big.ink().height - gap - label.ink().height) / 2;
        // Painted letters when unlit, the number and the word each at its own size, so that the thin
        // edge of the small word's letters stays as thin as theirs: dark glass would leave the word
        // unreadable at 10 pixels.
        paintPaintedSign(
            canvas,
            [&](cairo_t* c) {
                addTextPathCentered(c, big, w / 2, top + big.ink().height / 2, Align::Center);
            },
            colour, h * 0.45, lit == 1, enamel);
        paintPaintedSign(
            canvas,
            [&](cairo_t* c) {
                addTextPathCentered(c, label, w / 2, top + big.ink().height + gap + label.ink().height / 2,
                                    Align::Center);
            },
            colour, small.size, lit == 1, enamel);
        out.save(lit, canvas);
    }
}

} // namespace artgen
