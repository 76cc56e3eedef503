// The catalogue loaders and lookups on fixture files in tests/data/NeL/<case>/NeL_Data/.
// Each test starts from empty tables, since the loaders only ever append.
#include "NeL/NeL.h"

#include "NeLTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nel_test::LogCapture;
using nel_test::TempRoot;

// Runs CNeL::Create over small XML lists and reads the outcome back through the static lookups of
// _nel_record_list. The resource root is first pointed at a fixture folder, or by TempRoot at
// generated files; then Create(true) loads the songs and after them the instruments, while
// Create(false) loads the instruments alone. A good and a failed song load both answer 3, so the
// tests judge a load by the tables and the captured log.
std::vector<std::string> names(const _c_name& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCnt(); ++i)
        out.emplace_back(list[i].c_str());
    return out;
}

class Catalogue : public testing::Test {
protected:
    // The tables are static and outlive the fixture object, so rows left by an earlier test would
    // shift every index checked here.
    void SetUp() override { _nel_record_list::__clear(); }
    void TearDown() override {
        _nel_record_list::__clear();
        vk::Files::shared().setResourceRoot(previousRoot_);
    }
    void useFixture(const char* name) {
        vk::Files::shared().setResourceRoot(std::string(VK_TEST_DATA_DIR) + "/NeL/" + name);
    }

    CNeL nel_;
    LogCapture log_;

private:
    // Read when the fixture is built, before a test changes the root. Saving it in useFixture
    // would go wrong on a second call, which would store the first fixture's folder.
    std::string previousRoot_ = vk::Files::shared().resourceRoot();
};

