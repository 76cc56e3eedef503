// The chart model built in code: tick length, copies, chart deletion, note names and sound paths.
// Sound codes from 128 count keys down from 255; codes below 128 index the chart's own samples.
#include "NeL/NeL.h"
#include "NeL/NoteName.h"

#include "NeLTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using nel_test::LogCapture;

// Builds charts in memory and compares what CRecordData, CRecordList and the note names report
// with fixed values. A test hands a heap-made header to a chart, adds sample entries and events,
// then asks for counts, tick length or sound paths; nothing here deletes a header or event after
// handing it over. The CRecordList tests work on static state that outlives a test, so they empty
// it before relying on counts or indexes. The path tests also capture the log, because a refused
// name must leave a line there as well as an empty path.
CRecordInfo* header(int bpm, int meter, int beat) {
    CRecordInfo* info = new CRecordInfo;
    info->m_fInfoBpm = static_cast<float>(bpm);
    info->m_nInfoMeter = meter;
    info->m_nInfoBeat = beat;
    info->m_nInfoLine = 4;
    return info;
}

// Only the sound code is set; the other fields keep what the CSel constructor gives them.
CSel* sound(int code) {
    CSel* sel = new CSel;
    sel->m_nSound = code;
    return sel;
}

TEST(RecordData, MillisecondsPerTick) {
    struct Case {
        int bpm, meter, beat;
        float ms;
    };
    // Untimed headers get no tick length rather than a division by zero or an infinite one.
    const Case cases[] = {
        {120, 4, 16, 125.0f}, // (60 / 120) / (16 / 4) × 1000
        {120, 4, 6, 500.0f},  // 6 / 4 truncates to 1 tick per beat
        {150, 4, 16, 100.0f}, // 0.4 / 4 × 1000
        {120, 0, 16, 0.0f},   // meter 0
        {120, 4, 3, 0.0f},    // beat below meter
        {0, 4, 16, 0.0f},     // bpm 0
        {-120, 4, 16, 0.0f},  // negative bpm
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpm << " bpm, meter " << c.meter << ", beat " << c.beat);
        const CRecordData chart("list", "chart", header(c.bpm, c.meter, c.beat), "Piano");
        // Each of these rounds to the exact value in single precision, so equality is the right check.
        EXPECT_EQ(chart.GetInfoMsPerBeat(), c.ms);
        // Both answers must agree: a chart counts as timed exactly when its tick length is above
        // zero.
        EXPECT_EQ(chart.CanBeTimed(), c.ms > 0);
    }
}

// The source gets a value for everything, including an event, so each empty result below shows a
// field the copy leaves out.
TEST(RecordData, CopyTakesChartMusicSamplesAndHeaderOnly) {
    CRecordData chart("list", "chart", header(120, 4, 16), "Piano");
    chart.___recordDat_setBgmName("m.ogg");
    chart.___recordDat_createEffList(-1, -1, "a.mp3", "A");
    chart.___recordDat_createEffList(CEffList(7, 8, "b.mp3", "B"));
    chart.___recordDat_insertSel(sound(0));
    const CRecordData copy(chart);
    EXPECT_STREQ(copy.GetDataName().c_str(), "chart");
    EXPECT_STREQ(copy.GetBgmName().c_str(), "m.ogg");
    EXPECT_STREQ(copy.GetListName().c_str(), "");
    EXPECT_STREQ(copy.GetInstrument().c_str(), "");
    EXPECT_EQ(copy.GetSelCnt(), 0);
    ASSERT_EQ(copy.GetEffCnt(), 2);
    // Different pointers show that the copy has its own sample entries and does not share those of
    // the source.
    EXPECT_NE(copy.GetEff(0), chart.GetEff(0));
    EXPECT_STREQ(copy.GetEff(1)->m_strFile.c_str(), "b.mp3");
    // The 7 has to survive two copies: from the temporary into the chart, then from the chart into
    // its copy.
    EXPECT_EQ(copy.GetEff(1)->m_nReserved1, 7);
    EXPECT_EQ(copy.GetInfoMsPerBeat(), 125.0f);
    EXPECT_EQ(copy.GetInfoLine(), 4);
}

