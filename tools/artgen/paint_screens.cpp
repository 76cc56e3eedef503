// Backgrounds and framing pieces: start-up picture, title, options, select deck, result stage, the dimmer,
// the header light, glass panels, the result rule and the song-information panel.
#include "painters.h"
#include "shared_art.h"
#include "widgets.h"

#include <cmath>

namespace artgen {

namespace {

// Radians, as std::cos, std::sin and cairo_rotate expect; it spaces the strobe dots round the
// select deck's platter.
constexpr double kPi = 3.14159265358979323846;

// Two neon sign lines: the game's name, then a keyboard of tubes.
void logoPaths(Canvas& canvas, double cx, double cy, double scale, bool lit) {
    // Every length below is multiplied by scale, so the sign keeps its proportions at any size. cx
    // and cy are the centre the two lines are arranged around.
    const TextStyle script{Face::Script, 124 * scale, 0};
    const ShapedText vinyl("Vinyl", script), keys("Keys", script);
    const double gap = 26 * scale;
    // The two words are centred as a pair: their ink widths and the gap are added up, and left is
    // where that run starts so that its middle falls on cx.
    const double total = vinyl.ink().width + gap + keys.ink().width;
    const double left = cx - total / 2, textCy = cy - 26 * scale;
    const auto vinylPath = [&](cairo_t* c) { addTextPathCentered(c, vinyl, left, textCy, Align::Left); };
    const auto keysPath = [&](cairo_t* c) {
        addTextPathCentered(c, keys, left + vinyl.ink().width + gap, textCy + 4 * scale, Align::Left);
    };
    // The keyboard starts 58 units below cy and the words are centred 26 above it, so the two
    // lines stay apart at any scale.
    const double kw = 430 * scale, kh = 44 * scale, kx = cx - kw / 2, ky = cy + 58 * scale;
    const int whites = 14;
    const auto keyboardPath = [&](cairo_t* c) {
        roundedRect(c, kx, ky, kw, kh, 6 * scale);
        // Thirteen dividers make fourteen white keys. They start at 0.55 of the height, where the
        // black keys end, so no line runs through a black key.
        for (int i = 1; i < whites; ++i) {
            cairo_move_to(c, kx + kw * i / whites, ky + kh * 0.55);
            cairo_line_to(c, kx + kw * i / whites, ky + kh);
        }
        // A black key straddles the boundary between white keys i and i + 1. In each run of seven
        // there is none after the third (E to F) or the seventh (B to C), so i = 2, 6 and 9 are
        // skipped and ten remain. The -0.3 offset is half the 0.6 key width, which centres the key
        // on the boundary.
        for (int i = 0; i < whites - 1; ++i) {
            if (i % 7 == 2 || i % 7 == 6) continue;
            const double bx = kx + kw * (i + 1) / whites - kw / whites * 0.3;
            roundedRect(c, bx, ky, kw / whites * 0.6, kh * 0.55, 2 * scale);
        }
    };
    cairo_t* cr = canvas.cr();
    // The lit sign is only the glowing tubes, built from the same paths as the unlit one. Drawn at
    // the same centre and scale, the light therefore falls exactly on the glass.
    if (lit) {
        neon(canvas, vinylPath, Neon{palette::pink, 5 * scale, 14 * scale, 1.1, true});
        neon(canvas, keysPath, Neon{palette::cyan, 5 * scale, 14 * scale, 1.1, true});
        neon(canvas, keyboardPath, Neon{palette::amber, 3.2 * scale, 8 * scale, 1, false});
        return;
    }
    // Unlit glass tubes: darker than the board around them, with a faint reflection along their top.
    const std::vector<std::pair<Shape, Rgba>> parts = {{vinylPath, palette::pink}, {keysPath, palette::cyan}};
    for (const auto& [path, colour] : parts) {
        dropShadow(canvas, path, 4 * scale, 3 * scale, 0.8);
        cairo_new_path(cr);
        path(cr);
        setSource(cr, colour.mix(hex(0x2c2228), 0.8));
        // The fill keeps the path, because the reflection is stroked along the same outline.
        cairo_fill_preserve(cr);
        stroke(cr, colour.mix(hex(0x7a6a70), 0.7).withAlpha(0.7), 1.6 * scale);
    }
    cairo_new_path(cr);
    keyboardPath(cr);
    stroke(cr, palette::amber.mix(hex(0x4a3a30), 0.75), 3.2 * scale);
}

} // namespace

// The shared backdrop, built from back to front: planks, seams, darkening, lamp light, blurred
// lights, vignette. brightness scales only the lamp's opacity, so 1.3 gives 0.286 and 0.8 gives
// 0.176; the wood and the small lights don't change with it.
void paintRoom(Canvas& canvas, double lightX, double lightY, unsigned seed, double brightness) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    woodGrain(cr, 0, 0, w, h, hex(0x1c1210), seed);
    // Plank seams every 128 units from the left edge: a dark gap 2 wide, then a faint highlight 1
    // wide on its right.
    for (double x = 0; x < w; x += 128) {
        cairo_rectangle(cr, x, 0, 2, h);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill(cr);
        cairo_rectangle(cr, x + 2, 0, 1, h);
        cairo_set_source_rgba(cr, 1, 0.8, 0.6, 0.04);
        cairo_fill(cr);
    }
    // The darkening goes on before the lamp and the small lights, so it mutes the wood without
    // dulling them.
    cairo_rectangle(cr, 0, 0, w, h);
    sourceLinear(cr, 0, 0, 0, h,
                 {{0, hex(0x120b10, 0.55)}, {0.6, hex(0x0a0607, 0.72)}, {1, hex(0x050303, 0.9)}});
    cairo_fill(cr);
    lightPool(cr, lightX, lightY, w * 0.55, palette::amber.withAlpha(0.22 * brightness), 0.8);
    bokeh(canvas, 0, 0, w, h * 0.55, 26, {palette::amber, palette::pink, palette::cyan, palette::gold},
          seed + 1, w * 0.03);
    // Vignette.
    cairo_rectangle(cr, 0, 0, w, h);
    // Clear inside a radius of 0.45 h, then darker outwards. At 1024 by 768 the fade runs from
    // 345.6 to 768, so a corner, 640 from the centre, gets about 0.42 black rather than the full
    // 0.6.
    sourceRadial(cr, w / 2, h / 2, h * 0.45, w * 0.75, {{0, Rgba{0, 0, 0, 0}}, {1, Rgba{0, 0, 0, 0.6}}});
    cairo_fill(cr);
}

