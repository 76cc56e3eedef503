// Checks the built image set: every image the game loads exists as a PNG and shows something, atlases hold
// every frame rectangle the game cuts (from the frame table the game reads), strips and frame sequences
// are complete, and the screens compose.
// Index: image loading | the names the game uses | presence | pairs | atlases | strips | sequences |
//        composition at 1024 x 768 | image names in the game's own sources
#include "engine/base/atlas_table.h"
#include "engine/base/files.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- image loading ----

struct Box {
    double x = 0, y = 0, w = 0, h = 0; // top-left origin
    bool empty() const { return w <= 0 || h <= 0; }
    bool intersects(const Box& o) const {
        return !empty() && !o.empty() && x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << ")";
}

class Image {
public:
    explicit Image(const std::string& name) : name_(name) {
        const std::string path = std::string(VK_RESOURCES_DIR) + "/" + name;
        if (!std::filesystem::exists(path)) return;
        surface_ = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface_);
            surface_ = nullptr;
        }
    }
    ~Image() {
        if (surface_) cairo_surface_destroy(surface_);
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool loaded() const { return surface_ != nullptr; }
    int width() const { return loaded() ? cairo_image_surface_get_width(surface_) : 0; }
    int height() const { return loaded() ? cairo_image_surface_get_height(surface_) : 0; }
    const std::string& name() const { return name_; }

    std::uint8_t alpha(int x, int y) const {
        if (cairo_image_surface_get_format(surface_) != CAIRO_FORMAT_ARGB32) return 255;
        return pixel(x, y) >> 24;
    }
    std::uint32_t pixel(int x, int y) const {
        const auto* row =
            cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }

    // Share of the rectangle's pixels that are clearly visible (alpha above a faint halo).
    double coverage(int x0, int y0, int w, int h) const {
        if (w <= 0 || h <= 0) return 0;
        long visible = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                visible += alpha(x, y) > 40;
        return double(visible) / (double(w) * h);
    }
    double coverage() const { return coverage(0, 0, width(), height()); }

    // The light the image gives off over a dark screen: the mean of its premultiplied channels, 0..255.
    double light() const {
        double total = 0;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) {
                const std::uint32_t p = pixel(x, y);
                total += ((p >> 16 & 0xff) + (p >> 8 & 0xff) + (p & 0xff)) / 3.0;
            }
        return width() > 0 && height() > 0 ? total / (double(width()) * height()) : 0;
    }

    // Bounding box of the clearly visible pixels.
    Box ink() const {
        int minX = width(), minY = height(), maxX = -1, maxY = -1;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                if (alpha(x, y) > 96) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        if (maxX < 0) return {};
        return {double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1)};
    }

    // Mean over pixels of the largest channel difference, 0..255; the images must be the same size.
    double difference(const Image& other, int x0 = 0, int y0 = 0, int w = -1, int h = -1, int ox = -1,
                      int oy = -1) const {
        if (w < 0) w = width();
        if (h < 0) h = height();
        if (ox < 0) ox = x0;
        if (oy < 0) oy = y0;
        double total = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t a = pixel(x0 + x, y0 + y), b = other.pixel(ox + x, oy + y);
                int most = 0;
                for (int s = 0; s < 32; s += 8)
                    most = std::max(most, std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
                total += most;
            }
        return (w > 0 && h > 0) ? total / (double(w) * h) : 0;
    }

private:
    std::string name_;
    cairo_surface_t* surface_ = nullptr;
};

// Loaded once for the whole suite; the images do not change while it runs.
const Image& image(const std::string& name) {
    static std::map<std::string, std::unique_ptr<Image>> cache;
    auto& slot = cache[name];
    if (!slot) slot = std::make_unique<Image>(name);
    return *slot;
}

std::string numbered(const std::string& prefix, int n, const std::string& suffix, int width = 0) {
    std::string digits = std::to_string(n);
    while (static_cast<int>(digits.size()) < width)
        digits = "0" + digits;
    return prefix + digits + suffix;
}

// ---- the names the game uses ----

const std::vector<std::string> kButtons = {"btn_home",  "btn_select", "btn_replay",  "btn_continue",
                                           "btn_play",  "btn_start",  "ico_options", "btn_back",
                                           "btn_reset", "btn_info",   "btn_help",    "bt_close",
                                           "bt_ok",     "bt_cancel",  "up",          "down"};

