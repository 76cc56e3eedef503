// The contact sheet and the screen mock-ups. A mock places sprites like the engine does: position of the
// anchor in bottom-left-origin pixels, anchor as a fraction of the frame, scale, clockwise rotation.
#include "review.h"

#include "canvas.h"
#include "draw.h"
#include "frames.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace artgen {

namespace {

// Loads finished PNGs from the resources folder and composes them into contact sheets and into
// pictures of the game's screens, with positions, scores and states written in as constants.
// writeReview drives it: it reads the frame table, lists the images, writes the sheets, then gives
// each screen a new Mock that a mock function fills and that is saved as a PNG. One Images cache
// serves the whole run and must outlive each Mock, which keeps a reference to it. Later draws
// cover earlier ones, so the order of calls inside a mock function is its layering.
constexpr double kPi = 3.14159265358979323846;

// Loads each PNG on first use and keeps it for the life of the object. The cache owns the surfaces
// and its destructor releases them, so callers borrow the pointers from get() and must not destroy
// them.
class Images {
public:
    explicit Images(std::string root) : root_(std::move(root)) {}
    ~Images() {
        for (auto& [name, surface] : cache_)
            cairo_surface_destroy(surface);
    }
    cairo_surface_t* get(const std::string& name) {
        auto it = cache_.find(name);
        if (it != cache_.end()) return it->second;
        const std::string path = root_ + "/" + name;
        cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
        // Cairo reports a failed load through the surface's status, not a null pointer, so the
        // status has to be tested. The error surface is released before the throw and never enters
        // the cache.
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            throw std::runtime_error("cannot load " + path);
        }
        return cache_[name] = s;
    }
    // Both size queries go through get(), so asking for a size may load the file and may throw.
    int width(const std::string& name) { return cairo_image_surface_get_width(get(name)); }
    int height(const std::string& name) { return cairo_image_surface_get_height(get(name)); }

private:
    std::string root_;
    std::map<std::string, cairo_surface_t*> cache_;
};

struct Rect {
    double x, y, w, h;
};

// Filled by position in many places below, so the order of the fields matters. Anchor (0, 0) is
// the frame's bottom-left corner and (1, 1) its top-right. Without hasRect the whole image is
// drawn and rect is ignored.
struct Sprite {
    std::string image;
    double x = 0, y = 0;       // anchor position, origin bottom-left
    double ax = 0.5, ay = 0.5; // anchor
    double sx = 1, sy = 1;
    double rotation = 0; // degrees, clockwise
    double opacity = 1;
    bool hasRect = false;
    Rect rect{}; // texture rectangle, image pixels from the top-left
};

// One screen being composed, on a canvas that starts opaque black. Sprites are given in
// bottom-left-origin window pixels, and draw() turns them into Cairo's top-left origin.
class Mock {
public:
    Mock(Images& images, int w, int h) : images_(images), canvas_(w, h), w_(w), h_(h) {
        cairo_set_source_rgb(canvas_.cr(), 0, 0, 0);
        cairo_paint(canvas_.cr());
    }
    double W() const { return w_; }
    double H() const { return h_; }
    // Window size relative to 1024 x 768. Both factors are 1 at that size; at 800 x 480 ws() is
    // 0.78125 and hs() is 0.625, so a sprite scaled by both is stretched sideways.
    double ws() const { return w_ / 1024.0; }
    double hs() const { return h_ / 768.0; }

    void draw(const Sprite& s) {
        cairo_surface_t* img = images_.get(s.image);
        const Rect r = s.hasRect ? s.rect
                                 : Rect{0, 0, double(cairo_image_surface_get_width(img)),
                                        double(cairo_image_surface_get_height(img))};
        // An empty rectangle, such as a fill cut down to nothing, draws nothing.
        if (r.w <= 0 || r.h <= 0) return;
        cairo_t* cr = canvas_.cr();
        cairo_save(cr);
        // Cairo applies these to the image in reverse order: the anchor moves to the origin, then
        // comes scaling, then rotation, then the move to the sprite's place. Scaling and turning
        // therefore both happen about the anchor. The y flip puts a sprite at y = 76.8 in a
        // 768-high window 691.2 pixels below the top.
        cairo_translate(cr, s.x, h_ - s.y);
        cairo_rotate(cr, s.rotation * kPi / 180);
        cairo_scale(cr, s.sx, s.sy);
        // ay counts from the bottom while image rows count from the top, hence 1 - ay: with ay = 1
        // the frame hangs below its anchor, with ay = 0 it stands on it.
        cairo_translate(cr, -s.ax * r.w, -(1 - s.ay) * r.h);
        cairo_rectangle(cr, 0, 0, r.w, r.h);
        cairo_clip(cr);
        // Shifting the source by the rectangle's corner brings that part of the image to the
        // origin; the clip above keeps the rest of an atlas or digit strip from showing.
        cairo_set_source_surface(cr, img, -r.x, -r.y);
        cairo_paint_with_alpha(cr, s.opacity);
        cairo_restore(cr);
    }

