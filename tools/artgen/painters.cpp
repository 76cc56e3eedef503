// Recipe names to painters, building a whole recipe, and the shared widget families (buttons, labels,
// headings, digit strips, rank letters, judgment pop-ups) whose recipes are plain tables.
#include "painters.h"

#include "widgets.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace artgen {

// Turns a recipe file into PNG files. buildRecipe takes the items one by one, finds the painter by
// name, and passes it the item with an Outputs object, which refers to the item and the build
// context without owning them. A painter with a fixed number of images calls expect before
// drawing, so a wrong line fails before a file is written; it then draws on canvases from
// canvasFor and saves them by index. Afterwards buildRecipe checks that the images were written
// and the keys read. The painters here mostly turn keys into look settings and leave the drawing
// to the shared widgets.
void Outputs::expect(std::size_t n) const {
    if (count() != n)
        item_.params.fail(item_.painter + " makes " + std::to_string(n) + " images, the line names " +
                          std::to_string(count()));
}

void Outputs::save(std::size_t index, const Canvas& canvas) {
    // An index past the listed outputs throws from at(). Output names may contain subfolders,
    // which are created as needed.
    const std::filesystem::path path = std::filesystem::path(context_.outDir) / item_.outputs.at(index);
    std::filesystem::create_directories(path.parent_path());
    canvas.savePng(path.string());
    // Counts saves, not distinct indices, so a painter must save each index once for buildRecipe's
    // check to mean anything.
    ++written_;
}

Painter findPainter(const std::string& name, const Params& where) {
    // Built on the first call and kept. A new painter needs a row here as well as its declaration
    // in painters.h.
    static const std::map<std::string, Painter> painters = {
        {"button", paintButtonPair},
        {"button-single", paintButtonSingle},
        {"label", paintLabelPair},
        {"label-single", paintLabelSingle},
        {"heading", paintHeadingImage},
        {"digits", paintDigits},
        {"rank", paintRank},
        {"judgment", paintJudgment},
        {"splash", paintSplash},
        {"title-background", paintTitleBackground},
        {"title-logo", paintTitleLogo},
        {"options-background", paintOptionsBackground},
        {"select-background", paintSelectBackground},
        {"result-background", paintResultBackground},
        {"dim", paintDim},
        {"light", paintLight},
        {"panel", paintPanelImage},
        {"rule", paintRule},
        {"info-panel", paintInfoPanel},
        {"record", paintRecord},
        {"dial", paintDial},
        {"mode-arc", paintModeArc},
        {"jog", paintJog},
        {"arrow", paintArrowPair},
        {"slider-track", paintSliderTrack},
        {"slider-fill", paintSliderFill},
        {"knob", paintKnob},
        {"level-label", paintLevelLabelPair},
        {"play-background", paintPlayBackground},
        {"judgment-line", paintJudgmentLine},
        {"atlas", paintAtlas},
        {"how-to-play", paintHowToPlay},
        {"information", paintInformation},
        {"callout", paintCallout},
        {"covers", paintCovers},
    };
    auto it = painters.find(name);
    // Relies on fail throwing: the line after it would otherwise read through the end iterator.
    if (it == painters.end()) where.fail("no painter called '" + name + "'");
    return it->second;
}

void buildRecipe(const std::string& recipePath, const BuildContext& context) {
    for (const Item& item : readRecipe(recipePath)) {
        Outputs outputs(item, context);
        findPainter(item.painter, item.params)(item, outputs);
        // Catches a painter that returns early, for instance a dial line naming 13 images of which
        // 12 were saved.
        if (outputs.written() != outputs.count())
            item.params.fail(item.painter + " wrote " + std::to_string(outputs.written()) + " of " +
                             std::to_string(outputs.count()) + " images");
        // Must follow the painter, since keys count as used once it has read them. A key that is
        // skipped on the path taken, such as backing-blur= without backing=, is reported, just
        // like a misspelt one.
        item.params.checkAllUsed();
        for (const Params& row : item.rows)
            row.checkAllUsed();
    }
}