const std::vector<std::string> kLitLabels = {"ui_font_sound",   "ui_font_sfx",     "ui_font_vib",
                                             "ui_font_min",     "ui_font_max",     "ui_font_off",
                                             "ui_font_on",      "ui_dial_manual",  "ui_dial_auto",
                                             "ui_song_level_1", "ui_song_level_2", "ui_song_level_3"};

const std::vector<std::string> kDigitStrips = {"image/ui_num_w.png", "image/ui_font_re_big_num.png",
                                               "image/ui_info_rank_num.png", "image/ui_num_y.png",
                                               "image/ui_font_combo_num.png"};

std::vector<std::string> coverNames() {
    std::vector<std::string> names;
    for (int k = 0; k < 20; ++k)
        names.push_back(numbered("image/NO0", k + 1, ".png"));
    return names;
}

std::vector<std::string> dialNames() {
    std::vector<std::string> names;
    for (int i = 1; i <= 13; ++i)
        names.push_back(numbered("image/ui_dial_", i, ".png", 2));
    return names;
}

std::vector<std::string> jogNames(const std::string& direction) {
    std::vector<std::string> names;
    for (int i = 1; i <= 5; ++i)
        names.push_back(numbered("image/ui_Jog_" + direction, i, ".png", 2));
    return names;
}

std::vector<std::string> allImageNames() {
    std::vector<std::string> names = {"Defalut.png",
                                      "image/bg_512.png",
                                      "image/bg_512_room.png",
                                      "image/bg_line.png",
                                      "image/bg_line_1.png",
                                      "image/bg_note.png",
                                      "image/note_eff.png",
                                      "image/bg_black.png",
                                      "image/bg_lp_01.png",
                                      "image/bg_pause.png",
                                      "image/bg_result.png",
                                      "image/bg_select.png",
                                      "image/bg_select_light.png",
                                      "image/bg_title.png",
                                      "image/bg_title_logo.png",
                                      "image/bg_title_logo1.png",
                                      "image/bg_title_sub.png",
                                      "image/btn_Url.png",
                                      "image/help_bg.png",
                                      "image/howtoplay.png",
                                      "image/info_jog.png",
                                      "image/info_lp.png",
                                      "image/info_speed.png",
                                      "image/info_spin.png",
                                      "image/judgment_miss.png",
                                      "image/judgment_bad.png",
                                      "image/judgment_good.png",
                                      "image/judgment_greate.png",
                                      "image/judgment_perfect.png",
                                      "image/judgment_pperfect.png",
                                      "image/pop_box.png",
                                      "image/pop_box_plain.png",
                                      "image/ui_Jog_default.png",
                                      "image/ui_a_m_sel_bar.png",
                                      "image/ui_font_bad.png",
                                      "image/ui_font_best.png",
                                      "image/ui_font_gameover.png",
                                      "image/ui_font_good.png",
                                      "image/ui_font_great.png",
                                      "image/ui_font_maxcombo.png",
                                      "image/ui_font_miss.png",
                                      "image/ui_font_options.png",
                                      "image/ui_font_pause.png",
                                      "image/ui_font_perfect.png",
                                      "image/ui_font_result.png",
                                      "image/ui_font_score.png",
                                      "image/ui_info_blue.png",
                                      "image/ui_info_blue_light.png",
                                      "image/ui_info_font_best.png",
                                      "image/ui_info_rank_well.png",
                                      "image/ui_info_record.png",
                                      "image/ui_point_num_bg.png",
                                      "image/ui_result_bar.png",
                                      "image/ui_result_info.png",
                                      "image/ui_song_level_bar.png",
                                      "image/ui_song_level_btn.png",
                                      "image/ui_sound_bar_01.png",
                                      "image/ui_sound_bar_02.png",
                                      "image/ui_vib_bar_01.png"};
    for (char rank : std::string("sabcdf")) {
        names.push_back(std::string("image/rank_") + rank + "2.png");
        names.push_back(std::string("image/ui_info_font_") + rank + ".png");
    }
    for (const auto& b : kButtons) {
        names.push_back("image/" + b + "_off.png");
        names.push_back("image/" + b + "_on.png");
    }
    for (const auto& l : kLitLabels) {
        names.push_back("image/" + l + "_off.png");
        names.push_back("image/" + l + "_on.png");
    }
    for (const auto* list : {&kDigitStrips})
        names.insert(names.end(), list->begin(), list->end());
    for (const auto& list : {coverNames(), dialNames(), jogNames("up"), jogNames("down")})
        names.insert(names.end(), list.begin(), list.end());
    return names;
}

