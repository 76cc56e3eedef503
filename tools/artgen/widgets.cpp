// Buttons, labels, headings, panels, digit strips and rank letters. Sizes come from the canvas, so a recipe
// only says what a piece shows and how large its image is.
#include "widgets.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

// Turns recipe parameters into look structs and paints buttons, labels, headings, panels, digit
// strips and rank letters onto a Canvas. Text is shrunk to its room and shaped once, then reused
// as a cairo path for the glow, the outline and the fill, laid down from back to front. paintLabel
// hands its path to one of the two sign painters, and paintRankLetter finishes through
// paintHeading. The painters draw through the canvas's one cairo context, so stale paths are
// cleared before new shapes and clips are wrapped in save and restore.
constexpr double kPi = 3.14159265358979323846;

// Room left around a button's body for its halo and shadow.
constexpr double kButtonMargin = 7;

// Shared by captions and icons on pressed buttons, where the body is bright, and by the outline
// behind headings.
const Rgba kInk = hex(0x1b0f0b);

// Only appends to the current path, so callers clear the path first and choose how to paint it.
// The corner radius of Rounded stops growing at 22, reached at a height of about 73. Round ignores
// the longer side and centres a circle in the box.
void bodyPath(cairo_t* cr, ButtonShape shape, double x, double y, double w, double h) {
    switch (shape) {
    case ButtonShape::Rounded:
        roundedRect(cr, x, y, w, h, std::min(h * 0.3, 22.0));
        break;
    case ButtonShape::Pill:
        roundedRect(cr, x, y, w, h, h / 2);
        break;
    case ButtonShape::Round:
        circlePath(cr, x + w / 2, y + h / 2, std::min(w, h) / 2);
        break;
    }
}

// The name parsers here have no return after p.fail, so they depend on fail never returning.
ButtonShape shapeFrom(const std::string& name, const Params& p) {
    if (name == "rounded") return ButtonShape::Rounded;
    if (name == "pill") return ButtonShape::Pill;
    if (name == "round") return ButtonShape::Round;
    p.fail("shape must be rounded, pill or round");
}

ButtonLayout layoutFrom(const std::string& name, const Params& p) {
    if (name == "row") return ButtonLayout::Row;
    if (name == "stack") return ButtonLayout::Stack;
    if (name == "icon") return ButtonLayout::Icon;
    p.fail("layout must be row, stack or icon");
}

UnlitLook unlitFrom(const std::string& name, const Params& p) {
    if (name == "glass") return UnlitLook::Glass;
    if (name == "painted") return UnlitLook::Painted;
    p.fail("unlit must be glass or painted");
}

// Relative luminance (sRGB, as contrast guidelines measure it).
double luminance(const Rgba& c) {
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black 0. Pure red gives only 0.2126 while full
    // cyan gives 0.7874, which is the gap atLuminance evens out.
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The colour moved towards black or white until its luminance is `target`, keeping its hue.
Rgba atLuminance(const Rgba& colour, double target) {
    // The direction is settled once, then the loop bisects how far to shade that way, from 0
    // (unchanged) to 1 (fully shaded).
    const bool lighten = luminance(colour) < target;
    double lo = 0, hi = 1;
    for (int i = 0; i < 30; ++i) {
        const double t = (lo + hi) / 2;
        const double l = luminance(colour.shade(lighten ? t : -t));
        // True while the shade has not yet crossed the target in the chosen direction, so lo holds
        // amounts that are too weak and hi amounts that are enough. When darkening, both sides are
        // false for a colour that is still too bright, which also moves lo up.
        if ((l < target) == lighten)
            lo = t;
        else
            hi = t;
    }
    // After 30 halvings lo and hi are practically equal. If no tried shade reaches the target, hi
    // is still 1 and the strongest shade is returned.
    return colour.shade(lighten ? hi : -hi);
}

Align alignFrom(const std::string& name, const Params& p) {
    if (name == "left") return Align::Left;
    if (name == "center") return Align::Center;
    if (name == "right") return Align::Right;
    p.fail("align must be left, center or right");
}

} // namespace

