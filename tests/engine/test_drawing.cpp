// How sprites reach the renderer: the blend mode each one asks for, and the runs that consecutive quads
// of one texture and blending are gathered into, with the painter's order kept exactly.
#include "engine/core/texture.h"

#include "engine_test.h"

#include <string>
#include <vector>

namespace vk::test {
namespace {

class DrawingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine.renderer().addImage("image/a.png", 100, 50);
        engine.renderer().addImage("image/b.png", 100, 50);
    }
    // The runs of the last frame as "a2 B1": image letter (upper case for additive) and quad count.
    std::string runs() {
        std::string out;
        for (const auto& r : engine.renderer().runs()) {
            char letter = r.source.substr(r.source.size() - 5) == "a.png" ? 'a' : 'b';
            if (r.blending == Blending::Additive) letter = char(letter - 'a' + 'A');
            out += (out.empty() ? "" : " ") + std::string(1, letter) + std::to_string(r.quads);
        }
        return out;
    }
};

TEST_F(DrawingTest, EachSpriteHandsItsBlendModeToTheRenderer) {
    SpriteBatch* batch = SpriteBatch::create("image/a.png");
    scene->addChild(batch);
    auto add = [&](Node* parent, BlendMode mode) {
        Sprite* s = Sprite::createWithTexture(batch->texture(), {0, 0, 10, 10});
        s->setBlendMode(mode);
        parent->addChild(s);
        return s;
    };
    Sprite* plain = Sprite::create("image/b.png"); // left at the default
    scene->addChild(plain);
    add(scene, BlendMode::Additive);
    add(batch, BlendMode::Additive);
    add(batch, BlendMode::Normal);
    EXPECT_EQ(plain->blendMode(), BlendMode::Normal);
    frames(1);
    std::vector<Blending> drawn;
    for (const auto& q : engine.renderer().quads())
        drawn.push_back(q.blending);
    // The batch (z 0, added first) draws its children first, then the scene's own sprites.
    EXPECT_EQ(drawn, (std::vector<Blending>{Blending::Additive, Blending::Normal, Blending::Normal,
                                            Blending::Additive}));
}

// An image without a transparent pixel, drawn normally at full opacity, needs no blending.
TEST_F(DrawingTest, OpaqueImagesAtFullOpacityAreDrawnUnblended) {
    engine.renderer().addImage("image/photo.png", 64, 64, true);
    EXPECT_TRUE(TextureCache::shared().add("image/photo.png")->isOpaque());
    EXPECT_FALSE(TextureCache::shared().add("image/a.png")->isOpaque());
    const struct {
        const char* name;
        const char* image;
        BlendMode mode;
        uint8_t opacity, parentOpacity; // the parent passes its opacity on
        Blending expected;
    } cases[] = {
        {"opaque image", "image/photo.png", BlendMode::Normal, 255, 255, Blending::Opaque},
        {"fading", "image/photo.png", BlendMode::Normal, 254, 255, Blending::Normal},
        {"in a fading menu", "image/photo.png", BlendMode::Normal, 255, 128, Blending::Normal},
        {"additive light", "image/photo.png", BlendMode::Additive, 255, 255, Blending::Additive},
        {"image with clear pixels", "image/a.png", BlendMode::Normal, 255, 255, Blending::Normal},
    };
    for (const auto& c : cases) {
        Node* parent = Node::create();
        parent->setCascadeOpacity(true);
        parent->setOpacity(c.parentOpacity);
        Sprite* s = Sprite::create(c.image);
        s->setOpacity(c.opacity);
        s->setBlendMode(c.mode);
        parent->addChild(s);
        scene->addChild(parent);
        frames(1);
        ASSERT_EQ(engine.renderer().runs().size(), 1u) << c.name;
        EXPECT_EQ(engine.renderer().runs()[0].blending, c.expected) << c.name;
        scene->removeAllChildren();
    }
}

// A scene in draw order, one character a node: a and b are sprites of two images (upper case:
// additive), [ and ] open and close a sprite batch of image a, | starts a new layer, h is a hidden
// sprite of b and e a sprite of b with an empty rectangle.
struct Shape {
    const char* layout;
    const char* runs; // what the renderer receives
};

