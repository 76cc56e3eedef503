// Textures, the texture and sprite-frame caches, sprites, batches and labels: what is drawn, what is
// loaded once, what emptying a cache frees, and the placeholder (and one log line) for a missing image.
#include "engine/core/actions.h"
#include "engine/core/texture.h"

#include "engine_test.h"

namespace vk::test {
namespace {

// Registering an image only makes its path loadable; a texture exists once a sprite or the cache
// asks for it. A path that is not registered, such as image/nowhere.png, takes the placeholder
// route instead.
class TextureTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine.renderer().addImage("image/box.png", 100, 50);
        engine.renderer().addImage("image/big.png", 200, 200);
    }
    // Measures from corner 0 to corner 2, which must be diagonal opposites, so the result is the
    // drawn size only for a quad that is not rotated.
    static Size quadSize(const testing::DrawnQuad& q) {
        return {q.corners[2].x - q.corners[0].x, q.corners[2].y - q.corners[0].y};
    }
};

TEST_F(TextureTest, ASpriteDrawsItsTextureRectangleInImagePixels) {
    Sprite* s = Sprite::create("image/box.png");
    s->setAnchorPoint({0, 0});
    scene->addChild(s);
    EXPECT_EQ(s->contentSize(), (Size{100, 50}));
    frames(1);
    ASSERT_EQ(engine.renderer().quads().size(), 1u);
    EXPECT_EQ(engine.renderer().quads()[0].src, (Rect{0, 0, 100, 50}));

    s->setTextureRect({20, 10, 30, 40}); // from the image's top-left corner
    EXPECT_EQ(s->contentSize(), (Size{30, 40}));
    // The renderer's quad list covers the latest frame, which is why the count is still 1 after a
    // second frame and not 2.
    frames(1);
    ASSERT_EQ(engine.renderer().quads().size(), 1u);
    EXPECT_EQ(engine.renderer().quads()[0].src, (Rect{20, 10, 30, 40}));
    EXPECT_EQ(quadSize(engine.renderer().quads()[0]), (Size{30, 40}));

    s->setTextureRect({});
    frames(1);
    EXPECT_TRUE(engine.renderer().quads().empty()) << "an empty rectangle draws nothing";
}

TEST_F(TextureTest, TheCacheLoadsEachPathOnceAndEmptyingItFreesOnlyUnusedTextures) {
    Texture* first = TextureCache::shared().add("image/box.png");
    EXPECT_EQ(TextureCache::shared().add("image/box.png"), first);
    EXPECT_EQ(TextureCache::shared().find("image/box.png"), first);
    TextureCache::shared().add("image/big.png");
    // Three add() calls but two paths, so two textures: the repeated add() of the box returned the
    // existing one.
    EXPECT_EQ(engine.renderer().liveTextures(), 2u);

    Sprite* s = Sprite::create("image/box.png");
    scene->addChild(s);
    // Emptying the cache drops its own holds. The box survives through the sprite, while big.png
    // has no other holder, so the live count falls from 2 to 1 and reaches 0 when the sprite goes
    // too.
    TextureCache::shared().removeAll();
    frames(1);
    EXPECT_EQ(TextureCache::shared().size(), 0u);
    EXPECT_EQ(TextureCache::shared().find("image/box.png"), nullptr);
    EXPECT_EQ(engine.renderer().liveTextures(), 1u) << "the sprite keeps its texture";
    EXPECT_EQ(engine.renderer().quadsOf("image/box.png").size(), 1u);

    scene->removeChild(s);
    frames(1);
    EXPECT_EQ(engine.renderer().liveTextures(), 0u);
}

