// Pictures drawn by one family and shown again by another: the logo, the notes and the fever emblem
// appear in their own images and on the help pages, drawn by the same code so they always match.
#pragma once

#include "canvas.h"

#include <string>

namespace artgen {

// The room every menu screen sits in, filling the canvas: dark warm wall, wood panelling, a light centred
// on (lightX, lightY) at `brightness`, and bokeh scattered from `seed`.
void paintRoom(Canvas& canvas, double lightX, double lightY, unsigned seed, double brightness);

// The neon sign of the game's name, centred on (cx, cy), about 600 x 260 at scale 1. Unlit shows the dark
// tubes on their board; lit shows only the light, to lay over the unlit sign.
void drawLogo(Canvas& canvas, double cx, double cy, double scale, bool lit, bool board);

enum class NoteKind { Tap, Drag, Long };
// A note of diameter `size` (46 in the atlas). phase 0 is the normal look, 1..3 the fever animation.
void drawNote(Canvas& canvas, NoteKind kind, double cx, double cy, double size, int phase);
// The ring on the judgment line that a note of this kind flies into, of diameter `size`.
void drawTargetRing(Canvas& canvas, NoteKind kind, double cx, double cy, double size);
// The ribbon trailing a long note, in the rectangle (x, y, w, h), fading out at the top; broken is dimmed.
void drawBodyStrip(Canvas& canvas, double x, double y, double w, double h, bool broken);
// The fever emblem as the play screen shows it, `fill` (0..1) of its ring lit and `label` in its centre
// ("FEVER" unlit, "x2".."x5" lit); 72 pixels across at scale 1.
void drawFeverEmblem(Canvas& canvas, double cx, double cy, double scale, double fill,
                     const std::string& label);
// The life gauge of the play screen, `fraction` of it filled, in the rectangle (x, y, w, h), and the dark
// well it sits in (drawn by the play background under the real gauge).
void drawLifeGauge(Canvas& canvas, double x, double y, double w, double h, double fraction);
void drawGaugeWell(cairo_t* cr, double x, double y, double w, double h);
// The round pause button of the play screen, centred on (cx, cy).
void drawPauseButton(Canvas& canvas, double cx, double cy, double r, bool pressed);

} // namespace artgen
