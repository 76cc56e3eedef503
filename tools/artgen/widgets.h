// The interface pieces every scene shares: buttons in their normal and pressed looks, lit and unlit labels,
// headings, glass panels, digit strips and rank letters. One function per piece keeps the whole game alike.
#pragma once

#include "canvas.h"
#include "draw.h"
#include "recipe.h"
#include "text.h"

#include <string>

namespace artgen {

enum class ButtonShape { Rounded, Pill, Round };
enum class ButtonLayout { Row, Stack, Icon };

struct ButtonLook {
    ButtonShape shape = ButtonShape::Rounded;
    ButtonLayout layout = ButtonLayout::Row;
    std::string caption;
    std::string icon;
    Rgba accent = palette::amber;
    double captionSize = 0; // 0: chosen from the height
};

ButtonLook buttonLookFrom(const Params& params);

// Normal look: dark lacquer with a thin neon rim. Pressed: the body lit in the accent colour, pushed down.
void paintButton(Canvas& canvas, const ButtonLook& look, bool pressed);

// How a label looks switched off. Glass: dark tubes, which only read on a dark ground. Painted: the
// letters painted in the sign's colour on a soft dark backing, readable on any light laid behind them.
enum class UnlitLook { Glass, Painted };

// The painted letters' luminance at their top; they darken by a little under half of it downwards.
constexpr double kEnamel = 0.34;

struct LabelLook {
    std::string text;
    TextStyle style;
    Rgba colour = palette::amber;
    Align align = Align::Center;
    UnlitLook unlit = UnlitLook::Glass;
    double enamel = kEnamel; // the painted letters' luminance at their top
};

LabelLook labelLookFrom(const Params& params, double canvasHeight);

// Lit: neon letters with their halo. Unlit: the same letters as dark, switched-off glass.
void paintLabel(Canvas& canvas, const LabelLook& look, bool lit);
// The same two looks for any text path; `size` is the text size the halo and edges follow.
void paintSign(Canvas& canvas, const Shape& path, const Rgba& colour, double size, bool lit);
// The painted looks: unlit, the letters at an even, readable brightness whatever their hue; lit, the neon
// letters over the same dark backing, so that they stay the brightest thing around.
// `enamel` is the unlit letters' luminance at their top.
void paintPaintedSign(Canvas& canvas, const Shape& path, const Rgba& colour, double size, bool lit,
                      double enamel = kEnamel);

// Big heading letters (OPTIONS, PAUSE, RESULT): gradient fill, dark edge and a halo.
void paintHeading(Canvas& canvas, const std::string& text, const TextStyle& style, const Rgba& top,
                  const Rgba& bottom, const Rgba& glow, double cx, double cy, double maxWidth);

struct PanelLook {
    Rgba fill = hex(0x1a1216, 0.92);
    Rgba accent = palette::amber;
    double radius = 22;
    double rim = 2.5;
    double glow = 1.0;
};

// A glass panel with a lit rim inside the rectangle (the glow stays inside the given margin).
void paintPanel(Canvas& canvas, double x, double y, double w, double h, const PanelLook& look);

struct DigitLook {
    TextStyle style;
    Rgba top = palette::cream, bottom = palette::cream;
    Rgba edge = hex(0x000000, 0.8);
    double edgeWidth = 2;
    Rgba glow = hex(0, 0);
    double glyphWidth = 0; // ink width of every glyph in pixels; 0 leaves the font's shapes
    double stretchY = 1;   // drawn taller by this factor (for strips shown squashed)
};

// Ten equal cells, 1 2 3 4 5 6 7 8 9 0.
void paintDigitStrip(Canvas& canvas, const DigitLook& look);

// A rank letter S A B C D F in its colour; `ring` adds the record-shaped emblem behind it.
Rgba rankColour(char letter);
void paintRankLetter(Canvas& canvas, char letter, double cx, double cy, double size, bool ring);

} // namespace artgen