ButtonLook buttonLookFrom(const Params& p) {
    ButtonLook look;
    look.shape = shapeFrom(p.text("shape", "rounded"), p);
    look.layout = layoutFrom(p.text("layout", "row"), p);
    look.caption = p.text("caption", "");
    look.icon = p.text("icon", "");
    look.accent = p.colour("accent", palette::amber);
    // Zero means no size was asked for; paintButton then derives one from the body height and the
    // layout.
    look.captionSize = p.number("caption-size", 0);
    return look;
}

// Paints one state of a button over the whole canvas, in the order halo or shadow, body, edge
// light, edge feathering, then icon and caption. A 200 x 60 canvas gives a body of 186 x 46 at (7,
// 7).
void paintButton(Canvas& canvas, const ButtonLook& look, bool pressed) {
    cairo_t* cr = canvas.cr();
    const double m = kButtonMargin;
    const double w = canvas.width() - 2 * m;
    double h = canvas.height() - 2 * m;
    double y = m;
    // The top edge sinks by 2 while the bottom stays put: on a 60 pixel high canvas the body runs
    // from 7 to 53 unpressed and from 9 to 53 pressed.
    if (pressed) {
        y += 2;
        h -= 2;
    }
    const auto body = [&](cairo_t* c) { bodyPath(c, look.shape, m, y, w, h); };

    if (pressed) {
        // The glow goes down before the body fill, which then covers the part that falls inside
        // the button.
        neon(canvas, body, Neon{look.accent, 3, 3, 1.0, true});
        cairo_new_path(cr);
        body(cr);
        fillLinear(cr, 0, y, 0, y + h,
                   {{0, look.accent.shade(0.35)}, {0.55, look.accent}, {1, look.accent.shade(-0.35)}});
        cairo_new_path(cr);
        // Inner shadow along the top edge: the button is pushed in.
        cairo_save(cr);
        body(cr);
        cairo_clip(cr);
        cairo_new_path(cr);
        paintBlurred(
            canvas,
            [&](cairo_t* c) {
                // With the even-odd rule the body, shifted 3 pixels down, becomes a hole in a
                // canvas-sized rectangle. Inside the clip only the strip above the hole stays
                // dark, and the blur softens it into a shadow.
                cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_rectangle(c, 0, 0, canvas.width(), canvas.height());
                bodyPath(c, look.shape, m, y + 3, w, h);
                cairo_set_source_rgba(c, 0, 0, 0, 0.45);
                cairo_fill(c);
            },
            2.5);
        // Dropping the clip first lets the rim stroke show at its full width; clipped, its outer
        // half would be lost.
        cairo_restore(cr);
        body(cr);
        stroke(cr, look.accent.shade(0.6), 1.6);
    } else {
        dropShadow(canvas, body, 3, 3.5, 0.7);
        cairo_new_path(cr);
        body(cr);
        fillLinear(cr, 0, y, 0, y + h, {{0, hex(0x463023)}, {0.5, hex(0x2a1b14)}, {1, hex(0x140c09)}});
        cairo_new_path(cr);
        // Lacquer highlight on the upper half.
        cairo_save(cr);
        body(cr);
        cairo_clip(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, y, canvas.width(), h * 0.45);
        sourceLinear(cr, 0, y, 0, y + h * 0.45,
                     {{0, Rgba{1, 0.92, 0.8, 0.16}}, {1, Rgba{1, 0.92, 0.8, 0.02}}});
        cairo_fill(cr);
        cairo_restore(cr);
        // The outline is inset by 1.5 on each side so the light runs just inside the body's edge
        // instead of straddling it.
        neon(
            canvas, [&](cairo_t* c) { bodyPath(c, look.shape, m + 1.5, y + 1.5, w - 3, h - 3); },
            Neon{look.accent, 2.2, 3, 0.6, false});
    }

    // Must come before the icon and caption, so that only the body and its surroundings are
    // feathered. The value is one less than the margin.
    canvas.featherEdges(m - 1);
    const Rgba text = pressed ? kInk : palette::cream;
    const Rgba icon = pressed ? kInk : look.accent.shade(0.15);
    // The centre follows the pressed body, so the icon and caption move down by 1 pixel with it:
    // 30 becomes 31 on a 60 pixel high canvas.
    const double cx = m + w / 2, cy = y + h / 2;
    const bool hasIcon = !look.icon.empty(), hasCaption = !look.caption.empty();
    // The Icon layout ignores any caption, and a button without a caption falls back to a centred
    // icon whatever its layout. With neither, the plain body remains.
    if (look.layout == ButtonLayout::Icon || !hasCaption) {
        if (hasIcon) drawIcon(cr, look.icon, cx, cy, std::min(w, h) * 0.5, icon);
        return;
    }
    if (look.layout == ButtonLayout::Stack) {
        // Icon, gap and caption are centred as one block. For a body 100 high that is not round,
        // the icon is 40 and the gap 7; a caption with 19 pixels of ink makes 66 in all, starting
        // 33 above the centre. Round buttons use smaller shares because the circle narrows away
        // from its middle.
        const double iconSize = h * (look.shape == ButtonShape::Round ? 0.36 : 0.4);
        const TextStyle style =
            fitStyle(look.caption, {Face::Display, look.captionSize > 0 ? look.captionSize : h * 0.27, 1},
                     w * (look.shape == ButtonShape::Round ? 0.6 : 0.78), h * 0.3);
        const double gap = h * 0.07;
        const double captionHeight = ShapedText(look.caption, style).ink().height;
        const double top = cy - (iconSize + gap + captionHeight) / 2;
        if (hasIcon) drawIcon(cr, look.icon, cx, top + iconSize / 2, iconSize, icon);
        drawText(cr, look.caption, style, cx, top + iconSize + gap + captionHeight / 2, Align::Center, text);
        return;
    }
    // A requested caption size is an upper limit, since fitStyle only shrinks. The width share
    // drops from 0.84 to 0.62 when an icon has to fit beside the text.
    const TextStyle style =
        fitStyle(look.caption, {Face::Display, look.captionSize > 0 ? look.captionSize : h * 0.5, 1.5},
                 w * (hasIcon ? 0.62 : 0.84), h * 0.56);
    const ShapedText caption(look.caption, style);
    // The icon is sized from the fitted caption, so it has to be worked out after shaping. Ink 100
    // wide and 20 high gives an icon of 23, a gap of 9.2 and a row of 132.2 that starts 66.1 left
    // of the centre.
    const double iconSize = hasIcon ? caption.ink().height * 1.15 : 0;
    const double gap = hasIcon ? iconSize * 0.4 : 0;
    const double left = cx - (iconSize + gap + caption.ink().width) / 2;
    if (hasIcon) drawIcon(cr, look.icon, left + iconSize / 2, cy, iconSize, icon);
    cairo_new_path(cr);
    addTextPathCentered(cr, caption, left + iconSize + gap, cy, Align::Left);
    setSource(cr, text);
    cairo_fill(cr);
}

