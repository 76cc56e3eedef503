// The play scene's lifecycle: the count-in, the per-frame entry and its touch queue, the samples of the
// events, the start values, the charts that cannot be played, the way out of an auto play, the
// running-instance pointer across a retry, a play left from the pause menu, and the background handling
// of CGameMain.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "GamePlayTestSupport.h"

#include "engine/core/director.h"
#include "engine/core/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using game_test::LogCapture;
using game_test::PlayWorld;

// 60 frames a second from the first frame after the scene started.
constexpr int kCountInFrames = 36; // six ticks of 0.1 s

std::vector<std::string> effectTails(PlayWorld& w) {
    std::vector<std::string> out;
    for (const vk::AudioCall& call : w.world.audio("playEffect"))
        out.push_back(call.path.substr(call.path.rfind('/') + 1));
    return out;
}

TEST(PlayCountIn, MusicStartsOnTheSixthTickAndThePlayWithIt) {
    PlayWorld w;
    CGamePlay& p = w.play("taps");
    EXPECT_EQ(p.m_nPlayState, CGamePlay::kPlayStateReady);
    EXPECT_TRUE(p.m_pNoteLayer->isVisible());
    EXPECT_FALSE(p.m_pResultLayer->isVisible());
    EXPECT_FALSE(p.m_pPauseLayer->isVisible());
    w.frames(kCountInFrames - 1);
    EXPECT_EQ(p.m_nPlayState, CGamePlay::kPlayStateReady);
    EXPECT_TRUE(w.world.audio("playMusic").empty());
    EXPECT_FALSE(p.isUpdateScheduled());
    w.frames(1);
    EXPECT_EQ(p.m_nPlayState, CGamePlay::kPlayStatePlaying);
    const auto music = w.world.audio("playMusic");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_TRUE(music[0].path.ends_with("NeL_Data/taps/music.mp3"));
    EXPECT_FALSE(music[0].loop);
    EXPECT_TRUE(p.isUpdateScheduled());
    EXPECT_EQ(p.m_bButtonLock, 0);
    // The song clock runs one travel time ahead of the music.
    EXPECT_EQ(p.m_nStartTimeMs, music[0].micros / 1000 - 1000);
}

// How late the run says the sound is heard moves the song clock by as much, and the play reports it with
// its start, for the replay recorded of it.
TEST(PlayCountIn, TheRunsAudioOffsetShiftsTheSongClock) {
    struct OffsetWatch : vk::PlayObserver {
        void playBegan(const vk::PlayInfo& info) override { offsets.push_back(info.audioOffsetMs); }
        void playEnded(const vk::PlayResult&) override {}
        std::vector<int> offsets;
    };
    for (const int ms : {0, 120, -35}) {
        SCOPED_TRACE(ms);
        OffsetWatch watch;
        PlayWorld w;
        w.game->m_run.audioOffsetMs = ms;
        w.game->m_run.observer = &watch;
        CGamePlay& p = w.play("taps");
        ASSERT_TRUE(w.untilPlaying());
        const auto music = w.world.audio("playMusic");
        ASSERT_EQ(music.size(), 1u);
        EXPECT_EQ(p.m_nStartTimeMs, music[0].micros / 1000 - 1000 + ms);
        EXPECT_EQ(watch.offsets, std::vector<int>{ms});
    }
}

TEST(PlayCountIn, ThePauseButtonOnlySoundsUntilThePlayRuns) {
    PlayWorld w;
    CGamePlay& p = w.play("taps");
    const vk::Vec2 pauseButton(20, w.size().height - 20);
    w.frames(1);
    w.tap(pauseButton);
    EXPECT_EQ(w.effects("sound/button.ogg"), 1u);
    EXPECT_EQ(p.m_bPaused, 0);
    ASSERT_TRUE(w.untilPlaying());
    w.tap(pauseButton);
    EXPECT_EQ(w.effects("sound/button.ogg"), 2u);
    EXPECT_EQ(p.m_bPaused, 1);
}

