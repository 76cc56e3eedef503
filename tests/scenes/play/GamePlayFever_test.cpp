// Gauge and fever: the life bar and its low flash, the fever meter's stages with the button's look, the
// button press and the fever's length, its score, its look and after-glow, the side-bar lights, and the
// meter's rules while a fever runs or after a miss.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "GamePlayTestSupport.h"

#include "engine/core/texture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using game_test::PlayWorld;

constexpr float kPPerfect = 100, kMiss = CGamePlay::kForceMiss;

// A play that is running, ready for its meters to be set.
struct FeverPlay {
    explicit FeverPlay(bool autoPlay = false) : p(w.play("taps", 1, autoPlay)) {
        EXPECT_TRUE(w.untilPlaying());
    }
    // Sets the fever meter and draws it, as a judgment that brought it there would.
    void meter(float value) {
        p.m_fFeverGauge = value;
        p.setUiGaugeFever(value, false);
    }
    vk::Vec2 button() const { return {p.m_fFeverBtnX, p.m_fFeverBtnY}; }
    void press() {
        w.down(5, button());
        w.frames(1);
        w.up(5, button());
    }
    bool showsFrame(int tag, int frame) const {
        const vk::Sprite* s = w.ui(tag);
        return s && s->textureRect() == p.m_uiFrame[frame];
    }
    std::string judgeLine() const {
        auto* line = dynamic_cast<vk::Sprite*>(p.m_pBgLayer->childByTag(CGamePlay::kJudgeLineTag));
        return line && line->texture() ? line->texture()->name() : "";
    }

    PlayWorld w;
    CGamePlay& p;
};

