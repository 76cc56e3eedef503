// The twenty song covers, the tabs of the select's turntable: a sleeve card with the song's colours and
// pattern, the title and the composer read from the song catalogue.
#include "painters.h"
#include "widgets.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Song {
    int number = 0;
    std::string title, composer;
};

std::map<int, Song> readSongs(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the song catalogue " + path);
    std::map<int, Song> songs;
    std::string line;
    std::getline(in, line); // column names
    int lineNumber = 1;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty()) continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '\t'))
            fields.push_back(field);
        if (fields.size() < 4)
            throw std::runtime_error(path + ":" + std::to_string(lineNumber) +
                                     ": expected number, name, title, composer");
        Song song{std::stoi(fields[0]), fields[2], fields[3]};
        songs[song.number] = song;
    }
    return songs;
}

// Background patterns, drawn in the accent colour over the whole card.
void motif(cairo_t* cr, const std::string& name, double w, double h, const Rgba& colour, unsigned seed,
           const Params& where) {
    Random rnd(seed);
    setSource(cr, colour);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (name == "stars") {
        for (int i = 0; i < 16; ++i) {
            sparklePath(cr, rnd.range(0, w), rnd.range(0, h), rnd.range(2.5, 7), 0.25);
            cairo_fill(cr);
        }
    } else if (name == "waves") {
        cairo_set_line_width(cr, 2);
        for (double y = 8; y < h + 10; y += 12) {
            cairo_move_to(cr, 0, y);
            for (double x = 0; x <= w; x += 4)
                cairo_line_to(cr, x, y + 4 * std::sin(x / 14 + y));
            cairo_stroke(cr);
        }
    } else if (name == "rays") {
        cairo_set_line_width(cr, 6);
        for (int i = 0; i < 18; ++i) {
            const double a = kPi * 0.5 + i * kPi / 17;
            cairo_move_to(cr, w, h);
            cairo_line_to(cr, w + 400 * std::cos(a), h - 400 * std::sin(a) * 0.6);
            cairo_stroke(cr);
        }
    } else if (name == "dots") {
        for (double y = 6; y < h; y += 10)
            for (double x = 6 + (int(y / 10) % 2) * 5; x < w; x += 10) {
                circlePath(cr, x, y, 0.8 + 2.2 * x / w);
                cairo_fill(cr);
            }
    } else if (name == "notes") {
        for (int i = 0; i < 9; ++i) {
            const double x = rnd.range(10, w - 10), y = rnd.range(14, h - 6), s = rnd.range(0.7, 1.2);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, s * 1.3, s);
            circlePath(cr, 0, 0, 4);
            cairo_restore(cr);
            cairo_fill(cr);
            cairo_rectangle(cr, x + 3.6 * s, y - 14 * s, 1.6, 14 * s);
            cairo_fill(cr);
            cairo_move_to(cr, x + 5 * s, y - 14 * s);
            cairo_curve_to(cr, x + 9 * s, y - 10 * s, x + 11 * s, y - 8 * s, x + 9 * s, y - 3 * s);
            cairo_set_line_width(cr, 1.6);
            cairo_stroke(cr);
        }
    } else if (name == "rings") {
        cairo_set_line_width(cr, 2);
        for (double r = 10; r < w; r += 13) {
            circlePath(cr, w * 0.85, h * 0.5, r);
            cairo_stroke(cr);
        }
    } else if (name == "diamonds") {
        for (double y = 0; y < h + 20; y += 20)
            for (double x = (int(y / 20) % 2) * 14; x < w + 20; x += 28) {
                cairo_move_to(cr, x, y - 9);
                cairo_line_to(cr, x + 7, y);
                cairo_line_to(cr, x, y + 9);
                cairo_line_to(cr, x - 7, y);
                cairo_close_path(cr);
                cairo_fill(cr);
            }
    } else if (name == "stripes") {
        cairo_set_line_width(cr, 7);
        for (double x = -h; x < w + h; x += 20) {
            cairo_move_to(cr, x, h);
            cairo_line_to(cr, x + h, 0);
            cairo_stroke(cr);
        }
    } else if (name == "leaves") {
        for (int i = 0; i < 12; ++i) {
            const double x = rnd.range(0, w), y = rnd.range(0, h), a = rnd.range(0, 2 * kPi),
                         s = rnd.range(5, 10);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, a);
            cairo_move_to(cr, -s, 0);
            cairo_curve_to(cr, -s * 0.3, -s * 0.8, s * 0.6, -s * 0.6, s, 0);
            cairo_curve_to(cr, s * 0.6, s * 0.6, -s * 0.3, s * 0.8, -s, 0);
            cairo_restore(cr);
            cairo_fill(cr);
        }
    } else if (name == "peaks") {
        for (int row = 0; row < 2; ++row) {
            cairo_move_to(cr, 0, h);
            for (double x = 0; x <= w + 40; x += 40) {
                cairo_line_to(cr, x + 20, h * (0.35 + 0.25 * row) + rnd.range(-8, 8));
                cairo_line_to(cr, x + 40, h * (0.8 + 0.1 * row));
            }
            cairo_line_to(cr, w, h);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    } else if (name == "bubbles") {
        cairo_set_line_width(cr, 1.6);
        for (int i = 0; i < 14; ++i) {
            circlePath(cr, rnd.range(0, w), rnd.range(0, h), rnd.range(3, 11));
            cairo_stroke(cr);
        }
    } else if (name == "zigzag") {
        cairo_set_line_width(cr, 4);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        for (double y = 10; y < h + 10; y += 18) {
            cairo_move_to(cr, 0, y);
            for (double x = 0; x <= w; x += 12)
                cairo_line_to(cr, x, y + ((int(x / 12) % 2) ? -6 : 6));
            cairo_stroke(cr);
        }
    } else {
        where.fail("motif= is stars, waves, rays, dots, notes, rings, diamonds, stripes, leaves, peaks, "
                   "bubbles or zigzag");
    }
}