// lit and board are independent, which lets callers split the sign into layers: the board with
// unlit tubes, then the light with no board to cover what lies beneath.
void drawLogo(Canvas& canvas, double cx, double cy, double scale, bool lit, bool board) {
    cairo_t* cr = canvas.cr();
    if (board) {
        const double bw = 600 * scale, bh = 270 * scale;
        const auto plate = [&](cairo_t* c) { roundedRect(c, cx - bw / 2, cy - bh / 2, bw, bh, 26 * scale); };
        dropShadow(canvas, plate, 8 * scale, 10 * scale, 0.8);
        cairo_new_path(cr);
        plate(cr);
        fillLinear(cr, 0, cy - bh / 2, 0, cy + bh / 2, {{0, hex(0x241a1d)}, {1, hex(0x110c0e)}});
        stroke(cr, hex(0x4a3a3c), 2 * scale);
        // One screw in each corner: i % 2 picks left or right and i / 2 picks top or bottom, so i
        // = 1 is the top right. At scale 1 they sit 282 across and 117 up or down from the centre,
        // 18 in from the edges.
        for (int i = 0; i < 4; ++i) {
            const double sx = cx + (i % 2 ? 1 : -1) * (bw / 2 - 18 * scale);
            const double sy = cy + (i / 2 ? 1 : -1) * (bh / 2 - 18 * scale);
            circlePath(cr, sx, sy, 5 * scale);
            fillRadial(cr, sx - 1.5 * scale, sy - 1.5 * scale, 0, 6 * scale,
                       {{0, hex(0xd8c0a0)}, {1, hex(0x5a4a3c)}});
            // Drops the finished screw's path, so the next circle starts afresh and isn't joined
            // to it.
            cairo_new_path(cr);
        }
    }
    logoPaths(canvas, cx, cy, scale, lit);
}

void paintSplash(const Item& item, Outputs& out) {
    // The number given to expect matches the pictures saved below, here and in the other painters;
    // change the two together.
    out.expect(1);
    Canvas canvas = canvasFor(item);
    const double w = canvas.width(), h = canvas.height();
    cairo_t* cr = canvas.cr();
    paintRoom(canvas, w * 0.3, h * 0.35, 11, 1.3);
    // A record rising behind the sign like a sun.
    vinylDisc(canvas, w * 0.5, h * 1.02, h * 0.62, Vinyl{palette::amber, palette::pink, 0.3, true, true});
    // Shades the lower 45% over the record, from nothing to 0.55 black, so the disc sinks into the
    // dark at the bottom. The record's top edge is at 0.40 h, above where the shade starts.
    cairo_rectangle(cr, 0, h * 0.55, w, h * 0.45);
    sourceLinear(cr, 0, h * 0.55, 0, h, {{0, Rgba{0, 0, 0, 0}}, {1, Rgba{0, 0, 0, 0.55}}});
    cairo_fill(cr);
    // The unlit sign with its board has to come first. The second call repeats the position and
    // scale and adds the light on top; in the other order the board would cover the glow.
    drawLogo(canvas, w * 0.5, h * 0.36, 1.05, false, true);
    drawLogo(canvas, w * 0.5, h * 0.36, 1.05, true, false);
    drawText(cr, item.params.text("tagline"), {Face::BodyItalic, 28, 0.5}, w * 0.5, h * 0.66, Align::Center,
             palette::cream);
    out.save(0, canvas);
}