    // The game's digit helper: digits from a strip of ten cells, the number ending one cell left of x.
    void number(const std::string& strip, long value, double ax, double ay, double x, double y) {
        const std::string text = std::to_string(value);
        const double cell = images_.width(strip) / 10.0;
        // The whole number's width, cut to whole pixels, is taken off x. With 20-pixel cells at
        // ws() = 1, "128450" starts at x - 120 and its last digit stands at x - 20. At ws() =
        // 0.78125 the shift is 93, not 93.75.
        const double shift = -std::trunc(cell * text.size() * ws());
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Digits are spaced by ws() but sized by hs(), so at 800 x 480 they stand further
            // apart in proportion to their size.
            Sprite s{strip, x + cell * i * ws() + shift, y, ax, ay, hs(), hs()};
            s.hasRect = true;
            s.rect = {glyph(text[i]) * cell, 0, cell, double(images_.height(strip))};
            draw(s);
        }
    }

    // The play scene's score digits: right edge at `right`, digits centred.
    void scoreDigits(const std::string& strip, long value, double right, double y) {
        const std::string text = std::to_string(value);
        const double cell = images_.width(strip) / 10.0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Unlike number(), the width is not cut to whole pixels. The last digit's centre lies
            // one cell left of `right`: with 20-pixel cells at ws() = 1, "57" has its centres at
            // right - 40 and right - 20.
            Sprite s{strip, right + cell * i * ws() - cell * text.size() * ws(), y, 0.5, 0.5, hs(), hs()};
            s.hasRect = true;
            s.rect = {glyph(text[i]) * cell, 0, cell, double(images_.height(strip))};
            draw(s);
        }
    }

    // The strips run 1 to 9 with 0 last, so '1' gives cell 0, '9' gives cell 8 and '0' gives cell
    // 9.
    static int glyph(char c) { return c < '1' ? 9 : c - '1'; }

    void save(const std::string& path) { canvas_.savePng(path); }
    Images& images() { return images_; }

private:
    Images& images_;
    Canvas canvas_;
    double w_, h_;
};

// Shorthand for a sprite with the same scale on both axes, centred on its position unless an
// anchor is given.
Sprite at(const std::string& image, double x, double y, double scale, double ax = 0.5, double ay = 0.5) {
    return Sprite{image, x, y, ax, ay, scale, scale};
}

// ---- title scene ----

void mockTitleMain(Mock& m) {
    m.draw(at("image/bg_title.png", m.W() / 2, m.H() / 2, m.ws()));
    m.draw(at("image/bg_title_logo.png", m.W() * 0.36, m.H() * 0.632, m.hs()));
    m.draw(at("image/bg_title_logo1.png", m.W() * 0.36, m.H() * 0.632, m.hs()));
    m.draw(at("image/ico_options_off.png", m.W() * 0.10, m.H() * 0.10, m.hs()));
    m.draw(at("image/btn_start_off.png", m.W() * 0.85, m.H() * 0.10, m.hs()));
}

