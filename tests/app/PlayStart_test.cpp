// A play asked for without the song select: the game state holds what the select would have stored, the
// logo hands over to the play (or, without a play scene, to the title), and a play that leaves for the
// select goes to the title while there is no select scene.
#include "app/PlayStart.h"

#include "app/GameMain.h"
#include "app/logo.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

namespace {

using game_test::expectFade;
using game_test::GameWorld;

TEST(PlayStart, StoresWhatTheSelectStores) {
    GameWorld world;
    CGameMain& game = world.start();
    struct Case {
        int song, level;
        bool autoPlay;
        int lp, slot;
        const char* jacket;
        float travel;
    } cases[] = {
        {0, 0, false, 0, 0, "image/NO01.png", 1.3f},
        {9, 1, true, 0, 9, "image/NO010.png", 1.0f},
        {17, 2, false, 1, 7, "image/NO018.png", 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.song);
        game.m_run.play = vk::PlayRequest{c.song, c.level, c.autoPlay};
        ASSERT_TRUE(PlayStart::Apply(game));
        EXPECT_EQ(game.m_nPlaySong, c.song);
        EXPECT_EQ(game.m_nCurLp, c.lp); // the bests are kept under this LP and slot
        EXPECT_EQ(game.m_nCurSlot, c.slot);
        EXPECT_EQ(game.m_pszJacketPath, c.jacket);
        EXPECT_EQ(game.m_nLevel, c.level);
        EXPECT_FLOAT_EQ(game.m_fNoteTravelTime, c.travel);
        EXPECT_EQ(game.m_bAutoPlay, c.autoPlay ? 1 : 0);
        EXPECT_FALSE(game.m_run.play) << "a request is used once";
    }
    // The song's names come from the catalogue, as the select's setPlaySongInfo call gives them.
    game.m_run.play = vk::PlayRequest{0, 1, false};
    PlayStart::Apply(game);
    EXPECT_EQ(game.m_pszRecordListName, "short");
    EXPECT_EQ(game.m_pszRecordDataName, "short_easy");
}

// A level outside 0..2 reaches the game as the middle one, so the select, the flight, the score and the
// replay written of the play all read the same level.
TEST(PlayStart, ALevelOutOfRangeIsPlayedAsTheMiddleOne) {
    GameWorld world;
    CGameMain& game = world.start();
    for (int level : {-1, 3, 1'000'000}) {
        SCOPED_TRACE(level);
        game.m_nLevel = 0;
        game.m_run.play = vk::PlayRequest{0, level, false};
        ASSERT_TRUE(PlayStart::Apply(game));
        EXPECT_EQ(game.m_nLevel, 1);
        EXPECT_FLOAT_EQ(game.m_fNoteTravelTime, 1.0f);
    }
}

TEST(PlayStart, WithoutARequestNothingChanges) {
    GameWorld world;
    CGameMain& game = world.start();
    game.m_nPlaySong = 5;
    EXPECT_FALSE(PlayStart::Apply(game));
    EXPECT_EQ(game.m_nPlaySong, 5);
}

// The request comes with the run, which the logo hands to the game state it makes.
TEST(PlayStart, TheLogoHandsOverToThePlay) {
    GameWorld world;
    vk::RunDescription run;
    run.play = vk::PlayRequest{0, 1, false};
    vk::Scene* logoScene = logo::scene(run);
    vk::Director::shared().runWithScene(logoScene);
    world.engine.frames(61); // one second, then the hand-over
    ASSERT_NE(m_pGameMain, nullptr);
    EXPECT_FALSE(m_pGameMain->m_run.play) << "the request is used up";
    EXPECT_EQ(m_pGameMain->m_nState, CGameMain::kStatePlay);
}

TEST(PlayStart, APlayLeavingForTheSelectGoesToTheSelect) {
    GameWorld world;
    CGameMain& game = world.start();
    vk::Scene* play = vk::Scene::create();
    vk::Director::shared().runWithScene(play);
    world.engine.frames(1);
    game.m_nState = CGameMain::kStatePlay;
    game.changeState(CGameMain::kStateSelect);
    EXPECT_EQ(game.m_nState, CGameMain::kStateSelect);
    world.engine.frames(1);
    expectFade(world.engine, play, 0.3);
}

} // namespace
