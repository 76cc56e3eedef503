// CGameMain's one-time set-up (first start, a returning player, a player of the older version, a
// damaged record) and the song names setPlaySongInfo takes from the catalogue.
#include "app/GameMain.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using game_test::Bytes;
using game_test::fixture;
using game_test::GameWorld;
using game_test::LogCapture;
using game_test::readBytes;
using game_test::writeBytes;

// Reduces the recorded audio calls to their names in call order, so one comparison checks which
// calls were made and in what sequence.
std::vector<std::string> names(const std::vector<vk::AudioCall>& calls) {
    std::vector<std::string> out;
    for (const vk::AudioCall& c : calls)
        out.push_back(c.name);
    return out;
}

TEST(GameMainInit, FirstStartWritesTheFreshRecordForTheWindowWidth) {
    const struct {
        vk::Size window;
        const char* record;
        float knobX;
    } cases[] = {
        {{1024, 768}, "fresh_1024.dat", 786.432f},
        {{800, 480}, "fresh_800.dat", 598.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        GameWorld world(c.window);
        CGameMain& game = world.start();
        // Comparing the whole file also covers the padding and the fields this test doesn't name.
        EXPECT_EQ(readBytes(world.dir / "newData.dat"), readBytes(fixture(c.record)));
        EXPECT_FLOAT_EQ(game.m_record.m_fBgmKnobX, c.knobX);
        EXPECT_FLOAT_EQ(game.m_record.m_fEffKnobX, c.knobX);
        EXPECT_EQ(game.m_winSize, c.window);
    }
}

// Volumes first, then the music pause, then the effects every scene uses, in this order.
TEST(GameMainInit, AppliesTheVolumesThenPreloadsTheCommonEffects) {
    const struct {
        const char* name;
        const char* record; // newData.dat before the start; null: none
        float music, effects;
    } cases[] = {
        {"first start", nullptr, 1.0f, 1.0f},
        {"returning player", "marked.dat", 0.25f, 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld world;
        // The record must be in place before start(), which reads it while setting the game up.
        if (c.record) std::filesystem::copy_file(fixture(c.record), world.dir / "newData.dat");
        world.start();

        const std::vector<vk::AudioCall>& calls = world.engine.audio().calls();
        std::vector<std::string> expected = {"setMusicVolume", "setEffectsVolume", "pauseMusic"};
        // Eight is the length of the effects array below; the two must change together.
        expected.insert(expected.end(), 8, "loadEffect");
        EXPECT_EQ(names(calls), expected);
        // The comparison above doesn't stop the test when it fails, so this guards the indexing
        // below, which reaches calls[10].
        ASSERT_EQ(calls.size(), expected.size());
        EXPECT_FLOAT_EQ(calls[0].volume, c.music);
        EXPECT_FLOAT_EQ(calls[1].volume, c.effects);
        const char* effects[] = {"button",   "select",   "knob", "rank_s_a",
                                 "rank_b_c", "rank_d_f", "neon", "title_menu"};
        // The first three calls are the two volumes and the pause, so effect i is call 3 + i:
        // "button" is calls[3] and "title_menu" is calls[10].
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(calls[3 + i].path,
                      vk::Files::shared().fullPath(std::string("sound/") + effects[i] + ".ogg"));
    }
}

TEST(GameMainInit, StartsTheRunWithTheSceneFlagAndTheCatalogue) {
    GameWorld world;
    CGameMain& game = world.start();
    EXPECT_EQ(game.m_bSceneRunning, 1);
    EXPECT_EQ(game.m_pAudio, &vk::Audio::shared());
    // The song tests below rely on this count: 0 to 2 are valid songs and 3 is the first one
    // outside.
    EXPECT_EQ(_nel_record_list::GetRecordListNameList().GetCnt(), 3);
}

// The older version's record is taken over as it is; data.dat is never written, and newData.dat
// appears with the next save point, not at start-up.
TEST(GameMainInit, PlayerOfTheOlderVersionKeepsTheirRecord) {
    GameWorld world;
    std::filesystem::copy_file(fixture("marked.dat"), world.dir / "data.dat");
    CGameMain& game = world.start();
    // The last score slot of marked.dat holds the largest 32-bit value, so a take-over that
    // narrowed or clipped scores would show here.
    EXPECT_EQ(game.m_record.m_nBestScore[4][9], 0x7FFFFFFF);
    EXPECT_EQ(game.m_record.m_bVibration, 0);
    ASSERT_EQ(world.audio("setMusicVolume").size(), 1u);
    EXPECT_FLOAT_EQ(world.audio("setMusicVolume")[0].volume, 0.25f);
    EXPECT_EQ(world.dir.names(), std::vector<std::string>{"data.dat"});
    EXPECT_EQ(readBytes(world.dir / "data.dat"), readBytes(fixture("marked.dat")));
}

TEST(GameMainInit, DamagedRecordIsKeptAsideAndAFreshOneWritten) {
    GameWorld world;
    Bytes damaged = readBytes(fixture("marked.dat"));
    // Any size below the record's counts as damage; with no data.dat to fall back on, start-up
    // goes on as a first start.
    damaged.resize(100);
    writeBytes(world.dir / "newData.dat", damaged);
    // Capturing has to begin before start(), since the load reports the damage during it.
    LogCapture log;
    world.start();
    EXPECT_EQ(log.count("newData.dat"), 1u);
    EXPECT_EQ(readBytes(world.dir / "newData.dat.bad"), damaged);
    EXPECT_EQ(readBytes(world.dir / "newData.dat"), readBytes(fixture("fresh_1024.dat")));
}

class SetPlaySongInfoTest : public ::testing::Test {
protected:
    GameWorld world;
    // Members are initialised in declaration order: the world must exist before start() runs, and
    // longList reads the catalogue only after that.
    CGameMain& game = world.start();
    const std::string longList = std::string(_nel_record_list::GetRecordListNameList().GetName(1).c_str());
};

TEST_F(SetPlaySongInfoTest, LongNamesAreKeptWhole) {
    // Makes sure the fixture name really is long; with a short one the test would prove nothing.
    ASSERT_EQ(longList.size(), 300u);
    game.setPlaySongInfo(1);
    EXPECT_EQ(game.m_pszRecordListName, longList);
    EXPECT_EQ(game.m_pszRecordDataName.size(), 300u);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(game.m_pszRecordDataName.rfind("chart_name_just_as_long_", 0), 0u);
}

TEST_F(SetPlaySongInfoTest, EachCallReplacesTheNamesOfTheLast) {
    // The 300-character names go first, so any leftover tail would show behind the short ones.
    game.setPlaySongInfo(1);
    game.setPlaySongInfo(0);
    EXPECT_EQ(game.m_pszRecordListName, "short");
    EXPECT_EQ(game.m_pszRecordDataName, "short_easy");
}

TEST_F(SetPlaySongInfoTest, FirstChartIsTheFirstOneListed) {
    game.setPlaySongInfo(2); // its record gives only p2
    EXPECT_EQ(game.m_pszRecordListName, "gap");
    EXPECT_EQ(game.m_pszRecordDataName, "only_second");
    EXPECT_EQ(game.m_songTag.GetMuzTitle().length(), 0u);
    EXPECT_EQ(game.m_songTag.GetMuzDifficult(), 0);
}

TEST_F(SetPlaySongInfoTest, SongOutsideTheCatalogueGivesEmptyNames) {
    // One below the range, the first index past the three songs, and one far beyond.
    for (int song : {-1, 3, 19}) {
        SCOPED_TRACE(song);
        // Fills both names first, so the empty strings below must come from the second call and
        // not from the initial state.
        game.setPlaySongInfo(0);
        game.setPlaySongInfo(song);
        EXPECT_EQ(game.m_pszRecordListName, "");
        EXPECT_EQ(game.m_pszRecordDataName, "");
    }
}

} // namespace