void mockOptions(Mock& m) {
    const double y0 = m.H() * 0.63, a = m.H() * 0.097, b = m.H() * 0.205;
    // The control rows stand at 0.533, 0.328 and 0.123 of the height (409, 252 and 94 pixels at
    // 768). Each row's label goes `a` above it, and the heading 2a above the first row.
    const double rows[3] = {y0 - a, y0 - b - a, y0 - 2 * b - a};
    m.draw(at("image/bg_title_sub.png", m.W() / 2, m.H() / 2, m.ws()));
    m.draw(at("image/bg_select_light.png", m.W() / 2, rows[0] + 2 * a, m.hs()));
    m.draw(at("image/ui_font_options.png", m.W() / 2, rows[0] + 2 * a, m.hs()));
    // Measured with ws() because the bar is drawn with ws(); the two must agree for the knob to
    // sit on the bar's end.
    const double barW = m.images().width("image/ui_sound_bar_01.png") * m.ws();
    const double left = m.W() / 2 - barW / 2, right = m.W() / 2 + barW / 2;
    const char* labels[2] = {"image/ui_font_sound_on.png", "image/ui_font_sfx_off.png"};
    // The first slider is shown full, with its "max" label lit; the second stands part of the way
    // along.
    const double knobs[2] = {right, m.W() * 0.55};
    for (int i = 0; i < 2; ++i) {
        m.draw(at(labels[i], m.W() / 2, rows[i] + a, m.hs()));
        m.draw(at("image/ui_font_min_off.png", m.W() * 0.12, rows[i], m.hs()));
        m.draw(at(i == 0 ? "image/ui_font_max_on.png" : "image/ui_font_max_off.png", m.W() * 0.88, rows[i],
                  m.hs()));
        m.draw(at("image/ui_sound_bar_01.png", m.W() / 2, rows[i], m.ws()));
        // Anchored at its left end, so that cutting the rectangle's width shortens the fill from
        // the right only.
        Sprite fill = at("image/ui_sound_bar_02.png", left, rows[i], m.ws(), 0, 0.5);
        const double fw = m.images().width("image/ui_sound_bar_02.png");
        fill.hasRect = true;
        // The fill's own width cancels out, leaving (knob - 0.195 W) / ws() image pixels, which
        // the sprite's scale turns back into knob - 0.195 W on screen. For the second slider at
        // 1024 wide that is 0.355 x 1024, about 363.5 pixels.
        fill.rect = {0, 0, fw * (knobs[i] - m.W() * 0.195) / (fw * m.ws()),
                     double(m.images().height("image/ui_sound_bar_02.png"))};
        m.draw(fill);
        m.draw(at("image/ui_song_level_btn.png", knobs[i], rows[i] - m.H() * 0.015, m.hs()));
    }
    // This bar is drawn with hs(), not ws() like the sliders, so its half-width for placing the
    // knob uses hs() too.
    const double vibW = m.images().width("image/ui_vib_bar_01.png") * m.hs();
    m.draw(at("image/ui_font_vib_off.png", m.W() / 2, rows[2] + a, m.hs()));
    m.draw(at("image/ui_font_off_off.png", m.W() * 0.25, rows[2], m.hs()));
    m.draw(at("image/ui_font_on_on.png", m.W() * 0.75, rows[2], m.hs()));
    m.draw(at("image/ui_vib_bar_01.png", m.W() / 2, rows[2], m.hs()));
    m.draw(at("image/ui_song_level_btn.png", m.W() / 2 + vibW / 2, rows[2] - m.H() * 0.015, m.hs()));
    m.draw(at("image/btn_back_off.png", m.W() * 0.93, m.H() * 0.92, m.hs()));
    m.draw(at("image/btn_reset_off.png", m.W() * 0.10, m.H() * 0.92, m.hs()));
    m.draw(at("image/btn_info_on.png", m.W() * 0.82, m.H() * 0.92, m.hs()));
    m.draw(at("image/btn_help_off.png", m.W() * 0.71, m.H() * 0.92, m.hs()));
}

// A picture opened over the options screen: the options are drawn first, then bg_black over them,
// then the picture and its buttons on top.
void mockPicture(Mock& m, const std::string& picture, bool links) {
    mockOptions(m);
    m.draw(at("image/bg_black.png", m.W() / 2, m.H() / 2, m.ws()));
    m.draw(at(picture, m.W() / 2, m.H() / 2, m.ws()));
    // A third of the picture's height above the centre is two thirds of the way to its top edge: a
    // 600-pixel-high picture at 1024 x 768 puts the button at 384 + 200 = 584.
    const double closeY = m.H() / 2 + m.images().height(picture) * m.ws() / 3;
    m.draw(at("image/bt_close_off.png", m.W() * 0.92, closeY, m.hs()));
    if (links) {
        m.draw(at("image/btn_Url.png", m.W() * 0.80, m.H() * 0.30, m.hs()));
        m.draw(at("image/btn_Url.png", m.W() * 0.80, m.H() * 0.20, m.hs()));
    }
}

void mockReset(Mock& m) {
    mockOptions(m);
    m.draw(at("image/bg_black.png", m.W() / 2, m.H() / 2, m.ws()));
    m.draw(at("image/pop_box.png", m.W() / 2, m.H() / 2, m.hs()));
    m.draw(at("image/bt_ok_off.png", m.W() * 0.35, m.H() * 0.35, m.hs()));
    m.draw(at("image/bt_cancel_on.png", m.W() * 0.65, m.H() * 0.35, m.hs()));
}

// ---- select scene ----

