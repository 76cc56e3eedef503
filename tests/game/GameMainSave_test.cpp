// The save record on disk: field offsets against a hand-made record, the take-over of data.dat, and the
// damaged-file and failed-save paths, which must never cost the player a readable record.
#include "GameMain.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

using game_test::Bytes;
using game_test::fixture;
using game_test::LogCapture;
using game_test::readBytes;
using game_test::TempDataDir;
using game_test::writeBytes;

constexpr size_t kRecordSize = sizeof(GameRecord);

Bytes recordBytes(const GameRecord& record) {
    const auto* p = reinterpret_cast<const unsigned char*>(&record);
    return Bytes(p, p + sizeof record);
}

// marked.dat with its padding cleared: what a take-over of it leaves in the record.
Bytes markedWithoutPadding() {
    Bytes bytes = readBytes(fixture("marked.dat"));
    for (auto [offset, size] : {std::pair{258, 2}, {469, 3}, {482, 2}})
        std::fill_n(bytes.begin() + offset, size, 0);
    return bytes;
}

// Every field of marked.dat (make_records.py) read back by name.
void expectMarkedFields(const GameRecord& r) {
    for (int i = 0; i < 50; ++i) {
        const int lp = i / 10, slot = i % 10;
        SCOPED_TRACE(i);
        EXPECT_EQ(r.m_nBestScore[lp][slot], i == 49 ? 0x7FFFFFFF : 1000 * i + 123);
        EXPECT_EQ(r.m_nBestRate[lp][slot], i == 0 ? -1 : 2 * i);
    }
    EXPECT_EQ(Bytes(r.m_reserved200, r.m_reserved200 + 4), (Bytes{0xA0, 0xA1, 0xA2, 0xA3}));
    EXPECT_EQ(r.m_bShowPlayHelp, 0);
    EXPECT_EQ(r.m_bJogInfoSeen, 1);
    EXPECT_EQ(r.m_reserved206, 0xB6);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(r.m_reserved207[i], 0xC0 + i);
    EXPECT_EQ(r.m_reserved257, 0xB7);
    EXPECT_EQ(r.m_fBgmKnobX, 512.25f);
    EXPECT_EQ(r.m_fEffKnobX, 100.5f);
    EXPECT_EQ(r.m_bVibration, 0);
    EXPECT_EQ(r.m_fBgmVolume, 0.25f);
    EXPECT_EQ(r.m_fEffVolume, 0.75f);
    EXPECT_EQ(r.m_reserved480, 0xD0);
    EXPECT_EQ(r.m_reserved481, 0xD1);
}

class GameMainSaveTest : public ::testing::Test {
protected:
    TempDataDir dir;
    CGameMain game;
};

TEST_F(GameMainSaveTest, RecordReadsEveryFieldAtItsOffsetAndSavesTheSameBytes) {
    std::filesystem::copy_file(fixture("marked.dat"), dir / "newData.dat");
    ASSERT_TRUE(game.GameLoadFile());
    expectMarkedFields(game.m_record);

    std::filesystem::remove(dir / "newData.dat");
    game.GameSaveFile();
    EXPECT_EQ(readBytes(dir / "newData.dat"), readBytes(fixture("marked.dat")));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"newData.dat"}); // no temporary left behind
}

TEST_F(GameMainSaveTest, OldRecordIsTakenOverAndLeftUntouched) {
    std::filesystem::copy_file(fixture("marked.dat"), dir / "data.dat");
    ASSERT_TRUE(game.GameLoadFile());
    expectMarkedFields(game.m_record);
    EXPECT_EQ(recordBytes(game.m_record), markedWithoutPadding()); // padding is not carried
    EXPECT_EQ(dir.names(), std::vector<std::string>{"data.dat"});  // the next save makes newData.dat

    game.GameSaveFile();
    EXPECT_EQ(readBytes(dir / "newData.dat"), markedWithoutPadding());
    EXPECT_EQ(readBytes(dir / "data.dat"), readBytes(fixture("marked.dat")));

    // From now on newData.dat is the record: a changed data.dat is no longer read.
    writeBytes(dir / "data.dat", readBytes(fixture("fresh_800.dat")));
    ASSERT_TRUE(game.GameLoadFile());
    expectMarkedFields(game.m_record);
}

TEST_F(GameMainSaveTest, NewRecordIsPreferredOverTheOldOne) {
    std::filesystem::copy_file(fixture("marked.dat"), dir / "newData.dat");
    std::filesystem::copy_file(fixture("fresh_1024.dat"), dir / "data.dat");
    ASSERT_TRUE(game.GameLoadFile());
    expectMarkedFields(game.m_record);
}