// Two fingers land on the two notes of one moment in one event: the first of the set is judged first,
// one per frame.
TEST(PlayTouchQueue, TouchesOfOneEventAreJudgedOnePerFrameInSetOrder) {
    PlayWorld w;
    CGamePlay& p = w.play("pair");
    ASSERT_TRUE(w.untilPlaying());
    CNote* left = w.untilSpawned(0);
    CNote* right = w.noteOf(1);
    ASSERT_TRUE(left && right);
    w.until([&] { return left->m_pSprite->position().y < p.m_ptLaneBase.y + 40; });
    w.world.engine.audio().clearCalls();
    w.down(1, right->m_pSprite->position());
    w.down(0, left->m_pSprite->position());
    w.frames(1);
    EXPECT_EQ(effectTails(w), std::vector<std::string>{"Piano_062_D5.ogg"});
    EXPECT_EQ(p.m_nTouchQueueCount, 1);
    w.frames(1);
    EXPECT_EQ(effectTails(w), (std::vector<std::string>{"Piano_062_D5.ogg", "Piano_060_C5.ogg"}));
    EXPECT_EQ(p.m_nTouchQueueCount, 0);
}

// Touches of the count-in wait for the play; when ten wait, new ones are dropped (with one line per play)
// and none of the waiting ones is lost.
TEST(PlayTouchQueue, AFullQueueDropsNewTouchesAndKeepsTheWaitingOnes) {
    PlayWorld w;
    CGamePlay& p = w.play("taps");
    w.frames(1);
    LogCapture log;
    // An event carries ten touches at most, so the queue fills over two.
    for (int id = 0; id < 12; ++id) {
        w.down(id, {float(10 + 40 * id), 300});
        if (id == 7) w.frames(1);
    }
    w.frames(1);
    EXPECT_EQ(p.m_nTouchQueueCount, CGamePlay::kTouchQueueSize);
    EXPECT_EQ(log.count("touches wait for the frame"), 1u);
    for (int i = 0; i < CGamePlay::kTouchQueueSize; ++i) {
        EXPECT_EQ(p.m_touchQueue[i].id, i);
        EXPECT_EQ(p.m_touchQueue[i].pos.x, float(10 + 40 * i));
    }
    for (int id = 12; id < 14; ++id)
        w.down(id, {20, 300});
    w.frames(1);
    EXPECT_EQ(log.count("touches wait for the frame"), 1u) << "logged more than once per play";
    ASSERT_TRUE(w.untilPlaying());
    for (int left = CGamePlay::kTouchQueueSize - 1; left >= 0; --left) {
        w.frames(1);
        EXPECT_EQ(p.m_nTouchQueueCount, left);
    }
}

TEST(PlaySamples, EachEventsSampleIsPreloadedAndAPauseSilencesIt) {
    PlayWorld w;
    CGamePlay& p = w.play("taps");
    ASSERT_EQ(p.m_ppEffPath.size(), 4u);
    EXPECT_EQ(p.m_ppEffPath[2], "NeL_Data/built_in/Piano/Piano_064_E5.ogg");
    bool loaded = false;
    for (const vk::AudioCall& call : w.world.audio("loadEffect"))
        loaded |= call.path.ends_with("Piano_064_E5.ogg");
    EXPECT_TRUE(loaded);
    ASSERT_TRUE(w.untilPlaying());
    p.gamePlayEffect(2);
    EXPECT_EQ(w.effects("Piano_064_E5.ogg"), 1u);
    p.playPause(0);
    p.gamePlayEffect(2);
    p.gamePlayEffect(99);
    EXPECT_EQ(w.effects("Piano_064_E5.ogg"), 1u);
}