void mockSelect(Mock& m, bool overlay) {
    const double W = m.W(), H = m.H();
    m.draw(at("image/bg_select.png", W / 2, H / 2, m.ws()));
    m.draw(at("image/bg_lp_01.png", W * 0.235, H / 2, m.ws()));
    m.draw(at("image/bg_select_light.png", W * 0.38, H / 2, 0.4 * m.hs()));
    // Covers of LP 0 on their circle at the starting angle.
    const double angle = 1.6, R = W / 2.7;
    // The circle's centre is the middle of the window's left edge, and the angle is measured from
    // straight down. Cover 0 at 1.6 radians is therefore almost level with the centre: at 1024 x
    // 768, x is about 379 and y about 395.
    for (int i = 0; i < 10; ++i) {
        const double th = angle + 2 * kPi * i / 10;
        const double x = std::sin(th) * R, y = H / 2 - std::cos(th) * R;
        // Covers on the left half of the circle are skipped, which also keeps the division below
        // away from zero. At this starting angle covers 0, 1, 2, 8 and 9 remain.
        if (x <= 0) continue;
        // Covers shrink with vertical distance from the middle, down to 0.8, which is reached at
        // 30 % of the half height. Cover 0, 11 pixels off the middle at 768 high, gets about 1.07;
        // cover 1 is already at 0.8.
        const double s = std::max(0.8, 1.1 - std::abs(y - H / 2) / (H / 2));
        const double a = std::atan((y - H / 2) / x);
        // The circle sets each cover's scale afresh (its creation scale of 0.7 does not last).
        Sprite cover = at("image/NO0" + std::to_string(i + 1) + ".png", x, y, s * m.hs());
        // Turns each cover to lie along its radius. The angle is counter-clockwise and sprites
        // turn clockwise, hence the minus: cover 0, just above the middle, gets about -1.7
        // degrees.
        cover.rotation = -a * 180 / kPi;
        m.draw(cover);
    }
    // Information panel for song 0.
    const double panelW = m.images().width("image/ui_info_blue.png");
    // Anchored by its right edge and stretched by both window factors. Points on it are therefore
    // found from the right edge: panelW - 96 taken back from there is 96 image pixels from the
    // panel's left side.
    Sprite panel{"image/ui_info_blue.png", W * 0.99, H * 0.49, 1, 0.5, m.ws(), m.hs()};
    m.draw(panel);
    panel.image = "image/ui_info_blue_light.png";
    m.draw(panel);
    // Its round pieces at their points of the panel, each at one scale.
    m.draw(at("image/ui_info_record.png", W * 0.99 - (panelW - 96) * m.ws(), H * 0.49 + (95 - 60) * m.hs(),
              std::min(m.ws(), m.hs())));
    m.draw(at("image/ui_info_rank_well.png", W * 0.99 - (panelW - 369) * m.ws(),
              H * 0.49 + (95 - 145) * m.hs(), m.hs()));
    m.draw(Sprite{"image/NO01.png", W * 0.99, H * 0.535, 1, 0.5, m.ws(), m.hs()});
    m.draw(at("image/ui_info_font_best.png", W * 0.77, H * 0.46, m.hs()));
    m.draw(at("image/ui_info_font_s.png", W * 0.95, H * 0.425, m.hs()));
    m.number("image/ui_info_rank_num.png", 128450, 0.5, 0.5, W * 0.73, H * 0.42);
    // Mode.
    m.draw(at("image/ui_a_m_sel_bar.png", W * 0.825, H * 0.78, m.hs()));
    m.draw(at("image/ui_dial_manual_on.png", W * 0.70, H * 0.81, m.hs()));
    m.draw(at("image/ui_dial_auto_off.png", W * 0.94, H * 0.81, m.hs()));
    m.draw(at("image/ui_dial_01.png", W * 0.83, H * 0.72, m.hs()));
    // Level 1 (the middle stop).
    const double barW = m.images().width("image/ui_song_level_bar.png") * m.hs();
    const double bx = W * 0.93;
    m.draw(at("image/ui_song_level_bar.png", bx, H * 0.245, m.hs(), 1, 0.5));
    // The three stops are the bar's left end, middle and right end, since the bar is anchored at
    // its right edge. Label, knob and lit state must name the same stop, here index 1.
    const double stops[3] = {bx - barW, bx - barW / 2, bx};
    for (int j = 0; j < 3; ++j)
        m.draw(at("image/ui_song_level_" + std::to_string(j + 1) + (j == 1 ? "_on.png" : "_off.png"),
                  stops[j], H * 0.325, m.hs()));
    m.draw(at("image/ui_song_level_btn.png", stops[1], H * 0.245, m.hs()));
    // Jog on the panel's left edge.
    const double jogX = W * 0.99 - panelW * m.ws();
    // jogX is the panel's left edge, so it moves with ws() while the wheel and arrows themselves
    // are sized by hs().
    m.draw(at("image/ui_Jog_default.png", jogX, H * 0.17, m.hs()));
    m.draw(at("image/up_off.png", jogX, H * 0.33, m.hs()));
    m.draw(at("image/down_off.png", jogX, H * 0.04, m.hs()));
    // Anchors (1, 1) and (1, 0) pin these buttons by their top-right and bottom-right corners, so
    // their distance from the window's edges does not depend on their size.
    m.draw(at("image/btn_home_off.png", W * 0.99, H * 0.985, m.hs(), 1, 1));
    m.draw(at("image/btn_play_off.png", W * 0.99, H * 0.02, m.hs(), 1, 0));
    if (!overlay) return;
    // The guide's callouts fit the window by its narrower scale.
    const double fit = std::min(m.ws(), m.hs());
    m.draw(at("image/bg_black.png", W / 2, H / 2, m.ws()));
    m.draw(at("image/info_jog.png", W * 0.83, H * 0.72, fit));
    m.draw(at("image/info_lp.png", W * 0.60, H * 0.17, fit, 1, 0.5));
    m.draw(at("image/info_speed.png", W * 0.805, H * 0.245, fit, 0.5, 1));
    m.draw(at("image/info_spin.png", W * 0.38, H / 2, fit));
    m.draw(at("image/bt_close_off.png", W * 0.92, H * 0.90, fit));
}