// A scene ending while the next one is built: what the next one took stays, what nothing holds goes,
// what the ending scene's sprites still show stays listed until they go.
TEST_F(TextureTest, RemoveUnusedKeepsTheNewestScenesEntriesAndWhatIsStillHeld) {
    engine.renderer().addImage("image/next.png", 64, 64);
    TextureCache& textures = TextureCache::shared();
    // This local hides the fixture's frames() method, hence the this->frames(1) calls in this
    // test.
    SpriteFrameCache& frames = SpriteFrameCache::shared();
    Texture* box = textures.add("image/box.png");                // nothing holds it but a frame
    frames.add("old", SpriteFrame::create(box, {0, 0, 10, 10})); // nothing holds it
    Sprite* shown = Sprite::create("image/big.png");             // the running scene shows it
    scene->addChild(shown);
    // Running a frame also empties the autorelease pool. Without it the pool would still hold the
    // old frame, and removeUnused() would count it as in use.
    this->frames(1);

    // Creating a scene draws the line that removeUnused() goes by: entries added before it need a
    // holder besides the cache, entries added after it are kept even without one.
    Scene::create(); // the next scene: its init registers a frame nothing holds yet
    Texture* next = textures.add("image/next.png");
    frames.add("next", SpriteFrame::create(next, {0, 0, 32, 32}));
    this->frames(1);
    ASSERT_EQ(engine.renderer().liveTextures(), 3u);

    // Frames go first because the old frame holds the box texture. Once that frame is freed the
    // box has just the cache's hold left, so the texture pass can free it at once: 3 live textures
    // become 2 with no frame run in between.
    frames.removeUnused();
    textures.removeUnused();
    EXPECT_EQ(frames.size(), 1u) << "the old frame goes, the next scene's stays";
    EXPECT_EQ(textures.size(), 2u) << "the shown image is still listed, the next scene's kept";
    EXPECT_EQ(engine.renderer().liveTextures(), 2u) << "the box had no holder left";

    // The cache no longer holds big.png, it merely lists it. Removing the sprite therefore frees
    // the texture, and the entry has to disappear with it or the list would point at a dead
    // object.
    scene->removeChild(shown);
    this->frames(1);
    EXPECT_EQ(textures.size(), 1u) << "the shown image left the list with its last holder";
    EXPECT_EQ(engine.renderer().liveTextures(), 1u);
    ASSERT_NE(frames.find("next"), nullptr);
    EXPECT_EQ(frames.find("next")->rect(), (Rect{0, 0, 32, 32}));
    EXPECT_EQ(textures.find("image/next.png"), next);
}

TEST_F(TextureTest, AnImageStillInUseIsFoundAgainNotLoadedTwice) {
    Sprite* shown = Sprite::create("image/big.png");
    scene->addChild(shown);
    frames(1);
    // Makes the big.png entry older than the newest scene; otherwise removeUnused() would keep its
    // hold and the test would not reach the listed-only state.
    Scene::create();
    TextureCache::shared().removeUnused(); // the sprite keeps it; the cache lets go
    frames(1);
    Sprite* again = Sprite::create("image/big.png");
    scene->addChild(again);
    EXPECT_EQ(again->texture(), shown->texture());
    EXPECT_EQ(engine.renderer().liveTextures(), 1u);
    scene->removeChild(shown);
    frames(1);
    EXPECT_EQ(TextureCache::shared().find("image/big.png"), again->texture()) << "taken again: held again";
}

TEST_F(TextureTest, AFrameUnderTwoNamesStaysListedWhileItIsHeld) {
    SpriteFrameCache& frames = SpriteFrameCache::shared();
    // The RefPtr stands in for an outside user of the frame and keeps it alive when the pool is
    // emptied.
    RefPtr<SpriteFrame> frame(SpriteFrame::create(TextureCache::shared().add("image/box.png"), {0, 0, 5, 5}));
    frames.add("a", frame.get());
    frames.add("b", frame.get());
    Scene::create();
    frames.removeUnused();
    TextureCache::shared().removeUnused();
    this->frames(1);
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_EQ(engine.renderer().liveTextures(), 1u);
    // Drops the last hold, since removeUnused() already gave up the cache's. Both names must go
    // with the one frame, and the frame takes its texture along: 2 entries and 1 texture become 0
    // and 0.
    frame.reset(); // the animation that showed it is gone
    this->frames(1);
    EXPECT_EQ(frames.size(), 0u);
    EXPECT_EQ(engine.renderer().liveTextures(), 0u);

    // Held again under one name, only listed under the other: emptying the cache frees it once.
    SpriteFrame* again = SpriteFrame::create(TextureCache::shared().add("image/box.png"), {0, 0, 5, 5});
    frames.add("a", again);
    frames.add("b", again);
    Scene::create();
    // The pool still holds the new frame here, so it counts as in use: the cache gives up its
    // holds but keeps both names listed.
    frames.removeUnused();
    // This lookup is part of the setup as well as a check: finding the frame under "a" makes the
    // cache hold it again, while "b" remains a mere listing.
    EXPECT_EQ(frames.find("a"), again);
    this->frames(1); // now the cache's hold under "a" is its only one
    // Releasing "a" frees the frame, so "b" must be dropped without a second release.
    frames.removeAll();
    TextureCache::shared().removeAll();
    this->frames(1);
    EXPECT_EQ(frames.size(), 0u);
    EXPECT_EQ(engine.renderer().liveTextures(), 0u);
}