// A play's samples are let go once the scenes after it empty the engine's caches: a long run holds no
// song's samples but those of the play it is in. The other effects stay.
TEST(PlaySamples, AreLetGoOnceTheScenesAfterThePlayEmptyTheCaches) {
    PlayWorld w;
    CGamePlay& p = w.play("taps", 1, true);
    ASSERT_TRUE(w.untilPlaying());
    const size_t decoded = w.world.engine.audio().decodedEffects();
    ASSERT_TRUE(w.until([&] { return p.m_bOverDone != 0; }));
    w.frames(30);
    ASSERT_EQ(w.game->m_nState, CGameMain::kStateSelect);
    w.game->changeState(CGameMain::kStateTitle);
    w.frames(30);
    std::vector<std::string> unloaded;
    for (const vk::AudioCall& call : w.world.audio("unloadEffect"))
        unloaded.push_back(call.path.substr(call.path.rfind('/') + 1));
    std::sort(unloaded.begin(), unloaded.end());
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Piano_060_C5.ogg", "Piano_062_D5.ogg", "Piano_064_E5.ogg",
                                                  "Piano_065_F5.ogg"}));
    EXPECT_LE(w.world.engine.audio().decodedEffects(), decoded - 4);
}

// Every counter, flag, queue and hold table starts empty, whatever memory the scene was made in.
TEST(PlayStart, EveryPlayStateStartsEmpty) {
    PlayWorld w;
    CGamePlay& p = w.play("taps");
    EXPECT_EQ(p.m_nTouchQueueWrite, 0);
    EXPECT_EQ(p.m_nTouchQueueRead, 0);
    EXPECT_EQ(p.m_nTouchQueueCount, 0);
    EXPECT_EQ(p.m_bGameOver, 0);
    EXPECT_EQ(p.m_bOverDelayDone, 0);
    EXPECT_EQ(p.m_bPaused, 0);
    EXPECT_EQ(p.m_bRetrying, 0);
    const int counts[] = {p.m_nCntPerfect, p.m_nCntGreat, p.m_nCntGood, p.m_nCntBad, p.m_nCntMiss};
    for (int count : counts)
        EXPECT_EQ(count, 0);
    EXPECT_EQ(p.m_fTickTimer, 0);
    EXPECT_TRUE(p.m_longSel.empty());
    for (int k = 0; k < CGamePlay::kHolds; ++k) {
        EXPECT_EQ(p.m_longCheck[k].slot, -1);
        EXPECT_TRUE(p.m_longCheck[k].rect.empty());
        EXPECT_EQ(p.m_touch[k].state, 0);
    }
    EXPECT_EQ(p.m_nLongCheckNext, 0);
    EXPECT_EQ(p.m_fGauge, 600);
    EXPECT_EQ(p.m_nFeverMul, 1);
}