// ---- play scene ----

struct Field {
    double W, H;
    int lanes = 5;
    // Lanes share 85 % of the width, cut to whole pixels: at 1024 wide, 870.4 / 5 gives 174. The
    // gap between starting points is 40 % of that in integer arithmetic, 69, and at least 1.
    int laneWidth() const { return static_cast<int>((W - W * 15 / 100) / lanes); }
    int gap() const { return std::max(1, laneWidth() * 40 / 100); }
    double centreX() const { return lanes % 2 ? W / 2 : W / 2 + laneWidth() / 2; }
    // Height of the judgment line above the bottom: 147.5 at 768 high. Other heights take 43 off
    // first, so 480 gives 437 x 0.32 x 0.6, about 83.9.
    double lineY() const {
        const double h = H == 768 ? H * 32 / 100 : (H - 43) * 32 / 100;
        return h * 60 / 100;
    }
    // With five lanes at 1024 wide the targets are at 164, 338, 512, 686 and 860, and the starts
    // at 374, 443, 512, 581 and 650, so the notes fan out as they come down.
    double targetX(int k) const { return centreX() - (lanes / 2) * laneWidth() + k * laneWidth(); }
    double startX(int k) const { return centreX() - (lanes / 2) * gap() + k * gap(); }
};

// A sprite cut from an atlas by the game's frame table, anchored at its centre unless told.
Sprite frameSprite(const vk::AtlasTable& frames, const std::string& table, int index, double x, double y,
                   double sx, double sy, double ax = 0.5, double ay = 0.5) {
    const vk::AtlasFrame& f = requireFrame(frames, table, index);
    Sprite s{f.image, x, y, ax, ay, sx, sy};
    s.hasRect = true;
    // The table's rectangle is used as it stands, as pixels from the top-left of the atlas image,
    // which is what draw() expects.
    s.rect = {f.rect.minX(), f.rect.minY(), f.rect.size.width, f.rect.size.height};
    return s;
}