// The title's scenery. The picture is scaled by the window's width while the sign and the buttons follow
// its height, so on wider windows its top and bottom are cropped (to rows 96..672 at 16:9) and the buttons
// climb up it: the desk edge runs above the highest they reach, and nothing is cut at the sides.
void paintTitleBackground(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    Canvas canvas = canvasFor(item);
    const double w = canvas.width(), h = canvas.height();
    cairo_t* cr = canvas.cr();
    paintRoom(canvas, w * 0.36, h * 0.3, 21, 1.2);
    // The desk top the record player stands on, with a neon strip along its front edge.
    const double desk = p.number("desk");
    // The desk covers the room from y = desk down to the bottom edge. The crate and the record
    // player are both placed upwards from this same value, so moving it moves them too.
    woodGrain(cr, 0, desk, w, h - desk, palette::walnut, 22);
    cairo_rectangle(cr, 0, desk, w, h - desk);
    sourceLinear(cr, 0, desk, 0, h,
                 {{0, Rgba{1, 0.8, 0.5, 0.10}}, {0.2, Rgba{0, 0, 0, 0.25}}, {1, Rgba{0, 0, 0, 0.7}}});
    cairo_fill(cr);
    neon(
        canvas,
        [&](cairo_t* c) {
            cairo_move_to(c, 0, desk);
            cairo_line_to(c, w, desk);
        },
        Neon{palette::pink, 3, 10, 0.9, false});
    // A crate of record sleeves on the desk under the sign, its box standing on the desk edge.
    const std::vector<double> crate = p.numbers("crate", 3);
    {
        // The crate is given as left edge, width and height. The box takes the lower 60% of that
        // height and ends on the desk: with a height of 100 it starts 60 above the desk edge.
        const double cx0 = crate[0], cw = crate[1], ch = crate[2];
        const double boxTop = desk - ch * 0.6, boxH = ch * 0.6;
        // A fixed seed gives the same sleeves on each run. Each sleeve draws its tilt, then its
        // hue, then its raise, so adding or reordering a draw changes the sleeves after it as
        // well.
        Random rnd(24);
        const int sleeves = 7;
        const double side = ch * 0.9;
        // Centres are spread so that the first sleeve's left side meets the crate's left edge and
        // the last one's right side meets its right edge, before tilting. The division by sleeves
        // - 1 needs at least two sleeves.
        for (int i = 0; i < sleeves; ++i) {
            // Sleeves leaning back in a row, each showing the top of its cover art.
            const double x = cx0 + (cw - side) * i / (sleeves - 1) + side / 2;
            const double tilt = rnd.range(-0.08, 0.08);
            const Rgba sleeve = hsv(rnd.range(0, 360), 0.65, 0.55);
            cairo_save(cr);
            // The origin moves to the sleeve's bottom middle, inside the box, so the tilt of up to
            // 0.08 radians (about 4.6 degrees) turns it about its foot. For a crate height of 100
            // the foot is 6 above the desk and the top 96 to 104 above it, before tilting.
            cairo_translate(cr, x, boxTop + boxH * 0.9);
            cairo_rotate(cr, tilt);
            // Unlike the other shapes here, this one draws a random raise each time it is called.
            // It is called once per sleeve, and the fill and outline share that path; a second
            // call would give a different height.
            const auto cover = [&](cairo_t* c) {
                roundedRect(c, -side / 2, -side - rnd.range(0, 8), side, side, 4);
            };
            cover(cr);
            fillLinear(cr, 0, -side, 0, 0, {{0, sleeve.shade(0.2)}, {1, sleeve.shade(-0.55)}});
            stroke(cr, Rgba{0, 0, 0, 0.5}, 1.5);
            circlePath(cr, 0, -side * 0.62, side * 0.26);
            stroke(cr, sleeve.shade(0.45).withAlpha(0.6), 3);
            cairo_restore(cr);
        }
        const auto box = [&](cairo_t* c) { roundedRect(c, cx0 - 8, boxTop, cw + 16, boxH, 8); };
        // The box is painted after the sleeves and hides their lower parts. It reaches 8 units
        // past the crate's width on each side.
        dropShadow(canvas, box, 6, 6, 0.7);
        // The grain is laid over a rectangle, so the rounded box clips it. cairo_clip uses up the
        // path, and the restore lifts the clip, so the shape is built again for an outline that
        // isn't cut in half.
        cairo_save(cr);
        box(cr);
        cairo_clip(cr);
        woodGrain(cr, cx0 - 8, boxTop, cw + 16, boxH, palette::walnutLight.shade(-0.15), 25);
        cairo_restore(cr);
        box(cr);
        stroke(cr, palette::brass.withAlpha(0.4), 1.5);
        // A brass name plate with engraved letters, readable at the smallest window.
        const std::string label = p.text("crate-label");
        const TextStyle style{Face::Display, boxH * 0.36, 2.5};
        const ShapedText shaped(label, style);
        // The plate's width follows the label's measured ink plus half the box height, so a longer
        // label makes a wider plate; it isn't held to the crate's width.
        const double plateW = shaped.ink().width + boxH * 0.5, plateH = boxH * 0.56;
        const double plateX = cx0 + cw / 2 - plateW / 2, plateY = boxTop + (boxH - plateH) / 2;
        const auto plate = [&](cairo_t* c) { roundedRect(c, plateX, plateY, plateW, plateH, 4); };
        dropShadow(canvas, plate, 1.5, 1.5, 0.6);
        cairo_new_path(cr);
        plate(cr);
        fillLinear(cr, 0, plateY, 0, plateY + plateH,
                   {{0, palette::brass.shade(0.35)}, {0.5, palette::brass}, {1, palette::brass.shade(-0.3)}});
        stroke(cr, palette::brass.shade(-0.55), 1.2);
        // The pale copy lies 0.8 lower and the dark letters go over it, leaving a thin bright
        // lower edge that makes them look cut into the brass.
        drawText(cr, label, style, cx0 + cw / 2, plateY + plateH / 2 + 0.8, Align::Center,
                 Rgba{1, 0.95, 0.85, 0.45});
        drawText(cr, label, style, cx0 + cw / 2, plateY + plateH / 2, Align::Center, hex(0x24150c));
    }
    // Record player on the right, whole at every width, standing on the desk.
    const std::vector<double> player = p.numbers("player", 3);
    // Given as left edge, width and height; the top is worked out from the desk, so the player
    // stands on it.
    const double px = player[0], pw = player[1], ph = player[2], py = desk - ph;
    const auto plinth = [&](cairo_t* c) { roundedRect(c, px, py, pw, ph, 24); };
    dropShadow(canvas, plinth, 10, 14, 0.8);
    cairo_save(cr);
    plinth(cr);
    cairo_clip(cr);
    woodGrain(cr, px, py, pw, ph, palette::walnutLight.shade(-0.3), 23);
    cairo_restore(cr);
    plinth(cr);
    stroke(cr, palette::brass.withAlpha(0.5), 2);
    // The radius is limited by both height and width to leave room for the arm. A player 400 by
    // 200 gives min(84, 136) = 84. The platter drawn next is 4% larger, so a metal rim shows round
    // the record.
    const double rr = std::min(ph * 0.42, pw * 0.34), rx = px + 18 + rr * 1.06, ry = py + ph * 0.5;
    circlePath(cr, rx, ry, rr * 1.04);
    fillLinear(cr, rx - rr, ry - rr, rx + rr, ry + rr,
               {{0, hex(0xb8b0a8)}, {0.5, hex(0x4a4440)}, {1, hex(0x9a928a)}});
    cairo_new_path(cr);
    vinylDisc(canvas, rx, ry, rr, Vinyl{palette::pink, palette::violet, 0.33, true, true});
    // Tonearm resting on the record, its base in the plinth's free corner.
    const double bx = px + pw - 36, by = py + 40;
    circlePath(cr, bx, by, 20);
    fillRadial(cr, bx - 6, by - 6, 0, 24, {{0, hex(0xe0d6c8)}, {1, hex(0x6a6258)}});
    cairo_new_path(cr);
    // From the pivot down to an elbow, then left onto the record. The end lies 0.55 rr right of
    // and 0.45 rr below the centre, about 0.71 rr away, so it is well inside the disc's edge.
    cairo_move_to(cr, bx, by);
    cairo_line_to(cr, bx - 4, ry + rr * 0.55);
    cairo_line_to(cr, rx + rr * 0.55, ry + rr * 0.45);
    setSource(cr, hex(0xd8d0c4));
    cairo_set_line_width(cr, 7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    roundedRect(cr, rx + rr * 0.55 - 14, ry + rr * 0.45 - 8, 28, 20, 4);
    setSource(cr, hex(0x2a2626));
    cairo_fill(cr);
    // Speed buttons along the plinth's front, under the arm.
    for (int i = 0; i < 2; ++i) {
        // The first button is the right-hand one and the second is 30 units to its left. The first
        // has the bright lamp; the second's is faint.
        const double sx = bx - 12 - i * 30, sy = py + ph - 26;
        roundedRect(cr, sx - 11, sy - 6, 22, 12, 4);
        fillLinear(cr, 0, sy - 6, 0, sy + 6, {{0, hex(0xd8d0c4)}, {1, hex(0x5a544c)}});
        // Clears the button's outline, or filling the lamp would paint the button in the lamp's
        // colour too.
        cairo_new_path(cr);
        circlePath(cr, sx, sy - 12, 2.2);
        setSource(cr, i == 0 ? palette::mint : palette::amber.withAlpha(0.35));
        cairo_fill(cr);
    }
    out.save(0, canvas);
}

// Outputs: the unlit sign on its board, then the light alone.
void paintTitleLogo(const Item& item, Outputs& out) {
    out.expect(2);
    for (int lit = 0; lit < 2; ++lit) {
        Canvas canvas = canvasFor(item);
        // At 640 wide the scale is 1 and the 600-wide board leaves 20 on each side. Both pictures
        // use the same size, centre and scale, so the light can be laid straight over the unlit
        // sign.
        const double scale = canvas.width() / 640.0;
        drawLogo(canvas, canvas.width() / 2.0, canvas.height() / 2.0, scale, lit == 1, lit == 0);
        out.save(lit, canvas);
    }
}

void paintOptionsBackground(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    Canvas canvas = canvasFor(item);
    paintRoom(canvas, canvas.width() * 0.5, canvas.height() * 0.2, 31, 0.8);
    const std::vector<double> r = p.numbers("panel", 4);
    // The panel's four numbers are x, y, width and height; it is painted over the finished room.
    paintPanel(canvas, r[0], r[1], r[2], r[3], PanelLook{hex(0x1a1216, 0.9), palette::amber, 28, 3, 1});
    out.save(0, canvas);
}

void paintSelectBackground(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    Canvas canvas = canvasFor(item);
    const double w = canvas.width(), h = canvas.height();
    cairo_t* cr = canvas.cr();
    // The deck: walnut plinth with a brushed control plate on the right.
    woodGrain(cr, 0, 0, w, h, palette::walnut, 41);
    // Darkens the wood towards the left and right edges and leaves the middle nearly clear.
    cairo_rectangle(cr, 0, 0, w, h);
    sourceLinear(cr, 0, 0, w, 0,
                 {{0, Rgba{0, 0, 0, 0.35}}, {0.5, Rgba{0, 0, 0, 0.05}}, {1, Rgba{0, 0, 0, 0.4}}});
    cairo_fill(cr);
    const std::vector<double> plate = p.numbers("plate", 4);
    const auto platePath = [&](cairo_t* c) { roundedRect(c, plate[0], plate[1], plate[2], plate[3], 26); };
    dropShadow(canvas, platePath, 6, 10, 0.7);
    cairo_new_path(cr);
    platePath(cr);
    fillLinear(cr, 0, plate[1], 0, plate[1] + plate[3], {{0, hex(0x2c2a2e)}, {1, hex(0x151417)}});
    // Removes the plate outline left by the fill before the clip is built.
    cairo_new_path(cr);
    cairo_save(cr);
    platePath(cr);
    cairo_clip(cr);
    Random rnd(42);
    for (double y = plate[1]; y < plate[1] + plate[3]; y += 1.5) {
        cairo_rectangle(cr, plate[0], y, plate[2], 0.7);
        cairo_set_source_rgba(cr, 1, 1, 1, rnd.range(0.0, 0.035));
        cairo_fill(cr);
    }
    cairo_restore(cr);
    platePath(cr);
    stroke(cr, hex(0x5a5660), 1.5);
    for (int i = 0; i < 4; ++i) {
        const double sx = plate[0] + (i % 2 ? plate[2] - 16 : 16),
                     sy = plate[1] + (i / 2 ? plate[3] - 16 : 16);
        circlePath(cr, sx, sy, 4.5);
        fillRadial(cr, sx - 1, sy - 1, 0, 5, {{0, hex(0xcfc8c0)}, {1, hex(0x4a4640)}});
        cairo_new_path(cr);
    }
    // Platter under the record, with its strobe dots.
    const std::vector<double> platter = p.numbers("platter", 3);
    const double cx = platter[0], cy = platter[1], pr = platter[2];
    // The warm pool is wider than the platter and painted before it, so it shows only as a glow on
    // the deck around the rim, stronger to the upper right.
    lightPool(cr, cx + pr * 0.3, cy - pr * 0.2, pr * 1.6, palette::amber.withAlpha(0.18), 1);
    dropShadow(
        canvas, [&](cairo_t* c) { circlePath(c, cx, cy, pr); }, 10, 14, 0.8);
    circlePath(cr, cx, cy, pr);
    fillLinear(cr, cx - pr, cy - pr, cx + pr, cy + pr,
               {{0, hex(0xd0c8bc)}, {0.45, hex(0x5a554e)}, {0.55, hex(0x3a3631)}, {1, hex(0xb0a89c)}});
    cairo_new_path(cr);
    // 120 dots, one every 3 degrees. Each is turned to its angle, with its 5-unit side pointing
    // outwards.
    for (int i = 0; i < 120; ++i) {
        const double a = i * 2 * kPi / 120;
        const double r0 = pr * 0.955;
        cairo_save(cr);
        cairo_translate(cr, cx + r0 * std::cos(a), cy + r0 * std::sin(a));
        cairo_rotate(cr, a);
        cairo_rectangle(cr, -2.5, -1.6, 5, 3.2);
        // The path is already fixed in place when the restore undoes the move and turn, so the
        // fill after it still lands on the dot.
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.7);
        cairo_fill(cr);
    }
    // The dark mat leaves the outer 7% of the platter bare for the dots at 0.955 of the radius.
    // Below a radius of 100 it would start to cover their inner ends, which reach 2.5 units
    // inwards.
    circlePath(cr, cx, cy, pr * 0.93);
    fillRadial(cr, cx, cy, 0, pr * 0.93, {{0, hex(0x1c1a1b)}, {1, hex(0x0d0c0d)}});
    cairo_new_path(cr);
    // Nine very faint rings at tenths of the mat's radius; the tenth would be its edge.
    for (int i = 1; i < 10; ++i) {
        circlePath(cr, cx, cy, pr * 0.93 * i / 10);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.03);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // Tonearm at rest beside the record.
    const std::vector<double> arm = p.numbers("tonearm", 4);
    // The first pair is the arm's pivot, the second the end that carries the head.
    const double bx = arm[0], by = arm[1], hx = arm[2], hy = arm[3];
    circlePath(cr, bx, by, 34);
    fillRadial(cr, bx - 8, by - 8, 0, 38, {{0, hex(0xe6ddd0)}, {0.7, hex(0x8a8276)}, {1, hex(0x4a443c)}});
    cairo_new_path(cr);
    circlePath(cr, bx, by, 14);
    setSource(cr, hex(0x2a2624));
    cairo_fill(cr);
    // A single line encloses no area to fill, so this shape strokes itself, one unit wider than
    // the arm drawn over it.
    dropShadow(
        canvas,
        [&](cairo_t* c) {
            cairo_move_to(c, bx, by);
            cairo_line_to(c, hx, hy);
            cairo_set_line_width(c, 9);
            cairo_stroke(c);
        },
        8, 5, 0.6);
    cairo_move_to(cr, bx, by);
    cairo_line_to(cr, hx, hy);
    setSource(cr, hex(0xd9d1c5));
    cairo_set_line_width(cr, 8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, hx, hy);
    // Turns the axes so that x runs along the arm, whatever its direction: an arm pointing
    // straight down gives 90 degrees. The head then overlaps the arm's end by 6 and reaches 32
    // beyond it, and its shading runs across the arm.
    cairo_rotate(cr, std::atan2(hy - by, hx - bx));
    roundedRect(cr, -6, -13, 38, 26, 5);
    sourceLinear(cr, 0, -13, 0, 13, {{0, hex(0xcfc6b8)}, {1, hex(0x5a544c)}});
    cairo_fill_preserve(cr);
    stroke(cr, palette::amber.withAlpha(0.7), 1.5);
    cairo_restore(cr);
    out.save(0, canvas);
}

