// Font matching through fontconfig and the layout of label text into lines, on the fonts this
// machine has installed (the game's family names are rarely among them).
#include "engine/backend/sdl/fonts.h"
#include "test_support.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace vk {
namespace {

// Each pass of the loop starts and stops the font library itself. The font is closed before
// TTF_Quit because closing it afterwards is not valid.
TEST(FontMatch, FamilyNamesGiveAnInstalledFace) {
    // The game asks for families this machine may not have: each must still give a usable face.
    for (const char* family : {"Verdana", "Arial", "Marker Felt", "DejaVu Sans", ""}) {
        const FontFace face = matchFontFamily(family);
        ASSERT_FALSE(face.file.empty()) << family;
        EXPECT_TRUE(std::filesystem::is_regular_file(face.file)) << face.file;
        ASSERT_EQ(TTF_Init(), 0);
        // One font file can hold several faces, so the path alone does not settle which one to
        // open; the index from the match goes with it.
        TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), 16, face.index);
        EXPECT_NE(font, nullptr) << family << " -> " << face.file;
        if (font) TTF_CloseFont(font);
        TTF_Quit();
    }
}

TEST(FontMatch, AFontFileIsUsedAsItIs) {
    const FontFace byName = matchFontFamily("DejaVu Sans");
    ASSERT_FALSE(byName.file.empty());
    // The path found by name goes back in as the family. Just the file is compared, not the face
    // index.
    EXPECT_EQ(matchFontFamily(byName.file).file, byName.file);
}

// Every test gets a fresh cache and takes its font from it without closing it. Verdana may be
// answered by some other face, so the tests measure widths instead of writing pixel numbers down.
class Layout : public ::testing::Test {
protected:
    void SetUp() override { font_ = cache_.font("Verdana", 20); }
    int width(const std::string& s) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font_, s.c_str(), &w, &h);
        return w;
    }
    FontCache cache_;
    TTF_Font* font_ = nullptr;
};

TEST_F(Layout, SameFamilyAndSizeIsOpenedOnce) {
    ASSERT_NE(font_, nullptr);
    EXPECT_EQ(cache_.font("Verdana", 20), font_);
    // 20.2 must land on the entry already opened for 20, giving the same pointer, while 30 below
    // needs a font of its own.
    EXPECT_EQ(cache_.font("Verdana", 20.2f), font_) << "sizes are whole pixels";
    EXPECT_NE(cache_.font("Verdana", 30), font_);
}

TEST_F(Layout, LinesSplitAtNewlines) {
    ASSERT_NE(font_, nullptr);
    // A box width of 0 turns wrapping off, so line breaks come from the newlines alone; two in a
    // row leave an empty line.
    EXPECT_EQ(layoutLines(font_, "one\ntwo\n\nfour", 0),
              (std::vector<std::string>{"one", "two", "", "four"}));
    EXPECT_EQ(layoutLines(font_, "", 0), (std::vector<std::string>{""}));
}

TEST_F(Layout, WrapsAtSpacesWithinTheBox) {
    ASSERT_NE(font_, nullptr);
    const std::string text = "ARE YOU SURE YOU WANT TO QUIT?";
    // The two spare pixels let "ARE YOU SURE" fit but leave no room for another word, which fixes
    // the first line whatever the face.
    const int box = width("ARE YOU SURE") + 2;
    const auto lines = layoutLines(font_, text, box);
    EXPECT_EQ(lines.front(), "ARE YOU SURE");
    std::string joined;
    for (const auto& line : lines) {
        EXPECT_LE(width(line), box) << line;
        EXPECT_FALSE(line.empty());
        // The space at a break belongs to neither line, so one is put back between lines to
        // rebuild the text.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text) << "wrapping loses no word";
}

TEST_F(Layout, AWordWiderThanTheBoxIsBrokenInside) {
    ASSERT_NE(font_, nullptr);
    // Three letters fit and a fourth does not, so ten letters need at least four lines, such as 3
    // + 3 + 3 + 1.
    const int box = width("WWW") + 1;
    const auto lines = layoutLines(font_, "WWWWWWWWWW", box);
    ASSERT_GE(lines.size(), 4u);
    std::string joined;
    for (const auto& line : lines) {
        EXPECT_LE(width(line), box) << line;
        joined += line;
    }
    EXPECT_EQ(joined, "WWWWWWWWWW");
    // A box narrower than one glyph still makes progress, a glyph a line; multi-byte letters stay whole.
    EXPECT_EQ(layoutLines(font_, "\xC3\xA9\xC3\xA9", 1), (std::vector<std::string>{"\xC3\xA9", "\xC3\xA9"}));
}

TEST_F(Layout, RenderedSurfaceFollowsTheStyle) {
    TextStyle style;
    style.size = 20;
    SDL_Surface* free = cache_.render("Vinyl\nKeys", style, 0);
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->h, 2 * TTF_FontLineSkip(font_));
    // Without a box the surface takes the wider of its two lines.
    EXPECT_EQ(free->w, std::max(width("Vinyl"), width("Keys")));
    SDL_FreeSurface(free);

    style.box = Size(200, 100);
    SDL_Surface* boxed = cache_.render("Vinyl Keys", style, 0);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->w, 200);
    EXPECT_EQ(boxed->h, 100);
    SDL_FreeSurface(boxed);

    style.box = Size();
    // At size 20, 400 letters run far past 256 pixels. The last argument is the width limit, and
    // the 0 in the calls above means none.
    SDL_Surface* capped = cache_.render(std::string(400, 'W'), style, 256);
    ASSERT_NE(capped, nullptr);
    EXPECT_EQ(capped->w, 256) << "cut at the renderer's largest texture";
    SDL_FreeSurface(capped);
}

TEST_F(Layout, OverlongTextIsCutWithOneLine) {
    test::LogCapture log;
    TextStyle style;
    style.size = 8;
    style.box = Size(512, 0);
    // The text is 100 bytes over the limit and must still give a surface, with a single log line
    // about the cut.
    SDL_Surface* s = cache_.render(std::string(kMaxTextBytes + 100, 'a'), style, 0);
    ASSERT_NE(s, nullptr);
    SDL_FreeSurface(s);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("cut"), std::string::npos) << log.lines()[0];
}

} // namespace
} // namespace vk
