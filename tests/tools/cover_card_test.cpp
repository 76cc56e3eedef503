// The cover card an import makes for a player's own song: its name, its place among the select's covers,
// its layout (the inner part left empty like the shipped covers'), and the import writing it, or refusing
// a song the records have no room for.
#include "cover_card.h"

#include "tool_test_support.h"

#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// A decoded PNG; null surface when the bytes are not one.
class Picture {
public:
    explicit Picture(const std::vector<unsigned char>& png) : bytes_(png) {
        surface_ = cairo_image_surface_create_from_png_stream(&Picture::read, this);
    }
    ~Picture() { cairo_surface_destroy(surface_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }
    uint8_t alpha(int x, int y) const {
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        return uint8_t(pixel >> 24);
    }
    uint32_t pixel(int x, int y) const {
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        uint32_t p;
        std::memcpy(&p, row + 4 * x, 4);
        return p;
    }

private:
    static cairo_status_t read(void* closure, unsigned char* data, unsigned int length) {
        auto* self = static_cast<Picture*>(closure);
        if (self->at_ + length > self->bytes_.size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, self->bytes_.data() + self->at_, length);
        self->at_ += length;
        return CAIRO_STATUS_SUCCESS;
    }
    std::vector<unsigned char> bytes_;
    size_t at_ = 0;
    cairo_surface_t* surface_ = nullptr;
};

TEST(CoverCard, NamesBecomeTitles) {
    const struct {
        const char* name;
        const char* title;
    } cases[] = {
        {"my_first_song", "My First Song"}, {"x", "X"}, {"song-2.final", "Song-2.final"}, {"a__b", "A  B"}};
    for (const auto& c : cases)
        EXPECT_EQ(vkchart::titleFromName(c.name), c.title);
}

TEST(CoverCard, EachSongNumberHasTheCoverTheSelectLoads) {
    EXPECT_EQ(vkchart::coverPath("res", 0), "res/image/NO01.png");
    EXPECT_EQ(vkchart::coverPath("res", 20), "res/image/NO021.png");
    EXPECT_EQ(vkchart::coverPath("res", 49), "res/image/NO050.png");
}

// The card fills the image from x 86 on, as the shipped covers do, and leaves the inner part empty.
TEST(CoverCard, TheCardLeavesTheInnerPartEmpty) {
    const char* titles[] = {"Mine", "A Much Longer Title Than Any Card Can Hold On Two Lines At All", "",
                            "Für Elise"};
    std::vector<uint32_t> middles;
    for (const char* title : titles) {
        SCOPED_TRACE(title);
        const Picture card(vkchart::coverCardPng(title));
        ASSERT_TRUE(card.ok());
        EXPECT_EQ(card.width(), vkchart::kCoverWidth);
        EXPECT_EQ(card.height(), vkchart::kCoverHeight);
        for (int y = 0; y < card.height(); y += 4)
            for (int x = 0; x < vkchart::kCoverCardLeft - 2; x += 4)
                ASSERT_EQ(card.alpha(x, y), 0) << x << ", " << y;
        EXPECT_EQ(card.alpha(vkchart::kCoverCardLeft + 30, card.height() / 2), 255);
        EXPECT_EQ(card.alpha(vkchart::kCoverWidth - 20, card.height() / 2), 255);
        middles.push_back(card.pixel(vkchart::kCoverCardLeft + 100, 10));
    }
    EXPECT_NE(middles[0], middles[1]) << "two titles, one colour";
}

// A catalogue of 50 songs fills the five records: the import refuses, with one line, and writes nothing.
TEST(CoverCard, AnImportBeyondFiftySongsIsRefused) {
    const vkchart::TemporaryFolder folder;
    const std::string root = folder.file("resources");
    fs::create_directories(root + "/NeL_Data");
    std::ofstream list(root + "/NeL_Data/list.xml");
    list << "<package>\n";
    for (int i = 0; i < 50; ++i)
        list << "  <record p1=\"s" << i << "\">s" << i << "</record>\n";
    list << "</package>\n";
    list.close();
    const std::string before = tool_test::readText(root + "/NeL_Data/list.xml");
    const tool_test::RunResult run =
        tool_test::runVkchart({"import", tool_test::fixture("golden.mid"), "--name", "one_more", "--track",
                               "2", "--resources", root});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("the catalogue lists 50 songs"));
    EXPECT_EQ(tool_test::lineCount(run.err), 1) << run.err;
    EXPECT_EQ(tool_test::readText(root + "/NeL_Data/list.xml"), before);
    EXPECT_FALSE(fs::exists(root + "/NeL_Data/one_more"));
    EXPECT_FALSE(fs::exists(root + "/image/NO051.png"));
}

// The import draws the cover under the song's number: the second song of a one-song catalogue is NO02.
TEST(CoverCard, AnImportWritesTheCoverOfItsPlace) {
    const vkchart::TemporaryFolder folder;
    const std::string root = folder.file("resources");
    fs::create_directories(root + "/NeL_Data");
    std::ofstream(root + "/NeL_Data/list.xml")
        << "<package>\n  <record p1=\"first\">first</record>\n</package>\n";
    const tool_test::RunResult run =
        tool_test::runVkchart({"import", tool_test::fixture("golden.mid"), "--name", "mine", "--title",
                               "My Tune", "--track", "2", "--onset-delay", "1", "--resources", root});
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture cover(tool_test::readBytes(root + "/image/NO02.png"));
    ASSERT_TRUE(cover.ok());
    EXPECT_EQ(cover.width(), vkchart::kCoverWidth);
    EXPECT_EQ(tool_test::readBytes(root + "/image/NO02.png"), vkchart::coverCardPng("My Tune"));
}

} // namespace
