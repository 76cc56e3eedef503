// The pictures that explain the game: how to play, the information page with its two links, and the
// callouts laid over the select screen the first time it opens. Their words come from the recipe.
#include "painters.h"
#include "shared_art.h"
#include "widgets.h"

#include <cmath>

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

const Rgba kPanelFill = hex(0x160f14, 0.96);

// The page frame shared by both full pictures: panel, heading at the top left (the close button sits at
// the top right), and a rule under it. Returns the y where content starts.
double pageFrame(Canvas& canvas, const std::string& title) {
    const double w = canvas.width(), h = canvas.height();
    paintPanel(canvas, 6, 6, w - 12, h - 12, PanelLook{kPanelFill, palette::amber, 28, 3, 1});
    cairo_t* cr = canvas.cr();
    const TextStyle heading{Face::Display, 54, 4};
    const ShapedText shaped(title, heading);
    paintHeading(canvas, title, heading, palette::gold, palette::amber, palette::pink,
                 40 + shaped.ink().width / 2, 56, w * 0.7);
    cairo_move_to(cr, 36, 96);
    cairo_line_to(cr, w - 110, 96);
    sourceLinear(cr, 36, 0, w - 110, 0,
                 {{0, palette::amber.withAlpha(0.8)}, {1, palette::amber.withAlpha(0)}});
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return 112;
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

} // namespace

// Rows: "+ card show=... head=... text=..." in reading order (two columns), then "+ footer text=...".
void paintHowToPlay(const Item& item, Outputs& out) {
    out.expect(1);
    Canvas canvas = canvasFor(item);
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    const double top = pageFrame(canvas, item.params.text("title"));
    const double colW = (w - 36 * 2 - 24) / 2, cardH = 124;
    int index = 0;
    for (const Params& row : item.rows) {
        const std::string kind = row.positionalAt(0);
        if (kind == "footer") {
            drawParagraph(cr, row.text("text"), {Face::BodyBold, 17, 0.3}, 36, h - 62, w - 72, 22,
                          palette::gold, Align::Center);
            continue;
        }
        if (kind != "card") row.fail("how-to-play rows are card or footer");
        const double x = 36 + (index % 2) * (colW + 24), y = top + 4 + (index / 2) * (cardH + 10);
        roundedRect(cr, x, y, colW, cardH, 14);
        setSource(cr, hex(0x2a1c22, 0.8));
        cairo_fill_preserve(cr);
        stroke(cr, palette::amber.withAlpha(0.25), 1.2);
        illustration(canvas, row, x + 50, y + cardH / 2);
        drawText(cr, row.text("head"), {Face::Display, 26, 1.5}, x + 102, y + 24, Align::Left, palette::gold);
        drawParagraph(cr, row.text("text"), {Face::Body, 16.5, 0}, x + 102, y + 40, colW - 114, 20.5,
                      palette::cream);
        ++index;
    }
    out.save(0, canvas);
}

// Rows: "+ para text=..." blocks from the top, then "+ link y=... text=..." labels beside the link buttons.
void paintInformation(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    Canvas canvas = canvasFor(item);
    cairo_t* cr = canvas.cr();
    const double w = canvas.width();
    double y = pageFrame(canvas, p.text("title")) + 6;
    const double textRight = p.number("text-right");
    drawLogo(canvas, w - 190, y + 70, 0.42, true, false);
    for (const Params& row : item.rows) {
        const std::string kind = row.positionalAt(0);
        if (kind == "para") {
            const bool head = row.has("head");
            if (head) {
                drawText(cr, row.text("head"), {Face::Display, 24, 1.5}, 40, y + 12, Align::Left,
                         palette::gold);
                y += 28;
            }
            const double width = row.number("width", textRight - 40);
            y = drawParagraph(cr, row.text("text"), {Face::Body, 16.5, 0}, 40, y, width, 21, palette::cream) +
                10;
        } else if (kind == "link") {
            const double ly = row.number("y");
            roundedRect(cr, 24, ly - 31, w - 24 - 12, 62, 16);
            setSource(cr, hex(0x2a1c22, 0.85));
            cairo_fill_preserve(cr);
            stroke(cr, palette::cyan.withAlpha(0.3), 1.2);
            drawIcon(cr, "link", 60, ly, 26, palette::cyan);
            drawText(cr, row.text("text"),
                     fitStyle(row.text("text"), {Face::BodyBold, 19, 0}, textRight - 90, 30), 86, ly,
                     Align::Left, palette::cream);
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
