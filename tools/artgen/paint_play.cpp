// The play scene: the field behind the notes, the judgment lines, and the two atlases (notes with their
// interface pieces, and the hit effects), each frame drawn into its own cell so nothing bleeds across.
#include "frames.h"
#include "painters.h"
#include "shared_art.h"
#include "widgets.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Target rings, hit bursts and flashes take their colour straight from here, and notes do so at
// phase 0, so a kind looks the same wherever it appears.
Rgba kindColour(NoteKind kind) {
    switch (kind) {
    case NoteKind::Tap:
        return palette::amber;
    case NoteKind::Drag:
        return palette::cyan;
    case NoteKind::Long:
        return palette::pink;
    }
    // Reached only by a value that is none of the three kinds; it gives the function a result on
    // that path too.
    return palette::amber;
}

// Nothing is returned after fail(), so this relies on fail() not coming back; the painters that
// pick a look from the recipe rely on it in the same way.
NoteKind kindFrom(const Params& p) {
    const std::string kind = p.text("kind");
    if (kind == "tap") return NoteKind::Tap;
    if (kind == "drag") return NoteKind::Drag;
    if (kind == "long") return NoteKind::Long;
    p.fail("kind= is tap, drag or long");
}

// Fever looks cycle the note's colour through the neon accents.
Rgba phaseColour(NoteKind kind, int phase) {
    // Phase 0 is the note's own colour. From 1 on, the kind's enum value shifts the start of the
    // cycle, so two kinds whose values differ show different accents in the same phase: phase 2
    // with value 1 gives (2 - 1 + 1) % 3 = 2, mint. Phases count up from 0, since a negative one
    // would index before the array.
    static const Rgba cycle[3] = {palette::pink, palette::violet, palette::mint};
    return phase == 0 ? kindColour(kind) : cycle[(phase - 1 + static_cast<int>(kind)) % 3];
}

} // namespace

void drawNote(Canvas& canvas, NoteKind kind, double cx, double cy, double size, int phase) {
    cairo_t* cr = canvas.cr();
    const double r = size * 0.38;
    const Rgba colour = phaseColour(kind, phase);
    if (kind == NoteKind::Drag) {
        // As wide as a tap and centred the same way, so a chain reads as notes in their lanes; told apart
        // by colour and the double chevron of a slide.
        const auto disc = [&](cairo_t* c) { circlePath(c, cx, cy, r); };
        neon(canvas, disc, Neon{colour, size * 0.05, size * 0.035, 1, false});
        cairo_new_path(cr);
        disc(cr);
        fillLinear(cr, cx, cy - r, cx, cy + r,
                   {{0, colour.shade(0.45)}, {0.55, colour.shade(-0.1)}, {1, colour.shade(-0.5)}});
        cairo_new_path(cr);
        for (double dy : {0.18, -0.22}) {
            cairo_move_to(cr, cx - r * 0.5, cy + r * (dy + 0.22));
            cairo_line_to(cr, cx, cy + r * (dy - 0.22));
            cairo_line_to(cr, cx + r * 0.5, cy + r * (dy + 0.22));
        }
        setSource(cr, Rgba{1, 1, 1, 0.9});
        cairo_set_line_width(cr, size * 0.075);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        circlePath(cr, cx, cy, r);
        stroke(cr, colour.shade(0.5), size * 0.05);
    } else {
        // Tap and long notes are little records; the long note's label is ringed twice. In a fever a long
        // head's whole record takes the fever colour, while a tap keeps its amber label and wears the
        // colour as a wider glow and rim, so the two never pass for each other.
        const bool feverTap = kind == NoteKind::Tap && phase > 0;
        const Rgba label = feverTap ? kindColour(kind) : colour;
        neon(
            canvas, [&](cairo_t* c) { circlePath(c, cx, cy, r); },
            Neon{colour, size * (feverTap ? 0.08 : 0.05), size * (feverTap ? 0.06 : 0.035), 1, false});
        vinylDisc(
            canvas, cx, cy, r,
            Vinyl{label.shade(0.15), label.shade(-0.3), kind == NoteKind::Long ? 0.5 : 0.42, true, true});
        if (kind == NoteKind::Long) {
            circlePath(cr, cx, cy, r * 0.72);
            stroke(cr, colour.shade(0.5), size * 0.045);
        }
        circlePath(cr, cx, cy, r);
        stroke(cr, colour.shade(0.4), size * (feverTap ? 0.08 : 0.05));
    }
    if (phase > 0) {
        const double a = phase * kPi / 6;
        sparklePath(cr, cx + r * 0.55 * std::cos(a), cy - r * 0.55 * std::sin(a), size * 0.2, 0.2);
        setSource(cr, Rgba{1, 1, 1, 0.95});
        cairo_fill(cr);
    }
}

