// CNeL::RecordLoad on record files the tests write byte by byte into a temporary resource root.
// Damaged files (cut short, counts the file cannot hold, untimed charts) load nothing or are never chosen.
#include "NeL/NeL.h"

#include "NeLTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nel_test::Bytes;
using nel_test::LogCapture;
using nel_test::TempRoot;

// Record list "song", one chart "easy" with one sample entry and one event.
const std::vector<unsigned char> kSmallFile = {
    4,    's',  'o',  'n',  'g',                 // record-list name
    1,                                           // chart count
    4,    'e',  'a',  's',  'y',                 // chart name
    120,  0,    0,    0,                         // bpm
    50,   0,    0,    0,                         // node max count
    4,    0,    0,    0,                         // meter
    16,   0,    0,    0,                         // beat (ticks per bar)
    1,    0,    0,    0,                         // meter per beat
    64,   0,    0,    0,                         // beat max count
    5,    0,    0,    0,                         // line
    5,    'm',  '.',  'o',  'g', 'g',            // music file name
    1,                                           // sample count
    5,    's',  '.',  'm',  'p', '3', 0,         // sample file name, empty label
    1,    0,    0,    0,                         // event count
    0xFF, 0xFF, 0xFF, 0xFF, 3,   2,   195, 4, 1, // bar -1, tick 3, lane 2, sound 195, length 4, type 1
};

// Each test writes a record file into a temporary resource root, loads it through CNeL::RecordLoad
// and then inspects the static CRecordList. A load returns 0 on success and 1 on failure, and a
// failed one must leave no charts behind. Success does not mean that a chart was chosen, so the
// tests check the count, the chosen index and the chosen chart separately. The log is captured for
// the whole test, and loops clear it before each load so that lines are counted per load. Members
// are destroyed in reverse order, so nel_ goes before the log capture and the resource root.
class RecordLoad : public testing::Test {
protected:
    // The list is static, so it is emptied on both sides of a test: before, to start from zero
    // charts, and after, to leave none to other tests.
    void SetUp() override { nel_.__deleteRec(); }
    void TearDown() override { nel_.__deleteRec(); }

    // The list name serves as both folder and file name: "song" becomes NeL_Data/song/song.nat.
    void writeSong(const std::string& list, const std::vector<unsigned char>& bytes) {
        root_.write("NeL_Data/" + list + "/" + list + ".nat", bytes);
    }
    int load(const char* list, const char* chart) { return nel_.RecordLoad(list, chart, "Piano"); }

    TempRoot root_;
    LogCapture log_;
    CNeL nel_;
};

TEST_F(RecordLoad, SmallFileFieldByField) {
    writeSong("song", kSmallFile);
    ASSERT_EQ(load("song", "easy"), 0);
    EXPECT_TRUE(log_.lines().empty());
    EXPECT_STREQ(CRecordList::m_recordListName.c_str(), "song");
    ASSERT_EQ(CRecordList::__recordLst_getRecordDataCnt(), 1);
    const CRecordData* chart = CRecordList::GetRecordData();
    ASSERT_NE(chart, nullptr);
    EXPECT_STREQ(chart->GetListName().c_str(), "song");
    EXPECT_STREQ(chart->GetDataName().c_str(), "easy");
    EXPECT_STREQ(chart->GetInstrument().c_str(), "Piano");
    EXPECT_STREQ(chart->GetBgmName().c_str(), "m.ogg");
    EXPECT_EQ(chart->GetInfoBpm(), 120.0f);
    EXPECT_EQ(chart->GetInfoNodeMxCnt(), 50);
    EXPECT_EQ(chart->GetInfoMeter(), 4);
    EXPECT_EQ(chart->GetInfoBeat(), 16);
    EXPECT_EQ(chart->GetInfoMeterPerBeat(), 1);
    EXPECT_EQ(chart->GetInfoBeatMxCnt(), 64);
    EXPECT_EQ(chart->GetInfoLine(), 5);
    // 60 / 120 is 0.5 s per beat, and 16 / 4 gives 4 ticks per beat, so a tick lasts 125 ms.
    EXPECT_EQ(chart->GetInfoMsPerBeat(), 125.0f);
    ASSERT_EQ(chart->GetEffCnt(), 1);
    EXPECT_STREQ(chart->GetEff(0)->m_strFile.c_str(), "s.mp3");
    EXPECT_STREQ(chart->GetEff(0)->m_strLabel.c_str(), ""); // a zero length byte is one byte
    // The file has no bytes for the two reserved numbers; a loaded entry holds -1 in both.
    EXPECT_EQ(chart->GetEff(0)->m_nReserved1, -1);
    EXPECT_EQ(chart->GetEff(0)->m_nReserved2, -1);
    ASSERT_EQ(chart->GetSelCnt(), 1);
    const CSel* sel = chart->GetSel(0);
    // The four 0xFF bytes are read as a signed number, hence -1.
    EXPECT_EQ(sel->m_nBar, -1);
    EXPECT_EQ(sel->m_nTick, 3);
    EXPECT_EQ(sel->m_nLane, 2);
    // The sound is an unsigned byte; read as signed, 195 would turn into -61.
    EXPECT_EQ(sel->m_nSound, 195);
    EXPECT_EQ(sel->m_nLength, 4);
    EXPECT_EQ(sel->m_nType, 1);
    // The nine bytes of an event end with its type, so this field and the text below do not come
    // from the file.
    EXPECT_EQ(sel->m_nSpare, 0);
    EXPECT_STREQ(sel->m_strText.c_str(), "");
    EXPECT_STREQ(chart->GetBgmFilePath().c_str(), "NeL_Data/song/m.ogg");
    EXPECT_STREQ(chart->GetEffFilePath(0).c_str(), "NeL_Data/built_in/Piano/Piano_060_C5.mp3");
}