LabelLook labelLookFrom(const Params& p, double canvasHeight) {
    LabelLook look;
    look.text = p.text("text");
    look.style.face = parseFace(p.text("font", "display"));
    // Without a size the text asks for 70% of the canvas height, 42 on a 60 pixel canvas;
    // paintLabel may still shrink it.
    look.style.size = p.number("size", canvasHeight * 0.7);
    look.style.tracking = p.number("tracking", 1);
    look.colour = p.colour("colour", palette::amber);
    look.align = alignFrom(p.text("align", "center"), p);
    look.unlit = unlitFrom(p.text("unlit", "glass"), p);
    look.enamel = p.number("enamel", kEnamel);
    return look;
}

void paintLabel(Canvas& canvas, const LabelLook& look, bool lit) {
    // Padding comes from the requested size, before fitting: size 50 leaves 8 pixels on each side.
    // Nothing in the placement depends on `lit`, so the lit and unlit images of a label line up.
    const double pad = std::max(3.0, look.style.size * 0.16);
    const TextStyle style =
        fitStyle(look.text, look.style, canvas.width() - 2 * pad, canvas.height() - 2 * pad);
    const ShapedText shaped(look.text, style);
    double x = canvas.width() / 2.0;
    if (look.align == Align::Left) x = pad;
    if (look.align == Align::Right) x = canvas.width() - pad;
    const double cy = canvas.height() / 2.0;
    const Shape path = [&](cairo_t* c) { addTextPathCentered(c, shaped, x, cy, look.align); };
    if (look.unlit == UnlitLook::Painted) {
        paintPaintedSign(canvas, path, look.colour, style.size, lit, look.enamel);
    } else {
        paintSign(canvas, path, look.colour, style.size, lit);
    }
}

