// The display helpers: scale factors for the real window, and numbers drawn as digit sprites whose
// glyph cells, tags and places must line up for every caller that removes and redraws them.
#include "app/GameMain.h"

#include "GameTestSupport.h"

#include "engine/core/digit_label.h"
#include "engine/core/sprite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using game_test::GameWorld;
using game_test::LogCapture;

// The strip images are 200 × 30: ten cells of 20 pixels.
constexpr float kCell = 20;
constexpr float kStripHeight = 30;

float W(vk::Size window, float fraction) {
    return window.width * fraction;
}

TEST(GameMainScale, ScalesFollowTheWindow) {
    const struct {
        vk::Size window;
        float width, height;
    } cases[] = {
        {{1024, 768}, 1.0f, 1.0f},
        {{800, 480}, 0.78125f, 0.625f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width);
        GameWorld world(c.window);
        CGameMain& game = world.start();
        EXPECT_FLOAT_EQ(game.getWidthScale(), c.width);
        EXPECT_FLOAT_EQ(game.getHeightScale(), c.height);

        // setMainScale multiplies the scale the node already has.
        vk::Node* node = vk::Node::create();
        node->setScale(2);
        game.setMainScale(node, true);
        EXPECT_FLOAT_EQ(node->scale(), 2 * c.width);
        game.setMainScale(node, false);
        EXPECT_FLOAT_EQ(node->scale(), 2 * c.width * c.height);
    }
}

class DrawNumberTest : public ::testing::Test {
protected:
    DrawNumberTest() {
        for (const char* image : {"image/ui_num_w.png", "image/ui_font_re_big_num.png",
                                  "image/ui_info_rank_num.png", "image/ui_num_y.png"})
            world.engine.renderer().addImage(image, int(kCell * 10), int(kStripHeight));
        layer = vk::Layer::create();
        scene = vk::Scene::create();
        scene->addChild(layer);
        vk::Director::shared().runWithScene(scene);
    }
    // The digit sprites of the layer, in tag order.
    std::vector<vk::Sprite*> digits() const {
        std::vector<vk::Sprite*> out;
        for (vk::Node* child : layer->children())
            out.push_back(static_cast<vk::Sprite*>(child));
        return out;
    }

    GameWorld world;
    CGameMain& game = world.start();
    vk::Scene* scene = nullptr;
    vk::Layer* layer = nullptr;
};