// A chart that cannot be played leaves for the song list (the title until the game has a select) with
// one line, instead of reading through a null chart or never ending.
TEST(PlayUnplayable, AChartThatCannotBePlayedLeavesWithOneLine) {
    const struct {
        const char* what;
        const char* list;
        const char* chart;
    } cases[] = {
        {"no events", "empty", "normal"},
        {"no lanes", "no_lanes", "normal"},
        {"no such chart", "taps", "missing"},
        {"no record file", "nowhere", "normal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayWorld w;
        w.choose("taps");
        w.game->m_pszRecordListName = c.list;
        w.game->m_pszRecordDataName = c.chart;
        w.game->m_nState = CGameMain::kStatePlay;
        LogCapture log;
        vk::Scene* scene = CGamePlay::scene();
        vk::Director::shared().runWithScene(scene);
        size_t lines = 0;
        for (const std::string& line : log.lines())
            lines += line.rfind("play:", 0) == 0;
        EXPECT_EQ(lines, 1u);
        w.frames(1);
        EXPECT_TRUE(vk::Director::shared().isInTransition()) << "the unplayable play did not leave";
        w.frames(30);
        EXPECT_NE(vk::Director::shared().runningScene(), scene);
        EXPECT_EQ(w.game->m_nState, CGameMain::kStateSelect);
    }
}

// An auto play hits every note on arrival with its sample, shows no result and goes back, cleaned up as
// every other exit is.
TEST(PlayAuto, AnAutoPlayReturnsWithoutAResultAndCleansUp) {
    PlayWorld w;
    CGamePlay& p = w.play("taps", 1, true);
    ASSERT_TRUE(w.untilPlaying());
    bool resultShown = false;
    ASSERT_TRUE(w.until([&] {
        resultShown |= p.m_pResultLayer->isVisible();
        return p.m_bOverDone != 0;
    }));
    EXPECT_FALSE(resultShown);
    EXPECT_EQ(p.m_nPlayState, CGamePlay::kPlayStatePlaying);
    EXPECT_EQ(p.m_bDestroyed, 1);
    EXPECT_TRUE(p.m_ppSel.empty());
    EXPECT_TRUE(p.m_ppEffPath.empty());
    EXPECT_TRUE(p.m_pNoteArray.empty());
    EXPECT_EQ(vk::TextureCache::shared().find("image/bg_note.png"), nullptr);
    EXPECT_EQ(effectTails(w), (std::vector<std::string>{"Piano_060_C5.ogg", "Piano_062_D5.ogg",
                                                        "Piano_064_E5.ogg", "Piano_065_F5.ogg"}));
    EXPECT_EQ(w.game->m_nState, CGameMain::kStateSelect);
    EXPECT_TRUE(vk::Director::shared().isInTransition());
}

// The retry button of the pause menu builds a new play scene before the old one goes: the pointer names
// the new one all along; leaving for the title clears it once the play scene is gone.
TEST(PlayInstance, ARetryLeavesThePointerOnTheNewSceneAndLeavingClearsIt) {
    PlayWorld w;
    CGamePlay& first = w.play("taps");
    ASSERT_TRUE(w.untilPlaying());
    first.playPause(0);
    const vk::Vec2 retry(w.size().width * 35 / 100, w.size().height * 45 / 100);
    w.tap(retry);
    CGamePlay* second = CGamePlay::getSharedEngine();
    ASSERT_NE(second, &first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(w.game->m_nState, CGameMain::kStatePlay);
    w.frames(12); // the fade of 0.1 s and the old scene's end
    EXPECT_EQ(CGamePlay::getSharedEngine(), second);
    EXPECT_EQ(second->m_nPlayState, CGamePlay::kPlayStateReady) << "the new play starts with its count-in";
    w.gamePlay = second;
    ASSERT_TRUE(w.untilPlaying());
    second->playPause(0);
    const vk::Vec2 title(w.size().width * 65 / 100, w.size().height * 45 / 100);
    w.down(0, title);
    w.frames(1);
    w.up(0, title);
    w.frames(30);
    EXPECT_EQ(w.game->m_nState, CGameMain::kStateTitle);
    EXPECT_EQ(CGamePlay::getSharedEngine(), nullptr);
}

// The pause menu's three ways out, by where their buttons sit (fractions of the window).
struct PauseChoice {
    const char* name;
    float x;
    int state;
};
constexpr PauseChoice kPauseChoices[] = {{"retry", 0.35f, CGameMain::kStatePlay},
                                         {"songs", 0.50f, CGameMain::kStateSelect},
                                         {"home", 0.65f, CGameMain::kStateTitle}};

void choose(PlayWorld& w, const PauseChoice& c) {
    const vk::Vec2 at(w.size().width * c.x, w.size().height * 45 / 100);
    w.down(7, at);
    w.frames(1);
    w.up(7, at);
    w.frames(1);
}

// Counts the results a play reports (the desktop writes a replay for each).
struct ResultWatch : vk::PlayObserver {
    explicit ResultWatch(CGameMain& game) : game_(game) { game_.m_run.observer = this; }
    ~ResultWatch() override { game_.m_run.observer = nullptr; }
    void playBegan(const vk::PlayInfo&) override {}
    void playEnded(const vk::PlayResult&) override { ++results; }
    int results = 0;
    CGameMain& game_;
};

// The level a play reports is the one it plays, counted 1..3: a level outside 0..2 plays as the middle
// one and is reported so, which keeps the replay recorded from the report one the reader takes.
TEST(PlayReport, ThePlayReportsTheLevelItPlays) {
    struct BeganWatch : vk::PlayObserver {
        explicit BeganWatch(CGameMain& game) : game_(game) { game_.m_run.observer = this; }
        ~BeganWatch() override { game_.m_run.observer = nullptr; }
        void playBegan(const vk::PlayInfo& info) override { levels.push_back(info.level); }
        void playEnded(const vk::PlayResult&) override {}
        std::vector<int> levels;
        CGameMain& game_;
    };
    const struct { int level, reported; } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 2}, {-1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        PlayWorld w;
        BeganWatch watch(*w.game);
        w.play("taps", c.level);
        EXPECT_EQ(watch.levels, std::vector<int>{c.reported});
    }
}

// A perfect play of one tap, paused while its over step waits the 4 s after the last note, and left from
// the pause menu two frames before that step is due: inside the fade, where the old scene still runs.
// The left play is over: it builds no result, keeps no best, reports nothing, sounds no rank and
// leaves the next scene's music alone; nothing it scheduled outlives it.
TEST(PlayLeft, APlayLeftFromThePauseMenuDoesNothingMore) {
    constexpr int kOverFrames = int(CGamePlay::kOverEndInterval * 60);
    for (const PauseChoice& c : kPauseChoices) {
        SCOPED_TRACE(c.name);
        PlayWorld w;
        ResultWatch watch(*w.game);
        CGamePlay& p = w.play("one_tap");
        const GameRecord before = w.game->m_record;
        ASSERT_TRUE(w.untilPlaying());
        EXPECT_EQ(w.hit(0), 240);
        ASSERT_TRUE(w.until([&] { return p.m_bOverArmed != 0; }, 200));
        w.frames(kOverFrames - 40);
        w.tap({20, w.size().height - 20}, 7); // the pause button
        ASSERT_EQ(p.m_bPaused, 1);
        w.frames(40 - 2 - 3);
        choose(w, c);
        ASSERT_EQ(p.m_bOverDone, 0) << "the over step came before the choice";
        ASSERT_EQ(p.m_bDestroyed, 1);
        ASSERT_EQ(w.game->m_nState, c.state);
        EXPECT_FALSE(p.isScheduled(&CGamePlay::scheduleOver));
        EXPECT_FALSE(p.isUpdateScheduled());
        EXPECT_FALSE(p.m_pResultLayer->isVisible());

        w.world.engine.audio().clearCalls();
        w.frames(60); // the fade, and the old scene gone (p with it)
        EXPECT_FALSE(vk::Director::shared().isInTransition());
        for (const vk::AudioCall& call : w.world.audio("playEffect"))
            EXPECT_EQ(call.path.find("sound/rank_"), std::string::npos) << call.path;
        EXPECT_TRUE(w.world.audio("stopMusic").empty());
        EXPECT_TRUE(w.world.audio("stopAllEffects").empty());
        EXPECT_EQ(watch.results, 0);
        const game_test::Bytes file = game_test::readBytes(w.world.dir / "newData.dat");
        ASSERT_EQ(file.size(), sizeof(GameRecord));
        GameRecord saved;
        std::memcpy(&saved, file.data(), sizeof saved);
        for (const GameRecord* record : {&saved, &w.game->m_record})
            for (int lp = 0; lp < GameRecord::kLps; ++lp)
                for (int slot = 0; slot < GameRecord::kSlots; ++slot) {
                    SCOPED_TRACE("LP " + std::to_string(lp) + " slot " + std::to_string(slot));
                    EXPECT_EQ(record->m_nBestScore[lp][slot], before.m_nBestScore[lp][slot]);
                    EXPECT_EQ(record->m_nBestRate[lp][slot], before.m_nBestRate[lp][slot]);
                }
    }
}

// Going to the background in the fade after a pause choice: the left play no longer answers, so the
// next scene's music is neither ended nor stopped. After a retry the new play, in its count-in, answers
// as a count-in does.
TEST(PlayLeft, ALeftPlayNoLongerAnswersTheBackground) {
    for (const PauseChoice& c : kPauseChoices) {
        SCOPED_TRACE(c.name);
        PlayWorld w;
        CGamePlay& p = w.play("taps");
        ASSERT_TRUE(w.untilPlaying());
        w.frames(30);
        w.tap({20, w.size().height - 20}, 7);
        ASSERT_EQ(p.m_bPaused, 1);
        choose(w, c);
        ASSERT_TRUE(vk::Director::shared().isInTransition());
        EXPECT_NE(CGamePlay::getSharedEngine(), &p);
        w.world.engine.audio().clearCalls();
        w.game->gameSuspend();
        w.game->gameResume();
        std::vector<std::string> calls;
        for (const vk::AudioCall& call : w.world.engine.audio().calls())
            calls.push_back(call.name);
        const std::vector<std::string> countIn = {"pauseMusic", "pauseAllEffects", "resumeAllEffects",
                                                  "resumeMusic"};
        EXPECT_EQ(calls, c.state == CGameMain::kStatePlay ? countIn : std::vector<std::string>{});
        EXPECT_EQ(p.m_bPaused, 0);
    }
}

// Going to the background pauses a running play with the pause menu and no music; elsewhere it pauses the
// sound, and coming back resumes the music except during a play or on the result screen.
TEST(PlayBackground, SuspendAndResumeFollowThePlayState) {
    PlayWorld w;
    CGamePlay& p = w.play("taps");
    w.frames(1);
    w.world.engine.audio().clearCalls();
    w.game->gameSuspend(); // during the count-in
    EXPECT_EQ(w.world.audio("pauseMusic").size(), 1u);
    EXPECT_EQ(w.world.audio("pauseAllEffects").size(), 1u);
    EXPECT_EQ(p.m_bPaused, 0);
    w.game->gameResume();
    EXPECT_EQ(w.world.audio("resumeMusic").size(), 1u);

    ASSERT_TRUE(w.untilPlaying());
    w.world.engine.audio().clearCalls();
    w.game->gameSuspend();
    EXPECT_EQ(w.world.audio("stopMusic").size(), 1u);
    EXPECT_EQ(w.world.audio("end").size(), 1u);
    EXPECT_EQ(p.m_bPaused, 1);
    EXPECT_TRUE(p.m_pPauseLayer->isVisible());
    EXPECT_FALSE(p.isUpdateScheduled());
    w.world.engine.audio().clearCalls();
    w.game->gameResume();
    EXPECT_EQ(w.world.audio("resumeAllEffects").size(), 1u);
    EXPECT_TRUE(w.world.audio("resumeMusic").empty());
    EXPECT_FALSE(w.world.engine.audio().isMusicPlaying());
    EXPECT_TRUE(p.m_pPauseLayer->isVisible());
}

TEST(PlayBackground, OnTheResultScreenTheMusicStaysOff) {
    PlayWorld w;
    CGamePlay& p = w.play("one_tap");
    ASSERT_TRUE(w.until([&] { return p.m_nPlayState == CGamePlay::kPlayStateResult; }));
    w.world.engine.audio().clearCalls();
    w.game->gameSuspend();
    w.game->gameResume();
    EXPECT_EQ(w.world.audio("pauseAllEffects").size(), 1u);
    EXPECT_EQ(w.world.audio("resumeAllEffects").size(), 1u);
    EXPECT_TRUE(w.world.audio("resumeMusic").empty());
    EXPECT_EQ(p.m_bPaused, 0);
}

} // namespace