// Lit paints only the glow, without the dark letters. `size` is the fitted text size and scales
// the strokes, with floors that keep small labels visible.
void paintSign(Canvas& canvas, const Shape& path, const Rgba& colour, double size, bool lit) {
    cairo_t* cr = canvas.cr();
    if (lit) {
        neon(canvas, path, Neon{colour, std::max(1.2, size * 0.07), std::max(2.0, size * 0.14), 1, true});
        // The feather is at most 12% of the shorter side, so a canvas 40 high gets 4.8 rather than
        // the full 6.
        canvas.featherEdges(std::min(6.0, std::min(canvas.width(), canvas.height()) * 0.12));
        return;
    }
    // Switched-off glass: dark letters, a faint edge where light would catch the tube.
    dropShadow(canvas, path, 1.5, 1.5, 0.6);
    cairo_new_path(cr);
    path(cr);
    setSource(cr, colour.mix(hex(0x2a201d), 0.78));
    cairo_fill_preserve(cr);
    stroke(cr, colour.mix(hex(0x6a5a54), 0.7).withAlpha(0.8), std::max(0.8, size * 0.03));
}

void paintPaintedSign(Canvas& canvas, const Shape& path, const Rgba& colour, double size, bool lit,
                      double enamel) {
    cairo_t* cr = canvas.cr();
    // A dark backing just around the letters: whatever light the page lays behind a label, the letters
    // keep a dark ground of their own to be read against.
    paintBlurred(
        canvas,
        [&](cairo_t* c) {
            path(c);
            setSource(c, hex(0x080405));
            cairo_fill_preserve(c);
            // Half of the stroke falls outside the letters, so the backing reaches 0.15 of the
            // size beyond them before blurring: 6 pixels at size 40.
            cairo_set_line_width(c, size * 0.3);
            cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(c);
        },
        size * 0.12, CAIRO_OPERATOR_OVER, lit ? 0.7 : 0.85);
    if (lit) {
        neon(canvas, path, Neon{colour, std::max(1.2, size * 0.07), std::max(2.0, size * 0.14), 1.15, true});
    } else {
        // Painted letters at one brightness for every hue (red would be far darker than cyan otherwise),
        // lighter at the top like enamel catching the room's light, with a dark edge.
        cairo_new_path(cr);
        path(cr);
        setSource(cr, hex(0x120a08, 0.9));
        cairo_set_line_width(cr, std::max(1.5, size * 0.08));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The edge is stroked before the fill, which covers its inner half; at size 40 a 3.2 pixel
        // line shows about 1.6 outside the letter. The path is kept for measuring and filling.
        cairo_stroke_preserve(cr);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Measures the letters themselves so the gradient spans exactly their height, wherever the
        // path lies on the canvas.
        cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
        sourceLinear(cr, 0, y0, 0, y1,
                     {{0, atLuminance(colour, enamel)}, {1, atLuminance(colour, enamel * 0.59)}});
        cairo_fill(cr);
    }
    canvas.featherEdges(std::min(6.0, std::min(canvas.width(), canvas.height()) * 0.12));
}

