// Score and combo: points per grade times the fever multiplier, added once per judgment; the maximum
// combo from the second hit of a combo on; the combo's pop-up digits; the best score shown in the play.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "GamePlayTestSupport.h"

#include "engine/core/digit_label.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using game_test::PlayWorld;

constexpr float kPPerfect = 100, kGreat = 92, kBad = 80, kMiss = CGamePlay::kForceMiss;

// Each judgment adds its points times the multiplier to the score, once (the score is never added to
// itself).
TEST(PlayScore, EachJudgmentAddsItsPointsTimesTheMultiplier) {
    const struct {
        int multiplier;
        std::vector<float> grades;
        int score;
    } cases[] = {
        {1, {kPPerfect}, 240},
        {1, {kPPerfect, kPPerfect}, 480},
        {1, {kPPerfect, kGreat, kBad, kMiss}, 240 + 90 + 30},
        {3, {kPPerfect}, 720},
        {5, {kPPerfect, kPPerfect, kPPerfect}, 3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.multiplier);
        PlayWorld w;
        CGamePlay& p = w.play("taps");
        ASSERT_TRUE(w.untilPlaying());
        p.m_nFeverMul = c.multiplier;
        for (float grade : c.grades)
            w.judge(grade);
        EXPECT_EQ(p.m_nScore, c.score);
        auto* digits = dynamic_cast<vk::DigitLabel*>(p.m_pUiLayer->childByTag(CGamePlay::kScoreTag));
        ASSERT_NE(digits, nullptr);
        EXPECT_EQ(digits->number(), c.score);
    }
}

// The maximum follows the combo from its second hit on, so it never records 1.
TEST(PlayScore, TheMaximumComboNeverRecordsOne) {
    PlayWorld w;
    CGamePlay& p = w.play("taps");
    ASSERT_TRUE(w.untilPlaying());
    const struct {
        float grade;
        int combo, maxCombo;
    } steps[] = {
        {kPPerfect, 1, 0}, {kMiss, 0, 0}, {kBad, 1, 0},      {kGreat, 2, 2},    {kPPerfect, 3, 3},
        {kMiss, 0, 3},     {kBad, 1, 3},  {kPPerfect, 2, 3}, {kPPerfect, 3, 3}, {kPPerfect, 4, 4},
    };
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(step++);
        w.judge(s.grade);
        EXPECT_EQ(p.m_nCombo, s.combo);
        EXPECT_EQ(p.m_nMaxCombo, s.maxCombo);
    }
    auto* digits = dynamic_cast<vk::DigitLabel*>(p.m_pUiLayer->childByTag(CGamePlay::kMaxComboTag));
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->number(), 4);
}

// A combo of 1 shows no digits; from 2 on its digits pop up over the field, cut from the combo strip.
TEST(PlayScore, TheComboShowsFromTwo) {
    PlayWorld w;
    CGamePlay& p = w.play("taps");
    ASSERT_TRUE(w.untilPlaying());
    w.judge(kPPerfect);
    EXPECT_EQ(p.m_pNoteLayer->childByTag(CGamePlay::kComboDigitTag), nullptr);
    w.judge(kPPerfect);
    auto* digit = dynamic_cast<vk::Sprite*>(p.m_pNoteLayer->childByTag(CGamePlay::kComboDigitTag));
    ASSERT_NE(digit, nullptr);
    const float cell = 800.0f / 10; // the combo strip is 800 pixels wide
    EXPECT_EQ(digit->textureRect().origin.x, 1 * cell) << "2 is the strip's second cell";
    for (int i = 0; i < 10; ++i)
        w.judge(kPPerfect);
    ASSERT_NE(p.m_pNoteLayer->childByTag(CGamePlay::kComboDigitTag + 1), nullptr) << "12 has two digits";
    w.judge(kMiss);
    EXPECT_EQ(p.m_pNoteLayer->childByTag(CGamePlay::kComboDigitTag), nullptr);
}

// The best score shown starts from the save record and follows the score once passed; its digits are
// drawn once, at set-up.
TEST(PlayScore, TheShownBestFollowsTheScoreOncePassed) {
    PlayWorld w;
    w.choose("taps");
    w.game->m_record.m_nBestScore[0][w.game->m_nCurSlot] = 300;
    w.game->GameSaveFile();
    CGamePlay& p = w.play("taps");
    ASSERT_TRUE(w.untilPlaying());
    EXPECT_EQ(p.m_nShownBestScore, 300);
    w.judge(kPPerfect);
    EXPECT_EQ(p.m_nShownBestScore, 300);
    w.judge(kPPerfect);
    EXPECT_EQ(p.m_nShownBestScore, 480);
    // "300": three digits of the best-score strip, tagged from 1900, unchanged.
    int digits = 0;
    for (vk::Node* child : p.m_pUiLayer->children())
        digits += child->tag() >= CGameMain::kNumberTag && child->tag() < CGameMain::kNumberTag + 10;
    EXPECT_EQ(digits, 3);
}

} // namespace