void mockPlay(Mock& m, const vk::AtlasTable& frames) {
    const double W = m.W(), H = m.H(), sx = W / 512, sy = H / 384, s = W / 512;
    const Field f{W, H};
    // The room keeps its proportions and takes the larger factor, while the layer over it is
    // stretched by both. At 800 x 480 those factors are 1.5625 and 1.25.
    m.draw(Sprite{"image/bg_512_room.png", W / 2, H / 2, 0.5, 0.5, std::max(sx, sy), std::max(sx, sy)});
    m.draw(Sprite{"image/bg_512.png", W / 2, H / 2, 0.5, 0.5, sx, sy});
    m.draw(Sprite{"image/bg_line.png", W / 2, f.lineY(), 0.5, 0.5, sx, sy});
    // Notes in flight: lane, progress along the flight, main frame and target ring (note frames).
    struct InFlight {
        int lane;
        double t;
        int frame, ring;
        bool longNote;
    };
    constexpr int kTap = 0, kDrag = 4, kHead = 8, kBodySegment = 40, kStrip = 12;
    constexpr int kTapRing = 41, kDragRing = 42, kLongRing = 43, kTapBurst = 23;
    const InFlight notes[] = {{0, 0.92, kTap, kTapRing, false},  {1, 0.55, kDrag, kDragRing, false},
                              {2, 0.75, kHead, kLongRing, true}, {2, 0.35, kBodySegment, kLongRing, true},
                              {3, 0.25, kTap, kTapRing, false},  {4, 0.8, kDrag, kDragRing, false}};
    for (const InFlight& n : notes) {
        // Position and size follow t to the power 1.5, so notes speed up as they approach. For the
        // note at t = 0.25, e is 0.125: at 1024 x 768 it has moved from x = 581 to about 594, from
        // y = 768 to about 690, and its scale is 0.5. At t = 1 the scale would be about 2.13.
        const double e = std::pow(n.t, 1.5);
        const double x = f.startX(n.lane) + (f.targetX(n.lane) - f.startX(n.lane)) * e;
        const double y = H + (f.lineY() - H) * e;
        const double scale = 0.26666668 * (1 + 7 * e) * m.hs();
        if (n.longNote) {
            // Drawn before the note so the note covers its end. The strip is anchored at its
            // bottom and turned to continue the line from the target through the note, trailing
            // away from the target. In the middle lane x equals the target's x, atan2 gives 180
            // degrees, and the rotation comes to 0: straight up.
            Sprite strip = frameSprite(frames, "note", kStrip, x, y, scale, scale, 0.5, 0);
            strip.rotation = -std::atan2(x - f.targetX(n.lane), f.lineY() - y) * 180 / kPi + 180;
            m.draw(strip);
        }
        m.draw(frameSprite(frames, "note", n.frame, x, y, scale, scale));
        Sprite target =
            frameSprite(frames, "note", n.ring, f.targetX(n.lane), f.lineY(), s * m.hs(), s * m.hs());
        // The ring at the target stays almost invisible until its note is near: t = 0.25 gives
        // 0.002, t = 0.8 about 0.37 and t = 0.92 about 0.69.
        target.opacity = std::min(1.0, std::pow(n.t, 4.5));
        m.draw(target);
    }
    m.draw(frameSprite(frames, "note", kTapBurst, f.targetX(1), f.lineY(), s * m.hs(), s * m.hs()));
    // Gauge at 60 %, fever emblem lit at x3 with its ring 60 % full, pause button (interface frames).
    Sprite gauge = frameSprite(frames, "ui", 1, W * 5.2 / 100, H * 99 / 100, sx, sy, 0, 1);
    // The gauge is anchored at its left edge, so narrowing the rectangle empties it from the
    // right.
    gauge.rect.w *= 0.6;
    m.draw(gauge);
    const double fx = W * 0.92, fy = H * 0.57;
    const Sprite emblem = frameSprite(frames, "ui", 49, fx, fy, s, s);
    m.draw(emblem);
    m.draw(frameSprite(frames, "ui", 7, fx, fy, s, s));
    m.draw(frameSprite(frames, "ui", 52, fx, fy, s, s));
    // The fill grows from the emblem's bottom edge: its lowest 60 %.
    Sprite fill = frameSprite(frames, "ui", 8, fx, fy - emblem.rect.h / 2 * s, s, s, 0.5, 0);
    // Skips the top 40 % of the frame. This has to come before the height is reduced, because the
    // offset is taken from the full height; the bottom anchor then keeps the remaining part on the
    // emblem's lower edge.
    fill.rect.y += fill.rect.h * 0.4;
    fill.rect.h *= 0.6;
    m.draw(fill);
    m.draw(frameSprite(frames, "ui", 11, fx, fy, s, s));
    m.draw(frameSprite(frames, "ui", 28, 0, H, sx, sy, 0, 1));
    m.scoreDigits("image/ui_num_w.png", 48230, W * 0.99, H * 0.91);
    m.scoreDigits("image/ui_num_w.png", 57, W * 0.27, H * 0.91);
    m.number("image/ui_num_y.png", 120450, 0.5, 0.5, W * 0.99, H * 0.97);
    m.draw(Sprite{"image/judgment_pperfect.png", W / 2, H * 0.75, 0.5, 0, 0.6 * m.hs(), 0.6 * m.hs()});
    // Combo pop-up "57".
    const std::string combo = "57";
    const double cell = m.images().width("image/ui_font_combo_num.png") / 10.0;
    // Digits are spaced by cell / 1.7, closer than their cells are wide, and a number of several
    // digits moves left by a third of its total spacing. With 51-pixel cells at hs() = 1, "57" is
    // spaced by 30 and shifted by 20, so its centres are at W/2 - 20 and W/2 + 10.
    const double shift = combo.size() > 1 ? cell / 1.7 * m.hs() * combo.size() / 3 : 0;
    for (std::size_t i = 0; i < combo.size(); ++i) {
        Sprite d{"image/ui_font_combo_num.png",
                 W / 2 + cell / 1.7 * i * m.hs() - shift,
                 H * 0.70,
                 0.5,
                 0.5,
                 m.hs(),
                 m.hs() * 0.6};
        d.hasRect = true;
        d.rect = {Mock::glyph(combo[i]) * cell, 0, cell,
                  double(m.images().height("image/ui_font_combo_num.png"))};
        m.draw(d);
    }
}