TEST_F(GameMainSaveTest, NoRecordAnswersFalseAndKeepsTheRecordInMemory) {
    LogCapture log;
    game.m_record.m_nBestScore[2][3] = 4242;
    EXPECT_FALSE(game.GameLoadFile());
    EXPECT_EQ(game.m_record.m_nBestScore[2][3], 4242);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(dir.names().empty());
}

// A damaged newData.dat is kept aside, byte for byte, and the load goes on as if it were absent.
TEST_F(GameMainSaveTest, DamagedRecordIsMovedAsideAndTheLoadGoesOn) {
    struct Case {
        const char* name;
        size_t size;
        bool withOldRecord;
    };
    const Case cases[] = {
        {"100 bytes, no old record", 100, false},
        {"empty, no old record", 0, false},
        {"one byte short, with old record", kRecordSize - 1, true},
        {"100 bytes, with old record", 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataDir caseDir;
        CGameMain main;
        Bytes damaged = readBytes(fixture("marked.dat"));
        damaged.resize(c.size);
        writeBytes(caseDir / "newData.dat", damaged);
        if (c.withOldRecord) std::filesystem::copy_file(fixture("marked.dat"), caseDir / "data.dat");
        main.m_record.m_nBestScore[0][0] = 77;

        LogCapture log;
        EXPECT_EQ(main.GameLoadFile(), c.withOldRecord);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("newData.dat.bad"), std::string::npos) << log.lines()[0];
        EXPECT_FALSE(std::filesystem::exists(caseDir / "newData.dat"));
        EXPECT_EQ(readBytes(caseDir / "newData.dat.bad"), damaged);
        if (c.withOldRecord) {
            expectMarkedFields(main.m_record);
            EXPECT_EQ(readBytes(caseDir / "data.dat"), readBytes(fixture("marked.dat")));
        } else {
            EXPECT_EQ(main.m_record.m_nBestScore[0][0], 77); // no partial bytes read in
        }
    }
}

TEST_F(GameMainSaveTest, ShortOldRecordCountsAsAbsentAndIsLeftAsItIs) {
    Bytes shortOld = readBytes(fixture("marked.dat"));
    shortOld.resize(200);
    writeBytes(dir / "data.dat", shortOld);
    game.m_record.m_nBestScore[1][1] = 5;

    LogCapture log;
    EXPECT_FALSE(game.GameLoadFile());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(game.m_record.m_nBestScore[1][1], 5);
    EXPECT_EQ(readBytes(dir / "data.dat"), shortOld);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"data.dat"});
}

TEST_F(GameMainSaveTest, LongerRecordFileGivesItsFirstRecordBytes) {
    Bytes longer = readBytes(fixture("marked.dat"));
    longer.resize(kRecordSize + 16, 0x55);
    writeBytes(dir / "newData.dat", longer);
    ASSERT_TRUE(game.GameLoadFile());
    expectMarkedFields(game.m_record);
}

// A save that cannot complete leaves the previous record as it was and says so once.
TEST_F(GameMainSaveTest, FullDiskKeepsThePreviousRecord) {
    std::filesystem::copy_file(fixture("marked.dat"), dir / "newData.dat");
    std::error_code ec;
    std::filesystem::create_symlink("/dev/full", dir / "newData.dat.tmp", ec);
    if (ec) GTEST_SKIP() << "no /dev/full to stand for a full disk: " << ec.message();
    game.m_record.m_nBestScore[0][0] = 1;

    LogCapture log;
    game.GameSaveFile();
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(readBytes(dir / "newData.dat"), readBytes(fixture("marked.dat")));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"newData.dat"});
}

TEST_F(GameMainSaveTest, UnwritableFolderIsReportedAndTheGameGoesOn) {
    // The folder path runs through a file, so nothing can be created in it, even by root (a read-only
    // folder would not stop root).
    writeBytes(dir / "file", {1});
    vk::Files::shared().setWritableDir((dir / "file" / "data").string());
    LogCapture log;
    game.GameSaveFile();
    // The engine reports the folder it could not make; the save reports itself once.
    EXPECT_EQ(log.count("newData.dat"), 1u);
    EXPECT_FALSE(game.GameLoadFile()); // nothing was written, nothing can be read
    EXPECT_EQ(dir.names(), std::vector<std::string>{"file"});
}