TEST_F(TextureTest, AMissingImageDrawsAVisiblePlaceholderAndLogsOneLineNamingIt) {
    testing::LogCapture log;
    // All three sprites share one path, and the first failure leaves a placeholder in the cache.
    // The other two find it there, so neither they nor the two frames drawn add a log line.
    for (int i = 0; i < 3; ++i) {
        Sprite* s = Sprite::create("image/nowhere.png");
        s->setPosition(100.0f + 100 * i, 100);
        scene->addChild(s);
    }
    frames(2);
    EXPECT_EQ(log.count("image/nowhere.png"), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
    Texture* t = TextureCache::shared().find("image/nowhere.png");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isPlaceholder());
    EXPECT_EQ(t->size(), (Size{64, 64}));

    // Each placeholder sprite is 2 × 2 checks: two in the texture's magenta, two in black.
    const auto quads = engine.renderer().quadsOf("solid");
    // Three sprites of four checks each make 12 quads, 6 of them black. A 64 × 64 placeholder
    // splits into checks of 32 × 32.
    ASSERT_EQ(quads.size(), 12u);
    int black = 0;
    for (const auto& q : quads) {
        EXPECT_EQ(quadSize(q), (Size{32, 32}));
        black += q.colour == Color4{0, 0, 0, 255};
    }
    EXPECT_EQ(black, 6);

    // The cache entry is what remembers the failure. With it gone, the next create() tries the
    // path afresh and logs again, even though the scene's sprites still show the old placeholder.
    TextureCache::shared().removeAll();
    Sprite::create("image/nowhere.png");
    EXPECT_EQ(log.count("image/nowhere.png"), 2u) << "logged again once the cache was emptied";
}

TEST_F(TextureTest, SetTextureKeepsARectangleThatFitsElseShowsTheWholeImage) {
    Sprite* s = Sprite::create("image/box.png");
    // This rectangle ends at (30, 30), well inside the 200 × 200 image, so it survives the change
    // of texture. The later 200 × 200 one exceeds the 100 × 50 box and is replaced by the box's
    // full size.
    s->setTextureRect({10, 10, 20, 20});
    s->setTexture(TextureCache::shared().add("image/big.png"));
    EXPECT_EQ(s->textureRect(), (Rect{10, 10, 20, 20}));
    s->setTextureRect({0, 0, 200, 200});
    s->setTexture(TextureCache::shared().add("image/box.png"));
    EXPECT_EQ(s->textureRect(), (Rect{0, 0, 100, 50}));
}

TEST_F(TextureTest, SpriteFramesAreNamedAndKeepTheirTextures) {
    Texture* t = TextureCache::shared().add("image/box.png");
    SpriteFrameCache::shared().add("left", SpriteFrame::create(t, {0, 0, 50, 50}));
    SpriteFrameCache::shared().add("left", SpriteFrame::create(t, {0, 0, 40, 50})); // replaces
    // Takes away the texture cache's hold, leaving the surviving "left" frame as the one holder of
    // the box. The replaced frame goes when the pool is emptied.
    TextureCache::shared().removeAll();
    frames(1);
    SpriteFrame* left = SpriteFrameCache::shared().find("left");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->rect(), (Rect{0, 0, 40, 50}));
    EXPECT_EQ(SpriteFrameCache::shared().size(), 1u);
    EXPECT_EQ(engine.renderer().liveTextures(), 1u) << "the frame holds the texture";

    // The sprite is not added to the scene, so just the pool keeps it. The next frame frees it,
    // and with the frame cache emptied nothing holds the texture any more.
    Sprite* s = Sprite::createWithFrame(left);
    EXPECT_EQ(s->contentSize(), (Size{40, 50}));
    SpriteFrameCache::shared().removeAll();
    EXPECT_EQ(SpriteFrameCache::shared().find("left"), nullptr);
    frames(1);
    EXPECT_EQ(engine.renderer().liveTextures(), 0u);
}