// The pause menu lies over a complete play screen, so a change to mockPlay shows here as well.
void mockPause(Mock& m, const vk::AtlasTable& frames) {
    mockPlay(m, frames);
    const double W = m.W(), H = m.H();
    m.draw(Sprite{"image/bg_pause.png", W / 2, H * 0.45, 0.5, 0.5, m.ws(), m.hs()});
    m.draw(at("image/bg_select_light.png", W / 2, H * 0.70, m.hs()));
    m.draw(at("image/ui_font_pause.png", W / 2, H * 0.70, m.hs()));
    m.draw(at("image/btn_continue_off.png", W * 0.50, H * 0.57, m.hs()));
    m.draw(at("image/btn_replay_off.png", W * 0.35, H * 0.45, m.hs()));
    m.draw(at("image/btn_select_on.png", W * 0.50, H * 0.45, m.hs()));
    m.draw(at("image/btn_home_off.png", W * 0.65, H * 0.45, m.hs()));
}

void mockResult(Mock& m, bool gameOver) {
    const double W = m.W(), H = m.H();
    m.draw(at("image/bg_result.png", W / 2, H / 2, m.ws()));
    m.draw(at("image/bg_select_light.png", W / 2, H * 0.85, m.hs()));
    m.draw(at(gameOver ? "image/ui_font_gameover.png" : "image/ui_font_result.png", W / 2, H * 0.85, m.hs()));
    m.draw(Sprite{"image/ui_result_info.png", W * 0.29, H * 0.50, 0.5, 0.5, m.ws(), m.hs()});
    m.draw(at("image/NO014.png", W * 0.29, H * 0.65, m.ws()));
    m.draw(at("image/ui_result_bar.png", W * 0.29, H * 0.59, m.ws()));
    const char* rows[5] = {"perfect", "great", "good", "bad", "miss"};
    const long counts[5] = {812, 96, 23, 4, 11};
    for (int i = 0; i < 5; ++i) {
        // Rows step down by 4.2 % of the height, from 57 % to 40.2 %. Label and count are both
        // anchored at their top, so they line up; the count's cells end at about 0.30 W whatever
        // its number of digits.
        const double y = H * (57 - 4.2 * i) / 100;
        m.draw(at(std::string("image/ui_font_") + rows[i] + ".png", W * 0.04, y, m.hs(), 0, 1));
        m.number("image/ui_num_w.png", counts[i], 0, 1, W * 0.30, y);
    }
    m.draw(at("image/ui_font_maxcombo.png", W * 0.04, H * 0.35, m.hs(), 0, 1));
    m.number("image/ui_num_w.png", 412, 0, 1, W * 0.30, H * 0.35);
    m.draw(at("image/ui_font_score.png", W * 0.55, H * 0.52, m.hs(), 1, 0));
    m.number("image/ui_font_re_big_num.png", 1284560, 0.5, 0.5, W * 0.56, H * 0.48);
    m.draw(at("image/ui_font_best.png", W * 0.55, H * 0.40, m.hs(), 1, 0));
    m.number("image/ui_font_re_big_num.png", 1290340, 0.5, 0.5, W * 0.56, H * 0.35);
    m.draw(at(gameOver ? "image/rank_f2.png" : "image/rank_s2.png", W * 0.82, H * 0.50, m.hs()));
    m.draw(at("image/btn_select_off.png", W * 0.30, H * 0.13, m.hs()));
    m.draw(at("image/btn_home_off.png", W * 0.12, H * 0.13, m.hs()));
    m.draw(at("image/btn_replay_on.png", W * 0.48, H * 0.13, m.hs()));
}

// ---- contact sheet ----

std::vector<std::string> listImages(const std::string& root) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
        names.push_back(std::filesystem::relative(entry.path(), root).string());
    }
    // Directory iteration has no fixed order; sorting keeps each image in the same place from run
    // to run and makes the first and last names in the sheet's title meaningful.
    std::sort(names.begin(), names.end());
    return names;
}

