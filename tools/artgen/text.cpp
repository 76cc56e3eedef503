// Font matching, shaping and measuring. Each face is matched once; a missing font family stops the build
// with the package to install, rather than letting fontconfig quietly substitute another look.
#include "text.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <strings.h>

namespace artgen {

namespace {

// Turns strings into glyph outlines on a cairo path. loadFace matches a face on first use and
// caches a cairo face and a HarfBuzz font made from the same match, so the glyph numbers HarfBuzz
// produces are valid for cairo. ShapedText depends on that pair: its constructor shapes and
// measures once, and addPath can then place the result anywhere. fitStyle and wrapText measure by
// building trial ShapedTexts, and addTextPathCentered turns an alignment into a pen position
// through the ink box.
struct FaceSource {
    const char* pattern;
    const char* family;
    const char* package;
};

FaceSource sourceFor(Face face) {
    switch (face) {
    case Face::Display:
        return {"Bebas Neue:style=Bold", "Bebas Neue", "fonts-bebas-neue"};
    case Face::DisplayLight:
        return {"Bebas Neue:style=Book", "Bebas Neue", "fonts-bebas-neue"};
    case Face::Script:
        return {"Lobster Two:style=Bold Italic", "Lobster Two", "fonts-lobster"};
    case Face::Body:
        return {"Lato:style=Regular", "Lato", "fonts-lato"};
    case Face::BodyItalic:
        return {"Lato:style=Italic", "Lato", "fonts-lato"};
    case Face::BodyBold:
        return {"Lato:style=Bold", "Lato", "fonts-lato"};
    case Face::BodyBlack:
        return {"Lato:style=Black", "Lato", "fonts-lato"};
    }
    throw std::logic_error("unknown face");
}

// Plain handles with no destructor, so copies share the same objects; the copy held in FaceCache
// is the one that gets released.
struct LoadedFace {
    cairo_font_face_t* cairoFace = nullptr;
    hb_font_t* hbFont = nullptr;
    double unitsPerEm = 1000;
};

// Faces matched so far; they stay loaded for the whole run and are released at exit.
struct FaceCache {
    std::map<Face, LoadedFace> faces;
    ~FaceCache() {
        // The faces go first, because cairo's static data may only be reset once no cairo objects
        // are in use.
        for (auto& [face, loaded] : faces) {
            cairo_font_face_destroy(loaded.cairoFace);
            hb_font_destroy(loaded.hbFont);
        }
        // cairo and fontconfig keep caches of their own; emptying them keeps leak checkers quiet.
        cairo_debug_reset_static_data();
        FcFini();
    }
};

LoadedFace& loadFace(Face face) {
    static FaceCache cache;
    auto& faces = cache.faces;
    // References handed out earlier stay valid when more faces are added, since std::map does not
    // move its elements.
    if (auto it = faces.find(face); it != faces.end()) return it->second;

    const FaceSource source = sourceFor(face);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(source.pattern));
    // Both substitutions have to run before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    // FcFontMatch returns the nearest font it has, so success alone proves nothing; the family
    // name is compared, ignoring case. The order of the tests matters, as family is set by the
    // call before strcasecmp.
    if (!match || FcPatternGetString(match, FC_FAMILY, 0, &family) != FcResultMatch ||
        strcasecmp(reinterpret_cast<const char*>(family), source.family) != 0 ||
        FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
        throw std::runtime_error(std::string("font '") + source.family +
                                 "' is not installed (Debian package " + source.package + ")");
    }
    // Selects the face inside a font collection file; index stays 0 if the match has none.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);

    LoadedFace loaded;
    loaded.cairoFace = cairo_ft_font_face_create_for_pattern(match);
    hb_blob_t* blob = hb_blob_create_from_file(reinterpret_cast<const char*>(file));
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
    loaded.unitsPerEm = hb_face_get_upem(hbFace);
    loaded.hbFont = hb_font_create(hbFace);
    const int upem = static_cast<int>(loaded.unitsPerEm);
    // With the scale equal to the units per em, HarfBuzz reports positions in font units, which
    // ShapedText multiplies by size / unitsPerEm.
    hb_font_set_scale(loaded.hbFont, upem, upem);
    // The font holds its own reference to the face, and the face to the blob, so only the local
    // references are dropped here. The match goes last because the file string belongs to it.
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
    FcPatternDestroy(match);
    return faces.emplace(face, loaded).first->second;
}

} // namespace