TEST_F(TextureTest, ASpriteBatchHoldsTheTextureOfItsImage) {
    SpriteBatch* batch = SpriteBatch::create("image/box.png", 29);
    EXPECT_EQ(batch->texture(), TextureCache::shared().find("image/box.png"));
    EXPECT_EQ(batch->capacity(), 29);
    // The child uses the batch's own texture and accounts for the single quad; the batch itself
    // draws none.
    batch->addChild(Sprite::createWithTexture(batch->texture(), {0, 0, 10, 10}));
    scene->addChild(batch);
    frames(1);
    EXPECT_EQ(engine.renderer().quadsOf("image/box.png").size(), 1u);
}

TEST_F(TextureTest, ALabelDrawsTheTextTheBackendRenders) {
    Label* label = Label::create("Hello\nyou", "Verdana", 16);
    // The longest line sets the width, "Hello" at 5 × 10 = 50, and the two lines set the height, 2
    // × 16 = 32.
    EXPECT_EQ(label->contentSize(), (Size{50, 32})) << "the test renderer: 10 px a character, 16 px a line";
    EXPECT_EQ(label->string(), "Hello\nyou");
    scene->addChild(label);
    frames(1);
    EXPECT_EQ(engine.renderer().quadsOf("text:Hello\nyou").size(), 1u);

    label->setString("Bye");
    frames(1);
    EXPECT_EQ(engine.renderer().quadsOf("text:Bye").size(), 1u);
    EXPECT_EQ(engine.renderer().quads().size(), 1u);
    EXPECT_EQ(engine.renderer().liveTextures(), 1u) << "the old text's texture is gone";
}

TEST_F(TextureTest, ALabelWithoutAFontLogsOneLineAndDrawsNothing) {
    testing::LogCapture log;
    // Must come before create(), because a label renders its text on creation: its size is already
    // known before any frame runs.
    engine.renderer().setFontsAvailable(false);
    Label* label = Label::create("Can not be canceled", "Verdana", 25);
    scene->addChild(label);
    frames(1);
    EXPECT_EQ(log.count("Can not be canceled"), 1u);
    EXPECT_EQ(label->contentSize(), (Size{}));
    EXPECT_TRUE(engine.renderer().quads().empty());
}

TEST_F(TextureTest, ResetFreesTheSceneTheCachesAndThePool) {
    // The counter is static and shared between tests, so it has to start from zero here.
    CountedNode::alive = 0;
    Texture* t = TextureCache::shared().add("image/box.png");
    SpriteFrameCache::shared().add("f", SpriteFrame::create(t, {0, 0, 1, 1}));
    Sprite* s = Sprite::create("image/big.png");
    // An endlessly repeating action gives the box texture one more holder, through its animation's
    // frame. It would never finish by itself, so reset() has to release it.
    s->runAction(
        RepeatForever::create(Animate::create(Animation::create({SpriteFrame::create(t, {0, 0, 2, 2})}, 1))));
    s->addChild(CountedNode::create());
    scene->addChild(s);
    frames(1);
    CountedNode::create(); // still in the pool
    Label::create("text", "Verdana", 12);

    // No frame runs after this call, so reset() itself must empty the pool as well as the scene
    // and both caches. The loose node and the label are held by nothing but the pool.
    director().reset();
    EXPECT_EQ(director().runningScene(), nullptr);
    EXPECT_EQ(TextureCache::shared().size(), 0u);
    EXPECT_EQ(SpriteFrameCache::shared().size(), 0u);
    EXPECT_EQ(AutoreleasePool::shared().size(), 0u);
    EXPECT_EQ(CountedNode::alive, 0);
    EXPECT_EQ(engine.renderer().liveTextures(), 0u);
}

} // namespace
} // namespace vk::test
