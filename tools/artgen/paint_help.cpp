// The pictures that explain the game: how to play, the information page with its two links, and the
// callouts laid over the select screen the first time it opens. Their words come from the recipe.
#include "painters.h"
#include "shared_art.h"
#include "widgets.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

const Rgba kPanelFill = hex(0x160f14);

// Where a full picture's close buttons land, in picture pixels: the title puts its own at 92 % across and
// a third of the picture's height above its middle, the song select at 92 % across and 80 % up the
// window, which at 16:9 is row 211. Both are 76 pixels across at 4:3, less on wider windows.
constexpr double kCloseX = 942, kCloseBottom = 245;

struct Page {
    double x, y, w, h; // the panel
    double contentTop; // below the heading and its rule
};

// The frame shared by both full pictures. They cover the whole window like a background (scaled by its
// width), so the page beneath never shows through: a dimmed room to the edges, and the panel inside the
// rows a 16:9 window keeps (96..672), its heading at the top left; the close button sits on its top
// right corner.
Page pageFrame(Canvas& canvas, const Params& p) {
    const double w = canvas.width(), h = canvas.height();
    paintRoom(canvas, w * 0.5, h * 0.25, 61, 0.7);
    cairo_t* cr = canvas.cr();
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source_rgba(cr, 0.02, 0.01, 0.015, 0.72);
    cairo_fill(cr);
    const std::vector<double> r = p.numbers("panel", 4);
    const Page page{r[0], r[1], r[2], r[3], r[1] + 108};
    dropShadow(
        canvas, [&](cairo_t* c) { roundedRect(c, page.x, page.y, page.w, page.h, 28); }, 10, 16, 0.8);
    paintPanel(canvas, page.x, page.y, page.w, page.h, PanelLook{kPanelFill, palette::amber, 28, 3, 1});
    const std::string title = p.text("title");
    const TextStyle heading{Face::Display, 54, 4};
    const ShapedText shaped(title, heading);
    paintHeading(canvas, title, heading, palette::gold, palette::amber, palette::pink,
                 page.x + 34 + shaped.ink().width / 2, page.y + 50, page.w * 0.7);
    // The rule under the heading fades out before the close button.
    const double ruleY = page.y + 92, ruleRight = kCloseX - 60;
    cairo_move_to(cr, page.x + 30, ruleY);
    cairo_line_to(cr, ruleRight, ruleY);
    sourceLinear(cr, page.x + 30, 0, ruleRight, 0,
                 {{0, palette::amber.withAlpha(0.8)}, {1, palette::amber.withAlpha(0)}});
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return page;
}

void illustration(Canvas& canvas, const Params& row, double cx, double cy) {
    const std::string kind = row.text("show");
    if (kind == "tap" || kind == "drag" || kind == "long") {
        const NoteKind note = kind == "tap"    ? NoteKind::Tap
                              : kind == "drag" ? NoteKind::Drag
                                               : NoteKind::Long;
        if (note == NoteKind::Long) drawBodyStrip(canvas, cx - 13, cy - 44, 26, 44, false);
        drawTargetRing(canvas, note, cx, cy + 6, 62);
        drawNote(canvas, note, cx, cy + 6, 46, 0);
    } else if (kind == "fever") {
        drawFeverEmblem(canvas, cx, cy, 0.9, 0.7, "x3");
    } else if (kind == "gauge") {
        drawLifeGauge(canvas, cx - 34, cy - 6, 68, 12, 0.6);
    } else if (kind == "pause") {
        drawPauseButton(canvas, cx, cy, 22, false);
    } else if (kind == "rank") {
        paintRankLetter(canvas, 'S', cx, cy, 62, false);
    } else {
        row.fail("show= is tap, drag, long, fever, gauge, pause or rank");
    }
}

// One key as it looks on a keyboard: a dark cap with a lighter rim and its name in the middle; answers
// the cap's width, which grows with the name.
double keyCap(cairo_t* cr, const std::string& name, double x, double cy) {
    const TextStyle style{Face::BodyBold, name.size() > 1 ? 14.0 : 17.0, 0.3};
    const double w = std::max(32.0, ShapedText(name, style).ink().width + 22);
    roundedRect(cr, x, cy - 15, w, 30, 6);
    setSource(cr, hex(0x3a2a30));
    cairo_fill_preserve(cr);
    stroke(cr, palette::amber.withAlpha(0.7), 1.4);
    drawText(cr, name, style, x + w / 2, cy, Align::Center, palette::cream);
    return w;
}