// At equal size the ring's radius is 0.40 against the note's 0.38, so a note that arrives on its
// target fits just inside the outline. Rings use the plain colour of the kind and have no fever
// phases.
void drawTargetRing(Canvas& canvas, NoteKind kind, double cx, double cy, double size) {
    cairo_t* cr = canvas.cr();
    const Rgba colour = kindColour(kind);
    const double r = size * 0.4;
    neon(
        canvas, [&](cairo_t* c) { circlePath(c, cx, cy, r); },
        Neon{colour, size * 0.05, size * 0.035, 1, false});
    if (kind == NoteKind::Long)
        neon(
            canvas, [&](cairo_t* c) { circlePath(c, cx, cy, r * 0.7); },
            Neon{colour, size * 0.035, size * 0.04, 0.8, false});
    if (kind == NoteKind::Drag) {
        for (int i = 0; i < 4; ++i) {
            const double a = i * kPi / 2;
            cairo_save(cr);
            cairo_translate(cr, cx + r * std::cos(a), cy + r * std::sin(a));
            cairo_rotate(cr, kPi / 4);
            cairo_rectangle(cr, -size * 0.05, -size * 0.05, size * 0.1, size * 0.1);
            // Cairo stores path points already transformed, and the path is not part of the saved
            // state, so the turned square survives the restore and is filled in ordinary
            // coordinates. The four squares land at the right, bottom, left and top of the ring.
            cairo_restore(cr);
            setSource(cr, colour.shade(0.5));
            cairo_fill(cr);
        }
    }
    circlePath(cr, cx, cy, r * 0.9);
    setSource(cr, colour.withAlpha(0.12));
    cairo_fill(cr);
}