// ---- presence ----

TEST(ImageSet, EveryImageTheGameNamesIsAPngThatShowsSomething) {
    const std::vector<std::string> names = allImageNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size())
        << "a name is listed twice";
    for (const std::string& name : names) {
        const Image& img = image(name);
        ASSERT_TRUE(img.loaded()) << name << " is missing from " << VK_RESOURCES_DIR << " or is not a PNG";
        EXPECT_GT(img.coverage(), 0.002) << name << " is (nearly) transparent";
    }
}

TEST(ImageSet, ScreenSizedImagesMatchTheirDesign) {
    struct Size {
        const char* name;
        int w, h;
    };
    // Menu screens are designed for 1024 x 768, the play scene for 512 x 384; the atlases have fixed sizes.
    const Size sizes[] = {{"Defalut.png", 1024, 768},
                          {"image/bg_title.png", 1024, 768},
                          {"image/bg_title_sub.png", 1024, 768},
                          {"image/bg_select.png", 1024, 768},
                          {"image/bg_result.png", 1024, 768},
                          {"image/bg_black.png", 1024, 768},
                          {"image/help_bg.png", 1024, 768},
                          {"image/howtoplay.png", 1024, 768},
                          {"image/bg_512.png", 512, 384},
                          {"image/bg_512_room.png", 512, 384},
                          {"image/bg_note.png", 1024, 512}};
    for (const Size& s : sizes) {
        EXPECT_EQ(image(s.name).width(), s.w) << s.name;
        EXPECT_EQ(image(s.name).height(), s.h) << s.name;
    }
    for (const char* line : {"image/bg_line.png", "image/bg_line_1.png"})
        EXPECT_EQ(image(line).width(), 512) << line;
    EXPECT_EQ(image("image/bg_line.png").height(), image("image/bg_line_1.png").height());
}

// What an overlay covers must not show through it: the full pictures cover the window edge to edge,
// and the reset box is solid inside its rim (its corners are rounded, hence the inset).
TEST(ImageSet, OverlaysAreOpaqueWhereTheyCover) {
    const struct {
        const char* name;
        int inset;
    } overlays[] = {{"image/help_bg.png", 0}, {"image/howtoplay.png", 0}, {"image/pop_box.png", 24}};
    for (const auto& o : overlays) {
        const Image& img = image(o.name);
        ASSERT_TRUE(img.loaded()) << o.name;
        int seeThrough = 0;
        for (int y = o.inset; y < img.height() - o.inset; ++y)
            for (int x = o.inset; x < img.width() - o.inset; ++x)
                seeThrough += img.alpha(x, y) < 255;
        EXPECT_EQ(seeThrough, 0) << o.name;
    }
}

// A round piece's halo ends round: nothing of the slider knob shows outside the circle its square image
// can hold, or its glow would be cut square at the image's edges.
TEST(ImageSet, TheKnobsGlowEndsInsideItsImage) {
    const Image& knob = image("image/ui_song_level_btn.png");
    ASSERT_TRUE(knob.loaded());
    const double cx = knob.width() / 2.0, cy = knob.height() / 2.0, r = std::min(cx, cy);
    int outside = 0, shown = 0;
    for (int y = 0; y < knob.height(); ++y)
        for (int x = 0; x < knob.width(); ++x) {
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < r) continue;
            ++outside;
            shown += knob.alpha(x, y) > 4;
        }
    ASSERT_GT(outside, 0);
    EXPECT_EQ(shown, 0) << "of " << outside << " pixels outside the circle";
}

// ---- pairs ----

// The game swaps _off and _on textures on the same sprite, so a pair must share its size, and a player
// must see the change at a glance.
TEST(ImageSet, NormalAndPressedButtonsShareASizeAndLookDifferent) {
    for (const std::string& b : kButtons) {
        const Image& off = image("image/" + b + "_off.png");
        const Image& on = image("image/" + b + "_on.png");
        ASSERT_TRUE(off.loaded() && on.loaded()) << b;
        ASSERT_EQ(off.width(), on.width()) << b;
        ASSERT_EQ(off.height(), on.height()) << b;
        EXPECT_GT(off.difference(on), 12.0) << b << ": the pressed look hardly differs from the normal one";
    }
}