// Builds a heading from a blurred glow, a dark outline, a two-tone fill and a thin highlight. The
// text shrinks to fit maxWidth but never grows past base.size.
void paintHeading(Canvas& canvas, const std::string& text, const TextStyle& base, const Rgba& top,
                  const Rgba& bottom, const Rgba& glow, double cx, double cy, double maxWidth) {
    cairo_t* cr = canvas.cr();
    const TextStyle style = fitStyle(text, base, maxWidth, base.size);
    const ShapedText shaped(text, style);
    const auto path = [&](cairo_t* c) { addTextPathCentered(c, shaped, cx, cy, Align::Center); };
    paintBlurred(
        canvas,
        [&](cairo_t* c) {
            path(c);
            setSource(c, glow);
            cairo_fill_preserve(c);
            cairo_set_line_width(c, style.size * 0.12);
            cairo_stroke(c);
        },
        style.size * 0.16, CAIRO_OPERATOR_OVER, 0.9);
    // The path is centred by its ink box, so half the ink height each way from cy gives the true
    // top and bottom for the gradient.
    const double inkTop = cy - shaped.ink().height / 2, inkBottom = cy + shaped.ink().height / 2;
    cairo_new_path(cr);
    path(cr);
    setSource(cr, kInk);
    cairo_set_line_width(cr, std::max(2.0, style.size * 0.09));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    // The jump between 0.5 and 0.52 makes a sharp horizon across the middle of the letters, under
    // 1 pixel tall for 40 pixels of ink.
    sourceLinear(cr, 0, inkTop, 0, inkBottom,
                 {{0, top.shade(0.3)}, {0.5, top}, {0.52, bottom.shade(0.1)}, {1, bottom}});
    cairo_fill_preserve(cr);
    // A fine light edge along the upper letters.
    cairo_save(cr);
    // Clips to the letter path that the preserving stroke and fill left in place; clearing it
    // earlier would leave nothing to clip to.
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_translate(cr, 0, style.size * 0.03);
    path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_set_line_width(cr, std::max(1.0, style.size * 0.025));
    cairo_stroke(cr);
    cairo_restore(cr);
}