TEST_F(Catalogue, SongsAndChartsInListOrder) {
    useFixture("catalogue");
    EXPECT_EQ(nel_.Create(true), 3);
    EXPECT_EQ(names(_nel_record_list::GetRecordListNameList()), (std::vector<std::string>{"A", "B"}));
    EXPECT_STREQ(_nel_record_list::GetRecordDataName("A", 0).c_str(), "a1");
    EXPECT_STREQ(_nel_record_list::GetRecordDataName("A", 1).c_str(), "a2");
    EXPECT_STREQ(_nel_record_list::GetRecordDataName("B", 0).c_str(), "b1");
    // An index past the last chart, a negative one and an unknown song all give an empty name, and
    // none of them logs a line.
    EXPECT_STREQ(_nel_record_list::GetRecordDataName("B", 1).c_str(), "");
    EXPECT_STREQ(_nel_record_list::GetRecordDataName("B", -1).c_str(), "");
    EXPECT_STREQ(_nel_record_list::GetRecordDataName("unknown", 0).c_str(), "");
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(Catalogue, InstrumentAttributesCountFromZero) {
    // The third element carries p5 where p2 is looked for: it adds an empty name.
    useFixture("catalogue");
    EXPECT_EQ(nel_.Create(false), 0);
    EXPECT_EQ(names(_nel_record_list::GetInstrumentListName()),
              (std::vector<std::string>{"Piano", "Guitar", ""}));
    EXPECT_TRUE(_nel_record_list::GetRecordListNameList().GetCnt() == 0);
}

TEST_F(Catalogue, TagsAreAlwaysEmpty) {
    useFixture("catalogue");
    nel_.Create(true);
    // One listed song and one unlisted name: the tag is the same for both, so it cannot tell
    // whether a song exists.
    for (const char* name : {"A", "not a song"}) {
        const _c_tag tag = _nel_record_list::GetRecordTag(name);
        EXPECT_STREQ(tag.GetMuzID().c_str(), "");
        EXPECT_STREQ(tag.GetMuzMusician().c_str(), "");
        EXPECT_STREQ(tag.GetMuzTitle().c_str(), "");
        EXPECT_STREQ(tag.GetMuzTime().c_str(), "");
        EXPECT_EQ(tag.GetMuzDifficult(), 0);
    }
}

TEST_F(Catalogue, CommentsEmptyRecordsDuplicatesAndCrLf) {
    useFixture("catalogue_messy");
    nel_.Create(true);
    // The record without text keeps song number 1; the second D only adds to the song list.
    EXPECT_EQ(names(_nel_record_list::GetRecordListNameList()),
              (std::vector<std::string>{"X", "", "D", "D", "Y", "W"}));
    EXPECT_STREQ(_nel_record_list::GetRecordDataName("", 0).c_str(), "e1");
    EXPECT_STREQ(_nel_record_list::GetRecordDataName("D", 0).c_str(), "d1");
    EXPECT_STREQ(_nel_record_list::GetRecordDataName("D", 1).c_str(), "");
    EXPECT_STREQ(_nel_record_list::GetRecordDataName("Y", 0).c_str(), "y3"); // empty p2 skipped
    // A CR LF inside an attribute value arrives as one line feed.
    EXPECT_STREQ(_nel_record_list::GetRecordDataName("W", 0).c_str(), "two\nlines");
    EXPECT_EQ(names(_nel_record_list::GetInstrumentListName()), (std::vector<std::string>{"Piano", "Organ"}));
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(Catalogue, EmptyRecordNameFailsItsPlayCleanly) {
    useFixture("catalogue_messy");
    nel_.Create(true);
    // Index 1 is the record without text. The name is copied, so it stays valid even if the list
    // it comes from is a temporary.
    const CVTString song1 = _nel_record_list::GetRecordListNameList()[1];
    // The load answers 1, leaves no record data behind and logs a single line.
    EXPECT_EQ(nel_.RecordLoad(song1, _nel_record_list::GetRecordDataName(song1, 0), "Piano"), 1);
    EXPECT_EQ(CRecordList::GetRecordData(), nullptr);
    EXPECT_EQ(log_.lines().size(), 1u);
}

TEST_F(Catalogue, BrokenOrMissingListLeavesNoSongsAndSkipsInstruments) {
    for (const char* fixture : {"catalogue_broken", "no_such_fixture"}) {
        SCOPED_TRACE(fixture);
        // SetUp runs once for the whole test, not once a pass, so the loop resets the tables and
        // the log itself; otherwise the second pass would count two log lines.
        _nel_record_list::__clear();
        log_.clear();
        useFixture(fixture);
        EXPECT_EQ(nel_.Create(true), 3);
        EXPECT_EQ(_nel_record_list::GetRecordListNameList().GetCnt(), 0);
        EXPECT_EQ(_nel_record_list::GetInstrumentListName().GetCnt(), 0);
        // Exactly one line shows that the instruments were not tried: no_such_fixture has no
        // instrument.xml either, and trying it would log a second line. ASSERT stops here when the
        // log is empty, before the first line is read.
        ASSERT_EQ(log_.lines().size(), 1u);
        EXPECT_NE(log_.lines()[0].find("NeL_Data/list.xml"), std::string::npos);
    }
}

TEST_F(Catalogue, MissingInstrumentListAnswersThree) {
    useFixture("no_such_fixture");
    // Here 3 does mean failure, since an instrument load that works answers 0.
    EXPECT_EQ(nel_.Create(false), 3);
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_NE(log_.lines()[0].find("NeL_Data/instrument.xml"), std::string::npos);
}

TEST_F(Catalogue, BgmLookupsTakeTheFirstMatchingList) {
    useFixture("catalogue");
    EXPECT_STREQ(_nel_record_list::GetRecordDataBgmFileName("A", "a1").c_str(), "a1.ogg");
    // The path is built from song, chart and file name under NeL_Data/: A, a1 and a1.ogg.
    EXPECT_STREQ(_nel_record_list::GetRecordDataBgmFilePath("A", "a1").c_str(), "NeL_Data/A/a1/a1.ogg");
    EXPECT_STREQ(_nel_record_list::GetRecordDataBgmFileName("A", "a2").c_str(), ""); // only on the second A
    EXPECT_STREQ(_nel_record_list::GetRecordDataBgmFilePath("C", "c1").c_str(), "");
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(Catalogue, BgmFileOutsideTheSongFolderGivesNoPath) {
    useFixture("catalogue");
    // The name lookup returns the list's text as it stands; only the path lookup checks it. From
    // NeL_Data/B/b1/ three steps up end at the resource root, outside the song's folder, so the
    // path comes back empty.
    EXPECT_STREQ(_nel_record_list::GetRecordDataBgmFileName("B", "b1").c_str(), "../../../etc/passwd");
    EXPECT_STREQ(_nel_record_list::GetRecordDataBgmFilePath("B", "b1").c_str(), "");
    EXPECT_EQ(log_.lines().size(), 1u);
}

TEST_F(Catalogue, DeepNestingIsRefusedBeforeParsing) {
    // TinyXML would recurse once per level; far more levels than the bound must not reach it.
    TempRoot root;
    // A good record comes first, so the empty song list below shows that the file is refused whole
    // and not read up to the deep part.
    std::string deep = "<package><record p1=\"a\">A</record>";
    for (int i = 0; i < 200000; ++i)
        deep += "<x>";
    root.write("NeL_Data/list.xml", deep);
    EXPECT_EQ(nel_.Create(true), 3);
    EXPECT_EQ(_nel_record_list::GetRecordListNameList().GetCnt(), 0);
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_NE(log_.lines()[0].find("NeL_Data/list.xml"), std::string::npos);
}

TEST_F(Catalogue, ThousandsOfSongsLoadWhole) {
    // Siblings cost TinyXML no depth, so a long list is no reason to refuse the file.
    constexpr int kSongs = 3000;
    // Being local, it restores the root and removes its folder before TearDown runs, which then
    // sets the same root again.
    TempRoot root;
    std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<package>\n";
    for (int i = 0; i < kSongs; ++i)
        list += "    <record p1=\"c" + std::to_string(i) + "\">s" + std::to_string(i) + "</record>\n";
    root.write("NeL_Data/list.xml", list + "</package>\n");
    // Create(true) goes on to the instruments once the songs have loaded, so without this file a
    // line would be logged and the last check would fail.
    root.write("NeL_Data/instrument.xml", std::string("<instrument><list p0=\"Piano\"/></instrument>"));
    EXPECT_EQ(nel_.Create(true), 3);
    const _c_name songs = _nel_record_list::GetRecordListNameList();
    // ASSERT, because the next line indexes the last song: with 3000 songs that is index 2999,
    // named s2999 with chart c2999.
    ASSERT_EQ(songs.GetCnt(), kSongs);
    EXPECT_STREQ(songs[kSongs - 1].c_str(), "s2999");
    EXPECT_STREQ(_nel_record_list::GetRecordDataName("s2999", 0).c_str(), "c2999");
    EXPECT_EQ(_nel_record_list::GetInstrumentListName().GetCnt(), 1);
    EXPECT_TRUE(log_.lines().empty());
}

} // namespace
