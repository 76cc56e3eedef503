// The song select's lifecycle and play start: the first entry of a run, what play and home store and
// where they lead, the view kept from one select scene to the next, the save points, the records a short
// or long catalogue gives, and the best values landing in the row of the song that was played.
#include "scenes/select/GameSelect.h"

#include "app/GameMain.h"
#include "scenes/title/GameTitle.h"

#include "GameSelectTestSupport.h"

#include "engine/core/director.h"
#include "engine/core/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using game_test::LogCapture;
using game_test::SelectWorld;

constexpr double kPi = 3.14159265358979323846;

// The angle of a record's circle that puts a slot on the centre line, near 1.6.
float centring(int slot, int songs = 10) {
    double a = kPi / 2 - 2 * kPi * slot / songs;
    while (a < 0)
        a += 2 * kPi;
    return float(a);
}

// A kept view, as a select scene of this run would have left it: record lp with the slot centred.
void keepView(CGameMain& game, int lp, int slot, int songs = 10) {
    game.m_bSelectRestore = 1;
    game.m_nCurLp = lp;
    game.m_nSelectSlot = slot;
    game.m_nCurSlot = slot;
    game.m_nLpSlot[lp] = slot;
    game.m_fLpSaved[lp] = centring(slot, songs);
}

TEST(SelectStart, TheFirstEntryShowsRecordOneSongOneAndTheControlsGuide) {
    SelectWorld w;
    w.game->m_pAudio->stopMusic();
    CGameSelect& s = w.run();
    EXPECT_EQ(s.m_nLp, 0);
    EXPECT_EQ(s.m_nSlot, 0);
    EXPECT_EQ(s.m_nSong, 0);
    EXPECT_EQ(w.game->m_nCurLp, 0);
    EXPECT_FLOAT_EQ(float(s.m_dAngle), 1.6f);
    EXPECT_STREQ(game_test::shownImage(w.coverOfSong(0)), "image/NO01.png");
    // The panel shows song 0's cover; the guide is open over everything and the scene takes no touches.
    auto* panelCover = static_cast<vk::Sprite*>(w.base(CGameSelect::kPanelCoverTag));
    ASSERT_NE(panelCover, nullptr);
    EXPECT_EQ(panelCover->texture()->name(), "image/NO01.png");
    EXPECT_TRUE(s.m_pLayerHelp->isVisible());
    EXPECT_NE(game_test::spriteOf(s.m_pLayerHelp, "image/info_jog.png"), nullptr);
    EXPECT_TRUE(s.m_bBusy);
    EXPECT_FALSE(static_cast<vk::Menu*>(s.m_pLayerMenu->childByTag(CGameSelect::kMenuTag))->isEnabled());
    const auto music = w.world.audio("playMusic");
    ASSERT_FALSE(music.empty());
    EXPECT_TRUE(music.back().path.ends_with("sound/selectbgm.ogg"));
    EXPECT_TRUE(music.back().loop);
}

TEST(SelectStart, TheTitlesStartButtonLeadsHere) {
    SelectWorld w;
    vk::Director::shared().runWithScene(CGameTitle::scene());
    w.frames(2);
    w.tap(w.at(0.85f, 0.10f));
    EXPECT_EQ(w.game->m_nState, CGameMain::kStateSelect);
    w.frames(30);
    EXPECT_NE(w.current(), nullptr) << "no select scene after the title's fade";
}