// The two charts differ in music file and event count (one against two), which lets a test tell
// which was chosen. Both headers can be timed: 12 / 3 gives 4 ticks per beat for the second. The
// names are parameters so that they can also be equal.
Bytes twoCharts(const char* first, const char* second) {
    Bytes b;
    b.text("duo").u8(2);
    b.text(first).header(120, 4, 16).text("one.ogg").u8(0).i32(1).event(0, 0, 0, 255, 1, 0);
    b.text(second)
        .header(90, 3, 12)
        .text("two.ogg")
        .u8(0)
        .i32(2)
        .event(1, 2, 3, 136, 1, 0)
        .event(2, 0, 1, 200, 1, 0);
    return b;
}

TEST_F(RecordLoad, ChoosesTheNamedChart) {
    writeSong("duo", twoCharts("easy", "hard").bytes);
    ASSERT_EQ(load("duo", "hard"), 0);
    EXPECT_EQ(CRecordList::__recordLst_getRecordDataCnt(), 2);
    EXPECT_EQ(CRecordList::m_curRecordDataIndex, 1);
    // The chosen chart is the very object in the list, not a copy.
    EXPECT_EQ(CRecordList::GetRecordData(), CRecordList::__recordLst_getRecordData(1));
    EXPECT_STREQ(CRecordList::GetRecordData()->GetBgmName().c_str(), "two.ogg");
    EXPECT_EQ(CRecordList::GetRecordData()->GetSelCnt(), 2);
}

TEST_F(RecordLoad, LastChartOfARepeatedNameWins) {
    writeSong("duo", twoCharts("same", "same").bytes);
    ASSERT_EQ(load("duo", "same"), 0);
    // Both charts match, and the later match replaces the earlier one, so the index ends at 1 and
    // not 0.
    EXPECT_EQ(CRecordList::m_curRecordDataIndex, 1);
}

TEST_F(RecordLoad, UnknownChartNameLoadsAllAndChoosesNone) {
    writeSong("duo", twoCharts("easy", "hard").bytes);
    // An unknown chart name is not a failed load. The result is still 0, so a caller has to check
    // GetRecordData for null.
    ASSERT_EQ(load("duo", "normal"), 0);
    EXPECT_EQ(CRecordList::__recordLst_getRecordDataCnt(), 2);
    EXPECT_EQ(CRecordList::m_curRecordDataIndex, -1);
    EXPECT_EQ(CRecordList::GetRecordData(), nullptr);
}

TEST_F(RecordLoad, NoEvents) {
    // An event count of 0 and a negative one both mean no events.
    for (int count : {0, -5}) {
        SCOPED_TRACE(count);
        Bytes b;
        b.text("quiet").u8(1).text("easy").header(120, 4, 16).text("m.ogg").u8(0).i32(count);
        writeSong("quiet", b.bytes);
        ASSERT_EQ(load("quiet", "easy"), 0);
        ASSERT_NE(CRecordList::GetRecordData(), nullptr);
        EXPECT_EQ(CRecordList::GetRecordData()->GetSelCnt(), 0);
        EXPECT_EQ(CRecordList::GetRecordData()->GetSel(0), nullptr);
    }
}

TEST_F(RecordLoad, LoadingTwiceKeepsOneCopy) {
    writeSong("duo", twoCharts("easy", "hard").bytes);
    ASSERT_EQ(load("duo", "easy"), 0);
    ASSERT_EQ(load("duo", "easy"), 0);
    // Were the second load to add to the first, there would be 4 charts here.
    EXPECT_EQ(CRecordList::__recordLst_getRecordDataCnt(), 2);
    EXPECT_EQ(CRecordList::m_curRecordDataIndex, 0);
}