void paintPanel(Canvas& canvas, double x, double y, double w, double h, const PanelLook& look) {
    cairo_t* cr = canvas.cr();
    const auto body = [&](cairo_t* c) { roundedRect(c, x, y, w, h, look.radius); };
    cairo_new_path(cr);
    body(cr);
    fillLinear(cr, 0, y, 0, y + h, {{0, look.fill.shade(0.06)}, {1, look.fill.shade(-0.3)}});
    cairo_new_path(cr);
    // Soft inner light from the rim, so the panel reads as lit glass rather than a flat box.
    cairo_save(cr);
    body(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    paintBlurred(
        canvas,
        [&](cairo_t* c) {
            roundedRect(c, x, y, w, h, look.radius);
            // The stroke is centred on the panel's border and the clip removes the outer half, so
            // the light spreads inwards only.
            stroke(c, look.accent.withAlpha(0.55 * look.glow), 6);
        },
        9, CAIRO_OPERATOR_OVER, 0.8);
    // The sheen covers the top 40% but at most 90 pixels: 80 on a panel 200 high, 90 on one 300
    // high.
    cairo_rectangle(cr, x, y, w, std::min(h * 0.4, 90.0));
    sourceLinear(cr, 0, y, 0, y + std::min(h * 0.4, 90.0),
                 {{0, Rgba{1, 0.95, 0.85, 0.08}}, {1, Rgba{1, 1, 1, 0}}});
    cairo_fill(cr);
    cairo_restore(cr);
    // Leaves 2 pixels between the panel's edge and the outside of the rim; a rim of 3 gives an
    // inset of 3.5. The corner radius shrinks by the same amount to stay parallel to the panel's
    // corners.
    const double inset = look.rim / 2 + 2;
    neon(
        canvas,
        [&](cairo_t* c) {
            roundedRect(c, x + inset, y + inset, w - 2 * inset, h - 2 * inset, look.radius - inset);
        },
        Neon{look.accent, look.rim, 3, 0.5 * look.glow, false});
}

void paintDigitStrip(Canvas& canvas, const DigitLook& look) {
    cairo_t* cr = canvas.cr();
    const double cell = canvas.width() / 10.0;
    // Room for the outline, which reaches edgeWidth beyond the glyph, plus 1 spare pixel.
    const double pad = look.edgeWidth + 1;
    for (int i = 0; i < 10; ++i) {
        // Zero sits in the last cell, so digit d from 1 to 9 is in cell d - 1 and 0 is in cell 9.
        const std::string digit(1, "1234567890"[i]);
        TextStyle style = look.style;
        ShapedText shaped(digit, style);
        // Every cell keeps its glyph inside, since the game cuts the strip at exact tenths.
        const double maxHeight = (canvas.height() - 2 * pad) / look.stretchY;
        if (shaped.ink().height > maxHeight) {
            style.size *= maxHeight / shaped.ink().height;
            shaped = ShapedText(digit, style);
        }
        // A positive glyphWidth stretches digits to a common width; otherwise they keep their
        // natural one.
        double sx = look.glyphWidth > 0 ? look.glyphWidth / std::max(1.0, shaped.ink().width) : 1.0;
        // Keeps the narrow 1 from being pulled into a slab: 10 pixels of ink with a glyphWidth of
        // 30 would need a factor of 3 but gets 1.4.
        if (look.glyphWidth > 0 && digit == "1") sx = std::min(sx, 1.4);
        // The cell limit comes last so it overrides both rules above. A 46 pixel cell with pad 4
        // allows 38.
        if (shaped.ink().width * sx > cell - 2 * pad) sx = (cell - 2 * pad) / shaped.ink().width;
        const double cx = cell * i + cell / 2, cy = canvas.height() / 2.0;
        const auto path = [&](cairo_t* c) {
            cairo_save(c);
            cairo_translate(c, cx, cy);
            cairo_scale(c, sx, look.stretchY);
            addTextPathCentered(c, shaped, 0, 0, Align::Center);
            // Cairo transforms points as they are added, so the path stays stretched while later
            // strokes use the normal scale and keep an even width.
            cairo_restore(c);
        };
        if (look.glow.a > 0) {
            cairo_save(cr);
            // Without this clip the blur would spill into the neighbouring cells and show up
            // beside other digits once the strip is cut.
            cairo_rectangle(cr, cell * i, 0, cell, canvas.height());
            cairo_clip(cr);
            paintBlurred(
                canvas,
                [&](cairo_t* c) {
                    path(c);
                    setSource(c, look.glow);
                    cairo_fill(c);
                },
                std::max(1.5, style.size * 0.08));
            cairo_restore(cr);
        }
        const double half = shaped.ink().height * look.stretchY / 2;
        cairo_new_path(cr);
        path(cr);
        setSource(cr, look.edge);
        // Doubled because the fill painted next hides the inner half, leaving edgeWidth visible
        // around the digit.
        cairo_set_line_width(cr, look.edgeWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        sourceLinear(cr, 0, cy - half, 0, cy + half, {{0, look.top}, {1, look.bottom}});
        cairo_fill(cr);
    }
}

// Matches capital letters only; anything else, a lower-case 's' included, gets the fallback red.
Rgba rankColour(char letter) {
    switch (letter) {
    case 'S':
        return palette::gold;
    case 'A':
        return palette::pink;
    case 'B':
        return palette::cyan;
    case 'C':
        return palette::mint;
    case 'D':
        return palette::violet;
    default:
        return hex(0xd0605a);
    }
}

// With `ring` the letter sits on a glowing record of diameter close to `size`; without it the
// letter alone fills the space. The letter is painted last so it lies over the disc and dots.
void paintRankLetter(Canvas& canvas, char letter, double cx, double cy, double size, bool ring) {
    cairo_t* cr = canvas.cr();
    const Rgba colour = rankColour(letter);
    if (ring) {
        const double r = size / 2;
        dropShadow(
            canvas, [&](cairo_t* c) { circlePath(c, cx, cy, r * 0.92); }, 4, 6, 0.7);
        vinylDisc(canvas, cx, cy, r * 0.92, Vinyl{colour.shade(-0.45), colour.shade(-0.7), 0.62, true, true});
        neon(
            canvas, [&](cairo_t* c) { circlePath(c, cx, cy, r * 0.9); }, Neon{colour, 3, 6, 0.9, false});
        for (int i = 0; i < 24; ++i) {
            // Places 24 dots 15 degrees apart. At size 200 they lie 78 from the centre with a
            // radius of 1.8, inside the disc's 92.
            const double a = i * 2 * kPi / 24;
            circlePath(cr, cx + r * 0.78 * std::cos(a), cy + r * 0.78 * std::sin(a), r * 0.012 + 0.6);
            setSource(cr, colour.withAlpha(0.5));
            cairo_fill(cr);
        }
    }
    // The letter shrinks to leave the record visible around it: at size 200 it asks for 124 with
    // the ring and 190 without.
    const double letterSize = ring ? size * 0.62 : size * 0.95;
    paintHeading(canvas, std::string(1, letter), {Face::Display, letterSize, 0}, colour.shade(0.55), colour,
                 colour, cx, cy, size);
}

} // namespace artgen