TEST(ImageSet, LitLabelsShineMoreThanUnlitOnes) {
    for (const std::string& l : kLitLabels) {
        const Image& unlit = image("image/" + l + "_off.png");
        const Image& lit = image("image/" + l + "_on.png");
        ASSERT_TRUE(unlit.loaded() && lit.loaded()) << l;
        ASSERT_EQ(unlit.width(), lit.width()) << l;
        ASSERT_EQ(unlit.height(), lit.height()) << l;
        EXPECT_GT(unlit.difference(lit), 8.0) << l << ": lit and unlit look alike";
        // A lit label carries its halo and its bright tubes: it gives off clearly more light. (Coverage
        // says nothing here: an unlit label may sit on a dark backing as wide as a halo.)
        EXPECT_GT(lit.light(), unlit.light() * 1.5) << l;
    }
}

// ---- atlases ----

// The play scene's frame tables, read the way the game reads them, from the built resources.
const vk::AtlasTable& playFrames() {
    static const vk::AtlasTable table = [] {
        vk::Files::shared().setResourceRoot(VK_RESOURCES_DIR);
        return vk::AtlasTable::load("image/play_frames.txt");
    }();
    return table;
}

// The note frames the game cuts from the hit-effect atlas; all others come from bg_note.png.
bool fromEffects(int id) {
    return (id >= 21 && id <= 38) || (id >= 44 && id <= 46);
}