void paintResultBackground(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    Canvas canvas = canvasFor(item);
    const double w = canvas.width();
    cairo_t* cr = canvas.cr();
    paintRoom(canvas, w * 0.5, 0, 51, 0.9);
    // Stage light beams from above and a pool under the rank.
    const std::vector<double> spot = p.numbers("spot", 2);
    for (int i = 0; i < 2; ++i) {
        const double topX = spot[0] + (i ? 120 : -160);
        cairo_move_to(cr, topX - 30, 0);
        cairo_line_to(cr, topX + 30, 0);
        cairo_line_to(cr, spot[0] + (i ? 160 : -160), spot[1] + 80);
        cairo_line_to(cr, spot[0] + (i ? -40 : 40), spot[1] + 80);
        cairo_close_path(cr);
        sourceLinear(cr, 0, 0, 0, spot[1] + 80,
                     {{0, palette::gold.withAlpha(0.12)}, {1, palette::gold.withAlpha(0.0)}});
        cairo_fill(cr);
    }
    // The pool is centred 150 below the spot and flattened, so it reads as light lying on a floor;
    // the rings share its centre.
    lightPool(cr, spot[0], spot[1] + 150, 260, palette::gold.withAlpha(0.2), 0.35);
    // Rings of radius 120, 170 and 220, flattened to 0.3 of their height and fading from 0.12 to
    // 0.06. The scale is undone before stroking; otherwise the line would be thinner at the top
    // and bottom than at the sides.
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        cairo_translate(cr, spot[0], spot[1] + 150);
        cairo_scale(cr, 1, 0.3);
        circlePath(cr, 0, 0, 120 + 50 * i);
        cairo_restore(cr);
        stroke(cr, palette::gold.withAlpha(0.12 - i * 0.03), 2);
    }
    out.save(0, canvas);
}

