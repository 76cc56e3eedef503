// Buttons, labels, headings, panels, digit strips and rank letters. Sizes come from the canvas, so a recipe
// only says what a piece shows and how large its image is.
#include "widgets.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Room left around a button's body for its halo and shadow.
constexpr double kButtonMargin = 7;

const Rgba kInk = hex(0x1b0f0b);

void bodyPath(cairo_t* cr, ButtonShape shape, double x, double y, double w, double h) {
    switch (shape) {
    case ButtonShape::Rounded: roundedRect(cr, x, y, w, h, std::min(h * 0.3, 22.0)); break;
    case ButtonShape::Pill: roundedRect(cr, x, y, w, h, h / 2); break;
    case ButtonShape::Round: circlePath(cr, x + w / 2, y + h / 2, std::min(w, h) / 2); break;
    }
}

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

Align alignFrom(const std::string& name, const Params& p) {
    if (name == "left") return Align::Left;
    if (name == "center") return Align::Center;
    if (name == "right") return Align::Right;
    p.fail("align must be left, center or right");
}

} // namespace

ButtonSpec buttonSpecFrom(const Params& p) {
    ButtonSpec spec;
    spec.shape = shapeFrom(p.text("shape", "rounded"), p);
    spec.layout = layoutFrom(p.text("layout", "row"), p);
    spec.caption = p.text("caption", "");
    spec.icon = p.text("icon", "");
    spec.accent = p.colour("accent", palette::amber);
    spec.captionSize = p.number("caption-size", 0);
    return spec;
}

void paintButton(Canvas& canvas, const ButtonSpec& spec, bool pressed) {
    cairo_t* cr = canvas.cr();
    const double m = kButtonMargin;
    const double w = canvas.width() - 2 * m;
    double h = canvas.height() - 2 * m;
    double y = m;
    if (pressed) {
        y += 2;
        h -= 2;
    }
    const auto body = [&](cairo_t* c) { bodyPath(c, spec.shape, m, y, w, h); };

    if (pressed) {
        neon(canvas, body, Neon{spec.accent, 3, 3, 1.0, true});
        cairo_new_path(cr);
        body(cr);
        fillLinear(cr, 0, y, 0, y + h, {{0, spec.accent.shade(0.35)}, {0.55, spec.accent}, {1, spec.accent.shade(-0.35)}});
        cairo_new_path(cr);
        // Inner shadow along the top edge: the button is pushed in.
        cairo_save(cr);
        body(cr);
        cairo_clip(cr);
        cairo_new_path(cr);
        paintBlurred(
            canvas,
            [&](cairo_t* c) {
                cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_rectangle(c, 0, 0, canvas.width(), canvas.height());
                bodyPath(c, spec.shape, m, y + 3, w, h);
                cairo_set_source_rgba(c, 0, 0, 0, 0.45);
                cairo_fill(c);
            },
            2.5);
        cairo_restore(cr);
        body(cr);
        setSource(cr, spec.accent.shade(0.6));
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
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
        sourceLinear(cr, 0, y, 0, y + h * 0.45, {{0, Rgba{1, 0.92, 0.8, 0.16}}, {1, Rgba{1, 0.92, 0.8, 0.02}}});
        cairo_fill(cr);
        cairo_restore(cr);
        neon(canvas, [&](cairo_t* c) { bodyPath(c, spec.shape, m + 1.5, y + 1.5, w - 3, h - 3); },
             Neon{spec.accent, 2.2, 3, 0.6, false});
    }

    canvas.featherEdges(m - 1);
    const Rgba text = pressed ? kInk : palette::cream;
    const Rgba icon = pressed ? kInk : spec.accent.shade(0.15);
    const double cx = m + w / 2, cy = y + h / 2;
    const bool hasIcon = !spec.icon.empty(), hasCaption = !spec.caption.empty();
    if (spec.layout == ButtonLayout::Icon || !hasCaption) {
        if (hasIcon) drawIcon(cr, spec.icon, cx, cy, std::min(w, h) * 0.5, icon);
        return;
    }
    if (spec.layout == ButtonLayout::Stack) {
        const double iconSize = h * (spec.shape == ButtonShape::Round ? 0.36 : 0.4);
        const TextStyle style = fitStyle(
            spec.caption, {Face::Display, spec.captionSize > 0 ? spec.captionSize : h * 0.27, 1}, w * 0.78, h * 0.3);
        const double gap = h * 0.07;
        const double captionHeight = ShapedText(spec.caption, style).ink().height;
        const double top = cy - (iconSize + gap + captionHeight) / 2;
        if (hasIcon) drawIcon(cr, spec.icon, cx, top + iconSize / 2, iconSize, icon);
        drawText(cr, spec.caption, style, cx, top + iconSize + gap + captionHeight / 2, Align::Center, text);
        return;
    }
    const TextStyle style = fitStyle(spec.caption, {Face::Display, spec.captionSize > 0 ? spec.captionSize : h * 0.5, 1.5},
                                     w * (hasIcon ? 0.62 : 0.84), h * 0.56);
    const ShapedText caption(spec.caption, style);
    const double iconSize = hasIcon ? caption.ink().height * 1.15 : 0;
    const double gap = hasIcon ? iconSize * 0.4 : 0;
    const double left = cx - (iconSize + gap + caption.ink().width) / 2;
    if (hasIcon) drawIcon(cr, spec.icon, left + iconSize / 2, cy, iconSize, icon);
    cairo_new_path(cr);
    addTextPathCentered(cr, caption, left + iconSize + gap, cy, Align::Left);
    setSource(cr, text);
    cairo_fill(cr);
}