// The meter's five stages of 100: stage 1 up to 100 (off button), then x2 to x5 on the lit button with
// its label; stage 5 from 400 shows the icon full.
TEST(PlayFever, TheMetersStagesLightTheButton) {
    const struct {
        float value;
        int next; // the multiplier the button offers; 1: none
    } cases[] = {{0, 1},   {100, 1},    {100.2f, 2}, {199.9f, 2}, {200, 3},
                 {300, 4}, {399.9f, 4}, {400, 5},    {500, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        FeverPlay f;
        f.meter(c.value);
        EXPECT_EQ(f.p.m_nFeverNext, c.next);
        if (c.next == 1) {
            EXPECT_TRUE(f.showsFrame(7200, 50)) << "the button is not off";
            EXPECT_EQ(f.w.ui(7201), nullptr);
        } else {
            EXPECT_TRUE(f.showsFrame(7200, 11)) << "the button is not lit";
            EXPECT_TRUE(f.showsFrame(7201, 50 + c.next - 1)) << "the label does not offer x" << c.next;
        }
        EXPECT_EQ(f.w.ui(7400) != nullptr, c.next == 5) << "the stage-5 mark";
        const vk::Sprite* fill = f.w.ui(7100);
        ASSERT_NE(fill, nullptr);
        const float full = f.p.m_uiFrame[8].size.height;
        const float within = c.next == 5 ? 100 : c.value - 100 * float(c.next - 1);
        EXPECT_NEAR(fill->textureRect().size.height, within * full / 100, 0.01f);
    }
}

// A press on the lit button starts a fever of the multiplier it offers, for mul × 1000 + 3000 ms; the
// unlit button takes no press.
TEST(PlayFever, APressStartsAFeverOfTheOfferedMultiplier) {
    const struct {
        float meter;
        int multiplier; // 1: no fever
    } cases[] = {{100, 1}, {100.2f, 2}, {250, 3}, {450, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meter);
        FeverPlay f;
        f.meter(c.meter);
        f.w.world.engine.audio().clearCalls();
        f.press();
        EXPECT_EQ(f.p.m_bFeverOn, c.multiplier > 1);
        EXPECT_EQ(f.p.m_nFeverMul, c.multiplier);
        if (c.multiplier == 1) continue;
        EXPECT_EQ(f.w.effects("sound/FeverBtn.ogg"), 1u);
        // Pressed in the frame that judged it, which already counted one frame down; the icon shows full.
        EXPECT_NEAR(f.p.m_fFeverTimeMs, float(c.multiplier * 1000 + 3000) - 1000.0f / 60, 0.01f);
        EXPECT_EQ(f.w.ui(7100)->textureRect().size.height, f.p.m_uiFrame[8].size.height);
        EXPECT_EQ(f.judgeLine(), "image/bg_line_1.png");
        EXPECT_NE(f.w.ui(7500), nullptr) << "no side bars";
    }
}

// An x5 fever lasts 8000 ms and ends one frame after its time reached 0; while it runs a pperfect is
// worth 1200, afterwards 240 again.
TEST(PlayFever, TheFeverEndsOneFrameAfterItsTimeAndMultipliesUntilThen) {
    FeverPlay f;
    f.meter(450);
    f.press();
    ASSERT_EQ(f.p.m_nFeverMul, 5);
    EXPECT_EQ(f.w.judge(kPPerfect), 1200);
    int frames = 1; // the press frame
    while (f.p.m_fFeverTimeMs > 0 && frames < 1000) {
        f.w.frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 480, 1) << "8 s at 60 frames a second";
    EXPECT_EQ(f.p.m_bFeverOn, 1) << "ended as the time reached 0";
    f.w.frames(1);
    EXPECT_EQ(f.p.m_bFeverOn, 0);
    EXPECT_EQ(f.p.m_nFeverMul, 1);
    EXPECT_EQ(f.p.m_fFeverGauge, 0);
    EXPECT_EQ(f.w.judge(kPPerfect), 240);
}

// The look stays after the fever (the after-glow) until the next pperfect, perfect or great redraws
// the meter in its normal look.
TEST(PlayFever, TheLookOutlastsTheFeverUntilTheNextGoodHit) {
    FeverPlay f;
    f.meter(150);
    f.press();
    f.w.until([&] { return f.p.m_bFeverOn == 0; }, 400);
    f.w.frames(3);
    EXPECT_EQ(f.judgeLine(), "image/bg_line_1.png");
    EXPECT_EQ(f.p.m_bFeverLook, 1);
    f.w.judge(kPPerfect);
    EXPECT_EQ(f.p.m_bFeverLook, 0);
    EXPECT_EQ(f.judgeLine(), "image/bg_line.png");
    EXPECT_TRUE(f.showsFrame(7200, 50));
    EXPECT_EQ(f.w.ui(7500), nullptr) << "the side bars stayed";
}

// The meter gains only while no fever runs and never passes 500; misses during a fever neither end nor
// shorten it; a miss outside a fever takes the meter back to 0 and the button to its off look.
TEST(PlayFever, TheMeterDuringAFeverAndAfterAMiss) {
    {
        FeverPlay f;
        f.meter(499);
        f.w.judge(kPPerfect);
        EXPECT_EQ(f.p.m_fFeverGauge, 500);
        f.press();
        ASSERT_EQ(f.p.m_bFeverOn, 1);
        const float left = f.p.m_fFeverTimeMs;
        f.w.judge(kPPerfect);
        f.w.judge(kMiss);
        f.w.judge(kMiss);
        EXPECT_EQ(f.p.m_fFeverGauge, 500);
        EXPECT_EQ(f.p.m_bFeverOn, 1);
        EXPECT_EQ(f.p.m_fFeverTimeMs, left);
    }
    FeverPlay g;
    g.meter(350);
    ASSERT_EQ(g.p.m_nFeverNext, 4);
    g.w.judge(kMiss);
    EXPECT_EQ(g.p.m_fFeverGauge, 0);
    EXPECT_EQ(g.p.m_nFeverNext, 1);
    EXPECT_TRUE(g.showsFrame(7200, 50));
    EXPECT_EQ(g.w.ui(7201), nullptr);
    EXPECT_EQ(g.w.ui(7300), nullptr);
    // A drag note's or long piece's hit feeds the meter a tenth of a tap's.
    g.w.judge(kPPerfect, 10);
    EXPECT_NEAR(g.p.m_fFeverGauge, 0.3f, 1e-6f);
}

// Two lights climb the nine bars of each edge, one bar per 0.1 s from the shortest to the longest; the
// second starts five steps after the first and climbs five bars behind it.
TEST(PlayFever, TheSideBarLightsClimbInTwos) {
    FeverPlay f;
    f.meter(150);
    f.press();
    for (int step = 1; step <= 24; ++step) {
        SCOPED_TRACE(step);
        std::set<int> lit = {(step - 1) % 9};
        if (step >= 6) lit.insert((step - 6) % 9);
        f.p.feverBackEffect(0);
        for (int bar = 0; bar < 9; ++bar) {
            const bool on = lit.count(bar) != 0;
            EXPECT_EQ(f.w.ui(7500 + bar)->opacity(), on ? 232 : 0) << "left bar " << bar;
            EXPECT_EQ(f.w.ui(7510 + bar)->opacity(), on ? 232 : 0) << "right bar " << bar;
        }
        f.p.unschedule(&CGamePlay::feverBackEffect); // the steps of this test only
    }
}

// The life bar shows its value's share of its image, flashing between two images at 30 % and below;
// values outside 0..1000 draw as their bound.
TEST(PlayGauge, TheBarShowsItsShareAndFlashesWhenLow) {
    const struct {
        float gauge;
        float shown; // percent of the bar
        bool flashing;
    } cases[] = {{600, 60, false}, {301, 30.1f, false}, {300, 30, true},
                 {10, 1, true},    {-50, 0, true},      {1200, 100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gauge);
        FeverPlay f;
        f.p.setUiGauge(c.gauge);
        f.w.frames(1);
        const vk::Sprite* bar = f.w.ui(7000);
        ASSERT_NE(bar, nullptr);
        const float width = f.p.m_uiFrame[1].size.width;
        EXPECT_NEAR(bar->textureRect().size.width, c.shown * width / 100, 0.01f);
        const float firstY = bar->textureRect().origin.y;
        EXPECT_EQ(firstY, f.p.m_uiFrame[c.flashing ? 2 : 1].origin.y);
        f.w.frames(6);
        EXPECT_EQ(bar->textureRect().origin.y, f.p.m_uiFrame[c.flashing ? 3 : 1].origin.y);
    }
}

// Ten pperfects from 980 fill the gauge to 1000 and hold it there; the next miss takes it to 960.
TEST(PlayGauge, TheGaugeStopsAtFullAndAMissRedrawsIt) {
    FeverPlay f;
    f.p.m_fGauge = 980;
    for (int i = 0; i < 10; ++i)
        f.w.judge(kPPerfect);
    EXPECT_EQ(f.p.m_fGauge, 1000);
    EXPECT_EQ(f.p.m_bGaugeFull, 1);
    f.w.judge(kMiss);
    EXPECT_EQ(f.p.m_fGauge, 960);
    EXPECT_EQ(f.p.m_bGaugeFull, 0);
    f.w.frames(1);
    EXPECT_NEAR(f.w.ui(7000)->textureRect().size.width, 96 * f.p.m_uiFrame[1].size.width / 100, 0.01f);
}

// Auto play draws no gauge and no fever, and its button cannot be pressed.
TEST(PlayFever, AutoPlayHasNoMeters) {
    FeverPlay f(true);
    EXPECT_EQ(f.w.ui(7000), nullptr);
    EXPECT_EQ(f.w.ui(7100), nullptr);
    EXPECT_EQ(f.w.ui(7200), nullptr);
    f.p.m_fFeverGauge = 450;
    f.press();
    EXPECT_EQ(f.p.m_bFeverOn, 0);
}

} // namespace