TEST(RecordData, SampleEntriesAndEventsByIndex) {
    CRecordData chart("list", "chart", header(120, 4, 16), "Piano");
    chart.___recordDat_createEffList(-1, -1, "a.mp3", "");
    chart.___recordDat_createEffList(-1, -1, "b.mp3", "");
    // With two entries the valid indexes are 0 and 1, so 2 is the first one past the end. A
    // refused deletion returns 0, a done one 1.
    EXPECT_EQ(chart.___recordDat_deleteEffList(2), 0);
    EXPECT_EQ(chart.___recordDat_deleteEffList(-1), 0);
    EXPECT_EQ(chart.___recordDat_deleteEffList(0), 1);
    ASSERT_EQ(chart.GetEffCnt(), 1);
    // Deleting entry 0 moves "b.mp3" down from index 1 to index 0.
    EXPECT_STREQ(chart.GetEff(0)->m_strFile.c_str(), "b.mp3");
    chart.___recordDat_allDeleteEffList();
    EXPECT_EQ(chart.GetEffCnt(), 0);
    chart.___recordDat_insertSel(sound(1));
    EXPECT_EQ(chart.GetSel(-1), nullptr);
    EXPECT_EQ(chart.GetSel(1), nullptr);
    chart.___recordDat_releaseAllSel();
    EXPECT_EQ(chart.GetSelCnt(), 0);
}

TEST(RecordList, DeletingAChartKeepsTheChoiceOnItsChart) {
    CNeL nel;
    // The chart list is static, so charts from elsewhere could still be in it and shift the
    // indexes used below.
    nel.__deleteRec();
    for (const char* name : {"a", "b", "c"})
        nel.__insert_recordData(new CRecordData("l", name, header(120, 4, 16), ""));
    CRecordList::m_curRecordDataIndex = 2;
    EXPECT_EQ(CRecordList::__recordLst_deleteRecordData(3), 0);
    // The chosen "c" slides from index 2 to 1 when "a" goes, so the stored index has to drop by
    // one as well.
    EXPECT_EQ(CRecordList::__recordLst_deleteRecordData(0), 1);
    EXPECT_STREQ(CRecordList::GetRecordData()->GetDataName().c_str(), "c");
    EXPECT_EQ(CRecordList::__recordLst_deleteRecordData(1), 1); // the chosen one
    // Only "b" is left, at index 0. Deleting the chosen chart must not pass the choice on to a
    // neighbour.
    EXPECT_EQ(CRecordList::GetRecordData(), nullptr);
    EXPECT_EQ(nel.__deleteRec(), 0);
    EXPECT_EQ(CRecordList::__recordLst_getRecordDataCnt(), 0);
}

TEST(RecordList, ConstructorAddsOneChart) {
    CNeL nel;
    nel.__deleteRec();
    // Constructing the object is the whole action: the chart lands in the static list, which is
    // then read through the class and not through this object.
    const CRecordList list("made", "chart", header(120, 4, 16), "Piano");
    EXPECT_STREQ(CRecordList::m_recordListName.c_str(), "made");
    ASSERT_EQ(CRecordList::__recordLst_getRecordDataCnt(), 1);
    EXPECT_EQ(CRecordList::__recordLst_getRecordData(0)->GetInfoMsPerBeat(), 125.0f);
    nel.__deleteRec();
}

