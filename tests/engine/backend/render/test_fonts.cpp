// Font matching through fontconfig and the layout of label text into lines, on the fonts this
// machine has installed (the game's family names are rarely among them).
#include "engine/backend/render/fonts.h"
#include "engine/base/files.h"
#include "tests/support/backend_support.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vk {
namespace {

TEST(FontMatch, FamilyNamesGiveAnInstalledFace) {
    // The game asks for families this machine may not have: each must still give a usable face.
    for (const char* family : {"Verdana", "Arial", "Marker Felt", "DejaVu Sans", ""}) {
        const FontFace face = matchFontFamily(family);
        ASSERT_FALSE(face.file.empty()) << family;
        EXPECT_TRUE(std::filesystem::is_regular_file(face.file)) << face.file;
        ASSERT_EQ(TTF_Init(), 0);
        TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), 16, face.index);
        EXPECT_NE(font, nullptr) << family << " -> " << face.file;
        if (font) TTF_CloseFont(font);
        TTF_Quit();
    }
}

// Points the resource root at a folder for the life of the object; sessions of fontconfig started
// meanwhile add its fonts/ folder and aliases.
class ResourceRoot {
public:
    explicit ResourceRoot(const std::string& dir) : previous_(Files::shared().resourceRoot()) {
        Files::shared().setResourceRoot(dir);
    }
    ~ResourceRoot() { Files::shared().setResourceRoot(previous_); }
    ResourceRoot(const ResourceRoot&) = delete;
    ResourceRoot& operator=(const ResourceRoot&) = delete;

private:
    std::string previous_;
};

void writeAliases(const test::ScratchDir& dir, const std::string& text) {
    std::filesystem::create_directories(dir.path() / "fonts");
    std::ofstream(dir.path() / "fonts" / "fonts.conf", std::ios::binary) << text;
}

std::string aliasFile(const std::string& from, const std::string& to) {
    return "<?xml version=\"1.0\"?>\n<fontconfig><alias binding=\"strong\"><family>" + from +
           "</family><prefer><family>" + to + "</family></prefer></alias></fontconfig>\n";
}

TEST(FontMatch, TheGameAliasesSendAFamilyToTheFaceTheyPrefer) {
    test::ScratchDir dir("font-aliases");
    const std::string family = "Vinyl Keys Test Family";
    std::string fallback, target, targetFile;
    {
        const ResourceRoot root(dir.path().string()); // no fonts/ folder: the system decides alone
        fallback = matchFontFamily(family).file;
        // A face this machine has that the system would not pick for the unknown family by itself.
        for (const char* candidate : {"DejaVu Sans Mono", "DejaVu Serif", "Lato", "Bebas Neue"}) {
            const std::string file = matchFontFamily(candidate).file;
            if (!file.empty() && file != fallback) {
                target = candidate;
                targetFile = file;
                break;
            }
        }
    }
    if (target.empty()) GTEST_SKIP() << "this machine has a single font family";
    writeAliases(dir, aliasFile(family, target));
    // A relative folder (--resources from the build folder) too: fontconfig takes a relative name of a
    // configuration file from its own folder, not the working one.
    const std::filesystem::path working = std::filesystem::current_path();
    for (const bool relative : {false, true}) {
        if (relative) std::filesystem::current_path(dir.path().parent_path());
        test::LogCapture log;
        {
            const ResourceRoot root(relative ? dir.path().filename().string() : dir.path().string());
            EXPECT_EQ(matchFontFamily(family).file, targetFile) << "aliased to " << target;
            EXPECT_EQ(matchFontFamily("Another Unknown Family").file, fallback)
                << "only the aliased family moves";
        }
        std::filesystem::current_path(working);
        EXPECT_TRUE(log.lines().empty()) << (relative ? "relative: " : "") << log.lines().front();
    }
}

TEST(FontMatch, ADamagedAliasFileIsNamedOnceAndFontsStillMatch) {
    test::ScratchDir dir("font-damaged");
    writeAliases(dir, std::string("<fontconfig><alias><family>\xff\x00", 18));
    const ResourceRoot root(dir.path().string());
    test::LogCapture log;
    FontCache cache;
    EXPECT_NE(cache.font("Verdana", 20), nullptr);
    EXPECT_NE(cache.font("Arial", 20), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("fonts.conf"), std::string::npos) << log.lines()[0];
}

// The families the game's scenes name, and a label that names none, come out in the game's own type.
TEST(FontMatch, TheGamesFamiliesGetItsOwnType) {
    const std::string resources = VK_RESOURCES_DIR;
    if (!std::filesystem::exists(resources + "/fonts/fonts.conf"))
        GTEST_SKIP() << "the fonts are not built in " << resources;
    const ResourceRoot root(resources);
    for (const char* family : {"Verdana", ""}) {
        const std::string file = matchFontFamily(family).file;
        EXPECT_NE(std::filesystem::path(file).filename().string().find("Lato"), std::string::npos)
            << "\"" << family << "\" -> " << file;
    }
}

TEST(FontMatch, AFontFileIsUsedAsItIs) {
    const FontFace byName = matchFontFamily("DejaVu Sans");
    ASSERT_FALSE(byName.file.empty());
    EXPECT_EQ(matchFontFamily(byName.file).file, byName.file);
}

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
    EXPECT_EQ(cache_.font("Verdana", 20.2f), font_) << "sizes are whole pixels";
    EXPECT_NE(cache_.font("Verdana", 30), font_);
}

TEST_F(Layout, LinesSplitAtNewlines) {
    ASSERT_NE(font_, nullptr);
    EXPECT_EQ(layoutLines(font_, "one\ntwo\n\nfour", 0),
              (std::vector<std::string>{"one", "two", "", "four"}));
    EXPECT_EQ(layoutLines(font_, "", 0), (std::vector<std::string>{""}));
}

TEST_F(Layout, WrapsAtSpacesWithinTheBox) {
    ASSERT_NE(font_, nullptr);
    const std::string text = "ARE YOU SURE YOU WANT TO QUIT?";
    const int box = width("ARE YOU SURE") + 2;
    const auto lines = layoutLines(font_, text, box);
    EXPECT_EQ(lines.front(), "ARE YOU SURE");
    std::string joined;
    for (const auto& line : lines) {
        EXPECT_LE(width(line), box) << line;
        EXPECT_FALSE(line.empty());
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text) << "wrapping loses no word";
}

TEST_F(Layout, AWordWiderThanTheBoxIsBrokenInside) {
    ASSERT_NE(font_, nullptr);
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
    EXPECT_EQ(free->w, std::max(width("Vinyl"), width("Keys")));
    SDL_FreeSurface(free);

    style.box = Size(200, 100);
    SDL_Surface* boxed = cache_.render("Vinyl Keys", style, 0);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->w, 200);
    EXPECT_EQ(boxed->h, 100);
    SDL_FreeSurface(boxed);

    style.box = Size();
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
    SDL_Surface* s = cache_.render(std::string(kMaxTextBytes + 100, 'a'), style, 0);
    ASSERT_NE(s, nullptr);
    SDL_FreeSurface(s);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("cut"), std::string::npos) << log.lines()[0];
}

} // namespace
} // namespace vk
