// The catalogue writer against golden files and against the game's own catalogue loader, and the
// plain-name rule every name from the command line passes before it reaches a path or the XML.
#include "catalogue.h"
#include "failure.h"
#include "names.h"
#include "nel_reader.h"
#include "tool_test_support.h"

#include "NeL/NeL.h"

#include <gtest/gtest.h>

namespace {

using tool_test::fixture;
using tool_test::readText;

// The second song lists its charts as normal, then easy, which is not alphabetical, so reading
// them back by index also shows that their order is kept. The golden files and the loader test
// both spell out these entries, so a change here must be made there too.
const std::vector<vkchart::CatalogueSong> kSongs = {
    {"ode_to_joy", {{"ode_to_joy", "ode_to_joy.ogg"}}},
    {"twinkle", {{"normal", "twinkle.ogg"}, {"easy", "twinkle_easy.ogg"}}},
};

TEST(Catalogue, WritesTheGoldenFiles) {
    const vkchart::TemporaryFolder root;
    vkchart::writeCatalogue(root.path(), kSongs);
    for (const char* file : {"list.xml", "instrument.xml", "bgm.xml"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(readText(root.path() + "/NeL_Data/" + file),
                  readText(fixture(std::string("catalogue/") + file)));
    }
}

TEST(Catalogue, TheGamesLoaderReadsBackWhatWasWritten) {
    const vkchart::TemporaryFolder root;
    vkchart::writeCatalogue(root.path(), kSongs);
    vkchart::NeLSession session(root.path());
    // The record list is static state shared by the whole process: it is cleared here so songs
    // loaded earlier cannot add to the count of 2, and again at the end so these two do not reach
    // a later test.
    _nel_record_list::__clear();
    CNeL().Create(true);
    const _c_name names = _nel_record_list::GetRecordListNameList();
    ASSERT_EQ(names.GetCnt(), 2);
    EXPECT_EQ(names[0], "ode_to_joy");
    EXPECT_EQ(names[1], "twinkle");
    EXPECT_EQ(_nel_record_list::GetRecordDataName(names[1], 0), "normal");
    EXPECT_EQ(_nel_record_list::GetRecordDataName(names[1], 1), "easy");
    // Index 2 is one past the last of twinkle's two charts; the loader answers with an empty name,
    // not a failure.
    EXPECT_EQ(_nel_record_list::GetRecordDataName(names[1], 2), "");
    // Easy is the second chart, so a look-up that ignored the chart name and took the first would
    // give twinkle.ogg and fail.
    EXPECT_EQ(_nel_record_list::GetRecordDataBgmFileName(names[1], CVTString("easy")), "twinkle_easy.ogg");
    EXPECT_EQ(_nel_record_list::GetRecordDataBgmFileName(names[0], CVTString("ode_to_joy")),
              "ode_to_joy.ogg");
    const _c_name instruments = _nel_record_list::GetInstrumentListName();
    // kSongs names no instrument; the single Piano entry comes from the writer itself.
    ASSERT_EQ(instruments.GetCnt(), 1);
    EXPECT_EQ(instruments[0], "Piano");
    _nel_record_list::__clear();
}

TEST(Catalogue, RefusesWhatItCannotWriteAndKeepsTheOldFiles) {
    const vkchart::TemporaryFolder root;
    vkchart::writeCatalogue(root.path(), kSongs);
    const std::string before = readText(root.path() + "/NeL_Data/list.xml");
    // Each catalogue breaks one rule: no charts, four charts, a chart name used twice, a space in
    // a chart name, a song name that climbs out of its folder.
    const std::vector<std::vector<vkchart::CatalogueSong>> bad = {
        {{"song", {}}},
        {{"song", {{"a", "a.ogg"}, {"b", "b.ogg"}, {"c", "c.ogg"}, {"d", "d.ogg"}}}},
        {{"song", {{"a", "a.ogg"}, {"a", "b.ogg"}}}},
        {{"song", {{"has space", "a.ogg"}}}},
        {{"../song", {{"a", "a.ogg"}}}},
    };
    for (const auto& songs : bad)
        EXPECT_THROW(vkchart::writeCatalogue(root.path(), songs), vkchart::Failure);
    // One comparison after all five refusals is enough, since a write by any of them would still
    // show.
    EXPECT_EQ(readText(root.path() + "/NeL_Data/list.xml"), before);
}

TEST(PlainNames, OnlyNamesThatStayOnePathElementAndMakeAnXmlName) {
    // The longest name here is exactly kMaxNameBytes and the last bad one is a byte longer, so the
    // limit itself is allowed.
    const std::vector<std::string> good = {"ode_to_joy", "Song-2", "a", "v1.2",
                                           std::string(vkchart::kMaxNameBytes, 'x')};
    for (const std::string& name : good)
        EXPECT_NO_THROW(vkchart::requirePlainName(name, "song name")) << name;
    // A single inner dot passes, as in v1.2, but two in a row are refused even inside a name.
    const std::vector<std::string> bad = {"",
                                          ".",
                                          "..",
                                          "a/b",
                                          "../etc",
                                          "a..b",
                                          ".hidden",
                                          "-option",
                                          "a b",
                                          "a\\b",
                                          "caf\xc3\xa9",
                                          "a\"b",
                                          "a<b",
                                          std::string(vkchart::kMaxNameBytes + 1, 'x')};
    for (const std::string& name : bad)
        EXPECT_THROW(vkchart::requirePlainName(name, "song name"), vkchart::Failure) << name;
}

} // namespace
