// The result screen: accuracy and rank at the table's edges with their sounds, the bests kept in the
// save record, buttons that wait for the over step's delay, and a result that comes once.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "GamePlayTestSupport.h"

#include "engine/core/director.h"
#include "engine/core/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using game_test::PlayWorld;

bool shows(vk::Node* layer, const std::string& image) {
    for (vk::Node* child : layer->children()) {
        auto* sprite = dynamic_cast<vk::Sprite*>(child);
        if (sprite && sprite->texture() && sprite->texture()->name() == image) return true;
    }
    return false;
}

int shown(vk::Node* layer, const std::string& image) {
    int n = 0;
    for (vk::Node* child : layer->children()) {
        auto* sprite = dynamic_cast<vk::Sprite*>(child);
        n += sprite && sprite->texture() && sprite->texture()->name() == image;
    }
    return n;
}

GameRecord saved(PlayWorld& w) {
    GameRecord record{};
    const game_test::Bytes bytes = game_test::readBytes(w.world.dir / "newData.dat");
    EXPECT_EQ(bytes.size(), sizeof record);
    if (bytes.size() == sizeof record) std::memcpy(&record, bytes.data(), sizeof record);
    return record;
}

struct Counts {
    int perfect, great, good, bad, miss;
};

// A running play whose counts are set, then its result built as the over step builds it.
struct ResultPlay {
    explicit ResultPlay(Counts c, bool gameOver = false, int score = 0) : p(w.play("taps")) {
        EXPECT_TRUE(w.untilPlaying());
        p.m_nCntPerfect = c.perfect, p.m_nCntGreat = c.great, p.m_nCntGood = c.good, p.m_nCntBad = c.bad,
        p.m_nCntMiss = c.miss;
        p.m_nScore = p.m_nShownBestScore = score;
        p.m_bGameOver = gameOver ? 1 : 0;
        w.world.engine.audio().clearCalls();
        accuracy = p.resultAccuracy(gameOver);
        p.playStateCtrl(CGamePlay::kPlayStateResult);
    }
    PlayWorld w;
    CGamePlay& p;
    float accuracy = 0;
};

