// The cover card of a player's own song, drawn with cairo's own text: the title is fitted to the card,
// and every word is at least 20 pixels high, so that the select's smallest scale (0.5, off the centre
// line on a window 480 pixels high) still shows it 10 pixels high.
#include "cover_card.h"

#include "failure.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <sstream>

namespace vkchart {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kTitleFont = "Bebas Neue";
constexpr const char* kCaptionFont = "Lato";
constexpr const char* kCaption = "Your own song";
constexpr double kMaxTitle = 34, kMinTitle = 22, kTwoLineTitle = 28, kCaptionSize = 20;
constexpr double kMargin = 6;

struct Rgb {
    double r, g, b;
};

// A colour of the title's own: the hue from a hash of its bytes, deep enough for cream text.
Rgb hueOf(const std::string& title, double value) {
    uint32_t h = 2166136261u;
    for (unsigned char c : title)
        h = (h ^ c) * 16777619u;
    const double hue = double(h % 360), s = 0.75;
    const double c = value * s, x = c * (1 - std::fabs(std::fmod(hue / 60, 2) - 1)), m = value - c;
    const int sector = int(hue / 60) % 6;
    const Rgb table[6] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
    const Rgb& t = table[sector];
    return {t.r + m, t.g + m, t.b + m};
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

double widthOf(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

// The title in lines no wider than width: one line at the largest size that fits, else two.
std::vector<std::string> fitTitle(cairo_t* cr, const std::string& title, double width, double& size) {
    for (size = kMaxTitle; size >= kTwoLineTitle; size -= 1) {
        cairo_set_font_size(cr, size);
        if (widthOf(cr, title) <= width) return {title};
    }
    std::vector<std::string> words;
    std::istringstream in(title);
    for (std::string word; in >> word;)
        words.push_back(word);
    std::vector<std::string> lines;
    for (size = kTwoLineTitle; size >= kMinTitle; size -= 1) {
        cairo_set_font_size(cr, size);
        lines.assign(1, "");
        for (const std::string& word : words) {
            const std::string longer = lines.back().empty() ? word : lines.back() + " " + word;
            if (lines.back().empty() || widthOf(cr, longer) <= width) {
                lines.back() = longer;
            } else {
                lines.push_back(word);
            }
        }
        bool fits = lines.size() <= 2;
        for (const std::string& line : lines)
            fits = fits && widthOf(cr, line) <= width;
        if (fits) return lines;
    }
    // Too long for two lines at the smallest size: the lines that fit, the last one cut with an ellipsis.
    lines.resize(std::min<size_t>(lines.size(), 2));
    std::string& last = lines.back();
    while (!last.empty() && widthOf(cr, last + "…") > width) {
        last.pop_back();
        while (!last.empty() && (static_cast<unsigned char>(last.back()) & 0xC0) == 0x80)
            last.pop_back(); // whole UTF-8 characters only
    }
    last += "…";
    return lines;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::string coverPath(const std::string& resources, int songNumber) {
    return resources + "/image/NO0" + std::to_string(songNumber + 1) + ".png";
}

std::string titleFromName(const std::string& listName) {
    std::string title;
    bool start = true;
    for (char c : listName) {
        if (c == '_') {
            title += ' ';
            start = true;
            continue;
        }
        title += start && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        start = false;
    }
    return title;
}

std::vector<unsigned char> coverCardPng(const std::string& title) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCoverWidth, kCoverHeight);
    cairo_t* cr = cairo_create(surface);
    const double x0 = kCoverCardLeft, y0 = kMargin, w = kCoverWidth - kMargin - x0,
                 h = kCoverHeight - 2 * kMargin;

    // Shadow, card, a light diagonal pattern and the spine along the inner end.
    roundedRect(cr, x0 + 2, y0 + 3, w, h, 10);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    const Rgb deep = hueOf(title, 0.42), dark = hueOf(title, 0.16);
    cairo_pattern_t* fill = cairo_pattern_create_linear(x0, 0, x0 + w, 0);
    cairo_pattern_add_color_stop_rgb(fill, 0, deep.r, deep.g, deep.b);
    cairo_pattern_add_color_stop_rgb(fill, 1, dark.r, dark.g, dark.b);
    roundedRect(cr, x0, y0, w, h, 10);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_save(cr);
    cairo_clip(cr);
    const Rgb accent = hueOf(title + "accent", 0.9);
    cairo_set_source_rgba(cr, accent.r, accent.g, accent.b, 0.16);
    cairo_set_line_width(cr, 6);
    for (double x = x0 - h; x < x0 + w + h; x += 18) {
        cairo_move_to(cr, x, y0 + h);
        cairo_line_to(cr, x + h, y0);
    }
    cairo_stroke(cr);
    cairo_rectangle(cr, x0, y0, 7, h);
    cairo_set_source_rgba(cr, accent.r, accent.g, accent.b, 0.85);
    cairo_fill(cr);
    cairo_restore(cr);

    // Title and caption, centred as one block on the card's height.
    const double tx = x0 + 16, tw = w - 26;
    cairo_select_font_face(cr, kTitleFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    double size = kMaxTitle;
    const std::vector<std::string> lines = fitTitle(cr, title, tw, size);
    const double lineH = size * 0.98, gap = 4;
    double y = y0 + (h - (lineH * double(lines.size()) + gap + kCaptionSize)) / 2;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const std::string& line : lines) {
        cairo_new_path(cr);
        cairo_move_to(cr, tx, y + size * 0.86);
        cairo_text_path(cr, line.c_str());
        cairo_set_source_rgba(cr, 0.05, 0.02, 0.02, 0.9);
        cairo_set_line_width(cr, 4);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgb(cr, 1, 0.95, 0.86);
        cairo_fill(cr);
        y += lineH;
    }
    cairo_select_font_face(cr, kCaptionFont, CAIRO_FONT_SLANT_ITALIC, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kCaptionSize);
    cairo_new_path(cr);
    cairo_move_to(cr, tx, y + gap + kCaptionSize * 0.78);
    cairo_text_path(cr, kCaption);
    cairo_set_source_rgba(cr, 0.05, 0.02, 0.02, 0.85);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0.5 + accent.r / 2, 0.5 + accent.g / 2, 0.5 + accent.b / 2);
    cairo_fill(cr);
    roundedRect(cr, x0, y0, w, h, 10);
    cairo_set_source_rgba(cr, accent.r, accent.g, accent.b, 0.6);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    std::vector<unsigned char> png;
    cairo_surface_flush(surface);
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, appendBytes, &png);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // cairo and fontconfig keep the fonts of the text calls in static caches; with nothing of cairo's left
    // in use they are let go, so an import leaves no memory behind.
    cairo_debug_reset_static_data();
    FcFini();
    if (status != CAIRO_STATUS_SUCCESS)
        fail("cannot draw the cover card: %s", cairo_status_to_string(status));
    return png;
}

} // namespace vkchart