// x and y are the strip's top left corner. The ribbon takes the middle 62 % of the width and the
// rest is room for the blurred glow: a width of 26 gives a ribbon of 16.12 with 4.94 pixels on
// each side.
void drawBodyStrip(Canvas& canvas, double x, double y, double w, double h, bool broken) {
    cairo_t* cr = canvas.cr();
    const Rgba colour = broken ? hex(0x7a6c74) : palette::pink;
    const double cx = x + w / 2, ribbon = w * 0.62;
    // A long note is a chain of these, each laid over the top of the one before it: the ribbon is opaque,
    // so where two overlap nothing shows, and only its far end (the top) fades, which the next piece
    // covers and which ends the last piece softly.
    constexpr double kFadeEnd = 0.22;
    // Serves the glow only, whose colour is even across its width, so a single vertical gradient
    // can carry both the colour and the fade.
    const auto fade = [&](cairo_t* c, double alpha) {
        sourceLinear(
            c, 0, y, 0, y + h,
            {{0, colour.withAlpha(0)}, {kFadeEnd, colour.withAlpha(alpha)}, {1, colour.withAlpha(alpha)}});
    };
    paintBlurred(
        canvas,
        [&](cairo_t* c) {
            cairo_rectangle(c, cx - ribbon / 2, y, ribbon, h);
            fade(c, 0.8);
            cairo_fill(c);
        },
        3);
    // The ribbon is shaded from side to side but has to fade from top to bottom, which one
    // gradient cannot do. It is therefore built at full strength in a group, together with its
    // centre line and the dark breaks, and the whole group is then painted through a vertical
    // mask.
    cairo_push_group(cr);
    cairo_rectangle(cr, cx - ribbon / 2, y, ribbon, h);
    sourceLinear(
        cr, cx - ribbon / 2, 0, cx + ribbon / 2, 0,
        {{0, colour.shade(-0.35)}, {0.5, colour.shade(broken ? 0.1 : 0.25)}, {1, colour.shade(-0.35)}});
    cairo_fill(cr);
    cairo_rectangle(cr, cx - 1.5, y, 3, h);
    cairo_set_source_rgba(cr, 1, 1, 1, broken ? 0.25 : 0.85);
    cairo_fill(cr);
    if (broken) {
        // The breaks start at 30 % of the height, below the faded end, and repeat every 14 pixels:
        // a strip 44 high from y = 0 gets them at 13.2, 27.2 and 41.2.
        for (double yy = y + h * 0.3; yy < y + h; yy += 14) {
            cairo_rectangle(cr, cx - ribbon / 2, yy, ribbon, 3);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
            cairo_fill(cr);
        }
    }
    cairo_pop_group_to_source(cr);
    // Only the alpha of these stops counts. They use the same kFadeEnd as the glow, so ribbon and
    // glow reach full strength at the same row: 9.68 pixels down in a strip 44 high.
    cairo_pattern_t* mask = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(mask, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(mask, kFadeEnd, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(mask, 1, 0, 0, 0, 1);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
}

namespace {

// Radii of the fever emblem in its 72-pixel cell; every piece shares them so the layers line up.
constexpr double kEmblemRim = 33, kChannelOuter = 29.5, kChannelInner = 21.5, kCore = 19.5;

// Only adds the ring to the path; the caller fills it. The even-odd rule is what makes the inner
// circle a hole, and it stays set on the context afterwards, so shapes that overlap within one
// later path would cut holes in each other too.
void annulus(cairo_t* cr, double cx, double cy, double r0, double r1) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    circlePath(cr, cx, cy, r1);
    circlePath(cr, cx, cy, r0);
}

// Each painter draws one atlas cell into a canvas of the cell's size.
using CellPainter = void (*)(Canvas&, const Params&);

// paintAtlas finds one of these by the second word of a row, runs paint on a canvas of the frame's
// size, then passes feather to that canvas before copying it into the atlas.
struct CellKind {
    CellPainter paint;
    double feather; // round pieces with a halo fade out at the cell border; bars run edge to edge
};

// The shorter side of the cell sets the size, so the note stays round and whole in a cell that is
// not square. The target cell below works the same way.
void cellNote(Canvas& c, const Params& p) {
    drawNote(c, kindFrom(p), c.width() / 2.0, c.height() / 2.0, std::min(c.width(), c.height()),
             p.integer("phase", 0));
}

void cellTarget(Canvas& c, const Params& p) {
    drawTargetRing(c, kindFrom(p), c.width() / 2.0, c.height() / 2.0, std::min(c.width(), c.height()));
}

void cellStrip(Canvas& c, const Params& p) {
    drawBodyStrip(c, 0, 0, c.width(), c.height(), p.integer("broken", 0) == 1);
}

// A narrow glowing sliver (the half-width note pieces).
void cellSliver(Canvas& c, const Params& p) {
    const Rgba colour = p.colour("colour", palette::amber);
    cairo_t* cr = c.cr();
    // The radius is half the sliver's width, so in a tall cell both ends are half circles: a cell
    // 20 wide gives a sliver 14 wide with a radius of 7.
    roundedRect(cr, 3, 3, c.width() - 6, c.height() - 6, (c.width() - 6) / 2.0);
    fillLinear(cr, 0, 0, 0, c.height(), {{0, colour.shade(0.5)}, {1, colour.shade(-0.3)}});
    cairo_new_path(cr);
}

// The line between two lanes: the scene stretches it from the band notes are born on down to the
// judgment line, so it narrows and fades towards its top the way the field recedes.
void cellLane(Canvas& c, const Params& p) {
    const Rgba colour = p.colour("colour", palette::violet);
    const double w = c.width(), h = c.height(), cx = w / 2;
    // top and bottom are half-widths around the cell's middle. In a cell 20 wide the glow goes
    // from 4 pixels at the top to 10.4 at the bottom, while the core goes from 1 to 3.2 whatever
    // the cell's width.
    const auto wedge = [&](cairo_t* cr, double top, double bottom) {
        cairo_move_to(cr, cx - top, 0);
        cairo_line_to(cr, cx + top, 0);
        cairo_line_to(cr, cx + bottom, h);
        cairo_line_to(cr, cx - bottom, h);
        cairo_close_path(cr);
    };
    // The opacity rises slowly at first and faster near the judgment line: with the default core
    // of 0.75 it is 0 at the top, about 0.34 at 55 % of the way down and 0.75 at the bottom.
    const auto fade = [&](cairo_t* cr, const Rgba& at, double alpha) {
        sourceLinear(cr, 0, 0, 0, h,
                     {{0, at.withAlpha(0)}, {0.55, at.withAlpha(alpha * 0.45)}, {1, at.withAlpha(alpha)}});
    };
    paintBlurred(
        c,
        [&](cairo_t* cr) {
            wedge(cr, w * 0.1, w * 0.26);
            fade(cr, colour, p.number("glow", 0.5));
            cairo_fill(cr);
        },
        2);
    wedge(c.cr(), 0.5, 1.6);
    fade(c.cr(), colour.shade(0.45), p.number("core", 0.75));
    cairo_fill(c.cr());
}

void cellSparkle(Canvas& c, const Params& p) {
    const Rgba colour = p.colour("colour", palette::gold);
    const double cx = c.width() / 2.0, cy = c.height() / 2.0, r = std::min(cx, cy) * 0.8;
    neon(
        c, [&](cairo_t* cr) { sparklePath(cr, cx, cy, r, 0.18); }, Neon{colour, 2, r * 0.12, 1, true});
}

// visual= holds the button's centre x, centre y and half its side, in cell pixels. The recipe
// places it, so the button need not sit in the middle of its frame or fill it.
void cellPause(Canvas& c, const Params& p) {
    const std::vector<double> v = p.numbers("visual", 3);
    drawPauseButton(c, v[0], v[1], v[2], p.integer("pressed", 0) == 1);
}

// The colours are spread over the full width of the bar. Whoever shows a partly filled gauge must
// cut this picture off, as drawLifeGauge does, and not squeeze it, or the colours and the notches
// would move along the scale.
void cellGauge(Canvas& c, const Params& p) {
    const std::string look = p.text("look");
    Stops stops;
    if (look == "normal")
        stops = {{0, palette::pink}, {0.45, palette::amber}, {1, palette::mint}};
    else if (look == "low")
        stops = {{0, palette::red.shade(0.2)}, {1, palette::red}};
    else if (look == "low-dark")
        stops = {{0, palette::red.shade(-0.45)}, {1, palette::red.shade(-0.3)}};
    else
        p.fail("look= is normal, low or low-dark");
    cairo_t* cr = c.cr();
    // The frame hangs from 1 % below the top of the screen; the bar itself starts `inset` rows lower,
    // so it keeps clear of the screen's edge.
    const double top = p.number("inset", 0), w = c.width(), h = c.height() - top;
    cairo_save(cr);
    cairo_translate(cr, 0, top);
    // One pixel is left free above and below and the radius is half the bar's height, so the ends
    // are round: a cell 17 high without an inset gives a bar of 15 with a radius of 7.5.
    roundedRect(cr, 0, 1, w, h - 2, (h - 2) / 2);
    fillLinear(cr, 0, 0, w, 0, stops);
    cairo_new_path(cr);
    roundedRect(cr, 2, 2.5, w - 4, (h - 2) * 0.35, 2);
    cairo_set_source_rgba(cr, 1, 1, 1, look == "low-dark" ? 0.12 : 0.4);
    cairo_fill(cr);
    // Segment notches every tenth, like the lights of a level meter.
    for (int i = 1; i < 10; ++i) {
        // The half pixel centres each notch on its tenth: in a bar 128 wide the first covers 12.3
        // to 13.3. The loop leaves out 0 and 10, which would fall on the rounded ends.
        cairo_rectangle(cr, w * i / 10 - 0.5, 1, 1, h - 2);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// Built from the outside in over a dark disc: the metal rim from 33 to 29.5, the empty channel
// down to 21.5, then a black band down to 19.5. Inside that the bare disc shows, which is where
// the core is laid.
void cellEmblemFrame(Canvas& c, const Params&) {
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0, cy = c.height() / 2.0;
    circlePath(cr, cx, cy, kEmblemRim);
    setSource(cr, hex(0x0c0a0c));
    cairo_fill(cr);
    annulus(cr, cx, cy, kChannelOuter, kEmblemRim);
    fillLinear(cr, cx - kEmblemRim, cy - kEmblemRim, cx + kEmblemRim, cy + kEmblemRim,
               {{0, hex(0xf0d8a8)}, {0.5, palette::brass.shade(-0.3)}, {1, hex(0xe0c090)}});
    cairo_new_path(cr);
    annulus(cr, cx, cy, kChannelInner, kChannelOuter);
    fillRadial(cr, cx, cy, kChannelInner, kChannelOuter, {{0, hex(0x1c1418)}, {1, hex(0x2c2026)}});
    cairo_new_path(cr);
    // Twelve dividers, 30 degrees apart, run across the channel only. They are gathered in one
    // path and stroked once after the loop.
    for (int i = 0; i < 12; ++i) {
        const double a = i * kPi / 6;
        cairo_move_to(cr, cx + kChannelInner * std::cos(a), cy + kChannelInner * std::sin(a));
        cairo_line_to(cr, cx + kChannelOuter * std::cos(a), cy + kChannelOuter * std::sin(a));
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    annulus(cr, cx, cy, kCore, kChannelInner);
    setSource(cr, hex(0x050404));
    cairo_fill(cr);
}

void cellEmblemFill(Canvas& c, const Params& p) {
    const std::string look = p.text("look");
    Stops stops;
    if (look == "normal")
        stops = {{0, palette::gold}, {1, palette::amber.shade(-0.1)}};
    else if (look == "flash")
        stops = {{0, Rgba{1, 1, 1, 1}}, {1, palette::pink.shade(0.5)}};
    else if (look == "fever")
        stops = {{0, palette::pink.shade(0.3)}, {1, palette::violet}};
    else
        p.fail("look= is normal, flash or fever");
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0, cy = c.height() / 2.0;
    // Half a pixel is held back on both sides, so the fill spans 22 to 29 and the edges of the
    // channel in the frame layer stay visible around it.
    annulus(cr, cx, cy, kChannelInner + 0.5, kChannelOuter - 0.5);
    fillLinear(cr, 0, cy - kChannelOuter, 0, cy + kChannelOuter, stops);
    cairo_new_path(cr);
    annulus(cr, cx, cy, kChannelOuter - 3, kChannelOuter - 1.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
}

// Two looks share this cell: a glowing pink label for a reached stage and a dull grey one
// otherwise. Both fit the text to the core's size before drawing it, so a longer label is not tied
// to the font size named here.
void cellEmblemCore(Canvas& c, const Params& p) {
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0, cy = c.height() / 2.0;
    const std::string text = p.text("text");
    const bool lit = p.integer("lit", 0) == 1;
    if (lit) {
        neon(
            c, [&](cairo_t* k) { circlePath(k, cx, cy, kCore - 1); }, Neon{palette::pink, 1.5, 2.5, 1, true});
        cairo_new_path(cr);
        circlePath(cr, cx, cy, kCore - 1.5);
        // The gradient's centre lies 6 pixels above the disc's, which puts the bright spot near
        // the top as if the core were lit from above.
        fillRadial(cr, cx, cy - 6, 0, kCore,
                   {{0, palette::pink.shade(0.35)}, {1, palette::pink.shade(-0.35)}});
        cairo_new_path(cr);
        // Lato's lower-case x reads as "times" next to the digit; the display face has capitals only.
        const TextStyle style = fitStyle(text, {Face::BodyBlack, 22, 0}, kCore * 1.5, kCore * 1.1);
        const ShapedText shaped(text, style);
        cairo_new_path(cr);
        addTextPathCentered(cr, shaped, cx, cy, Align::Center);
        setSource(cr, hex(0x2a0814));
        cairo_set_line_width(cr, 2.5);
        // The dark outline goes down first and keeps the path for the cream fill, which then
        // covers its inner half; about 1.25 pixels of the 2.5 remain around the letters.
        cairo_stroke_preserve(cr);
        setSource(cr, palette::cream);
        cairo_fill(cr);
    } else {
        circlePath(cr, cx, cy, kCore);
        fillRadial(cr, cx, cy - 6, 0, kCore, {{0, hex(0x3a2c30)}, {1, hex(0x161012)}});
        cairo_new_path(cr);
        drawText(cr, text, fitStyle(text, {Face::Display, 13, 1}, kCore * 1.6, kCore), cx, cy, Align::Center,
                 hex(0x8a7a7e));
    }
}

// The rim lit when a stage is reached.
void cellEmblemHalo(Canvas& c, const Params&) {
    const double cx = c.width() / 2.0, cy = c.height() / 2.0;
    // The ring runs along the middle of the rim, at (33 + 29.5) / 2 = 31.25, which in a 72-pixel
    // cell leaves 4.75 pixels to the border for its glow.
    neon(
        c, [&](cairo_t* k) { circlePath(k, cx, cy, (kEmblemRim + kChannelOuter) / 2); },
        Neon{palette::amber, 2.5, 2, 1, false});
}

// Lights running round the rim: four frames, a quarter-step apart.
void cellEmblemSpark(Canvas& c, const Params& p) {
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0, cy = c.height() / 2.0, r = (kEmblemRim + kChannelOuter) / 2;
    const int phase = p.integer("phase");
    neon(
        c, [&](cairo_t* k) { circlePath(k, cx, cy, r); },
        Neon{palette::pink.withAlpha(0.6), 1.5, 1.5, 0.6, false});
    for (int i = 0; i < 4; ++i) {
        // The four lights stand 90 degrees apart and a phase turns them by 22.5, so phase 4 would
        // look exactly like phase 0 and frames 0 to 3 loop without a jump. Angles grow clockwise
        // on the screen.
        const double a = (i * 90 + phase * 22.5) * kPi / 180;
        cairo_arc(cr, cx, cy, r, a - 0.8, a);
        // A straight gradient from the tail's end to its head stands in for one that follows the
        // curve, which works because the arc spans only 0.8 radians, about 46 degrees.
        sourceLinear(cr, cx + r * std::cos(a - 0.8), cy + r * std::sin(a - 0.8), cx + r * std::cos(a),
                     cy + r * std::sin(a), {{0, palette::pink.withAlpha(0)}, {1, palette::pink.shade(0.3)}});
        cairo_set_line_width(cr, 3.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        sparklePath(cr, cx + r * std::cos(a), cy + r * std::sin(a), 4.5, 0.25);
        setSource(cr, Rgba{1, 1, 1, 1});
        cairo_fill(cr);
    }
}

void cellSideBar(Canvas& c, const Params& p) {
    const Rgba colour = p.colour("colour");
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const double t = h * 0.55;
    roundedRect(cr, 1, (h - t) / 2, w - 2, t, t / 2);
    fillLinear(cr, 0, 0, w, 0,
               {{0, colour.withAlpha(0.55)}, {0.5, colour.shade(0.45)}, {1, colour.withAlpha(0.55)}});
    cairo_new_path(cr);
    roundedRect(cr, 3, h / 2 - 1, w - 6, 2, 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_fill(cr);
    // Laid over the bar last and across the entire cell, this faint pill gives the bar its
    // surrounding glow and also tints the white line in the middle.
    roundedRect(cr, 0, 0, w, h, h / 2);
    setSource(cr, colour.withAlpha(0.25));
    cairo_fill(cr);
}

// step runs from 0 to 5 and t from 0 to 1. Over that span the ring grows from 0.28 to 0.78 of maxR
// while the opacity falls from 1 to 0.15, slowly at first: step 3 still has about 0.58. The 3
// pixels held back in maxR match the feather this cell is registered with.
void cellBurst(Canvas& c, const Params& p) {
    const Rgba colour = kindColour(kindFrom(p));
    const int step = p.integer("step");
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0, cy = c.height() / 2.0, maxR = std::min(cx, cy) - 3;
    const double t = step / 5.0;
    const double fadeOut = 1 - 0.85 * std::pow(t, 1.4);
    // A shock ring widening from the note, sparks flying out past it, and a hot core for the first frames.
    const double ringR = maxR * (0.28 + 0.5 * t);
    if (step < 3)
        lightPool(cr, cx, cy, maxR * (0.7 - 0.1 * step), colour.shade(0.3).withAlpha(0.7 - 0.2 * step));
    neon(
        c, [&](cairo_t* k) { circlePath(k, cx, cy, ringR); },
        Neon{colour.withAlpha(fadeOut), 6 * (1 - t) + 1.2, 2.5, fadeOut, false});
    // The seed depends on the kind and not on the step, and each spark takes two numbers in every
    // step, so a spark keeps its direction and its share of the length through the animation. A
    // draw made only in some steps would make the sparks jump between frames.
    Random rnd(static_cast<unsigned>(kindFrom(p)) * 17 + 3);
    for (int i = 0; i < 12; ++i) {
        const double a = i * kPi / 6 + rnd.range(-0.15, 0.15);
        // Sparks start just outside the ring and get shorter as it grows: at step 0 they reach
        // from 0.30 to at most 0.66 of maxR, at step 5 from 0.84 to at most 0.88. The cap keeps
        // them inside small cells.
        const double r0 = ringR * 1.08,
                     r1 = std::min(maxR - 2, ringR + maxR * (0.1 + 0.28 * (1 - t)) * rnd.range(0.7, 1.0));
        cairo_move_to(cr, cx + r0 * std::cos(a), cy + r0 * std::sin(a));
        cairo_line_to(cr, cx + r1 * std::cos(a), cy + r1 * std::sin(a));
        setSource(cr, colour.shade(0.6).withAlpha(fadeOut));
        cairo_set_line_width(cr, 3.5 * (1 - t) + 1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    if (step < 2) {
        sparklePath(cr, cx, cy, maxR * (0.5 - 0.15 * step), 0.16);
        setSource(cr, Rgba{1, 1, 1, 0.95 - 0.35 * step});
        cairo_fill(cr);
    }
}

// The gradient is fully transparent at r, 2 pixels inside the nearest border, so the cell needs no
// feathering and is registered with 0.
void cellFlash(Canvas& c, const Params& p) {
    const Rgba colour = kindColour(kindFrom(p));
    const double cx = c.width() / 2.0, cy = c.height() / 2.0, r = std::min(cx, cy) - 2;
    cairo_t* cr = c.cr();
    circlePath(cr, cx, cy, r);
    fillRadial(cr, cx, cy, 0, r,
               {{0, Rgba{1, 1, 1, 0.95}},
                {0.25, colour.shade(0.4).withAlpha(0.8)},
                {0.6, colour.withAlpha(0.3)},
                {1, colour.withAlpha(0)}});
    cairo_new_path(cr);
}

// clipFraction keeps the lower part of the piece, which is how the emblem fills from the bottom:
// 0.7 of a piece 72 high shows the 50.4 rows from 21.6 down. The clip is set after the scaling, so
// it is measured in the piece's own pixels; 1 shows everything.
void pasteScaled(Canvas& target, const Canvas& piece, double x, double y, double sx, double sy,
                 double clipFraction) {
    cairo_t* cr = target.cr();
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, sx, sy);
    cairo_rectangle(cr, 0, piece.height() * (1 - clipFraction), piece.width(), piece.height() * clipFraction);
    cairo_clip(cr);
    cairo_set_source_surface(cr, piece.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Lets the shared drawing functions below run the cell painters without a recipe row, so the help
// pictures show the same pieces as the atlas.
Params cellParams(std::map<std::string, std::string> named) {
    return Params("built-in", {}, std::move(named));
}

// The keys are the painter names that atlas rows may use, so a new cell painter can be reached
// from a recipe only once it is entered here. The map is built on the first call and kept.
const std::map<std::string, CellKind>& cellPainters() {
    static const std::map<std::string, CellKind> painters = {
        {"note", {cellNote, 2}},
        {"target", {cellTarget, 2}},
        {"strip", {cellStrip, 0}},
        {"sliver", {cellSliver, 0}},
        {"lane", {cellLane, 0}},
        {"sparkle", {cellSparkle, 3}},
        {"pause", {cellPause, 3}},
        {"gauge", {cellGauge, 0}},
        {"emblem-frame", {cellEmblemFrame, 0}},
        {"emblem-fill", {cellEmblemFill, 0}},
        {"emblem-core", {cellEmblemCore, 1}},
        {"emblem-halo", {cellEmblemHalo, 1.5}},
        {"emblem-spark", {cellEmblemSpark, 1}},
        {"side-bar", {cellSideBar, 0}},
        {"burst", {cellBurst, 3}},
        {"flash", {cellFlash, 0}},
    };
    return painters;
}

} // namespace

// The pieces are always painted at 72 pixels, because the emblem's radii are fixed for that cell,
// and scaled when pasted: a scale of 0.9 gives an emblem 64.8 pixels across, centred on cx, cy.
void drawFeverEmblem(Canvas& canvas, double cx, double cy, double scale, double fill,
                     const std::string& label) {
    const double x = cx - 36 * scale, y = cy - 36 * scale;
    // The word FEVER selects the dull core without running lights; a stage label such as x3 gets
    // the lit core and the lights.
    const bool lit = label != "FEVER";
    Canvas frame(72, 72), ring(72, 72), core(72, 72);
    cellEmblemFrame(frame, Params());
    cellEmblemFill(ring, cellParams({{"look", "normal"}}));
    cellEmblemCore(core, cellParams({{"text", label}, {"lit", lit ? "1" : "0"}}));
    // The frame has to go first, since its dark disc would cover the other layers. Only the ring
    // is cut by fill; the rest is pasted whole.
    pasteScaled(canvas, frame, x, y, scale, scale, 1);
    pasteScaled(canvas, core, x, y, scale, scale, 1);
    pasteScaled(canvas, ring, x, y, scale, scale, fill);
    if (lit) {
        Canvas spark(72, 72);
        cellEmblemSpark(spark, cellParams({{"phase", "1"}}));
        pasteScaled(canvas, spark, x, y, scale, scale, 1);
    }
}

// x, y, w and h are those of the bar, and the well grows outwards from them by a tenth of the
// height but at least 1.5 pixels: a bar 12 high gets 1.5, one 30 high gets 3.
void drawGaugeWell(cairo_t* cr, double x, double y, double w, double h) {
    const double pad = std::max(1.5, h * 0.1);
    roundedRect(cr, x - pad, y - pad, w + 2 * pad, h + 2 * pad, (h + 2 * pad) / 2);
    setSource(cr, hex(0x050304, 0.9));
    cairo_fill_preserve(cr);
    stroke(cr, palette::amber.withAlpha(0.6), 1);
}

// r is half the side of the square. A pressed button swaps its shadow and dark face for a glow,
// turns its icon dark, and moves down by a pixel, icon included.
void drawPauseButton(Canvas& canvas, double cx, double cy, double r, bool pressed) {
    cairo_t* cr = canvas.cr();
    if (pressed) cy += 1;
    // A rounded square: the play scene stretches it with the screen's shape, and a square stretched
    // reads as a wider badge where a circle would read as squashed.
    const auto disc = [&](cairo_t* k) { roundedRect(k, cx - r, cy - r, 2 * r, 2 * r, r * 0.42); };
    if (pressed) {
        neon(canvas, disc, Neon{palette::amber, 2, 4, 1.2, true});
    } else {
        dropShadow(canvas, disc, 2, 2, 0.8);
        cairo_new_path(cr);
        disc(cr);
        fillLinear(cr, 0, cy - r, 0, cy + r, {{0, hex(0x463023)}, {1, hex(0x140c09)}});
        stroke(cr, palette::amber.withAlpha(0.8), 1.5);
        cairo_new_path(cr);
    }
    drawIcon(cr, "pause", cx, cy, r, pressed ? hex(0x1b0f0b) : palette::cream);
}

// fraction is the filled share, from 0 to 1. The clip is set before the scaling, in canvas pixels,
// and the full bar is painted behind it: 0.6 of a gauge 68 wide shows 40.8 pixels, with a straight
// cut at the end and the colours in their usual places.
void drawLifeGauge(Canvas& canvas, double x, double y, double w, double h, double fraction) {
    cairo_t* cr = canvas.cr();
    drawGaugeWell(cr, x, y, w, h);
    Canvas bar(128, 17);
    cellGauge(bar, cellParams({{"look", "normal"}}));
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w * fraction, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / 128, h / 17);
    cairo_set_source_surface(cr, bar.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Rows: "+ table:frame cell-painter key=value ..."; the frame's rectangle comes from the frame table, each
// cell is drawn on its own and copied in place, and every frame the table cuts from this atlas must lie in
// a painted cell (a frame that repeats or crops another needs no row of its own).
void paintAtlas(const Item& item, Outputs& out) {
    out.expect(1);
    if (out.context().framesFile.empty())
        item.params.fail("an atlas needs the frame table: run with --frames FILE");
    const vk::AtlasTable table = readFrameTable(out.context().framesFile);
    // The output's name is also the key into the frame table: a frame belongs to this atlas only
    // if its image field is exactly this text.
    const std::string& image = item.outputs.front();
    Canvas atlas = canvasFor(item);
    std::vector<vk::Rect> painted;
    for (const Params& row : item.rows) {
        const std::string& ref = row.positionalAt(0);
        const std::size_t colon = ref.find(':');
        int index = -1;
        // stoi stops at the first character that is no digit, so the count of characters used must
        // equal what follows the colon. "notes:12" uses 2 of 2 and passes, "notes:1x" uses 1 of 2
        // and is refused. Text without digits or a number too large throws, and without a colon
        // the index stays -1.
        try {
            std::size_t used = 0;
            if (colon != std::string::npos) index = std::stoi(ref.substr(colon + 1), &used);
            if (used != ref.size() - colon - 1) index = -1;
        } catch (const std::exception&) {
            index = -1;
        }
        if (index < 0) row.fail("'" + ref + "' is not a frame (table:number)");
        // Safe to split at the colon here, since an index of 0 or more means that one was found.
        const vk::AtlasFrame& frame = table.frame(ref.substr(0, colon), index);
        if (!frame.defined()) row.fail("the frame table has no frame " + ref);
        if (frame.image != image) row.fail(ref + " is cut from " + frame.image + ", not from " + image);
        const int x = int(frame.rect.minX()), y = int(frame.rect.minY());
        const int w = int(frame.rect.size.width), h = int(frame.rect.size.height);
        // Checked before the cell's canvas is made, so a bad frame is reported under the name of
        // its row.
        if (w <= 0 || h <= 0 || x + w > atlas.width() || y + h > atlas.height())
            row.fail(ref + " is empty or lies outside the atlas");
        auto it = cellPainters().find(row.positionalAt(1));
        if (it == cellPainters().end()) row.fail("no atlas cell painter '" + row.positionalAt(1) + "'");
        Canvas cell(w, h);
        it->second.paint(cell, row);
        // Feathering works on the separate cell, before the copy, so the fade at its borders
        // cannot eat into neighbouring frames.
        cell.featherEdges(it->second.feather);
        cairo_t* cr = atlas.cr();
        cairo_save(cr);
        cairo_rectangle(cr, x, y, w, h);
        cairo_clip(cr);
        cairo_set_source_surface(cr, cell.surface(), x, y);
        cairo_paint(cr);
        cairo_restore(cr);
        painted.push_back(frame.rect);
    }
    // Touching edges count as inside. Each painted cell is tested alone: with one cell over
    // columns 0 to 64, a crop from 16 to 48 passes, but a frame from 32 to 96 fails even if the
    // next cell is painted too.
    const auto inside = [](const vk::Rect& a, const vk::Rect& b) {
        return a.minX() >= b.minX() && a.minY() >= b.minY() && a.maxX() <= b.maxX() && a.maxY() <= b.maxY();
    };
    for (const std::string& name : table.tables())
        for (int i = 0; i < table.count(name); ++i) {
            const vk::AtlasFrame& frame = table.frame(name, i);
            // Frames of other pictures are not this atlas's concern, and an empty rectangle has no
            // pixels to paint.
            if (frame.image != image || frame.rect.empty()) continue;
            if (std::none_of(painted.begin(), painted.end(),
                             [&](const vk::Rect& r) { return inside(frame.rect, r); }))
                item.params.fail("no row paints frame " + name + ":" + std::to_string(i) + " of " + image);
        }
    // Saved only after the coverage check, so an atlas with an unpainted frame is not written.
    out.save(0, atlas);
}

// Outputs: the field with its captions over a clear room, then the room with its round lights. The game
// stretches the field to the window and lays the room under it at one scale that covers the window, so
// the lights stay round on any shape.
void paintPlayBackground(const Item& item, Outputs& out) {
    out.expect(2);
    const Params& p = item.params;
    Canvas canvas = canvasFor(item);
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    // The field: a record's surface seen in perspective, widening towards the player.
    const std::vector<double> top = p.numbers("field-top", 2), bottom = p.numbers("field-bottom", 2);
    const double lineY = p.number("line-y");
    const auto field = [&](cairo_t* c) {
        cairo_move_to(c, top[0], 0);
        cairo_line_to(c, top[1], 0);
        cairo_line_to(c, bottom[1], h);
        cairo_line_to(c, bottom[0], h);
        cairo_close_path(c);
    };
    paintBlurred(
        canvas,
        [&](cairo_t* c) {
            field(c);
            stroke(c, palette::pink.withAlpha(0.5), 4);
        },
        4);
    cairo_new_path(cr);
    field(cr);
    fillLinear(cr, 0, 0, 0, h, {{0, hex(0x08060a)}, {0.5, hex(0x0c0a0e)}, {1, hex(0x100c10)}});
    cairo_save(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    const double vx = w / 2, vy = -h * 1.1;
    for (int i = 0; i < 40; ++i) {
        const double r = h * 1.1 + i * i * 0.35 + i * 2;
        circlePath(cr, vx, vy, r);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.02 + 0.012 * (i % 3 == 0));
        cairo_set_line_width(cr, 0.6);
        cairo_stroke(cr);
    }
    lightPool(cr, w / 2, lineY, w * 0.45, palette::amber.withAlpha(0.16), 0.35);
    cairo_restore(cr);
    neon(canvas, field, Neon{palette::pink, 1.2, 2, 0.8, false});
    // Fixed captions of the interface around the numbers the game draws.
    cairo_t* c = canvas.cr();
    const std::vector<double> gauge = p.numbers("gauge", 4);
    drawGaugeWell(c, gauge[0], gauge[1], gauge[2], gauge[3]);
    for (const Params& row : item.rows) {
        const std::vector<double> at = row.numbers("at", 2);
        const std::string align = row.text("align", "left");
        drawText(c, row.positionalAt(0), {Face::Display, row.number("size", 8), 1}, at[0], at[1],
                 align == "right"    ? Align::Right
                 : align == "center" ? Align::Center
                                     : Align::Left,
                 row.colour("colour", palette::cream.withAlpha(0.75)));
    }
    out.save(0, canvas);
    // The room: dark walls and its lights, which glow beside the field, never through it, for the
    // field is opaque over them (notes need a calm ground).
    Canvas room = canvasFor(item);
    cairo_t* r = room.cr();
    cairo_rectangle(r, 0, 0, w, h);
    sourceLinear(r, 0, 0, 0, h, {{0, hex(0x120a16)}, {0.5, hex(0x1a0e12)}, {1, hex(0x0a0606)}});
    cairo_fill(r);
    bokeh(room, 0, 0, w, h * 0.6, 22, {palette::pink, palette::cyan, palette::amber}, 61, w * 0.03);
    out.save(1, room);
}

void paintJudgmentLine(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    Canvas canvas = canvasFor(item);
    const double w = canvas.width(), h = canvas.height();
    const bool fever = p.integer("fever", 0) == 1;
    const Rgba colour = p.colour("colour");
    // The line spans the field (the background's, at the line's row) and no further: its ends sit on the
    // field's edges.
    const std::vector<double> top = p.numbers("field-top", 2), bottom = p.numbers("field-bottom", 2);
    // How far down the field the line lies, from 0 at its top to 1 at its bottom; the edges are
    // then interpolated. With line-y 600 of 720 and a left edge going from 300 to 60, left is 300
    // - 240 * 0.833 = 100. The result is used directly as x here, so this picture must share the
    // background's horizontal scale.
    const double along = p.number("line-y") / p.number("field-height");
    const double left = top[0] + (bottom[0] - top[0]) * along, right = top[1] + (bottom[1] - top[1]) * along;
    cairo_t* cr = canvas.cr();
    lightPool(cr, w / 2, h / 2, (right - left) * 0.5, colour.withAlpha(fever ? 0.35 : 0.2), h / w * 0.8);
    neon(
        canvas,
        [&](cairo_t* c) {
            cairo_move_to(c, left + 2, h / 2);
            cairo_line_to(c, right - 2, h / 2);
        },
        Neon{colour, fever ? 3.5 : 2.5, fever ? 5 : 3.5, 1.1, false});
    // The dots sit exactly on the field's edges and cover the 2 pixels by which the line was
    // pulled in at each end.
    for (double x : {left, right}) {
        circlePath(cr, x, h / 2, fever ? 3.5 : 2.5);
        setSource(cr, colour.shade(0.6));
        cairo_fill(cr);
    }
    if (fever) {
        Random rnd(71);
        for (int i = 0; i < 26; ++i) {
            // Centres stay 6 pixels clear of the line's ends and within the middle 60 % of the
            // height, which leaves the outer fifths for the points of the stars, at most 4 pixels
            // long.
            sparklePath(cr, rnd.range(left + 6, right - 6), h / 2 + rnd.range(-h * 0.3, h * 0.3),
                        rnd.range(1.5, 4), 0.25);
            setSource(cr, (i % 2 ? palette::cyan : palette::cream).withAlpha(0.9));
            cairo_fill(cr);
        }
    }
    out.save(0, canvas);
}

} // namespace artgen