// A card the width of two: the lane keys of each lane count on the left, one line a count, and the
// keys of the other actions on the right. "+ keys lanes4=D,F,J,K lanes5=... lanes6=... fever=Shift
// pause=Esc".
void keysCard(cairo_t* cr, const Params& row, double x, double y, double w, double h) {
    roundedRect(cr, x, y, w, h, 14);
    setSource(cr, hex(0x2a1c22));
    cairo_fill_preserve(cr);
    stroke(cr, palette::amber.withAlpha(0.25), 1.2);
    const double lineGap = std::min(38.0, (h - 12) / 3);
    const double first = y + h / 2 - lineGap;
    for (int lanes = 4; lanes <= 6; ++lanes) {
        const double cy = first + (lanes - 4) * lineGap;
        drawText(cr, std::to_string(lanes) + " LANES", {Face::Display, 22, 1.5}, x + 24, cy, Align::Left,
                 palette::gold);
        double kx = x + 130;
        const std::string keys = row.text("lanes" + std::to_string(lanes));
        for (size_t at = 0; at <= keys.size();) {
            const size_t comma = std::min(keys.find(',', at), keys.size());
            kx += keyCap(cr, keys.substr(at, comma - at), kx, cy) + 7;
            at = comma + 1;
        }
    }
    const struct {
        const char* param;
        const char* label;
    } actions[] = {{"fever", "FEVER"}, {"pause", "PAUSE"}};
    const double right = x + w * 0.62;
    for (size_t i = 0; i < 2; ++i) {
        const double cy = y + h / 2 + (double(i) - 0.5) * lineGap * 1.3;
        drawText(cr, actions[i].label, {Face::Display, 22, 1.5}, right, cy, Align::Left, palette::gold);
        keyCap(cr, row.text(actions[i].param), right + 96, cy);
    }
}

} // namespace

// Rows: "+ intro text=..." (a line under the heading), then "+ card show=... head=... text=..." in
// reading order, two columns; "+ keys ..." (keysCard) takes a row of its own.
void paintHowToPlay(const Item& item, Outputs& out) {
    out.expect(1);
    Canvas canvas = canvasFor(item);
    cairo_t* cr = canvas.cr();
    const Page page = pageFrame(canvas, item.params);
    const double left = page.x + 30, gap = 20, colW = (page.w - 60 - gap) / 2;
    // The cards start below where the song select's close button can reach.
    const double top = kCloseBottom + 4, rowGap = 12;
    const double cardH = (page.y + page.h - 30 - top - 2 * rowGap) / 3;
    int index = 0;
    for (const Params& row : item.rows) {
        const std::string kind = row.positionalAt(0);
        if (kind == "intro") {
            drawParagraph(cr, row.text("text"), {Face::BodyBold, 17, 0.3}, left + 4, page.contentTop,
                          kCloseX - 60 - left, 22, palette::gold, Align::Left);
            continue;
        }
        if (kind == "keys") {
            index += index % 2; // from the start of a row
            keysCard(cr, row, left, top + (index / 2) * (cardH + rowGap), page.w - 60, cardH);
            index += 2;
            continue;
        }
        if (kind != "card") row.fail("how-to-play rows are intro, card or keys");
        const double x = left + (index % 2) * (colW + gap), y = top + (index / 2) * (cardH + rowGap);
        roundedRect(cr, x, y, colW, cardH, 14);
        setSource(cr, hex(0x2a1c22));
        cairo_fill_preserve(cr);
        stroke(cr, palette::amber.withAlpha(0.25), 1.2);
        illustration(canvas, row, x + 54, y + cardH / 2);
        drawText(cr, row.text("head"), {Face::Display, 26, 1.5}, x + 108, y + 24, Align::Left, palette::gold);
        drawParagraph(cr, row.text("text"), {Face::Body, 16.5, 0}, x + 108, y + 40, colW - 124, 20.5,
                      palette::cream);
        ++index;
    }
    out.save(0, canvas);
}