constexpr int kNoteFrames = 48, kInterfaceFrames = 64;
const std::vector<int> kInterfaceFramesUsed = {1,  2,  3,  7,  8,  9,  10, 11, 12, 13, 14, 28, 29, 49,
                                               50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
constexpr int kEmptyGuideFrame = 40; // the deliberately empty frame of invisible guides

TEST(PlayAtlas, TheFrameTableHoldsEveryFrameTheGameCuts) {
    const vk::AtlasTable& frames = playFrames();
    ASSERT_FALSE(frames.empty()) << "image/play_frames.txt is missing from " << VK_RESOURCES_DIR
                                 << " or damaged";
    EXPECT_EQ(frames.count("note"), kNoteFrames);
    for (int id = 0; id < kNoteFrames; ++id) {
        const vk::AtlasFrame& f = frames.frame("note", id);
        ASSERT_TRUE(f.defined()) << "note frame " << id;
        EXPECT_EQ(f.image, fromEffects(id) ? "image/note_eff.png" : "image/bg_note.png")
            << "note frame " << id;
        EXPECT_EQ(f.rect.empty(), id == kEmptyGuideFrame) << "note frame " << id;
    }
    EXPECT_LE(frames.count("ui"), kInterfaceFrames);
    for (int id : kInterfaceFramesUsed) {
        const vk::AtlasFrame& f = frames.frame("ui", id);
        ASSERT_TRUE(f.defined()) << "interface frame " << id;
        EXPECT_EQ(f.image, "image/bg_note.png") << "interface frame " << id;
    }
    // The broken ribbon of a segment is the broken ribbon; the short ribbon is the top of the long one.
    EXPECT_EQ(frames.rect("note", 14), frames.rect("note", 13));
    const vk::Rect ribbon = frames.rect("note", 12), shortRibbon = frames.rect("note", 47);
    EXPECT_EQ(shortRibbon.origin, ribbon.origin);
    EXPECT_EQ(shortRibbon.size.width, ribbon.size.width);
    EXPECT_LT(shortRibbon.size.height, ribbon.size.height);
}

void expectFrameShows(const vk::AtlasFrame& f, double minCoverage, const std::string& what) {
    const Image& atlas = image(f.image);
    ASSERT_TRUE(atlas.loaded()) << what << ": " << f.image;
    const int x = int(f.rect.minX()), y = int(f.rect.minY()), w = int(f.rect.size.width),
              h = int(f.rect.size.height);
    ASSERT_TRUE(x >= 0 && y >= 0 && x + w <= atlas.width() && y + h <= atlas.height())
        << what << " lies outside " << atlas.name();
    EXPECT_GE(atlas.coverage(x, y, w, h), minCoverage) << what << " is (nearly) empty";
}

TEST(PlayAtlas, EveryNoteFrameLiesInsideItsAtlasAndShowsItsPiece) {
    const std::set<int> spare = {15, 16, 17, 18, 19, 20, 39}; // in the table, never shown by the game
    for (int id = 0; id < kNoteFrames; ++id) {
        if (id == kEmptyGuideFrame) continue;
        // The last frames of each burst fade out, so they need less to show.
        const double least = spare.count(id) ? 0.0 : fromEffects(id) ? 0.02 : 0.15;
        expectFrameShows(playFrames().frame("note", id), least, "note frame " + std::to_string(id));
    }
}

TEST(PlayAtlas, EveryInterfaceFrameLiesInsideTheAtlasAndShowsItsPiece) {
    for (int id : kInterfaceFramesUsed)
        expectFrameShows(playFrames().frame("ui", id), 0.03, "interface frame " + std::to_string(id));
}

TEST(PlayAtlas, PartialCutsOfGaugeAndFeverFillStillShow) {
    const Image& atlas = image("image/bg_note.png");
    // The life bar shows its left part down to one percent: its first columns must be drawn.
    for (int id : {1, 2, 3}) {
        const vk::Rect r = playFrames().rect("ui", id);
        EXPECT_GT(atlas.coverage(int(r.minX()), int(r.minY()), 6, int(r.size.height)), 0.3)
            << "gauge frame " << id;
    }
    // The fever fill grows from the bottom of its frame: the lowest rows must be drawn.
    for (int id : {8, 10}) {
        const vk::Rect r = playFrames().rect("ui", id);
        const int w = int(r.size.width), h = int(r.size.height);
        EXPECT_GT(atlas.coverage(int(r.minX()), int(r.minY()) + h * 4 / 5, w, h / 5), 0.05)
            << "fever fill frame " << id;
    }
    // The short long-note ribbon must show the ribbon, not its faded end only.
    const vk::Rect r = playFrames().rect("note", 47);
    const int half = int(r.size.height) / 2;
    EXPECT_GT(atlas.coverage(int(r.minX()), int(r.minY()) + half, int(r.size.width), half), 0.2)
        << "note frame 47";
}

TEST(PlayAtlas, PressedPauseButtonDiffersFromNormal) {
    const Image& atlas = image("image/bg_note.png");
    const vk::Rect normal = playFrames().rect("ui", 28), pressed = playFrames().rect("ui", 29);
    ASSERT_EQ(normal.size, pressed.size);
    EXPECT_GT(atlas.difference(atlas, int(normal.minX()), int(normal.minY()), int(normal.size.width),
                               int(normal.size.height), int(pressed.minX()), int(pressed.minY())),
              4.0);
}

// A note's label, the middle of its frame, where a tap note and a long head show their colour; the rim
// round it takes the fever's.
double labelDifference(int noteA, int noteB) {
    const Image& atlas = image("image/bg_note.png");
    const vk::Rect a = playFrames().rect("note", noteA), b = playFrames().rect("note", noteB);
    const int side = int(a.size.width) / 3;
    return atlas.difference(atlas, int(a.midX()) - side / 2, int(a.midY()) - side / 2, side, side,
                            int(b.midX()) - side / 2, int(b.midY()) - side / 2);
}

// In a fever, tap notes (frames 1 to 3) and long heads (9 to 11) both cycle through the fever colours;
// a tap keeps its own label so that the two never look alike: each fever tap's label is nearer the plain
// tap's (frame 0) than any long head's (8 to 11), by a clear margin.
TEST(PlayAtlas, FeverTapNotesStayUnlikeLongHeads) {
    constexpr double kMargin = 40; // of 255, a channel's mean difference
    for (int tap : {1, 2, 3}) {
        const double own = labelDifference(tap, 0);
        for (int head : {8, 9, 10, 11})
            EXPECT_LT(own + kMargin, labelDifference(tap, head))
                << "tap frame " << tap << ", head frame " << head;
    }
}

// ---- strips ----

TEST(DigitStrips, TenEqualCellsOfDistinctGlyphsThatStayInsideTheirCells) {
    for (const std::string& name : kDigitStrips) {
        const Image& strip = image(name);
        ASSERT_TRUE(strip.loaded()) << name;
        ASSERT_EQ(strip.width() % 10, 0) << name << ": width must divide into ten cells";
        const int cell = strip.width() / 10;
        for (int i = 0; i < 10; ++i) {
            EXPECT_GT(strip.coverage(i * cell, 0, cell, strip.height()), 0.05) << name << " cell " << i;
            // The game cuts exact tenths: a glyph touching its cell border would show a sliver of its
            // neighbour.
            int edge = 0;
            for (int y = 0; y < strip.height(); ++y)
                edge =
                    std::max({edge, int(strip.alpha(i * cell, y)), int(strip.alpha(i * cell + cell - 1, y))});
            EXPECT_LT(edge, 64) << name << " cell " << i << " reaches its border";
            for (int j = 0; j < i; ++j)
                EXPECT_GT(strip.difference(strip, i * cell, 0, cell, strip.height(), j * cell, 0), 2.0)
                    << name << ": cells " << j << " and " << i << " look the same";
        }
    }
}

// ---- sequences ----

void expectSequence(const std::vector<std::string>& names, const std::string& what) {
    const Image& first = image(names.front());
    ASSERT_TRUE(first.loaded()) << names.front();
    for (std::size_t i = 1; i < names.size(); ++i) {
        const Image& frame = image(names[i]);
        ASSERT_TRUE(frame.loaded()) << names[i];
        ASSERT_EQ(frame.width(), first.width()) << names[i];
        ASSERT_EQ(frame.height(), first.height()) << names[i];
        EXPECT_GT(frame.difference(image(names[i - 1])), 0.3)
            << what << ": " << names[i] << " repeats the frame before";
    }
}

TEST(FrameSequences, DialTurnsThroughThirteenFrames) {
    const std::vector<std::string> dial = dialNames();
    ASSERT_EQ(dial.size(), 13u);
    expectSequence(dial, "dial");
    EXPECT_FALSE(image("image/ui_dial_14.png").loaded());
}

TEST(FrameSequences, JogRollsUpAndDownFromItsRestFrame) {
    for (const std::string& direction : {std::string("up"), std::string("down")}) {
        std::vector<std::string> frames = {"image/ui_Jog_default.png"};
        const std::vector<std::string> turning = jogNames(direction);
        frames.insert(frames.end(), turning.begin(), turning.end());
        expectSequence(frames, "jog " + direction);
        EXPECT_FALSE(image(numbered("image/ui_Jog_" + direction, 6, ".png", 2)).loaded());
    }
    for (int i = 1; i <= 5; ++i)
        EXPECT_GT(image(jogNames("up")[i - 1]).difference(image(jogNames("down")[i - 1])), 0.3)
            << "jog frame " << i;
}

TEST(FrameSequences, TwentyCoversOfOneSizeAllDifferent) {
    const std::vector<std::string> covers = coverNames();
    EXPECT_EQ(covers[8], "image/NO09.png");
    EXPECT_EQ(covers[9], "image/NO010.png");
    const Image& first = image(covers.front());
    ASSERT_TRUE(first.loaded());
    for (std::size_t i = 0; i < covers.size(); ++i) {
        const Image& cover = image(covers[i]);
        ASSERT_TRUE(cover.loaded()) << covers[i];
        ASSERT_EQ(cover.width(), first.width()) << covers[i];
        ASSERT_EQ(cover.height(), first.height()) << covers[i];
        EXPECT_GT(cover.coverage(), 0.5) << covers[i];
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GT(cover.difference(image(covers[j])), 6.0) << covers[i] << " looks like " << covers[j];
    }
}

// ---- composition at 1024 x 768 ----

// Where a sprite's visible pixels land on a 1024 x 768 screen (scale 1): anchor (ax, ay) of the image at
// (x, y) measured from the bottom-left corner, as the scenes place them.
Box placed(const std::string& name, double x, double y, double ax = 0.5, double ay = 0.5) {
    const Image& img = image(name);
    const Box ink = img.ink();
    const double left = x - ax * img.width(), top = (768 - y) - (1 - ay) * img.height();
    return {left + ink.x, top + ink.y, ink.w, ink.h};
}

// The pixels a number drawn by the digit helper covers: digits of one cell each, ending a cell left of x.
Box placedNumber(const std::string& strip, int digits, double x, double y) {
    const Image& img = image(strip);
    const double cell = img.width() / 10.0;
    return {x - cell * digits - cell / 2, 768 - y - img.height() / 2.0, cell * digits, double(img.height())};
}

void expectApart(const std::vector<std::pair<std::string, Box>>& pieces) {
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(pieces[i].second.intersects(pieces[j].second))
                << pieces[i].first << " " << pieces[i].second << " overlaps " << pieces[j].first << " "
                << pieces[j].second;
}

TEST(Composition, SelectScreenControlsAndPanelDoNotOverlap) {
    const double W = 1024, H = 768;
    const double panelW = image("image/ui_info_blue.png").width();
    const double jogX = W * 0.99 - panelW;
    // The jog must stay inside the area that takes jog swipes (53 % to 69 % of the width).
    EXPECT_GT(jogX, W * 0.53);
    EXPECT_LT(jogX, W * 0.69);
    const double barW = image("image/ui_song_level_bar.png").width();
    const double stops[3] = {W * 0.93 - barW, W * 0.93 - barW / 2, W * 0.93};
    expectApart({
        {"panel cover", placed("image/NO01.png", W * 0.99, H * 0.535, 1, 0.5)},
        {"best caption", placed("image/ui_info_font_best.png", W * 0.77, H * 0.46)},
        {"rank letter", placed("image/ui_info_font_s.png", W * 0.95, H * 0.425)},
        {"best score (6 digits)", placedNumber("image/ui_info_rank_num.png", 6, W * 0.73, H * 0.42)},
        {"dial", placed("image/ui_dial_01.png", W * 0.83, H * 0.72)},
        {"manual label", placed("image/ui_dial_manual_on.png", W * 0.70, H * 0.81)},
        {"auto label", placed("image/ui_dial_auto_on.png", W * 0.94, H * 0.81)},
        {"home", placed("image/btn_home_off.png", W * 0.99, H * 0.985, 1, 1)},
        {"play", placed("image/btn_play_off.png", W * 0.99, H * 0.02, 1, 0)},
        {"jog", placed("image/ui_Jog_default.png", jogX, H * 0.17)},
        {"up arrow", placed("image/up_on.png", jogX, H * 0.33)},
        {"down arrow", placed("image/down_on.png", jogX, H * 0.04)},
        {"level 1", placed("image/ui_song_level_1_on.png", stops[0], H * 0.325)},
        {"level 2", placed("image/ui_song_level_2_on.png", stops[1], H * 0.325)},
        {"level 3", placed("image/ui_song_level_3_on.png", stops[2], H * 0.325)},
        {"level knob", placed("image/ui_song_level_btn.png", stops[0], H * 0.245)},
    });
    // The record stays left of the jog.
    const Box record = placed("image/bg_lp_01.png", W * 0.235, H / 2);
    EXPECT_LT(record.x + record.w, placed("image/ui_Jog_default.png", jogX, H * 0.17).x);
}

TEST(Composition, ResultScreenRowsJacketAndScoresDoNotOverlap) {
    const double W = 1024, H = 768;
    std::vector<std::pair<std::string, Box>> pieces = {
        {"title", placed("image/ui_font_gameover.png", W / 2, H * 0.85)},
        {"jacket", placed("image/NO014.png", W * 0.29, H * 0.65)},
        {"max combo", placed("image/ui_font_maxcombo.png", W * 0.04, H * 0.35, 0, 1)},
        {"score caption", placed("image/ui_font_score.png", W * 0.55, H * 0.52, 1, 0)},
        {"score (7 digits)", placedNumber("image/ui_font_re_big_num.png", 7, W * 0.56, H * 0.48)},
        {"best caption", placed("image/ui_font_best.png", W * 0.55, H * 0.40, 1, 0)},
        {"best (7 digits)", placedNumber("image/ui_font_re_big_num.png", 7, W * 0.56, H * 0.35)},
        {"rank", placed("image/rank_s2.png", W * 0.82, H * 0.50)},
        {"select button", placed("image/btn_select_off.png", W * 0.30, H * 0.13)},
        {"title button", placed("image/btn_home_off.png", W * 0.12, H * 0.13)},
        {"retry button", placed("image/btn_replay_off.png", W * 0.48, H * 0.13)},
    };
    const char* rows[5] = {"perfect", "great", "good", "bad", "miss"};
    for (int i = 0; i < 5; ++i)
        pieces.push_back({rows[i], placed(std::string("image/ui_font_") + rows[i] + ".png", W * 0.04,
                                          H * (57 - 4.2 * i) / 100, 0, 1)});
    expectApart(pieces);
}

// The result places the jacket by the width scale and its card by the height scale, so on wider screens
// the jacket grows against the card: it must stay on the card, clear of its top edge, from 4:3 to 16:9.
TEST(Composition, TheJacketStaysOnTheResultCard) {
    const Image& card = image("image/ui_result_info.png");
    const Image& jacket = image("image/NO01.png");
    ASSERT_TRUE(card.loaded() && jacket.loaded());
    const Box cardInk = card.ink(), jacketInk = jacket.ink();
    const struct {
        double w, h;
    } windows[] = {{1024, 768}, {800, 480}, {1280, 800}, {1280, 720}, {1920, 1080}};
    for (const auto& win : windows) {
        const double ws = win.w / 1024, hs = win.h / 768;
        // Top-left origin, as the boxes are.
        const auto place = [&](const Image& img, const Box& ink, double cx, double cy, double sx, double sy) {
            const double left = cx - img.width() * sx / 2, top = (win.h - cy) - img.height() * sy / 2;
            return Box{left + ink.x * sx, top + ink.y * sy, ink.w * sx, ink.h * sy};
        };
        const Box onCard = place(card, cardInk, win.w * 0.29, win.h * 0.50, ws, hs);
        const Box cover = place(jacket, jacketInk, win.w * 0.29, win.h * 0.65, ws, ws);
        // Clear of the card's lit rim too, not only inside its outline.
        EXPECT_GE(cover.y, onCard.y + 6 * hs)
            << win.w << " x " << win.h << ": the jacket covers the card's top edge";
        EXPECT_GE(cover.x, onCard.x) << win.w << " x " << win.h;
        EXPECT_LE(cover.x + cover.w, onCard.x + onCard.w) << win.w << " x " << win.h;
    }
}

TEST(Composition, OptionsAndPauseButtonsSitApart) {
    const double W = 1024, H = 768;
    expectApart({{"reset", placed("image/btn_reset_on.png", W * 0.10, H * 0.92)},
                 {"help", placed("image/btn_help_on.png", W * 0.71, H * 0.92)},
                 {"info", placed("image/btn_info_on.png", W * 0.82, H * 0.92)},
                 {"back", placed("image/btn_back_on.png", W * 0.93, H * 0.92)}});
    expectApart({{"title", placed("image/ui_font_pause.png", W * 0.50, H * 0.70)},
                 {"continue", placed("image/btn_continue_on.png", W * 0.50, H * 0.57)},
                 {"retry", placed("image/btn_replay_on.png", W * 0.35, H * 0.45)},
                 {"songs", placed("image/btn_select_on.png", W * 0.50, H * 0.45)},
                 {"home", placed("image/btn_home_on.png", W * 0.65, H * 0.45)}});
}

// The options page cuts the volume fill from 19.5 % of the width and clamps the knob to the bar's ends,
// so the bar's left end must lie there for the fill to end under the knob.
TEST(Composition, VolumeBarStartsWhereTheFillIsCut) {
    const Image& bar = image("image/ui_sound_bar_01.png");
    const Image& fill = image("image/ui_sound_bar_02.png");
    ASSERT_TRUE(bar.loaded() && fill.loaded());
    const double W = 1024;
    EXPECT_NEAR(W / 2 - bar.width() / 2.0, W * 0.195, 1.0);
    EXPECT_EQ(fill.width(), bar.width());
    EXPECT_EQ(fill.height(), bar.height());
}

// ---- image names in the game's own sources ----

TEST(GameSources, EveryImageNamedInTheGameCodeExists) {
    const std::filesystem::path classes = std::filesystem::path(VK_SOURCE_DIR) / "Classes";
    if (!std::filesystem::exists(classes)) GTEST_SKIP() << "no game sources yet";
    const std::regex literal("\"((image/[^\"%]*|Defalut)\\.png)\"");
    int found = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(classes)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it) {
            ++found;
            EXPECT_TRUE(image((*it)[1].str()).loaded())
                << entry.path().string() << " names " << (*it)[1].str()
                << ", which the art build does not make";
        }
    }
    RecordProperty("image_literals", found);
}

} // namespace