// Draws one sheet with a title line above a grid of thumbnails. `names` must not be empty, because
// the title reads its first and last entries.
void writeContactSheet(Images& images, const std::vector<std::string>& names, const std::string& path) {
    const int columns = 8, cellW = 210, cellH = 200, thumbW = 196, thumbH = 150;
    // Rounds up, so a partly filled last row gets its space: 40 names need 5 rows, 41 need 6. The
    // extra 40 pixels in the sheet's height hold the title.
    const int rows = (static_cast<int>(names.size()) + columns - 1) / columns;
    Canvas sheet(columns * cellW, rows * cellH + 40);
    cairo_t* cr = sheet.cr();
    cairo_set_source_rgb(cr, 0.11, 0.1, 0.11);
    cairo_paint(cr);
    drawText(cr, std::to_string(names.size()) + " images: " + names.front() + " to " + names.back(),
             {Face::BodyBold, 18, 0}, 12, 20, Align::Left, palette::cream);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Cells fill row by row: index 9 is column 1 of row 1, with its thumbnail area starting at
        // (217, 244).
        const double x = (i % columns) * cellW + 7, y = 40 + (i / columns) * cellH + 4;
        // Checkerboard so transparency shows.
        for (int cy = 0; cy < thumbH; cy += 10)
            for (int cx = 0; cx < thumbW; cx += 10) {
                cairo_rectangle(cr, x + cx, y + cy, 10, 10);
                const bool dark = ((cx + cy) / 10) % 2;
                cairo_set_source_rgb(cr, dark ? 0.22 : 0.3, dark ? 0.22 : 0.3, dark ? 0.24 : 0.32);
                cairo_fill(cr);
            }
        const double w = images.width(names[i]), h = images.height(names[i]);
        // Fits the thumbnail area without ever enlarging. A 1024 x 768 image is limited by its
        // width and becomes 196 x 147; a small icon keeps its real size, centred in the area.
        const double scale = std::min({1.0, thumbW / w, thumbH / h});
        cairo_save(cr);
        cairo_translate(cr, x + (thumbW - w * scale) / 2, y + (thumbH - h * scale) / 2);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, images.get(names[i]), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        std::string label = names[i];
        if (label.rfind("image/", 0) == 0) label = label.substr(6);
        drawText(cr, label, fitStyle(label, {Face::Body, 13, 0}, thumbW, 16), x + thumbW / 2, y + thumbH + 14,
                 Align::Center, palette::cream);
        drawText(cr, std::to_string(int(w)) + " x " + std::to_string(int(h)), {Face::Body, 11, 0},
                 x + thumbW / 2, y + thumbH + 32, Align::Center, palette::dim.shade(0.4));
    }
    sheet.savePng(path);
}

} // namespace

void writeReview(const std::string& resourcesDir, const std::string& framesFile, const std::string& outDir) {
    // Read before anything is written, so a frame table that cannot be read stops the run without
    // leaving partial output.
    const vk::AtlasTable frames = readFrameTable(framesFile);
    std::filesystem::create_directories(outDir);
    Images images(resourcesDir);
    const std::vector<std::string> names = listImages(resourcesDir);
    writeContactSheet(images, names, outDir + "/contact-sheet.png");
    // The same sheet in pages small enough to look at full size.
    const std::size_t perPage = 40;
    for (std::size_t first = 0, page = 1; first < names.size(); first += perPage, ++page) {
        // The end is clamped because the last page may be short: 100 names give pages of 40, 40
        // and 20. The page number starts at 1 and becomes part of the file name.
        const std::vector<std::string> part(names.begin() + first,
                                            names.begin() + std::min(names.size(), first + perPage));
        writeContactSheet(images, part, outDir + "/contact-sheet-" + std::to_string(page) + ".png");
    }
    // Gives each screen a blank Mock of its own, so nothing carries over between pictures except
    // the image cache. `compose` is either a mock function itself or a lambda supplying its
    // further arguments.
    const auto mock = [&](const std::string& name, int w, int h, auto compose) {
        Mock m(images, w, h);
        compose(m);
        m.save(outDir + "/mock-" + name + ".png");
    };
    mock("title", 1024, 768, mockTitleMain);
    mock("options", 1024, 768, mockOptions);
    mock("howtoplay", 1024, 768, [](Mock& m) { mockPicture(m, "image/howtoplay.png", false); });
    mock("information", 1024, 768, [](Mock& m) { mockPicture(m, "image/help_bg.png", true); });
    mock("reset", 1024, 768, mockReset);
    mock("select", 1024, 768, [](Mock& m) { mockSelect(m, false); });
    // At 1024 x 768 ws() and hs() are both 1, so a sprite scaled by the wrong one looks right
    // there. The 800 x 480 pictures, where they differ, are the ones that show it.
    mock("select-800x480", 800, 480, [](Mock& m) { mockSelect(m, false); });
    mock("select-guide", 1024, 768, [](Mock& m) { mockSelect(m, true); });
    mock("play", 1024, 768, [&](Mock& m) { mockPlay(m, frames); });
    mock("play-800x480", 800, 480, [&](Mock& m) { mockPlay(m, frames); });
    mock("pause", 1024, 768, [&](Mock& m) { mockPause(m, frames); });
    mock("result", 1024, 768, [](Mock& m) { mockResult(m, false); });
    mock("gameover", 1024, 768, [](Mock& m) { mockResult(m, true); });
}

} // namespace artgen