TEST_F(RecordLoad, LoadingTwiceKeepsOneCopyEvenWithAnEmptyListName) {
    Bytes b;
    b.text("").u8(1).text("easy").header(120, 4, 16).text("m.ogg").u8(0).i32(0);
    // The folder is "nameless" while the name inside the file is empty, so dropping the old charts
    // must not depend on a list name being set.
    writeSong("nameless", b.bytes);
    ASSERT_EQ(load("nameless", "easy"), 0);
    ASSERT_EQ(load("nameless", "easy"), 0);
    EXPECT_EQ(CRecordList::__recordLst_getRecordDataCnt(), 1);
}

TEST_F(RecordLoad, MissingFileDropsThePreviousCharts) {
    writeSong("song", kSmallFile);
    ASSERT_EQ(load("song", "easy"), 0);
    // The old charts go even though nothing replaces them; a failed load does not fall back to the
    // previous song.
    EXPECT_EQ(load("gone", "easy"), 1);
    EXPECT_EQ(CRecordList::__recordLst_getRecordDataCnt(), 0);
    EXPECT_EQ(CRecordList::GetRecordData(), nullptr);
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_NE(log_.lines()[0].find("NeL_Data/gone/gone.nat"), std::string::npos);
}

TEST_F(RecordLoad, FileCutShortAtAnyLengthLoadsNothing) {
    // Runs through every proper prefix of the 66 bytes, from 0 to 65, so the cut falls once inside
    // or before each field. At 65 only the last event's type byte is missing.
    for (std::size_t length = 0; length < kSmallFile.size(); ++length) {
        SCOPED_TRACE(length);
        writeSong("song", std::vector<unsigned char>(kSmallFile.begin(), kSmallFile.begin() + length));
        log_.clear();
        EXPECT_EQ(load("song", "easy"), 1);
        EXPECT_EQ(CRecordList::__recordLst_getRecordDataCnt(), 0);
        EXPECT_EQ(CRecordList::GetRecordData(), nullptr);
        // For most lengths the list name was complete before the cut, yet it must be empty again:
        // a failed load undoes what it had already read.
        EXPECT_STREQ(CRecordList::m_recordListName.c_str(), "");
        ASSERT_EQ(log_.lines().size(), 1u);
        EXPECT_NE(log_.lines()[0].find("NeL_Data/song/song.nat"), std::string::npos);
    }
}

TEST_F(RecordLoad, CountsTheFileCannotHoldEndTheLoad) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes charts;
    // Claims 255 charts but holds one complete chart, so the data runs out at the second.
    charts.text("big").u8(255).text("easy").header(120, 4, 16).text("m.ogg").u8(0).i32(0);
    Bytes samples;
    // The two texts make up one sample entry, a file name and a label; the other 254 are missing.
    samples.text("big").u8(1).text("easy").header(120, 4, 16).text("m.ogg").u8(255).text("a").text("b");
    Bytes events;
    // At 9 bytes per event this count needs about 19 thousand million bytes, which overflows a
    // 32-bit size, while only 9 bytes follow.
    events.text("big").u8(1).text("easy").header(120, 4, 16).text("m.ogg").u8(0).i32(0x7FFFFFFF);
    events.event(0, 0, 0, 255, 1, 0);
    Bytes oneEventShort;
    oneEventShort.text("big").u8(1).text("easy").header(120, 4, 16).text("m.ogg").u8(0).i32(2);
    // Two events need 18 bytes and 10 are there, so the second breaks off after its first byte.
    oneEventShort.event(0, 0, 0, 255, 1, 0).u8(0);
    const Case cases[] = {{"255 charts", charts},
                          {"255 samples", samples},
                          {"2^31-1 events", events},
                          {"2 events, 10 bytes", oneEventShort}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeSong("big", c.bytes.bytes);
        log_.clear();
        EXPECT_EQ(load("big", "easy"), 1);
        EXPECT_EQ(CRecordList::__recordLst_getRecordDataCnt(), 0);
        EXPECT_EQ(log_.lines().size(), 1u);
    }
}