LabelSpec labelSpecFrom(const Params& p, double canvasHeight) {
    LabelSpec spec;
    spec.text = p.text("text");
    spec.style.face = parseFace(p.text("font", "display"));
    spec.style.size = p.number("size", canvasHeight * 0.7);
    spec.style.tracking = p.number("tracking", 1);
    spec.colour = p.colour("colour", palette::amber);
    spec.align = alignFrom(p.text("align", "center"), p);
    return spec;
}

void paintLabel(Canvas& canvas, const LabelSpec& spec, bool lit) {
    const double pad = std::max(3.0, spec.style.size * 0.16);
    const TextStyle style = fitStyle(spec.text, spec.style, canvas.width() - 2 * pad, canvas.height() - 2 * pad);
    const ShapedText shaped(spec.text, style);
    double x = canvas.width() / 2.0;
    if (spec.align == Align::Left) x = pad;
    if (spec.align == Align::Right) x = canvas.width() - pad;
    const double cy = canvas.height() / 2.0;
    paintSign(canvas, [&](cairo_t* c) { addTextPathCentered(c, shaped, x, cy, spec.align); }, spec.colour, style.size,
              lit);
}

void paintSign(Canvas& canvas, const Shape& path, const Rgba& colour, double size, bool lit) {
    cairo_t* cr = canvas.cr();
    if (lit) {
        neon(canvas, path, Neon{colour, std::max(1.2, size * 0.07), std::max(2.0, size * 0.14), 1, true});
        canvas.featherEdges(std::min(6.0, std::min(canvas.width(), canvas.height()) * 0.12));
        return;
    }
    // Switched-off glass: dark letters, a faint edge where light would catch the tube.
    dropShadow(canvas, path, 1.5, 1.5, 0.6);
    cairo_new_path(cr);
    path(cr);
    setSource(cr, colour.mix(hex(0x2a201d), 0.78));
    cairo_fill_preserve(cr);
    setSource(cr, colour.mix(hex(0x6a5a54), 0.7).withAlpha(0.8));
    cairo_set_line_width(cr, std::max(0.8, size * 0.03));
    cairo_stroke(cr);
}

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
    const double inkTop = cy - shaped.ink().height / 2, inkBottom = cy + shaped.ink().height / 2;
    cairo_new_path(cr);
    path(cr);
    setSource(cr, kInk);
    cairo_set_line_width(cr, std::max(2.0, style.size * 0.09));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    sourceLinear(cr, 0, inkTop, 0, inkBottom, {{0, top.shade(0.3)}, {0.5, top}, {0.52, bottom.shade(0.1)}, {1, bottom}});
    cairo_fill_preserve(cr);
    // A fine light edge along the upper letters.
    cairo_save(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_translate(cr, 0, style.size * 0.03);
    path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_set_line_width(cr, std::max(1.0, style.size * 0.025));
    cairo_stroke(cr);
    cairo_restore(cr);
}