// Rows: "+ para text=..." blocks from the top, then "+ link y=... text=..." rows the game's link buttons sit
// on (their centres at x 819, the picture's 80 %, and at the rows' y).
void paintInformation(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    Canvas canvas = canvasFor(item);
    cairo_t* cr = canvas.cr();
    const Page page = pageFrame(canvas, p);
    const double left = page.x + 34;
    double y = page.contentTop;
    const double textRight = p.number("text-right");
    drawLogo(canvas, (textRight + page.x + page.w) / 2, y + 76, 0.44, true, false);
    // The link rows keep the same margin to the panel's rim on both sides.
    const double rowLeft = page.x + 24, rowRight = page.x + page.w - 24;
    for (const Params& row : item.rows) {
        const std::string kind = row.positionalAt(0);
        if (kind == "para") {
            if (row.has("head")) {
                drawText(cr, row.text("head"), {Face::Display, 24, 1.5}, left, y + 12, Align::Left,
                         palette::gold);
                y += 28;
            }
            y = drawParagraph(cr, row.text("text"), {Face::Body, 16.5, 0}, left, y, textRight - left, 21,
                              palette::cream) +
                10;
        } else if (kind == "link") {
            const double ly = row.number("y");
            roundedRect(cr, rowLeft, ly - 30, rowRight - rowLeft, 60, 16);
            setSource(cr, hex(0x2a1c22));
            cairo_fill_preserve(cr);
            stroke(cr, palette::cyan.withAlpha(0.3), 1.2);
            drawIcon(cr, "link", rowLeft + 34, ly, 26, palette::cyan);
            const double textLeft = rowLeft + 62, textMax = p.number("link-text-right") - textLeft;
            drawText(cr, row.text("text"), fitStyle(row.text("text"), {Face::BodyBold, 19, 0}, textMax, 30),
                     textLeft, ly, Align::Left, palette::cream);
        } else {
            row.fail("information rows are para or link");
        }
    }
    out.save(0, canvas);
}

// Rows draw the pieces of a callout: "+ box x,y,w,h head=... text=...", "+ ring cx,cy,r",
// "+ frame x,y,w,h", "+ arrow x1,y1,x2,y2" and "+ spin x,y1,y2" (a two-headed vertical arrow).
void paintCallout(const Item& item, Outputs& out) {
    out.expect(1);
    Canvas canvas = canvasFor(item);
    cairo_t* cr = canvas.cr();
    const Rgba accent = item.params.colour("accent", palette::cyan);
    const auto head = [&](double x, double y, double angle) {
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 14 * std::cos(angle - 0.45), y - 14 * std::sin(angle - 0.45));
        cairo_line_to(cr, x - 14 * std::cos(angle + 0.45), y - 14 * std::sin(angle + 0.45));
        cairo_close_path(cr);
    };
    for (const Params& row : item.rows) {
        const std::string kind = row.positionalAt(0);
        if (kind == "box") {
            const std::vector<double> r = row.numbers("rect", 4);
            paintPanel(canvas, r[0], r[1], r[2], r[3], PanelLook{kPanelFill, accent, 16, 2.5, 1});
            drawText(cr, row.text("head"), {Face::Display, 24, 1.5}, r[0] + 16, r[1] + 22, Align::Left,
                     palette::gold);
            drawParagraph(cr, row.text("text"), {Face::Body, 16, 0}, r[0] + 16, r[1] + 38, r[2] - 32, 19.5,
                          palette::cream);
        } else if (kind == "ring") {
            const std::vector<double> r = row.numbers("at", 3);
            neon(
                canvas,
                [&](cairo_t* c) {
                    const int dashes = 24;
                    for (int i = 0; i < dashes; ++i) {
                        cairo_new_sub_path(c);
                        cairo_arc(c, r[0], r[1], r[2], i * 2 * kPi / dashes, (i + 0.6) * 2 * kPi / dashes);
                    }
                },
                Neon{accent, 3, 4, 1, false});
        } else if (kind == "frame") {
            const std::vector<double> r = row.numbers("rect", 4);
            neon(
                canvas, [&](cairo_t* c) { roundedRect(c, r[0], r[1], r[2], r[3], 14); },
                Neon{accent, 3, 4, 1, false});
        } else if (kind == "arrow") {
            const std::vector<double> a = row.numbers("from-to", 4);
            const double angle = std::atan2(a[3] - a[1], a[2] - a[0]);
            neon(
                canvas,
                [&](cairo_t* c) {
                    cairo_move_to(c, a[0], a[1]);
                    cairo_line_to(c, a[2] - 8 * std::cos(angle), a[3] - 8 * std::sin(angle));
                },
                Neon{accent, 3.5, 4, 1, false});
            head(a[2], a[3], angle);
            setSource(cr, accent.shade(0.4));
            cairo_fill(cr);
        } else if (kind == "spin") {
            const std::vector<double> a = row.numbers("at", 3);
            neon(
                canvas,
                [&](cairo_t* c) {
                    cairo_move_to(c, a[0], a[1] + 10);
                    cairo_curve_to(c, a[0] + 26, a[1] + (a[2] - a[1]) * 0.3, a[0] + 26,
                                   a[1] + (a[2] - a[1]) * 0.7, a[0], a[2] - 10);
                },
                Neon{accent, 3.5, 4, 1, false});
            head(a[0], a[1], -kPi / 2 - 0.5);
            head(a[0], a[2], kPi / 2 + 0.5);
            setSource(cr, accent.shade(0.4));
            cairo_fill(cr);
        } else {
            row.fail("callout rows are box, ring, frame, arrow or spin");
        }
    }
    out.save(0, canvas);
}

} // namespace artgen