void paintDim(const Item& item, Outputs& out) {
    out.expect(1);
    Canvas canvas = canvasFor(item);
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    cairo_rectangle(cr, 0, 0, w, h);
    // alpha is the opacity in the middle, and the outer stop is 0.12 higher but capped at 1: 0.6
    // rises to 0.72, while 0.95 stops at 1.
    sourceRadial(cr, w / 2, h / 2, h * 0.2, w * 0.7,
                 {{0, hex(0x0a0608, item.params.number("alpha"))},
                  {1, hex(0x000000, std::min(1.0, item.params.number("alpha") + 0.12))}});
    cairo_fill(cr);
    out.save(0, canvas);
}

// The warm light behind headings and under the selected cover.
void paintLight(const Item& item, Outputs& out) {
    out.expect(1);
    Canvas canvas = canvasFor(item);
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    const Rgba colour = item.params.colour("colour", palette::amber);
    // Broad and even, so that the part left visible around a cover laid over it still glows.
    cairo_save(cr);
    // Squeezes a circle of radius w / 2 into an ellipse that just touches the image's four edges:
    // at 400 by 200 it reaches 200 across and 100 down. The last stop is fully clear, so the
    // picture's border doesn't show.
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, 1, h / w);
    sourceRadial(cr, 0, 0, 0, w / 2,
                 {{0, colour.withAlpha(0.55)},
                  {0.6, colour.withAlpha(0.36)},
                  {0.85, colour.withAlpha(0.1)},
                  {1, colour.withAlpha(0)}});
    cairo_paint(cr);
    cairo_restore(cr);
    // The brighter core is flattened in the same way, to 0.8 of the image's proportions: 120 by 48
    // from the centre at 400 by 200.
    lightPool(cr, w / 2, h / 2, w * 0.3, palette::gold.withAlpha(0.55), h * 0.8 / w);
    // A faint horizontal flare, brightest in the middle, like light caught in a lens.
    paintBlurred(
        canvas,
        [&](cairo_t* c) {
            cairo_rectangle(c, w * 0.1, h / 2 - 2, w * 0.8, 4);
            sourceLinear(
                c, w * 0.1, 0, w * 0.9, 0,
                {{0, Rgba{1, 0.9, 0.75, 0}}, {0.5, Rgba{1, 0.92, 0.8, 0.45}}, {1, Rgba{1, 0.9, 0.75, 0}}});
            cairo_fill(c);
        },
        4, CAIRO_OPERATOR_ADD);
    out.save(0, canvas);
}