TEST_F(RecordLoad, UntimedChartsAreNeverChosen) {
    struct Case {
        const char* what;
        int bpm, meter, beat;
    };
    const Case cases[] = {
        {"meter 0", 120, 0, 16},
        {"beat below meter", 120, 4, 3},
        {"bpm 0", 0, 4, 16},
        {"negative meter", 120, -4, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A timed "hard" first, then an untimed one of the same name: the timed one stays chosen.
        Bytes b;
        b.text("odd").u8(2);
        b.text("hard").header(120, 4, 16).text("m.ogg").u8(0).i32(0);
        b.text("hard").header(c.bpm, c.meter, c.beat).text("m.ogg").u8(0).i32(1).event(0, 0, 0, 255, 1, 0);
        writeSong("odd", b.bytes);
        log_.clear();
        // An untimed chart does not fail the load: both charts stay in the list, and the log line
        // is the only notice.
        ASSERT_EQ(load("odd", "hard"), 0);
        EXPECT_EQ(CRecordList::__recordLst_getRecordDataCnt(), 2);
        // By name alone the last match would win and the index would be 1. Being untimed is what
        // keeps the second chart from replacing the first.
        EXPECT_EQ(CRecordList::m_curRecordDataIndex, 0);
        const CRecordData* untimed = CRecordList::__recordLst_getRecordData(1);
        EXPECT_FALSE(untimed->CanBeTimed());
        EXPECT_EQ(untimed->GetInfoMsPerBeat(), 0.0f);
        ASSERT_EQ(log_.lines().size(), 1u);
        EXPECT_NE(log_.lines()[0].find("cannot be timed"), std::string::npos);
    }
}

TEST_F(RecordLoad, ListNamesThatLeaveTheFolderAreRefused) {
    writeSong("song", kSmallFile);
    // Covers both kinds of slash, the two dot names and no name at all. A valid "song" file
    // exists, so a zero count does not come from an empty resource root.
    for (const char* name : {"../song", "song/../song", "..", ".", "a\\b", ""}) {
        SCOPED_TRACE(name);
        log_.clear();
        EXPECT_EQ(load(name, "easy"), 1);
        EXPECT_EQ(CRecordList::__recordLst_getRecordDataCnt(), 0);
        EXPECT_EQ(log_.lines().size(), 1u);
    }
}

TEST_F(RecordLoad, PathMustFitItsBuffer) {
    // "NeL_Data/" (9) + n + "/" (1) + n + ".nat" (4) plus the terminator: n = 120 fits in 255 bytes, 121 does
    // not.
    struct Case {
        std::size_t n;
        int result;
        std::size_t logLines;
    };
    // 9 + 120 + 1 + 120 + 4 + 1 = 255 bytes, while 121 makes 257. No n gives exactly 256, since
    // the name is in the path twice.
    for (const Case& c : {Case{120, 0, 0}, Case{121, 1, 1}}) {
        SCOPED_TRACE(c.n);
        const std::string name(c.n, 'n');
        Bytes b;
        // Zero charts is a valid file, so the load of the shorter name returns 0 with nothing
        // logged. The longer name has an equally valid file, which leaves the path length as the
        // only reason to fail.
        b.text(name).u8(0);
        writeSong(name, b.bytes);
        log_.clear();
        EXPECT_EQ(load(name.c_str(), "easy"), c.result);
        EXPECT_EQ(log_.lines().size(), c.logLines);
    }
}

TEST_F(RecordLoad, ReadDataAndReadTextData) {
    const std::vector<unsigned char> bytes = {0xFE, 0xFE, 0xFF, 0xFF, 0xFF, 3, 'a', 'b', 'c', 0, 2, 'x'};
    root_.write("fields.bin", bytes);
    CVTFILE::CVTF* f = CVTFILE::fopen("fields.bin", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(CNeL::ReadData(f, 1), 254);
    // FE FF FF FF with the lowest byte first is 0xFFFFFFFE, or -2 as a signed number. The single
    // byte 0xFE above stays unsigned and gives 254.
    EXPECT_EQ(CNeL::ReadData(f, 4), -2);
    EXPECT_STREQ(CNeL::ReadTextData(f, 1).c_str(), "abc");
    EXPECT_EQ(CNeL::ReadTextData(f, 1).length(), 0u);
    // 1 + 4 + 4 + 1 bytes are used so far: the byte, the number, "abc" with its length byte, and
    // the zero length byte.
    EXPECT_EQ(CVTFILE::ftell(f), 10);
    EXPECT_EQ(CNeL::ReadTextData(f, 1).length(), 0u); // claims 2 bytes, 1 left
    // The error flag is what tells this failed read from the genuine empty text before it, as both
    // return length 0.
    EXPECT_EQ(CVTFILE::ferror(f), 1);
    // The failure sticks to the handle, so a later read gives 0; a 0 from ReadData alone does not
    // prove that the file holds one.
    EXPECT_EQ(CNeL::ReadData(f, 1), 0);
    CVTFILE::fclose(f);
}

} // namespace
