// Text for the images: the game's three font families matched through fontconfig, drawn with cairo-ft and
// shaped with HarfBuzz (kerning, ligatures), plus measuring, fitting and word wrapping.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace artgen {

// Bebas Neue for headings, buttons and numbers; Lobster Two for the neon logo and song titles; Lato for
// prose.
enum class Face { Display, DisplayLight, Script, Body, BodyItalic, BodyBold, BodyBlack };

Face parseFace(const std::string& name);

struct TextStyle {
    Face face = Face::Display;
    double size = 32;
    double tracking = 0; // extra advance after every glyph, in pixels
};

struct InkBox {
    double x = 0, y = 0, width = 0, height = 0; // relative to the pen start on the baseline
};

// A run of text shaped once: glyphs relative to (0, 0) on the baseline.
class ShapedText {
public:
    ShapedText(const std::string& utf8, const TextStyle& style);

    double advance() const { return advance_; }
    const InkBox& ink() const { return ink_; }
    double ascent() const { return ascent_; }

    // Adds the glyph outlines to the current path with the pen at (x, baseline).
    void addPath(cairo_t* cr, double x, double baseline) const;

private:
    TextStyle style_;
    std::vector<cairo_glyph_t> glyphs_;
    double advance_ = 0;
    double ascent_ = 0;
    InkBox ink_;
};

// Makes the style's face and size current in cr, with hinting off so every size draws the same way.
void useFont(cairo_t* cr, const TextStyle& style);

// Largest size, not above style.size, at which the text's ink fits the box.
TextStyle fitStyle(const std::string& text, TextStyle style, double maxWidth, double maxHeight);

// Breaks text into lines no wider than maxWidth, at spaces; explicit '\n' always breaks.
std::vector<std::string> wrapText(const std::string& text, const TextStyle& style, double maxWidth);

enum class Align { Left, Center, Right };

// Path of a single line whose ink box is centred vertically on cy; x is the left, centre or right of the ink.
void addTextPathCentered(cairo_t* cr, const ShapedText& text, double x, double cy, Align align);

} // namespace artgen