TEST(NoteName, SemitoneThenOctave) {
    struct Case {
        int key;
        const char* name;
    };
    // The key modulo 12 picks the semitone and the key divided by 12 the octave: 69 = 5 × 12 + 9
    // gives A5. Keys outside 0 to 119 give an empty name.
    const Case cases[] = {{0, "C0"},  {1, "C#0"},  {11, "B0"}, {12, "C1"}, {60, "C5"},
                          {69, "A5"}, {119, "B9"}, {120, ""},  {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_STREQ(_nel_note_name::GetName(c.key).c_str(), c.name);
    }
}

TEST(SoundPath, EventSounds) {
    // Chart "x" with one sample entry; one event per code below.
    struct Case {
        int code;
        const char* path;
    };
    // A built-in note has key 255 - code, so 195 gives key 60, written as three digits and then
    // its name, C5. Code 0 is the first sample entry, and its folder repeats the chart name "x";
    // the list name "list" does not appear in it.
    const Case cases[] = {
        {255, "NeL_Data/built_in/Piano/Piano_000_C0.mp3"},
        {195, "NeL_Data/built_in/Piano/Piano_060_C5.mp3"},
        {136, "NeL_Data/built_in/Piano/Piano_119_B9.mp3"},
        {0, "NeL_Data/x/x/s.mp3"},
        {1, ""},   // no second sample entry
        {128, ""}, // key 127: keys above 119 have no name
        {130, ""}, // key 125
        {135, ""}, // key 120, one above B9
        {-1, ""},  // not a byte: only charts built in memory can hold these
        {256, ""},
    };
    CRecordData chart("list", "x", header(120, 4, 16), "Piano");
    chart.___recordDat_createEffList(-1, -1, "s.mp3", "");
    // Events go in with the order of the rows, so event i belongs to cases[i] in the loop below.
    for (const Case& c : cases)
        chart.___recordDat_insertSel(sound(c.code));
    LogCapture log;
    for (int i = 0; i < chart.GetSelCnt(); ++i) {
        SCOPED_TRACE(cases[i].code);
        EXPECT_STREQ(chart.GetEffFilePath(i).c_str(), cases[i].path);
    }
    EXPECT_STREQ(chart.GetEffFilePath(-1).c_str(), "");
    EXPECT_STREQ(chart.GetEffFilePath(chart.GetSelCnt()).c_str(), "");
    // Codes without a sound and indexes out of range give an empty path silently; only refused
    // names are logged.
    EXPECT_TRUE(log.lines().empty());
}

TEST(SoundPath, PlaySceneExtensionSwapFindsTheDot) {
    CRecordData chart("list", "x", header(120, 4, 16), "Piano");
    chart.___recordDat_insertSel(sound(195));
    CVTString path = chart.GetEffFilePath(0);
    const unsigned dot = path.find('.', 1);
    ASSERT_NE(dot, CVTString::npos);
    // Three bytes replace three, so the length and the terminator stay as they were. A longer
    // extension would not fit this in-place write.
    std::memcpy(path.start() + dot + 1, "ogg", 3);
    EXPECT_STREQ(path.c_str(), "NeL_Data/built_in/Piano/Piano_060_C5.ogg");
}

TEST(SoundPath, NamesFromTheFileStayInsideTheirFolder) {
    struct Case {
        const char* list;
        const char* chart;
        const char* bgm;
        const char* sample;
        const char* bgmPath;
        const char* samplePath;
    };
    // The music path uses the list name and the sample path the chart name, so the row with ".."
    // for both loses both paths although its file names are plain.
    const Case cases[] = {
        {"song", "x", "m.ogg", "s.mp3", "NeL_Data/song/m.ogg", "NeL_Data/x/x/s.mp3"},
        {"song", "x", "../m.ogg", "../../s.mp3", "", ""},
        {"..", "..", "m.ogg", "s.mp3", "", ""},
        {"song", "x", "/etc/passwd", "sub/s.mp3", "", ""},
        {"song", "x", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list << " " << c.chart << " " << c.bgm << " " << c.sample);
        CRecordData chart(c.list, c.chart, header(120, 4, 16), "Piano");
        chart.___recordDat_setBgmName(c.bgm);
        chart.___recordDat_createEffList(-1, -1, c.sample, "");
        chart.___recordDat_insertSel(sound(0));
        LogCapture log;
        EXPECT_STREQ(chart.GetBgmFilePath().c_str(), c.bgmPath);
        EXPECT_STREQ(chart.GetEffFilePath(0).c_str(), c.samplePath);
        // One log line is due for each path expected to be empty: none for the first row, two for
        // each of the others.
        const std::size_t refused = (*c.bgmPath == 0) + (*c.samplePath == 0);
        EXPECT_EQ(log.lines().size(), refused);
    }
}

TEST(SoundPath, ZeroByteInANameIsRefused) {
    // The path is a C text, so "s.mp3\0/../x" would otherwise quietly name "s.mp3".
    CRecordData chart("song", "x", header(120, 4, 16), "Piano");
    // The explicit length 11 counts 5 characters, the zero byte and the 5 after it. Without it the
    // literal would be taken as a C string and end at "s.mp3".
    chart.___recordDat_createEffList(-1, -1, CVTString("s.mp3\0/../x", 11), "");
    chart.___recordDat_insertSel(sound(0));
    LogCapture log;
    EXPECT_STREQ(chart.GetEffFilePath(0).c_str(), "");
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace
