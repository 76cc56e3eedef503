// The play screen's fixed parts: the 512 × 384 design stretched to the window, the fever pieces and the
// life bar where the design puts them, what auto play leaves out, and notes that can be hit on a narrow
// window.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "GamePlayTestSupport.h"

#include "engine/core/keys.h"
#include "engine/core/menu.h"
#include "engine/core/texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game_test::PlayWorld;

vk::Sprite* spriteOf(vk::Node* layer, const std::string& image) {
    for (vk::Node* child : layer->children()) {
        auto* sprite = dynamic_cast<vk::Sprite*>(child);
        if (sprite && sprite->texture() && sprite->texture()->name() == image) return sprite;
    }
    return nullptr;
}

TEST(PlayLayout, TheDesignIsStretchedToA1024By768Window) {
    PlayWorld w;
    CGamePlay& p = w.play("taps");
    vk::Sprite* background = spriteOf(p.m_pBgLayer, "image/bg_512.png");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->scaleX(), 2);
    EXPECT_EQ(background->scaleY(), 2);
    EXPECT_EQ(background->position(), vk::Vec2(512, 384));
    auto* line = dynamic_cast<vk::Sprite*>(p.m_pBgLayer->childByTag(CGamePlay::kJudgeLineTag));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->scaleX(), 2);
    EXPECT_EQ(line->scaleY(), 2);
    EXPECT_EQ(line->position().y, p.m_ptLaneBase.y);

    EXPECT_FLOAT_EQ(p.m_fFeverBtnX, 942.08f);
    EXPECT_FLOAT_EQ(p.m_fFeverBtnY, 437.76f);
    vk::Sprite* button = w.ui(7200);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->scale(), 2);
    EXPECT_EQ(button->position(), vk::Vec2(p.m_fFeverBtnX, p.m_fFeverBtnY));
    vk::Sprite* gauge = w.ui(7000);
    ASSERT_NE(gauge, nullptr);
    EXPECT_FLOAT_EQ(gauge->position().x, 53.248f);
    EXPECT_FLOAT_EQ(gauge->position().y, 760.32f);
    EXPECT_EQ(gauge->anchorPoint(), vk::Vec2(0, 1));
    // The fever fill sits on the icon frame's bottom edge: the frame is 72 pixels high at scale 2.
    EXPECT_FLOAT_EQ(p.m_fFeverFillY, 437.76f - 72);

    auto* menu = dynamic_cast<vk::Menu*>(p.m_pUiLayer->childByTag(CGamePlay::kPauseButtonMenuTag));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->children().size(), 1u);
    const vk::Rect pause = static_cast<vk::MenuItemImage*>(menu->children()[0])->hitRect();
    EXPECT_EQ(pause, vk::Rect(0, 768 - 198, 198, 198)) << "a 99-pixel frame at the top left, stretched";
}

TEST(PlayLayout, AutoPlayBuildsNoMeters) {
    PlayWorld w;
    CGamePlay& p = w.play("taps", 1, true);
    EXPECT_NE(spriteOf(p.m_pBgLayer, "image/bg_512.png"), nullptr);
    EXPECT_NE(p.m_pBgLayer->childByTag(CGamePlay::kJudgeLineTag), nullptr);
    EXPECT_NE(p.m_pUiLayer->childByTag(CGamePlay::kPauseButtonMenuTag), nullptr);
    for (int tag : {7000, 7100, 7200})
        EXPECT_EQ(p.m_pUiLayer->childByTag(tag), nullptr) << tag;
}