// A glass panel, optionally with lines of text on it ("+ text ..." rows).
void paintPanelImage(const Item& item, Outputs& out) {
    out.expect(1);
    const Params& p = item.params;
    Canvas canvas = canvasFor(item);
    // Without panel=, the box keeps margin on three sides and top above. A 400 by 300 image with
    // top=40 gives 6, 40, 388, 254. With panel=, margin and top have no effect.
    const double margin = p.number("margin", 6);
    const double top = p.number("top", margin);
    PanelLook look;
    // Each setting passes the look's own value as the fallback, so one that is left out keeps the
    // default.
    look.fill = p.colour("fill", look.fill);
    look.accent = p.colour("accent", look.accent);
    look.radius = p.number("radius", look.radius);
    // panel=x,y,w,h places the panel inside a larger image, and dim= shades the rest of it: a panel that
    // also darkens the screen behind it.
    std::vector<double> box = {margin, top, canvas.width() - 2 * margin, canvas.height() - top - margin};
    if (p.has("panel")) box = p.numbers("panel", 4);
    // The shade covers the whole image and goes on before the panel, so it also lies beneath the
    // panel's glass.
    if (p.has("dim")) {
        cairo_rectangle(canvas.cr(), 0, 0, canvas.width(), canvas.height());
        setSource(canvas.cr(), p.colour("dim"));
        cairo_fill(canvas.cr());
    }
    paintPanel(canvas, box[0], box[1], box[2], box[3], look);
    for (const Params& row : item.rows) {
        const std::string kind = row.positionalAt(0);
        if (kind != "text") row.fail("panel rows are '+ text \"...\" y=... size=...'");
        const TextStyle style{parseFace(row.text("font", "body")), row.number("size", 20),
                              row.number("tracking", 0)};
        // The text is inset 24 from both sides of the panel, but y is passed on as a position in
        // the image, not measured from the panel's top. Moving the panel therefore means changing
        // the rows' y too. Without line=, a size of 20 gives a line height of 26.
        drawParagraph(canvas.cr(), row.positionalAt(1), style, box[0] + 24, row.number("y"), box[2] - 48,
                      row.number("line", style.size * 1.3), row.colour("colour", palette::cream),
                      Align::Center);
    }
    out.save(0, canvas);
}

