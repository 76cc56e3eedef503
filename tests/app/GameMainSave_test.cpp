// The save record on disk: field offsets against a hand-made record, the take-over of data.dat, the
// damaged-file and failed-save paths, and saves killed part way, which must never cost the player a
// readable record.
#include "app/GameMain.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace {

using game_test::Bytes;
using game_test::fixture;
using game_test::LogCapture;
using game_test::readBytes;
using game_test::recordBytes;
using game_test::TempDataDir;
using game_test::writeBytes;
using vk::testing::OrdinaryUser;

constexpr size_t kRecordSize = sizeof(GameRecord);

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

// A record that is there but cannot be read is not damage: it is left exactly as it is, nothing is
// written over it or in place of it, and the game runs on what it has in memory, said once. The folder
// is open to all, so a write would succeed if one were made.
TEST_F(GameMainSaveTest, RecordThatCannotBeReadIsLeftAsItIsAndNothingIsSaved) {
    struct Case {
        const char* name;
        const char* file;
        void (*make)(const std::filesystem::path&);
        const char* why;
    };
    const auto copyMarked = [](const std::filesystem::path& p) {
        std::filesystem::copy_file(fixture("marked.dat"), p);
        std::filesystem::permissions(p, std::filesystem::perms::none);
    };
    const Case cases[] = {
        {"mode 000", "newData.dat", copyMarked, "Permission denied"},
        {"old record of mode 000", "data.dat", copyMarked, "Permission denied"},
        {"a folder", "newData.dat",
         [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, "Is a directory"},
        {"a link to itself", "newData.dat",
         [](const std::filesystem::path& p) { std::filesystem::create_symlink(p.filename(), p); },
         "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataDir caseDir;
        std::filesystem::permissions(caseDir / "", std::filesystem::perms::all);
        c.make(caseDir / c.file);
        if (std::string(c.file) == "newData.dat") // the newer record, though unreadable, is the record
            std::filesystem::copy_file(fixture("fresh_1024.dat"), caseDir / "data.dat");
        const auto status = std::filesystem::symlink_status(caseDir / c.file);
        const std::vector<std::string> names = caseDir.names();
        CGameMain main;
        main.m_record.m_nBestScore[0][0] = 77;

        LogCapture log;
        {
            OrdinaryUser user;
            if (!user.ok()) GTEST_SKIP() << "cannot take an ordinary user's rights";
            EXPECT_FALSE(main.GameLoadFile());
            main.GameSaveFile();
            main.GameSaveFileAtFrameEnd();
            vk::Files::shared().flushFrameWrites();
            EXPECT_FALSE(main.GameLoadFile());
            main.GameSaveFile();
        }
        EXPECT_EQ(main.m_record.m_nBestScore[0][0], 77) << "the game runs on what it has";
        ASSERT_EQ(log.lines().size(), 1u) << log.lines().back();
        EXPECT_NE(log.lines()[0].find(c.file), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.why), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("nothing will be saved"), std::string::npos) << log.lines()[0];
        EXPECT_EQ(caseDir.names(), names);
        const auto now = std::filesystem::symlink_status(caseDir / c.file);
        EXPECT_EQ(now.type(), status.type());
        EXPECT_EQ(now.permissions(), status.permissions());

        // Readable again, it is the record once more and saves go on.
        if (std::filesystem::is_regular_file(now)) {
            std::filesystem::permissions(caseDir / c.file, std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write);
            ASSERT_TRUE(main.GameLoadFile());
            expectMarkedFields(main.m_record);
            main.m_record.m_nBestScore[0][1] = 5;
            main.GameSaveFile();
            ASSERT_TRUE(main.GameLoadFile());
            EXPECT_EQ(main.m_record.m_nBestScore[0][1], 5);
        }
    }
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
    EXPECT_EQ(log.count("newData.dat"), 1u) << "no temporary to speak of: " << log.lines().back();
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

// A save killed before its rename leaves newData.dat.tmp: the next start removes it with one line and
// reads the last whole record, or starts afresh when the first save was the one cut short.
TEST_F(GameMainSaveTest, TemporaryOfASaveCutShortIsRemovedAtStart) {
    for (const bool withRecord : {true, false}) {
        SCOPED_TRACE(withRecord ? "with a record" : "first save cut short");
        TempDataDir caseDir;
        CGameMain main;
        if (withRecord) std::filesystem::copy_file(fixture("marked.dat"), caseDir / "newData.dat");
        Bytes partial = readBytes(fixture("fresh_1024.dat"));
        partial.resize(100);
        writeBytes(caseDir / "newData.dat.tmp", partial);

        LogCapture log;
        EXPECT_EQ(main.GameLoadFile(), withRecord);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("newData.dat.tmp"), std::string::npos) << log.lines()[0];
        if (withRecord) expectMarkedFields(main.m_record);
        EXPECT_EQ(caseDir.names(),
                  withRecord ? std::vector<std::string>{"newData.dat"} : std::vector<std::string>{});

        log.clear();
        main.GameLoadFile();
        EXPECT_TRUE(log.lines().empty()) << "nothing is left to remove";
    }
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

// The record of save number k: every score and rate says k, so a record made of two saves' bytes shows.
GameRecord numberedRecord(uint32_t k) {
    GameRecord r{};
    for (int lp = 0; lp < GameRecord::kLps; ++lp)
        for (int slot = 0; slot < GameRecord::kSlots; ++slot) {
            r.m_nBestScore[lp][slot] = static_cast<int32_t>(k);
            r.m_nBestRate[lp][slot] = static_cast<int32_t>(k % 101);
        }
    r.m_fBgmKnobX = r.m_fEffKnobX = static_cast<float>(k % 1000);
    r.m_fBgmVolume = r.m_fEffVolume = static_cast<float>(k % 11) / 10.0f;
    r.m_bVibration = static_cast<uint8_t>(k % 2);
    return r;
}

// The save number a record file holds when it is one save's record whole.
std::optional<uint32_t> numberOf(const Bytes& bytes) {
    if (bytes.size() != sizeof(GameRecord)) return std::nullopt;
    int32_t k = 0;
    std::memcpy(&k, bytes.data(), sizeof k);
    if (recordBytes(numberedRecord(static_cast<uint32_t>(k))) != bytes) return std::nullopt;
    return static_cast<uint32_t>(k);
}

// Reads exactly size bytes from fd; false at its end.
bool readFully(int fd, void* into, size_t size) {
    auto* p = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, size -= static_cast<size_t>(n);
    }
    return true;
}

// A child saves numbered records one after another and reports each finished save through a pipe; it is
// killed at a seeded moment during a later save. Whatever it was doing, the file holds the last finished
// record or the one in progress, whole, and the next start reads it (removing a temporary left behind).
TEST_F(GameMainSaveTest, SaveKilledAtAnyMomentLeavesTheOldOrTheNewRecordWhole) {
    constexpr int kKills = 200;
    constexpr int kMostSavesBeforeKill = 2;
    constexpr int kMostSpinMicros = 1500; // a save takes about half a millisecond: spread over all its steps
    std::mt19937 random(20240607);
    game.m_record = numberedRecord(0);
    game.GameSaveFile();
    uint32_t last = 0; // the record the file holds
    int tornTemporaries = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(reports[0]);
            for (uint32_t k = last + 1;; ++k) {
                game.m_record = numberedRecord(k);
                game.GameSaveFile();
                if (::write(reports[1], &k, sizeof k) != sizeof k) ::_exit(1);
            }
        }
        ::close(reports[1]);
        uint32_t done = last;
        const int savesFirst = std::uniform_int_distribution<int>(0, kMostSavesBeforeKill)(random);
        for (int i = 0; i < savesFirst; ++i)
            ASSERT_TRUE(readFully(reports[0], &done, sizeof done));
        const auto until =
            std::chrono::steady_clock::now() +
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, kMostSpinMicros)(random));
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        for (uint32_t k; readFully(reports[0], &k, sizeof k);)
            done = k;
        ::close(reports[0]);

        const std::optional<uint32_t> held = numberOf(readBytes(dir / "newData.dat"));
        ASSERT_TRUE(held.has_value()) << "the record file is torn";
        EXPECT_TRUE(*held == done || *held == done + 1) << *held << " after save " << done << " finished";
        tornTemporaries += std::filesystem::exists(dir / "newData.dat.tmp");

        CGameMain next;
        LogCapture log;
        ASSERT_TRUE(next.GameLoadFile());
        EXPECT_EQ(recordBytes(next.m_record), recordBytes(numberedRecord(*held)));
        EXPECT_LE(log.lines().size(), 1u) << "at most the temporary's removal";
        EXPECT_EQ(dir.names(), std::vector<std::string>{"newData.dat"});
        last = *held;
    }
    std::cout << kKills << " kills; " << tornTemporaries << " left a temporary behind\n";
}

} // namespace