// A play the keyboard can play shows each lane's key faintly under its target, the player's own keys
// when they are remapped; a touch device, or auto play, shows none.
TEST(PlayLayout, LaneKeysShowUnderTheTargets) {
    vk::KeyBindings remapped = vk::KeyBindings::defaults();
    remapped.lanes[0] = {'a', 's', ';', 'l'};
    const struct {
        const char* what;
        bool keyboard, autoPlay;
        vk::KeyBindings keys;
        std::vector<std::string> letters;
    } cases[] = {
        {"a keyboard", true, false, vk::KeyBindings::defaults(), {"D", "F", "J", "K"}},
        {"remapped keys", true, false, remapped, {"A", "S", ";", "L"}},
        {"a touch device", false, false, vk::KeyBindings::defaults(), {}},
        {"auto play", true, true, vk::KeyBindings::defaults(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vk::setKeyBindings(c.keys);
        PlayWorld w;
        w.world.engine.backend().setKeyboard(c.keyboard);
        CGamePlay& p = w.play("taps", 1, c.autoPlay);
        vk::Node* letters = p.m_pBgLayer->childByTag(CGamePlay::kKeyLettersTag);
        vk::setKeyBindings(vk::KeyBindings::defaults());
        if (c.letters.empty()) {
            EXPECT_EQ(letters, nullptr);
            continue;
        }
        ASSERT_NE(letters, nullptr);
        ASSERT_EQ(letters->children().size(), c.letters.size());
        for (size_t lane = 0; lane < c.letters.size(); ++lane) {
            auto* letter = dynamic_cast<vk::Label*>(letters->children()[lane]);
            ASSERT_NE(letter, nullptr);
            EXPECT_EQ(letter->string(), c.letters[lane]);
            EXPECT_EQ(letter->position().x, p.m_lanes.Target(int(lane)).x);
            // Under the line and clear of the target circle, on the screen, and faint.
            EXPECT_LT(letter->position().y + letter->contentSize().height / 2, p.m_ptLaneBase.y * 0.7f);
            EXPECT_GT(letter->position().y - letter->contentSize().height / 2, 0);
            EXPECT_LT(letter->opacity(), 160);
            EXPECT_GT(letter->opacity(), 60);
        }
    }
}

// The field's art is the same for every chart, so the scene draws the lanes: one line between each two
// neighbouring lanes, from between their start points to between their targets, over the background and
// under the judgment line. The fixture's own four lanes as set-up builds them, then other lane counts.
TEST(PlayLayout, LaneLinesRunBetweenTheLanesOfTheChart) {
    const struct {
        int lanes; // 0: the chart's own
        vk::Size window;
    } cases[] = {{0, {1024, 768}}, {5, {1024, 768}}, {6, {800, 480}}, {4, {1280, 720}}, {1, {1024, 768}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lanes << " lanes at " << c.window.width);
        PlayWorld w(c.window);
        CGamePlay& p = w.play("taps");
        if (c.lanes > 0) {
            p.m_lanes = PlayRules::MakeLaneLayout(c.lanes, c.window);
            p.addLaneLines();
        }
        const PlayRules::LaneLayout& lanes = p.m_lanes;
        vk::Node* lines = p.m_pBgLayer->childByTag(CGamePlay::kLaneLinesTag);
        ASSERT_NE(lines, nullptr);
        ASSERT_EQ(int(lines->children().size()), lanes.lanes - 1);
        for (int k = 0; k + 1 < lanes.lanes; ++k) {
            auto* line = dynamic_cast<vk::Sprite*>(lines->children()[k]);
            ASSERT_NE(line, nullptr);
            const vk::Size size = line->contentSize();
            ASSERT_GT(size.height, 0) << "the line's frame is empty";
            const vk::Vec2 bottom = line->convertToWorldSpace({size.width / 2, 0});
            const vk::Vec2 top = line->convertToWorldSpace({size.width / 2, size.height});
            const vk::Vec2 target = (lanes.Target(k) + lanes.Target(k + 1)) * 0.5f;
            const vk::Vec2 start = (lanes.Start(k) + lanes.Start(k + 1)) * 0.5f;
            EXPECT_NEAR(bottom.x, target.x, 0.01f) << "line " << k;
            EXPECT_NEAR(bottom.y, target.y, 0.01f) << "line " << k;
            EXPECT_NEAR(top.x, start.x, 0.05f) << "line " << k;
            EXPECT_NEAR(top.y, start.y, 0.05f) << "line " << k;
        }
        const std::vector<vk::Node*>& field = p.m_pBgLayer->children();
        ASSERT_EQ(field.size(), 4u);
        EXPECT_EQ(field[0], spriteOf(p.m_pBgLayer, "image/bg_512_room.png"));
        EXPECT_EQ(field[1], spriteOf(p.m_pBgLayer, "image/bg_512.png"));
        EXPECT_EQ(field[2], lines);
        EXPECT_EQ(field[3], p.m_pBgLayer->childByTag(CGamePlay::kJudgeLineTag));
    }
}

// Below 480 pixels of width the touch boxes keep their plain size: notes can still be hit.
TEST(PlayLayout, ANarrowWindowStillTakesTouches) {
    PlayWorld w({400, 300});
    CGamePlay& p = w.play("taps");
    EXPECT_EQ(p.m_nTouchScale, 1);
    ASSERT_TRUE(w.untilPlaying());
    EXPECT_EQ(w.hit(0), 240);
}

// The score line of the windows the art was tuned to.
TEST(PlayLayout, TheScoreLineFollowsTheWindow) {
    const struct {
        vk::Size window;
        float percent;
    } cases[] = {{{1024, 768}, 91},
                 {{1280, 800}, 90.5f},
                 {{1280, 720}, 90.2f},
                 {{800, 480}, 90.4f},
                 {{1920, 1080}, 91}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width);
        PlayWorld w(c.window);
        CGamePlay& p = w.play("taps");
        vk::Node* score = p.m_pUiLayer->childByTag(CGamePlay::kScoreTag);
        ASSERT_NE(score, nullptr);
        EXPECT_FLOAT_EQ(score->position().y, c.window.height * c.percent / 100);
        EXPECT_FLOAT_EQ(score->position().x, c.window.width * 99 / 100);
    }
}

} // namespace