// Play stores the song and its row, the jacket, the names and switches to the play; home goes to the
// title and leaves the song to play alone. Songs 0 and 9 (the jacket numbers keep their 0).
TEST(SelectPlay, PlayStoresTheSelectedSongAndHomeLeavesItAlone) {
    const struct {
        int slot;
        const char* jacket;
        const char* listName;
    } cases[] = {{0, "image/NO01.png", "song00"}, {9, "image/NO010.png", "song09"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        SelectWorld w;
        w.seenGuides();
        keepView(*w.game, 0, c.slot);
        CGameSelect& s = w.run();
        w.frames(2);
        ASSERT_EQ(s.m_nSlot, c.slot);
        w.tap(w.playButton());
        EXPECT_EQ(w.effects("sound/button.ogg"), 1u);
        EXPECT_EQ(w.game->m_nPlaySong, c.slot);
        EXPECT_EQ(w.game->m_pszJacketPath, c.jacket);
        EXPECT_EQ(w.game->m_pszRecordListName, c.listName);
        EXPECT_EQ(w.game->m_pszRecordDataName, "normal");
        EXPECT_EQ(w.game->m_nCurLp, 0);
        EXPECT_EQ(w.game->m_nCurSlot, c.slot);
        EXPECT_EQ(w.game->m_nState, CGameMain::kStatePlay);
        EXPECT_TRUE(s.m_bBusy);
        EXPECT_TRUE(vk::Director::shared().isInTransition());
    }
    SelectWorld w;
    w.seenGuides();
    w.run();
    w.frames(2);
    w.game->m_nPlaySong = 12;
    w.tap(w.homeButton());
    EXPECT_EQ(w.game->m_nPlaySong, 12);
    EXPECT_EQ(w.game->m_nState, CGameMain::kStateTitle);
}

TEST(SelectPlay, TheFirstPressOfPlayShowsHowToPlayInstead) {
    SelectWorld w;
    w.game->m_record.m_bJogInfoSeen = 1;
    w.game->GameSaveFile();
    CGameSelect& s = w.run();
    w.frames(2);
    ASSERT_EQ(w.game->m_record.m_bShowPlayHelp, 1);
    w.tap(w.playButton());
    EXPECT_EQ(w.game->m_nState, CGameMain::kStateSelect) << "a play started";
    EXPECT_NE(s.m_pLayerHelp->childByTag(CGameSelect::kHowToPlayTag), nullptr);
    EXPECT_TRUE(s.m_bBusy);
    EXPECT_EQ(w.savedRecord().m_bShowPlayHelp, 0) << "the cleared flag is saved at once";
    // Touches do nothing while it is open; the close button gives the scene back.
    w.swipe(w.at(0.2f, 0.5f), {0, 30}, 3);
    EXPECT_EQ(s.m_nSlot, 0);
    w.tap(w.closeButton());
    EXPECT_FALSE(s.m_bBusy);
    EXPECT_FALSE(s.m_pLayerHelp->isVisible());
    w.tap(w.playButton());
    EXPECT_EQ(w.game->m_nState, CGameMain::kStatePlay);
}

// A play of song 17 (record 2, slot 7) returns to a select showing the same record, slot and angle. The
// fixture's songs have no record files, so the play leaves for the select at once.
TEST(SelectView, APlayOfSong17ReturnsToRecordTwoSlotSeven) {
    SelectWorld w;
    w.seenGuides();
    w.game->m_nLpSlot[1] = 7;
    w.game->m_fLpSaved[1] = centring(7);
    CGameSelect& s = w.run();
    w.frames(2);
    w.swipe(w.at(0.6f, 0.10f), {0, 10}, 3); // the jog, upwards: the next record
    ASSERT_TRUE(w.untilChanged());
    ASSERT_TRUE(w.untilRest());
    w.frames(30);
    ASSERT_EQ(s.m_nLp, 1);
    ASSERT_EQ(s.m_nSlot, 7);
    const double angle = s.m_dAngle;
    w.tap(w.playButton());
    ASSERT_EQ(w.game->m_nPlaySong, 17);
    ASSERT_EQ(w.game->m_nState, CGameMain::kStatePlay);
    ASSERT_TRUE(w.until([&] {
        return w.game->m_nState == CGameMain::kStateSelect && !vk::Director::shared().isInTransition() &&
               w.current();
    }));
    CGameSelect& back = *w.current();
    EXPECT_EQ(back.m_nLp, 1);
    EXPECT_EQ(back.m_nSlot, 7);
    EXPECT_EQ(back.m_nTargetSlot, 7);
    EXPECT_EQ(back.m_nSong, 17);
    EXPECT_FLOAT_EQ(float(back.m_dAngle), float(angle));
    auto* panelCover = static_cast<vk::Sprite*>(back.m_pLayerBase->childByTag(CGameSelect::kPanelCoverTag));
    EXPECT_EQ(panelCover->texture()->name(), "image/NO018.png");
}

TEST(SelectLeave, LeavingSavesTheRecordAndLetsTheImagesGo) {
    SelectWorld w;
    w.seenGuides();
    w.run();
    w.frames(2);
    w.game->m_record.m_nBestScore[1][4] = 777; // not saved yet
    ASSERT_GT(vk::TextureCache::shared().size(), 0u);
    vk::Director::shared().replaceScene(vk::Scene::create());
    w.frames(1);
    EXPECT_EQ(w.savedRecord().m_nBestScore[1][4], 777);
    EXPECT_EQ(vk::TextureCache::shared().size(), 0u);
}

// The guide's "seen" flag is in the file as soon as the guide closes: a play started next reloads the
// record from the file before this scene saves it.
TEST(SelectSave, ClosingTheGuideSavesItsFlagAtOnce) {
    SelectWorld w;
    CGameSelect& s = w.run();
    w.frames(2);
    ASSERT_TRUE(s.m_bBusy);
    w.tap(w.closeButton());
    EXPECT_EQ(w.effects("sound/button.ogg"), 1u);
    EXPECT_EQ(w.savedRecord().m_bJogInfoSeen, 1);
    w.game->GameLoadFile(); // what the play scene does first
    EXPECT_EQ(w.game->m_record.m_bJogInfoSeen, 1);
    // The next select of the run opens without the guide.
    CGameSelect& next = w.run();
    EXPECT_FALSE(next.m_bBusy);
    EXPECT_TRUE(next.m_pLayerHelp->children().empty());
}

// ---- the best values land in the row of the song that was played ----

// One finger drags slot 3 to the centre line; the selection (and the play button, which the new panel
// brings back) follow at once, while the snap target waits for the release. A second finger presses play.
TEST(SelectBests, PlayDuringADragStoresTheRowOfTheSongItPlays) {
    SelectWorld w;
    w.seenGuides();
    keepView(*w.game, 0, 2);
    CGameSelect& s = w.run();
    w.frames(2);
    ASSERT_EQ(s.m_nTargetSlot, 2);
    vk::Vec2 p = w.at(0.2f, 0.8f);
    w.down(p);
    for (int i = 0; i < 40 && s.m_nSlot == 2; ++i)
        w.move(p = p + vk::Vec2(0, -8)); // downwards: the next slot comes down to the line
    ASSERT_EQ(s.m_nSlot, 3);
    ASSERT_EQ(s.m_nTargetSlot, 2) << "the fault needs the target behind the selection";
    ASSERT_TRUE(w.item(CGameSelect::kPlayTag)->isEnabled());
    w.tap(w.playButton(), 1);
    EXPECT_EQ(w.game->m_nPlaySong, 3);
    EXPECT_EQ(w.game->m_nCurLp, 0);
    EXPECT_EQ(w.game->m_nCurSlot, 3) << "the result would keep song 3's bests in song 2's row";
}

// After a cancelled drag nothing snaps: the selection has moved on, the target has not.
TEST(SelectBests, PlayAfterACancelledDragStoresTheRowOfTheSongItPlays) {
    SelectWorld w;
    w.seenGuides();
    keepView(*w.game, 0, 2);
    CGameSelect& s = w.run();
    w.frames(2);
    vk::Vec2 p = w.at(0.2f, 0.8f);
    w.down(p);
    for (int i = 0; i < 40 && s.m_nSlot == 2; ++i)
        w.move(p = p + vk::Vec2(0, -8));
    w.cancel(p);
    w.frames(60);
    ASSERT_EQ(s.m_nSlot, 3);
    ASSERT_EQ(s.m_nTargetSlot, 2);
    w.tap(w.playButton());
    EXPECT_EQ(w.game->m_nPlaySong, 3);
    EXPECT_EQ(w.game->m_nCurSlot, 3);
}

// ---- records from the catalogue ----

// A catalogue shorter than the two shipped records leaves slots empty: no cover, no play, one line.
TEST(SelectCatalogue, SlotsWithoutASongAreEmptyAndCannotBePlayed) {
    LogCapture log;
    SelectWorld w({1024, 768}, 13);
    w.seenGuides();
    keepView(*w.game, 1, 2);
    CGameSelect& s = w.run();
    w.frames(2);
    EXPECT_EQ(s.m_nLpTotal, 2);
    EXPECT_EQ(s.m_nCoverCount, 20);
    EXPECT_EQ(log.count("select: the catalogue lists 13 songs; 7 slots"), 1u);
    EXPECT_STREQ(game_test::shownImage(w.coverOfSong(12)), "image/NO013.png");
    for (int song = 13; song < 20; ++song) {
        auto* cover = static_cast<vk::Sprite*>(w.coverOfSong(song));
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(cover->texture(), nullptr) << song;
    }
    ASSERT_EQ(s.m_nSlot, 2);
    EXPECT_TRUE(w.item(CGameSelect::kPlayTag)->isEnabled());
    // Turn one slot on, to slot 3: song 13, which the catalogue does not have.
    vk::Vec2 p = w.at(0.2f, 0.8f);
    w.down(p);
    for (int i = 0; i < 40 && s.m_nSlot == 2; ++i)
        w.move(p = p + vk::Vec2(0, -8));
    w.up(p);
    ASSERT_TRUE(w.untilRest());
    w.frames(40);
    ASSERT_EQ(s.m_nSlot, 3);
    EXPECT_FALSE(w.item(CGameSelect::kPlayTag)->isEnabled());
    EXPECT_TRUE(w.item(CGameSelect::kHomeTag)->isEnabled());
    auto* panelCover = static_cast<vk::Sprite*>(w.base(CGameSelect::kPanelCoverTag));
    EXPECT_EQ(panelCover->texture(), nullptr);
    const int playSong = w.game->m_nPlaySong;
    w.tap(w.playButton());
    EXPECT_EQ(w.game->m_nState, CGameMain::kStateSelect);
    EXPECT_EQ(w.game->m_nPlaySong, playSong);
}

TEST(SelectCatalogue, WithoutACatalogueTheSelectStillRuns) {
    SelectWorld w({800, 480}, -1); // no list.xml at all
    w.seenGuides();
    CGameSelect& s = w.run();
    w.frames(30);
    EXPECT_EQ(s.m_nLpTotal, 2);
    EXPECT_FALSE(w.item(CGameSelect::kPlayTag)->isEnabled());
    EXPECT_EQ(w.base(CGameSelect::kRankTag)->contentSize().width, 0) << "no letter";
    EXPECT_EQ(w.game->m_nNumberDigits, 1) << "a best score of 0";
}

// The player's own songs follow the twenty shipped ones in the catalogue, ten to a record on records 3 to 5.
TEST(SelectCatalogue, OwnSongsFillRecordsThreeToFive) {
    const struct {
        int songs, records;
        int lastCount; // songs on the last record
    } cases[] = {{20, 2, 10}, {21, 3, 1}, {30, 3, 10}, {35, 4, 5}, {50, 5, 10}, {64, 5, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.songs);
        EXPECT_EQ(CGameSelect::recordsFor(c.songs), c.records);
        EXPECT_EQ(CGameSelect::songsOnRecord(c.records - 1, c.songs), c.lastCount);
    }
}

// Record 3's songs play from their own row and show their own bests; the jog reaches them both ways.
TEST(SelectCatalogue, AnOwnSongOnRecordThreePlaysAndKeepsItsBestsInItsRow) {
    SelectWorld w({1024, 768}, 25);
    w.seenGuides();
    w.game->m_record.m_nBestScore[2][3] = 4242;
    w.game->m_record.m_nBestRate[2][3] = 97;
    w.game->GameSaveFile();
    w.game->m_nLpSlot[2] = 3;
    w.game->m_fLpSaved[2] = centring(3, 5);
    CGameSelect& s = w.run();
    w.frames(2);
    ASSERT_EQ(s.m_nLpTotal, 3);
    EXPECT_EQ(s.m_nCoverCount, 25);
    EXPECT_STREQ(game_test::shownImage(w.coverOfSong(24)), "image/NO025.png");
    // Down from record 1 wraps round to the last record.
    w.swipe(w.at(0.6f, 0.25f), {0, -10}, 3);
    ASSERT_TRUE(w.untilChanged());
    ASSERT_TRUE(w.untilRest());
    w.frames(30);
    ASSERT_EQ(s.m_nLp, 2);
    EXPECT_EQ(s.m_nLpSongCount, 5);
    ASSERT_EQ(s.m_nSlot, 3);
    EXPECT_EQ(s.m_nSong, 23);
    EXPECT_STREQ(game_test::shownImage(w.base(CGameSelect::kRankTag)), "image/ui_info_font_s.png");
    EXPECT_EQ(w.game->m_nNumberDigits, 4);
    w.tap(w.playButton());
    EXPECT_EQ(w.game->m_nPlaySong, 23);
    EXPECT_EQ(w.game->m_pszRecordListName, "song23");
    EXPECT_EQ(w.game->m_pszJacketPath, "image/NO024.png");
    EXPECT_EQ(w.game->m_nCurLp, 2);
    EXPECT_EQ(w.game->m_nCurSlot, 3);
}

} // namespace