TEST_F(GameMainSaveTest, SaveOverAnExistingRecordReplacesItWhole) {
    std::filesystem::copy_file(fixture("marked.dat"), dir / "newData.dat");
    ASSERT_TRUE(game.GameLoadFile());
    game.m_record.m_nBestScore[3][7] = 999;
    game.GameSaveFile();
    const Bytes saved = readBytes(dir / "newData.dat");
    ASSERT_EQ(saved.size(), kRecordSize);
    int32_t score = 0;
    std::memcpy(&score, saved.data() + 4 * 37, 4);
    EXPECT_EQ(score, 999);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"newData.dat"});
}

// Values no slider or mixer can take start afresh when the record is read; every other field stays the
// player's. Fresh knobs follow the window: 598.4 pixels on an 800-pixel-wide one.
TEST_F(GameMainSaveTest, DamagedValuesStartAfreshAndTheRestIsKept) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kFreshKnob = 598.4f;
    struct Field {
        const char* name;
        size_t offset;
        float fresh;
        float GameRecord::*member;
    };
    const Field bgmKnob{"m_fBgmKnobX", 460, kFreshKnob, &GameRecord::m_fBgmKnobX};
    const Field effKnob{"m_fEffKnobX", 464, kFreshKnob, &GameRecord::m_fEffKnobX};
    const Field bgmVolume{"m_fBgmVolume", 472, 1.0f, &GameRecord::m_fBgmVolume};
    const Field effVolume{"m_fEffVolume", 476, 1.0f, &GameRecord::m_fEffVolume};
    struct Case {
        const char* name;
        std::vector<std::pair<Field, float>> written;
        std::vector<const Field*> repaired;
    };
    const Case cases[] = {
        {"music volume not a number", {{bgmVolume, kNan}}, {&bgmVolume}},
        {"effect volume below 0", {{effVolume, -0.5f}}, {&effVolume}},
        {"music volume above 1", {{bgmVolume, 1.5f}}, {&bgmVolume}},
        {"effect volume infinite", {{effVolume, kInf}}, {&effVolume}},
        {"music knob not a number", {{bgmKnob, kNan}}, {&bgmKnob}},
        {"effect knob infinite", {{effKnob, -kInf}}, {&effKnob}},
        {"all four",
         {{bgmKnob, kInf}, {effKnob, kNan}, {bgmVolume, -kInf}, {effVolume, 2.0f}},
         {&bgmKnob, &effKnob, &bgmVolume, &effVolume}},
        {"the ends of the range and a knob off the window",
         {{bgmVolume, 0.0f}, {effVolume, 1.0f}, {bgmKnob, -40.0f}},
         {}},
    };
    for (const char* file : {"newData.dat", "data.dat"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(file) + ": " + c.name);
            TempDataDir caseDir;
            CGameMain main;
            main.m_winSize = {800, 480};
            Bytes bytes = readBytes(fixture("marked.dat"));
            for (const auto& [field, value] : c.written)
                std::memcpy(bytes.data() + field.offset, &value, sizeof value);
            writeBytes(caseDir / file, bytes);

            LogCapture log;
            ASSERT_TRUE(main.GameLoadFile());
            GameRecord expected;
            std::memcpy(&expected, bytes.data(), sizeof expected);
            for (const Field* field : c.repaired)
                expected.*field->member = field->fresh;
            // Everything but the padding, which a take-over of data.dat does not carry.
            for (auto [offset, size] : {std::pair{0, 258}, {260, 209}, {472, 10}})
                EXPECT_EQ(0, std::memcmp(reinterpret_cast<const char*>(&main.m_record) + offset,
                                         reinterpret_cast<const char*>(&expected) + offset, size))
                    << "bytes " << offset << " to " << offset + size;
            if (c.repaired.empty()) {
                EXPECT_TRUE(log.lines().empty());
                continue;
            }
            ASSERT_EQ(log.lines().size(), 1u);
            const std::string& line = log.lines()[0];
            EXPECT_NE(line.find(file), std::string::npos) << line;
            for (const Field* field : {&bgmKnob, &effKnob, &bgmVolume, &effVolume}) {
                const bool named = line.find(field->name) != std::string::npos;
                EXPECT_EQ(named, std::find(c.repaired.begin(), c.repaired.end(), field) != c.repaired.end())
                    << field->name << " in " << line;
            }
            EXPECT_EQ(readBytes(caseDir / file), bytes); // the file itself waits for the next save
        }
    }
}

} // namespace