Canvas canvasFor(const Item& item) {
    const int w = item.params.integer("w"), h = item.params.integer("h");
    // The largest texture every phone GPU takes.
    constexpr int kMaxSide = 4096;
    // Checked before the canvas is created: 4096 passes, 0 and 4097 do not.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) item.params.fail("image size out of range");
    return Canvas(w, h);
}

// Outputs: normal (_off), pressed (_on).
void paintButtonPair(const Item& item, Outputs& out) {
    out.expect(2);
    // Read once for both images, so they differ in nothing but the pressed state.
    const ButtonLook look = buttonLookFrom(item.params);
    for (int pressed = 0; pressed < 2; ++pressed) {
        Canvas canvas = canvasFor(item);
        paintButton(canvas, look, pressed == 1);
        out.save(pressed, canvas);
    }
}

// A button that the game shows in one look only.
void paintButtonSingle(const Item& item, Outputs& out) {
    out.expect(1);
    Canvas canvas = canvasFor(item);
    paintButton(canvas, buttonLookFrom(item.params), false);
    out.save(0, canvas);
}

// Outputs: unlit (_off), lit (_on).
void paintLabelPair(const Item& item, Outputs& out) {
    out.expect(2);
    const LabelLook look = labelLookFrom(item.params, item.params.integer("h"));
    for (int lit = 0; lit < 2; ++lit) {
        Canvas canvas = canvasFor(item);
        paintLabel(canvas, look, lit == 1);
        out.save(lit, canvas);
    }
}

void paintLabelSingle(const Item& item, Outputs& out) {
    out.expect(1);
    const LabelLook look = labelLookFrom(item.params, item.params.integer("h"));
    Canvas canvas = canvasFor(item);
    // Lit unless the recipe says otherwise; a value other than 1 gives the unlit look.
    paintLabel(canvas, look, item.params.integer("lit", 1) == 1);
    out.save(0, canvas);
}

void paintHeadingImage(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    const int w = p.integer("w"), h = p.integer("h");
    Canvas canvas = canvasFor(item);
    const Rgba top = p.colour("top", palette::gold), bottom = p.colour("bottom", palette::amber);
    // Defaults scale with the image: at 400 x 100 the size is 72, and the text is given 360 pixels
    // of width about the centre.
    paintHeading(canvas, p.text("text"),
                 {parseFace(p.text("font", "display")), p.number("size", h * 0.72), p.number("tracking", 3)},
                 top, bottom, p.colour("glow", palette::pink), w / 2.0, h / 2.0, w * 0.9);
    // Done last, so that a glow reaching the border fades out there instead of ending in a hard
    // line.
    canvas.featherEdges(8);
    out.save(0, canvas);
}

namespace {

// A dark halo under bright glyphs, so that they still read where something bright passes behind them (a
// long note's ribbon under the combo and the judgment word): the silhouette of `ink` in the recipe's
// backing= colour, blurred by backing-blur= and laid down twice for a solid core. cells > 1 keeps the halo
// off the borders of that many equal cells, which the game cuts apart.
void paintBacking(Canvas& canvas, const Canvas& ink, const Params& p, int cells = 1) {
    if (!p.has("backing")) return;
    Canvas halo(canvas.width(), canvas.height());
    setSource(halo.cr(), p.colour("backing"));
    // Uses only the alpha of ink as a stencil, so the halo takes the backing colour whatever
    // colours the glyphs have.
    cairo_mask_surface(halo.cr(), ink.surface(), 0, 0);
    halo.blur(p.number("backing-blur", canvas.height() * 0.06));
    if (cells > 1) {
        // With ten cells of 100 pixels, clear is 4, which empties a strip 8 wide over each border;
        // narrow cells still get 2 pixels on either side. This has to come after the blur, which
        // is what spreads the halo across the borders.
        const double cell = canvas.width() / double(cells), clear = std::max(2.0, cell * 0.04);
        cairo_set_operator(halo.cr(), CAIRO_OPERATOR_CLEAR);
        for (int i = 0; i <= cells; ++i)
            cairo_rectangle(halo.cr(), i * cell - clear, 0, 2 * clear, canvas.height());
        cairo_fill(halo.cr());
    }
    // The second pass strengthens the halo: an alpha of 0.5 becomes 0.75, while full and empty
    // areas stay as they are.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_set_source_surface(canvas.cr(), halo.surface(), 0, 0);
        cairo_paint(canvas.cr());
    }
}

} // namespace

void paintDigits(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    const int w = p.integer("w"), h = p.integer("h");
    // The game cuts the strip into equal cells, so 640 passes with cells of 64 and 645 is refused.
    if (w % 10 != 0) p.fail("a digit strip's width must divide into ten cells");
    DigitLook look;
    look.style = {parseFace(p.text("font", "display")), p.number("size", h * 0.9), 0};
    look.top = p.colour("top", palette::cream);
    // Falls back to the top colour, which must therefore be set first; a recipe that gives top=
    // alone gets flat digits.
    look.bottom = p.colour("bottom", look.top);
    look.edge = p.colour("edge", hex(0x120a08, 0.85));
    look.edgeWidth = p.number("edge-width", 2);
    look.glow = p.colour("glow", hex(0, 0));
    look.glyphWidth = p.number("glyph-width", 0);
    look.stretchY = p.number("stretch-y", 1);
    Canvas canvas = canvasFor(item);
    if (p.has("backing")) {
        DigitLook bare = look;
        // The glow is switched off for the stencil, so the halo follows the digits' shapes and not
        // the wider glow around them.
        bare.glow = hex(0, 0);
        Canvas ink = canvasFor(item);
        paintDigitStrip(ink, bare);
        paintBacking(canvas, ink, p, 10);
    }
    // Comes after the backing so that the digits lie on top of it.
    paintDigitStrip(canvas, look);
    out.save(0, canvas);
}

void paintRank(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    const int w = p.integer("w"), h = p.integer("h");
    const std::string letter = p.text("letter");
    // Counts bytes, so a letter outside ASCII in UTF-8 is refused too.
    if (letter.size() != 1) p.fail("letter= takes one letter");
    Canvas canvas = canvasFor(item);
    paintRankLetter(canvas, letter[0], w / 2.0, h / 2.0, std::min(w, h) * 0.94, p.integer("ring", 0) == 1);
    out.save(0, canvas);
}

// The grade that pops up over the field: neon word, with a starburst behind the best grade.
void paintJudgment(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    const int w = p.integer("w"), h = p.integer("h");
    Canvas canvas = canvasFor(item);
    const Rgba colour = p.colour("colour");
    cairo_t* cr = canvas.cr();
    if (p.integer("burst", 0) == 1) {
        lightPool(cr, w / 2.0, h / 2.0, w * 0.45, colour.withAlpha(0.45), 0.3);
        // The fixed seed gives the same stars on every build. Height and size are drawn in turn
        // from one sequence, so an extra call in the loop would shift the stars that follow.
        Random rnd(7);
        for (int i = 0; i < 9; ++i) {
            // Stars are evenly spaced from 0.08 to 0.92 of the width, with the fifth in the
            // middle; only their height and size vary.
            const double x = w * (0.08 + 0.84 * i / 8.0), y = h * rnd.range(0.15, 0.85);
            sparklePath(cr, x, y, h * rnd.range(0.08, 0.16), 0.22);
            setSource(cr, i % 2 ? palette::cream : colour.shade(0.4));
            cairo_fill(cr);
        }
    }
    const TextStyle style{Face::Display, p.number("size", h * 0.78), p.number("tracking", 4)};
    if (p.has("backing")) {
        // The stencil uses the same text, style and width limit as the final heading below, so the
        // halo sits exactly under the word; its glow is made fully transparent.
        Canvas ink = canvasFor(item);
        paintHeading(ink, p.text("text"), style, colour, colour, colour.withAlpha(0), w / 2.0, h / 2.0,
                     w * 0.86);
        paintBacking(canvas, ink, p);
    }
    paintHeading(canvas, p.text("text"), style, colour.shade(0.6), colour, colour, w / 2.0, h / 2.0,
                 w * 0.86);
    canvas.featherEdges(8);
    out.save(0, canvas);
}

} // namespace artgen