// A neon rule fading out towards both ends.
void paintRule(const Item& item, Outputs& out) {
    out.expect(1);
    Canvas canvas = canvasFor(item);
    const double w = canvas.width(), h = canvas.height();
    const Rgba colour = item.params.colour("colour", palette::amber);
    cairo_t* cr = canvas.cr();
    // The bright core takes the middle 40% of the height, rows 3 to 7 of 10. The weaker glow
    // afterwards spans the full height, and both reach zero at the ends.
    cairo_rectangle(cr, 0, h * 0.3, w, h * 0.4);
    sourceLinear(cr, 0, 0, w, 0,
                 {{0, colour.withAlpha(0)},
                  {0.2, colour.withAlpha(0.9)},
                  {0.5, colour.shade(0.5)},
                  {0.8, colour.withAlpha(0.9)},
                  {1, colour.withAlpha(0)}});
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    sourceLinear(cr, 0, 0, w, 0,
                 {{0, colour.withAlpha(0)}, {0.5, colour.withAlpha(0.35)}, {1, colour.withAlpha(0)}});
    cairo_fill(cr);
    out.save(0, canvas);
}

// Outputs: the panel (with the well the best score sits in), its light overlay, the small spinning-record
// mark and the rank's round well. The game stretches the panel to the window's shape and lays the two
// round pieces over it at one scale, at the places badge= and rank-well= give, so they stay round.
void paintInfoPanel(const Item& item, Outputs& out) {
    out.expect(4);
    const Params& p = item.params;
    const std::vector<double> digits = p.numbers("digits-well", 4);
    // Of rank-well= and badge= only the third number, the radius, is used here; their positions
    // don't affect these pictures.
    const std::vector<double> rank = p.numbers("rank-well", 3);
    const double divider = p.number("divider");
    const Rgba accent = p.colour("accent", palette::cyan);
    {
        Canvas canvas = canvasFor(item);
        cairo_t* cr = canvas.cr();
        const double w = canvas.width(), h = canvas.height();
        paintPanel(canvas, 2, 2, w - 4, h - 4, PanelLook{hex(0x0f1a2e, 0.94), accent, 18, 2.5, 0.9});
        // The rank's well further down repeats this fill and outline on its own image. Change the
        // colours in both places, or the two wells won't match.
        const auto well = [&](const Shape& path) {
            cairo_new_path(cr);
            path(cr);
            setSource(cr, hex(0x050a14, 0.85));
            cairo_fill_preserve(cr);
            stroke(cr, accent.withAlpha(0.35), 1.2);
        };
        // A corner radius of half the height makes the ends full half circles.
        well([&](cairo_t* c) { roundedRect(c, digits[0], digits[1], digits[2], digits[3], digits[3] / 2); });
        cairo_move_to(cr, 14, divider);
        cairo_line_to(cr, w - 14, divider);
        stroke(cr, accent.withAlpha(0.3), 1);
        out.save(0, canvas);
    }
    {
        Canvas canvas = canvasFor(item);
        cairo_t* cr = canvas.cr();
        const double w = canvas.width(), h = canvas.height();
        // A glassy sheen over the upper 42%, fading to nothing at its lower edge so that no border
        // shows there.
        roundedRect(cr, 6, 6, w - 12, h * 0.42, 14);
        sourceLinear(cr, 0, 6, 0, 6 + h * 0.42, {{0, Rgba{0.8, 0.95, 1, 0.16}}, {1, Rgba{0.8, 0.95, 1, 0}}});
        cairo_fill(cr);
        // Two separate strokes along the panel's rim: the left part of the top edge and the lower
        // part of the right edge. They lie at 3.5, just inside the panel's own inset of 2.
        neon(
            canvas,
            [&](cairo_t* c) {
                cairo_move_to(c, 22, 3.5);
                cairo_line_to(c, w * 0.45, 3.5);
                cairo_move_to(c, w - 3.5, h * 0.35);
                cairo_line_to(c, w - 3.5, h - 22);
            },
            Neon{accent, 2.5, 4, 1, false});
        out.save(1, canvas);
    }
    // Beside the cover: a small spinning-record mark, on a square image centred on it.
    const std::vector<double> badge = p.numbers("badge", 3);
    {
        const double r = badge[2];
        // Sized from the radius, not from the item, with at least 4 units clear all round: a
        // radius of 20.3 needs 48.6 and gets 49. Dividing by 2.0 keeps the centre exact at 24.5
        // when the side is odd.
        const int side = int(std::ceil(2 * r + 8));
        Canvas canvas(side, side);
        vinylDisc(canvas, side / 2.0, side / 2.0, r, Vinyl{palette::pink, palette::violet, 0.36, true, true});
        out.save(2, canvas);
    }
    // The well the rank letter sits in, likewise.
    {
        const double r = rank[2];
        // At least 3 units clear on each side, enough for the outline, which reaches 0.6 past the
        // radius.
        const int side = int(std::ceil(2 * r + 6));
        Canvas canvas(side, side);
        cairo_t* cr = canvas.cr();
        circlePath(cr, side / 2.0, side / 2.0, r);
        setSource(cr, hex(0x050a14, 0.85));
        cairo_fill_preserve(cr);
        stroke(cr, accent.withAlpha(0.35), 1.2);
        out.save(3, canvas);
    }
}

} // namespace artgen