// The composer as the tab has room for: the name without its dates or notes in brackets, and only the
// last word of a name too long to stay readable.
std::string composerLine(const std::string& composer, const TextStyle& style, double width) {
    std::string name = composer.substr(0, composer.find(" ("));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (ShapedText(name, style).ink().width <= width) return name;
    const size_t space = name.rfind(' ');
    return space == std::string::npos ? name : name.substr(space + 1);
}

// A tab: the sleeve card in the song's colours and pattern, its title in two lines at most and the
// composer. The card starts `card-left` pixels into the image: on the turntable the cover's centre lies
// a little outside the record's label, and the empty part keeps the selected tab off the label. The
// smallest text is 20 pixels, so that at the smallest scale the covers are drawn at (0.8 of the height
// scale of an 800 x 480 window, 0.5) it is still 10 pixels high.
void paintCover(Canvas& canvas, const Song& song, const Params& style, double cardLeft) {
    cairo_t* cr = canvas.cr();
    const double m = 6, x0 = cardLeft, w = canvas.width() - m - x0, h = canvas.height() - 2 * m;
    const double hue = style.number("hue");
    const Rgba accent = style.colour("accent");
    const Rgba deep = hsv(hue, 0.75, 0.42), dark = hsv(hue + 25, 0.8, 0.16);
    const auto card = [&](cairo_t* c) { roundedRect(c, x0, m, w, h, 10); };
    dropShadow(canvas, card, 3, 4, 0.8);
    cairo_new_path(cr);
    card(cr);
    fillLinear(cr, x0, 0, x0 + w, 0, {{0, deep}, {1, dark}});
    cairo_new_path(cr);
    // The song's pattern, fading in towards the outer end so the text keeps a calm ground.
    cairo_save(cr);
    card(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_push_group(cr);
    cairo_translate(cr, x0, m);
    motif(cr, style.text("motif"), w, h, accent, static_cast<unsigned>(song.number) + 5, style);
    cairo_pop_group_to_source(cr);
    cairo_pattern_t* fade = cairo_pattern_create_linear(x0, 0, x0 + w, 0);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0.12);
    cairo_pattern_add_color_stop_rgba(fade, 0.6, 0, 0, 0, 0.22);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0.38);
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
    cairo_restore(cr);
    // A band of the accent colour along the inner end, the sleeve's spine.
    cairo_save(cr);
    card(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, x0, m, 7, h);
    setSource(cr, accent.withAlpha(0.85));
    cairo_fill(cr);
    cairo_restore(cr);

    // Title: one line when it fits at a readable size, else two, in the display face.
    const double tx = x0 + 16, tw = w - 26;
    const double kMinTitle = 22, kMaxTitle = 34;
    TextStyle titleStyle{Face::Display, kMaxTitle, 0.6};
    std::vector<std::string> lines{song.title};
    while (ShapedText(song.title, titleStyle).advance() > tw && titleStyle.size > 28)
        titleStyle.size -= 1;
    if (ShapedText(song.title, titleStyle).advance() > tw) {
        titleStyle.size = 28;
        lines = wrapText(song.title, titleStyle, tw);
        while ((lines.size() > 2 || ShapedText(lines[0], titleStyle).advance() > tw ||
                (lines.size() > 1 && ShapedText(lines[1], titleStyle).advance() > tw)) &&
               titleStyle.size > kMinTitle) {
            titleStyle.size -= 1;
            lines = wrapText(song.title, titleStyle, tw);
        }
    }
    const TextStyle composerStyle{Face::BodyItalic, 20, 0};
    const std::string composer = composerLine(song.composer, composerStyle, tw);
    const double lineH = titleStyle.size * 0.98, gap = 4, composerH = 20;
    const double block = lineH * double(lines.size()) + gap + composerH;
    double y = m + (h - block) / 2;
    for (const std::string& line : lines) {
        const ShapedText shaped(line, titleStyle);
        cairo_new_path(cr);
        shaped.addPath(cr, tx, y + titleStyle.size * 0.86);
        setSource(cr, hex(0x0c0606, 0.9));
        cairo_set_line_width(cr, 4);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        setSource(cr, palette::cream);
        cairo_fill(cr);
        y += lineH;
    }
    const ShapedText composerText(composer, composerStyle);
    cairo_new_path(cr);
    composerText.addPath(cr, tx, y + gap + composerH * 0.78);
    setSource(cr, hex(0x0c0606, 0.85));
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    setSource(cr, accent.shade(0.55));
    cairo_fill(cr);
    cairo_new_path(cr);
    card(cr);
    stroke(cr, accent.withAlpha(0.6), 1.5);
}

} // namespace

// Outputs: one cover per song, in song order; rows "+ song=N hue=... accent=... motif=...".
void paintCovers(const Item& item, Outputs& out) {
    const std::map<int, Song> songs = readSongs(out.context().songsFile);
    std::map<int, const Params*> styles;
    for (const Params& row : item.rows)
        styles[row.integer("song")] = &row;
    for (std::size_t k = 0; k < out.count(); ++k) {
        const int number = static_cast<int>(k);
        auto song = songs.find(number);
        if (song == songs.end())
            item.params.fail("song " + std::to_string(number) + " is not in the catalogue");
        auto style = styles.find(number);
        if (style == styles.end()) item.params.fail("no '+ song=" + std::to_string(number) + "' row");
        Canvas canvas = canvasFor(item);
        paintCover(canvas, song->second, *style->second, item.params.number("card-left", 0));
        out.save(k, canvas);
    }
}

} // namespace artgen