TEST_F(DrawingTest, ConsecutiveQuadsOfOneTextureAndBlendingAreOneRunInPainterOrder) {
    const Shape shapes[] = {
        {"a", "a1"},
        {"aaaaa", "a5"},
        {"[aaaaaaaaaa]", "a10"},
        {"[aaa]aa", "a5"},     // the batch and the sprites after it share the texture
        {"aa|aa|a", "a5"},     // runs follow the draw order across layers
        {"aba", "a1 b1 a1"},   // never merged across another texture: the b stays between the a's
        {"aaAAa", "a2 A2 a1"}, // nor across a blend change
        {"[aAa]", "a1 A1 a1"}, // batch children keep their own blend modes
        {"aahaa", "a4"},       // a hidden sprite draws nothing and breaks nothing
        {"aaeaa", "a4"},       // nor does an empty rectangle
        {"abababab", "a1 b1 a1 b1 a1 b1 a1 b1"},
    };
    Texture* a = TextureCache::shared().add("image/a.png");
    Texture* b = TextureCache::shared().add("image/b.png");
    for (const Shape& shape : shapes) {
        Layer* layer = Layer::create();
        scene->addChild(layer);
        Node* parent = layer;
        std::vector<float> order; // the x of each drawn sprite's rectangle, in draw order
        float x = 0;
        for (const char* c = shape.layout; *c; ++c) {
            switch (*c) {
            case '[': {
                SpriteBatch* batch = SpriteBatch::create("image/a.png");
                layer->addChild(batch);
                parent = batch;
                continue;
            }
            case ']':
                parent = layer;
                continue;
            case '|':
                layer = Layer::create();
                scene->addChild(layer);
                parent = layer;
                continue;
            default:
                break;
            }
            const bool isA = *c == 'a' || *c == 'A';
            Sprite* s = Sprite::createWithTexture(isA ? a : b, {x, 0, 1, 1});
            s->setPosition(10 * x, 10 * x); // every quad lands somewhere else
            if (*c == 'A' || *c == 'B') s->setBlendMode(BlendMode::Additive);
            if (*c == 'h') s->setVisible(false);
            if (*c == 'e') s->setTextureRect({});
            if (*c != 'h' && *c != 'e') order.push_back(x);
            parent->addChild(s);
            x += 1;
        }
        frames(1);
        EXPECT_EQ(runs(), shape.runs) << shape.layout;
        std::vector<float> drawn;
        for (const auto& q : engine.renderer().quads()) {
            drawn.push_back(q.src.minX());
            EXPECT_NEAR(q.corners[0].x, 10 * q.src.minX() - 0.5f, kPixelTolerance) << shape.layout;
        }
        EXPECT_EQ(drawn, order) << shape.layout << ": every quad, in the painter's order";
        scene->removeAllChildren();
    }
}

TEST_F(DrawingTest, AFillEndsTheRunSoItDrawsOverWhatCameBefore) {
    testing::TestRenderer& r = engine.renderer();
    Texture* a = TextureCache::shared().add("image/a.png");
    const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    r.beginFrame({0, 0, 0, 255});
    r.drawQuad(a->id(), {0, 0, 1, 1}, corners, {255, 255, 255, 255});
    r.drawQuad(a->id(), {1, 0, 1, 1}, corners, {255, 255, 255, 255});
    r.fillRect({0, 0, 10, 10}, {0, 0, 0, 128});
    r.drawQuad(a->id(), {2, 0, 1, 1}, corners, {255, 255, 255, 255});
    r.endFrame();
    ASSERT_EQ(r.runs().size(), 2u);
    EXPECT_EQ(r.runs()[0].quads, 2u);
    EXPECT_EQ(r.runs()[1].quads, 1u) << "the quad after the fill is drawn after it, not merged before it";
    ASSERT_EQ(r.fills().size(), 1u);
    EXPECT_EQ(r.fills()[0].runsBefore, 1u);

    // A frame drawn but never ended leaves nothing behind for the next one.
    r.beginFrame({0, 0, 0, 255});
    r.drawQuad(a->id(), {0, 0, 1, 1}, corners, {255, 255, 255, 255});
    r.beginFrame({0, 0, 0, 255});
    r.endFrame();
    EXPECT_TRUE(r.runs().empty());
}

} // namespace
} // namespace vk::test