// S from 96 on, A above 86, B above 66, C above 41, D above 1, else F; a failed play is 0 and F.
TEST(PlayResult, AccuracyAndRankAtTheEdges) {
    const struct {
        const char* what;
        Counts counts;
        bool gameOver;
        float accuracy;
        const char* rank;
        const char* sound;
    } cases[] = {
        {"all perfect", {20, 0, 0, 0, 0}, false, 100, "s", "s_a"},
        {"exactly 96", {43, 7, 0, 0, 0}, false, 96, "s", "s_a"},
        {"just below 96", {42, 7, 0, 0, 0}, false, 95.918365f, "a", "s_a"},
        {"exactly 86", {51, 49, 0, 0, 0}, false, 86, "b", "b_c"},
        {"ten perfect, ten miss", {10, 0, 0, 0, 10}, false, 50, "c", "b_c"},
        {"exactly 1", {0, 0, 0, 7, 93}, false, 1, "f", "d_f"},
        {"just above 1", {0, 0, 0, 8, 92}, false, 8.0f / 7, "d", "d_f"},
        {"game over", {20, 0, 0, 0, 15}, true, 0, "f", "d_f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResultPlay r(c.counts, c.gameOver);
        EXPECT_FLOAT_EQ(r.accuracy, c.accuracy);
        EXPECT_TRUE(shows(r.p.m_pResultLayer, std::string("image/rank_") + c.rank + "2.png"));
        EXPECT_EQ(r.w.effects(std::string("sound/rank_") + c.sound + ".ogg"), 1u);
        EXPECT_TRUE(shows(r.p.m_pResultLayer,
                          c.gameOver ? "image/ui_font_gameover.png" : "image/ui_font_result.png"));
        EXPECT_EQ(r.p.m_pResultLayer->childByTag(CGamePlay::kResultColdTag) != nullptr, c.gameOver)
            << "only a game over casts the room cold";
        EXPECT_TRUE(r.p.m_pResultLayer->isVisible());
        EXPECT_FALSE(r.p.m_pNoteLayer->isVisible());
        EXPECT_EQ(r.p.m_nCntPerfect + r.p.m_nCntMiss, 0) << "the counts are reset";
    }
}

// The bests of the song's row: a higher accuracy is stored truncated, a higher score replaces; a failed
// play stores 0 over "never played" and keeps anything higher; a play with nothing judged leaves the
// rate alone. The result marks a score that replaced the stored best, and no other.
TEST(PlayResult, TheBestsKeptInTheRecord) {
    const struct {
        const char* what;
        int storedRate, storedScore;
        Counts counts;
        bool gameOver;
        int score;
        int rate, best; // stored afterwards
        bool newBest;   // the mark shows
    } cases[] = {
        {"first play", -1, 0, {20, 0, 0, 0, 0}, false, 4800, 100, 4800, true},
        {"94 over 90", 90, 5000, {93, 0, 0, 7, 0}, false, 4000, 94, 5000, false},
        {"an equal rate stays", 94, 5000, {93, 0, 0, 7, 0}, false, 5000, 94, 5000, false},
        {"one point over", 94, 5000, {93, 0, 0, 7, 0}, false, 5001, 94, 5001, true},
        {"a failed first play", -1, 0, {5, 0, 0, 0, 15}, true, 1200, 0, 1200, true},
        {"a failed play over 60", 60, 9000, {5, 0, 0, 0, 15}, true, 1200, 60, 9000, false},
        {"nothing judged", 40, 100, {0, 0, 0, 0, 0}, false, 0, 40, 100, false},
        {"nothing scored on a new song", -1, 0, {0, 0, 0, 0, 20}, false, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayWorld w;
        w.choose("taps");
        const int slot = w.game->m_nCurSlot;
        w.game->m_record.m_nBestRate[0][slot] = c.storedRate;
        w.game->m_record.m_nBestScore[0][slot] = c.storedScore;
        w.game->GameSaveFile();
        CGamePlay& p = w.play("taps");
        ASSERT_TRUE(w.untilPlaying());
        p.m_nCntPerfect = c.counts.perfect, p.m_nCntGreat = c.counts.great, p.m_nCntGood = c.counts.good,
        p.m_nCntBad = c.counts.bad, p.m_nCntMiss = c.counts.miss;
        p.m_nScore = c.score;
        p.m_nShownBestScore = std::max(c.score, c.storedScore);
        p.m_bGameOver = c.gameOver ? 1 : 0;
        p.playStateCtrl(CGamePlay::kPlayStateResult);
        EXPECT_EQ(w.game->m_record.m_nBestRate[0][slot], c.rate);
        EXPECT_EQ(w.game->m_record.m_nBestScore[0][slot], c.best);
        const GameRecord file = saved(w);
        EXPECT_EQ(file.m_nBestRate[0][slot], c.rate) << "not saved";
        EXPECT_EQ(file.m_nBestScore[0][slot], c.best) << "not saved";
        vk::Node* mark = p.m_pResultLayer->childByTag(CGamePlay::kResultNewBestTag);
        EXPECT_EQ(mark != nullptr, c.newBest);
        if (mark) {
            EXPECT_TRUE(shows(p.m_pResultLayer, "image/ui_font_newbest.png"));
        }
    }
}

// A game over shows the same room in a cold cast: a tinted copy over the warm room and the warm light
// behind the title, under everything else, the result's own pieces all still there.
TEST(PlayResult, AGameOverCastsTheRoomCold) {
    ResultPlay r({5, 0, 0, 0, 15}, true);
    const std::vector<vk::Node*>& pieces = r.p.m_pResultLayer->children();
    auto* cold = dynamic_cast<vk::Sprite*>(r.p.m_pResultLayer->childByTag(CGamePlay::kResultColdTag));
    ASSERT_NE(cold, nullptr);
    ASSERT_GE(pieces.size(), 4u);
    auto* room = dynamic_cast<vk::Sprite*>(pieces[0]);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->texture()->name(), "image/bg_result.png");
    EXPECT_EQ(room->color(), (vk::Color3{255, 255, 255})) << "the result's own background keeps its look";
    EXPECT_EQ(static_cast<vk::Sprite*>(pieces[1])->texture()->name(), "image/bg_select_light.png");
    EXPECT_EQ(pieces[2], cold);
    EXPECT_EQ(static_cast<vk::Sprite*>(pieces[3])->texture()->name(), "image/ui_font_gameover.png");
    EXPECT_EQ(cold->texture(), room->texture());
    EXPECT_EQ(cold->position(), room->position());
    EXPECT_EQ(cold->scaleX(), room->scaleX());
    const vk::Color3 cast = cold->color();
    EXPECT_GT(cast.b, cast.r) << "cold, not warm";
    EXPECT_LT(cast.r, 255);
}

// The accuracy is truncated into the record: 97.9 stores 97; a later 97.0 leaves it, a 97.5 stores 97.
TEST(PlayResult, TheStoredRateIsTruncated) {
    // Perfect and great only: 100 − 2 g / 7 (p + g) × 100. 97.899 with 126 and 10, 97.0 with 179 and 21,
    // 97.5 with 73 and 7.
    const struct {
        Counts counts;
        int stored;
    } plays[] = {{{126, 10, 0, 0, 0}, 97}, {{179, 21, 0, 0, 0}, 97}, {{73, 7, 0, 0, 0}, 97}};
    PlayWorld w;
    for (const auto& play : plays) {
        CGamePlay& p = w.play("taps");
        ASSERT_TRUE(w.untilPlaying());
        p.m_nCntPerfect = play.counts.perfect, p.m_nCntGreat = play.counts.great;
        p.playStateCtrl(CGamePlay::kPlayStateResult);
        EXPECT_EQ(w.game->m_record.m_nBestRate[0][w.game->m_nCurSlot], play.stored);
        vk::Director::shared().reset();
    }
}

// The result's buttons answer only from half a second after the over step on.
TEST(PlayResult, TheButtonsWaitForTheDelay) {
    PlayWorld w;
    CGamePlay& p = w.play("one_tap");
    ASSERT_TRUE(w.until([&] { return p.m_nPlayState == CGamePlay::kPlayStateResult; }));
    const vk::Vec2 title(w.size().width * 12 / 100, w.size().height * 13 / 100);
    w.world.engine.audio().clearCalls();
    w.down(0, title);
    w.frames(1);
    w.up(0, title);
    w.frames(1);
    EXPECT_EQ(w.effects("sound/button.ogg"), 0u);
    EXPECT_EQ(w.game->m_nState, CGameMain::kStatePlay);
    w.frames(30);
    ASSERT_EQ(p.m_bOverDelayDone, 1);
    w.down(0, title);
    w.frames(1);
    w.up(0, title);
    w.frames(1);
    EXPECT_EQ(w.effects("sound/button.ogg"), 1u);
    EXPECT_EQ(w.game->m_nState, CGameMain::kStateTitle);
    EXPECT_EQ(p.m_bDestroyed, 1);
}

// The gauge runs out with every note already spawned: the notes after it still leave the screen, the
// last one too, and the result still comes once: one rank sound, one title, one save.
TEST(PlayResult, AResultComesOnceEvenWhenTheGameEndedEarly) {
    PlayWorld w;
    CGamePlay& p = w.play("misses");
    p.m_fGauge = 1000; // room for every miss until the last note has spawned
    ASSERT_TRUE(w.until([&] { return p.m_bAllSpawned == 1; }));
    p.m_fGauge = 40; // the next miss empties it
    ASSERT_TRUE(w.until([&] { return p.m_nPlayState == CGamePlay::kPlayStateResult; }));
    ASSERT_FALSE(p.m_pNoteArray.empty()) << "no note left to leave after the result";
    const GameRecord first = saved(w);
    w.game->m_record.m_nBestScore[0][w.game->m_nCurSlot] = 777; // would be saved by a second result
    ASSERT_TRUE(w.until([&] { return p.m_pNoteArray.empty(); }, 600));
    w.frames(6 * 60);
    EXPECT_EQ(w.effects("sound/rank_d_f.ogg"), 1u);
    EXPECT_EQ(shown(p.m_pResultLayer, "image/ui_font_gameover.png"), 1);
    EXPECT_EQ(saved(w).m_nBestScore[0][w.game->m_nCurSlot], first.m_nBestScore[0][w.game->m_nCurSlot]);
}

// Play again from the result: a new play of the same song, the pointer on it.
TEST(PlayResult, PlayAgainStartsANewPlay) {
    PlayWorld w;
    CGamePlay& p = w.play("one_tap");
    ASSERT_TRUE(w.until([&] { return p.m_bOverDelayDone == 1; }));
    const vk::Vec2 retry(w.size().width * 48 / 100, w.size().height * 13 / 100);
    w.down(0, retry);
    w.frames(1);
    w.up(0, retry);
    w.frames(1);
    CGamePlay* again = CGamePlay::getSharedEngine();
    ASSERT_NE(again, &p);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(p.m_bRetrying, 1);
    w.frames(12);
    EXPECT_EQ(CGamePlay::getSharedEngine(), again);
    EXPECT_EQ(again->m_nSelCnt, 1);
}

} // namespace