Face parseFace(const std::string& name) {
    static const std::map<std::string, Face> names = {
        {"display", Face::Display},     {"display-light", Face::DisplayLight}, {"script", Face::Script},
        {"body", Face::Body},           {"body-italic", Face::BodyItalic},     {"body-bold", Face::BodyBold},
        {"body-black", Face::BodyBlack}};
    if (auto it = names.find(name); it != names.end()) return it->second;
    // Names match exactly, including case; the list in this message must be kept in step with the
    // map.
    throw std::runtime_error("unknown font '" + name +
                             "' (display, display-light, script, body, body-italic, "
                             "body-bold, body-black)");
}

// Used both for measuring on the scratch context and for drawing, so measured boxes agree with the
// outlines. It replaces the font settings of cr and does not restore them.
void useFont(cairo_t* cr, const TextStyle& style) {
    cairo_set_font_face(cr, loadFace(style.face).cairoFace);
    cairo_set_font_size(cr, style.size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

ShapedText::ShapedText(const std::string& utf8, const TextStyle& style) : style_(style) {
    LoadedFace& face = loadFace(style.face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, utf8.c_str(), static_cast<int>(utf8.size()), 0, static_cast<int>(utf8.size()));
    // Derives script, direction and language from the text, so it must come after the text is
    // added and before shaping.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face.hbFont, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    const double unit = style.size / face.unitsPerEm;
    double x = 0;
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, codepoint holds a glyph index, not a character. The y offset is negated
        // because HarfBuzz counts upwards and cairo downwards.
        glyphs_.push_back({info[i].codepoint, x + pos[i].x_offset * unit, -pos[i].y_offset * unit});
        x += pos[i].x_advance * unit + style.tracking;
    }
    // Removes the tracking added after the last glyph: three 10-pixel glyphs with tracking 2 reach
    // x = 36, and the advance is 34. Empty text has advance 0.
    advance_ = count ? x - style.tracking : 0;
    hb_buffer_destroy(buffer);

    // Metrics through a scratch context so that measuring needs no canvas.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    useFont(cr, style);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    ascent_ = fe.ascent;
    if (!glyphs_.empty()) {
        cairo_text_extents_t te;
        cairo_glyph_extents(cr, glyphs_.data(), static_cast<int>(glyphs_.size()), &te);
        ink_ = {te.x_bearing, te.y_bearing, te.width, te.height};
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
}

void ShapedText::addPath(cairo_t* cr, double x, double baseline) const {
    useFont(cr, style_);
    // Works on a copy, so one ShapedText can be placed many times at different positions.
    std::vector<cairo_glyph_t> placed = glyphs_;
    for (auto& g : placed) {
        g.x += x;
        g.y += baseline;
    }
    cairo_glyph_path(cr, placed.data(), static_cast<int>(placed.size()));
}

TextStyle fitStyle(const std::string& text, TextStyle style, double maxWidth, double maxHeight) {
    // Shrinks by 3 percent a step until the ink fits, for example 100, 97, 94.09. Tracking is not
    // scaled. Once the size is 4 or less, or after 200 steps, the style is returned without a
    // further check.
    for (int step = 0; step < 200 && style.size > 4; ++step) {
        ShapedText shaped(text, style);
        if (shaped.ink().width <= maxWidth && shaped.ink().height <= maxHeight) return style;
        style.size *= 0.97;
    }
    return style;
}

std::vector<std::string> wrapText(const std::string& text, const TextStyle& style, double maxWidth) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The <= lets the loop run once more at the very end, so empty text gives one empty line and a
    // trailing '\n' adds one.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t wordStart = 0;
        while (wordStart <= paragraph.size()) {
            std::size_t wordEnd = paragraph.find(' ', wordStart);
            if (wordEnd == std::string::npos) wordEnd = paragraph.size();
            const std::string word = paragraph.substr(wordStart, wordEnd - wordStart);
            const std::string candidate = line.empty() ? word : line + " " + word;
            // A word is never split: when the line is empty it is accepted even if wider than
            // maxWidth. Otherwise the line is closed and the space at the break is dropped.
            if (!line.empty() && ShapedText(candidate, style).advance() > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            wordStart = wordEnd + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void addTextPathCentered(cairo_t* cr, const ShapedText& text, double x, double cy, Align align) {
    const InkBox& ink = text.ink();
    double left = x;
    if (align == Align::Center) left = x - ink.width / 2;
    if (align == Align::Right) left = x - ink.width;
    // Subtracts the ink's own offset from the pen. With ink.y = -20, height 20 and cy = 50, the
    // baseline lands at 60 and the ink spans 40 to 60.
    text.addPath(cr, left - ink.x, cy - (ink.y + ink.height / 2));
}

} // namespace artgen