TEST_F(DrawNumberTest, DigitsTakeTheirGlyphCellsAndTags) {
    const struct {
        int number;
        std::vector<int> glyphs; // cells of 1, 2, …, 9, 0
    } cases[] = {
        {0, {9}},         {1230, {0, 1, 2, 9}},
        {-45, {9, 3, 4}}, // the minus sign shows as the 0 glyph and counts as a digit
        {7, {6}},         {-2147483647 - 1, {9, 1, 0, 3, 6, 3, 7, 2, 5, 3, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        layer->removeAllChildren();
        game.setDrawNumber(layer, 0, c.number, {0.5f, 0.5f}, {500, 300}, 0);
        ASSERT_EQ(game.m_nNumberDigits, int(c.glyphs.size()));
        const std::vector<vk::Sprite*> sprites = digits();
        ASSERT_EQ(sprites.size(), c.glyphs.size());
        for (size_t i = 0; i < sprites.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(sprites[i]->textureRect(), vk::Rect(c.glyphs[i] * kCell, 0, kCell, kStripHeight));
            EXPECT_EQ(sprites[i]->tag(), CGameMain::kNumberTag + int(i));
            EXPECT_EQ(sprites[i]->zOrder(), 6);
            EXPECT_EQ(layer->childByTag(1900 + int(i)), sprites[i]);
        }
    }
}

// Digits run left to right and the number ends one cell left of the position: with four digits the
// shift is the whole pixels of four scaled cells. They advance by a cell at the scale they are drawn at,
// whatever the window's shape, so that they stay together.
TEST(DrawNumberPlace, DigitsArePlacedLeftOfThePositionInWholePixels) {
    const struct {
        vk::Size window;
        std::vector<float> x;
        float scale;
    } cases[] = {
        {{1024, 768}, {420, 440, 460, 480}, 1.0f},
        // cell 20 drawn at 0.625 = 12.5, and the digits advance by that: 4 cells = 50
        {{800, 480}, {450, 462.5f, 475, 487.5f}, 0.625f},
        // 20 × 0.9375 = 18.75; 4 cells = 75
        {{1280, 720}, {425, 443.75f, 462.5f, 481.25f}, 0.9375f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width);
        GameWorld world(c.window);
        world.engine.renderer().addImage("image/ui_num_y.png", int(kCell * 10), int(kStripHeight));
        CGameMain& game = world.start();
        vk::Layer* layer = vk::Layer::create();
        game.setDrawNumber(layer, 4, 1230, {0.25f, 1.0f}, {500, 300}, 123);
        ASSERT_EQ(layer->children().size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const vk::Node* digit = layer->children()[i];
            EXPECT_FLOAT_EQ(digit->position().x, c.x[i]);
            EXPECT_FLOAT_EQ(digit->position().y, 300);
            EXPECT_EQ(digit->anchorPoint(), vk::Vec2(0.25f, 1.0f));
            EXPECT_FLOAT_EQ(digit->scaleX(), c.scale); // digits take the height scale
            EXPECT_FLOAT_EQ(digit->scaleY(), c.scale);
        }
    }
}

// A number label from makeNumberLabel draws what setDrawNumber draws, quad for quad, on any window.
TEST(DrawNumberLabel, ShowsEachNumberAsSetDrawNumberDraws) {
    for (vk::Size window : {vk::Size{1024, 768}, vk::Size{800, 480}, vk::Size{1280, 720}}) {
        GameWorld world(window);
        world.engine.renderer().addImage("image/ui_num_w.png", int(kCell * 10), int(kStripHeight));
        CGameMain& game = world.start();
        vk::Scene* scene = vk::Scene::create();
        vk::Director::shared().runWithScene(scene);
        for (vk::Vec2 anchor : {vk::Vec2{0.5f, 0.5f}, vk::Vec2{0.25f, 1.0f}}) {
            vk::RefPtr<vk::DigitLabel> label(game.makeNumberLabel(0, anchor, {W(window, 0.99f), 300}));
            for (int number : {0, 7, 1230, -45, 987654}) {
                SCOPED_TRACE(testing::Message() << window.width << "x" << window.height << " anchor "
                                                << anchor.x << " number " << number);
                vk::Layer* layer = vk::Layer::create();
                scene->addChild(layer);
                game.setDrawNumber(layer, 0, number, anchor, {W(window, 0.99f), 300}, 0);
                world.engine.frames(1);
                const auto sprites = world.engine.renderer().quadsOf("image/ui_num_w.png");
                scene->removeChild(layer);

                label->setNumber(number);
                scene->addChild(label.get());
                world.engine.frames(1);
                const auto digits = world.engine.renderer().quadsOf("image/ui_num_w.png");
                scene->removeChild(label.get(), false);

                ASSERT_EQ(digits.size(), sprites.size());
                for (size_t i = 0; i < digits.size(); ++i) {
                    EXPECT_EQ(digits[i].src, sprites[i].src) << "digit " << i;
                    for (int k = 0; k < 4; ++k) {
                        EXPECT_NEAR(digits[i].corners[k].x, sprites[i].corners[k].x, 1e-3) << "digit " << i;
                        EXPECT_NEAR(digits[i].corners[k].y, sprites[i].corners[k].y, 1e-3) << "digit " << i;
                    }
                }
            }
        }
    }
}

TEST_F(DrawNumberTest, EachStyleUsesItsStrip) {
    const struct {
        int style;
        const char* image;
    } cases[] = {
        {0, "image/ui_num_w.png"},
        {1, "image/ui_font_re_big_num.png"},
        {3, "image/ui_info_rank_num.png"},
        {4, "image/ui_num_y.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        layer->removeAllChildren();
        game.setDrawNumber(layer, c.style, 5, {0.5f, 0.5f}, {100, 100}, 0);
        ASSERT_EQ(digits().size(), 1u);
        EXPECT_EQ(digits()[0]->texture()->name(), c.image);
    }
}

// Only the song information's rank digits fade in: from (nearly) transparent to 255 over 0.5 s, eased in.
TEST_F(DrawNumberTest, RankDigitsFadeIn) {
    game.setDrawNumber(layer, 3, 42, {0.5f, 0.5f}, {100, 100}, 0);
    game.setDrawNumber(layer, 0, 42, {0.5f, 0.5f}, {100, 100}, 0);
    const std::vector<vk::Sprite*> sprites = digits();
    ASSERT_EQ(sprites.size(), 4u);
    EXPECT_LE(sprites[0]->opacity(), 10);
    EXPECT_EQ(sprites[2]->opacity(), 255);
    world.engine.frames(8); // 0.133 s: eased fraction (0.133 / 0.5)^0.5 = 0.516
    EXPECT_NEAR(sprites[0]->opacity(), 0.516 * 255, 3);
    world.engine.frames(22); // 0.5 s
    EXPECT_EQ(sprites[0]->opacity(), 255);
    EXPECT_EQ(sprites[1]->opacity(), 255);
    EXPECT_EQ(sprites[2]->opacity(), 255);
}

TEST_F(DrawNumberTest, StyleWithoutAStripDrawsNothing) {
    game.setDrawNumber(layer, 0, 123, {0.5f, 0.5f}, {100, 100}, 0);
    LogCapture log;
    game.setDrawNumber(layer, 2, 45, {0.5f, 0.5f}, {100, 100}, 0);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(game.m_nNumberDigits, 0);
    EXPECT_EQ(digits().size(), 3u); // the earlier number is left alone
    EXPECT_EQ(game.makeNumberLabel(2, {0.5f, 0.5f}, {100, 100}), nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
}

} // namespace