void paintPanel(Canvas& canvas, double x, double y, double w, double h, const PanelSpec& spec) {
    cairo_t* cr = canvas.cr();
    const auto body = [&](cairo_t* c) { roundedRect(c, x, y, w, h, spec.radius); };
    cairo_new_path(cr);
    body(cr);
    fillLinear(cr, 0, y, 0, y + h, {{0, spec.fill.shade(0.06)}, {1, spec.fill.shade(-0.3)}});
    cairo_new_path(cr);
    // Soft inner light from the rim, so the panel reads as lit glass rather than a flat box.
    cairo_save(cr);
    body(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    paintBlurred(
        canvas,
        [&](cairo_t* c) {
            roundedRect(c, x, y, w, h, spec.radius);
            setSource(c, spec.accent.withAlpha(0.55 * spec.glow));
            cairo_set_line_width(c, 6);
            cairo_stroke(c);
        },
        9, CAIRO_OPERATOR_OVER, 0.8);
    cairo_rectangle(cr, x, y, w, std::min(h * 0.4, 90.0));
    sourceLinear(cr, 0, y, 0, y + std::min(h * 0.4, 90.0), {{0, Rgba{1, 0.95, 0.85, 0.08}}, {1, Rgba{1, 1, 1, 0}}});
    cairo_fill(cr);
    cairo_restore(cr);
    const double inset = spec.rim / 2 + 2;
    neon(canvas, [&](cairo_t* c) { roundedRect(c, x + inset, y + inset, w - 2 * inset, h - 2 * inset, spec.radius - inset); },
         Neon{spec.accent, spec.rim, 3, 0.5 * spec.glow, false});
}

void paintDigitStrip(Canvas& canvas, const DigitSpec& spec) {
    cairo_t* cr = canvas.cr();
    const double cell = canvas.width() / 10.0;
    const double pad = spec.edgeWidth + 1;
    for (int i = 0; i < 10; ++i) {
        const std::string digit(1, "1234567890"[i]);
        TextStyle style = spec.style;
        ShapedText shaped(digit, style);
        // Every cell keeps its glyph inside, since the game cuts the strip at exact tenths.
        const double maxHeight = (canvas.height() - 2 * pad) / spec.stretchY;
        if (shaped.ink().height > maxHeight) {
            style.size *= maxHeight / shaped.ink().height;
            shaped = ShapedText(digit, style);
        }
        double sx = spec.glyphWidth > 0 ? spec.glyphWidth / std::max(1.0, shaped.ink().width) : 1.0;
        if (spec.glyphWidth > 0 && digit == "1") sx = std::min(sx, 1.4);
        if (shaped.ink().width * sx > cell - 2 * pad) sx = (cell - 2 * pad) / shaped.ink().width;
        const double cx = cell * i + cell / 2, cy = canvas.height() / 2.0;
        const auto path = [&](cairo_t* c) {
            cairo_save(c);
            cairo_translate(c, cx, cy);
            cairo_scale(c, sx, spec.stretchY);
            addTextPathCentered(c, shaped, 0, 0, Align::Center);
            cairo_restore(c);
        };
        if (spec.glow.a > 0) {
            cairo_save(cr);
            cairo_rectangle(cr, cell * i, 0, cell, canvas.height());
            cairo_clip(cr);
            paintBlurred(canvas, [&](cairo_t* c) { path(c); setSource(c, spec.glow); cairo_fill(c); },
                         std::max(1.5, style.size * 0.08));
            cairo_restore(cr);
        }
        const double half = shaped.ink().height * spec.stretchY / 2;
        cairo_new_path(cr);
        path(cr);
        setSource(cr, spec.edge);
        cairo_set_line_width(cr, spec.edgeWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        sourceLinear(cr, 0, cy - half, 0, cy + half, {{0, spec.top}, {1, spec.bottom}});
        cairo_fill(cr);
    }
}

Rgba rankColour(char letter) {
    switch (letter) {
    case 'S': return palette::gold;
    case 'A': return palette::pink;
    case 'B': return palette::cyan;
    case 'C': return palette::mint;
    case 'D': return palette::violet;
    default: return hex(0xd0605a);
    }
}

void paintRankLetter(Canvas& canvas, char letter, double cx, double cy, double size, bool ring) {
    cairo_t* cr = canvas.cr();
    const Rgba colour = rankColour(letter);
    if (ring) {
        const double r = size / 2;
        dropShadow(canvas, [&](cairo_t* c) { circlePath(c, cx, cy, r * 0.92); }, 4, 6, 0.7);
        vinylDisc(canvas, cx, cy, r * 0.92, Vinyl{colour.shade(-0.45), colour.shade(-0.7), 0.62, true, true});
        neon(canvas, [&](cairo_t* c) { circlePath(c, cx, cy, r * 0.9); }, Neon{colour, 3, 6, 0.9, false});
        for (int i = 0; i < 24; ++i) {
            const double a = i * 2 * kPi / 24;
            circlePath(cr, cx + r * 0.78 * std::cos(a), cy + r * 0.78 * std::sin(a), r * 0.012 + 0.6);
            setSource(cr, colour.withAlpha(0.5));
            cairo_fill(cr);
        }
    }
    const double letterSize = ring ? size * 0.62 : size * 0.95;
    paintHeading(canvas, std::string(1, letter), {Face::Display, letterSize, 0}, colour.shade(0.55), colour,
                 colour, cx, cy, size);
}

} // namespace artgen
