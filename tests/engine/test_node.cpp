// Nodes: child order by z with insertion-order ties, tags, transforms (checked where a sprite's
// corners are drawn), visibility, inherited opacity, and the running/onEnter/onExit/cleanup cycle.
#include "engine/core/actions.h"
#include "engine/core/node.h"

#include "engine_test.h"

namespace vk::test {
namespace {

// Checks node behaviour mostly through what reaches the renderer: a test builds a small tree, adds
// it to the fixture's scene, steps whole frames and reads back the recorded quads. The fixture
// registers the images and their sizes first, since the expected corners follow from them. Tests
// that loop over a table take their node out of the scene after each pass, because their checks
// expect a single quad per frame. Order and lifetime are checked without drawing, by comparing tag
// lists, a shared event log and a count of live objects.
std::vector<int> tagsOf(const Node* parent) {
    std::vector<int> tags;
    for (const Node* c : parent->children())
        tags.push_back(c->tag());
    return tags;
}

class NodeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine.renderer().addImage("image/box.png", 100, 50);
        engine.renderer().addImage("image/a.png", 10, 10);
        engine.renderer().addImage("image/b.png", 10, 10);
    }
    // The corners of the only quad drawn from image/box.png in the next frame.
    std::vector<Vec2> boxCorners() {
        // A frame has to run first, so that the quads reflect the nodes as they are now.
        frames(1);
        auto quads = engine.renderer().quadsOf("image/box.png");
        // A fatal ASSERT cannot be used in a function that returns a value, so a failure here is
        // only recorded. The next line then keeps quads[0] from being read when nothing was drawn,
        // and callers assert that they got four corners.
        EXPECT_EQ(quads.size(), 1u);
        if (quads.empty()) return {};
        return {quads[0].corners, quads[0].corners + 4};
    }
};

TEST_F(NodeTest, ChildrenKeepZOrderWithInsertionOrderTies) {
    Node* parent = Node::create();
    const std::pair<int, int> added[] = {{1, 10}, {0, 20}, {1, 30}, {-1, 40}, {0, 50}}; // (z, tag)
    for (auto [z, tag] : added)
        parent->addChild(Node::create(), z, tag);
    // Sorted by z this gives 40 (z -1), then 20 and 50 (z 0), then 10 and 30 (z 1); within one z
    // the order of adding holds.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{40, 20, 50, 10, 30}));

    // Tag 20 was added before tag 30, yet it lands behind it: a reorder counts as a fresh
    // insertion into the new z, not as a return to the original place.
    parent->reorderChild(parent->childByTag(20), 1);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{40, 50, 10, 30, 20}))
        << "a reordered child goes last in its new z";
    EXPECT_EQ(parent->childByTag(20)->zOrder(), 1);
}

TEST_F(NodeTest, NegativeZDrawsBeforeTheParentAndTheRestAfter) {
    Sprite* parent = Sprite::create("image/box.png");
    // The child drawn last is added first, so insertion order alone could not produce the expected
    // result.
    parent->addChild(Sprite::create("image/b.png"), 1);
    parent->addChild(Sprite::create("image/a.png"), -1);
    scene->addChild(parent);
    frames(1);
    std::vector<std::string> order;
    // Quads are listed in the order they were drawn. Only the part of the source after the last
    // slash is compared.
    for (const auto& q : engine.renderer().quads())
        order.push_back(q.source.substr(q.source.rfind('/') + 1));
    EXPECT_EQ(order, (std::vector<std::string>{"a.png", "box.png", "b.png"}));
}

TEST_F(NodeTest, TagsFindTheFirstDirectChildOnly) {
    Node* parent = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(first, 0, 7);
    parent->addChild(second, 0, 7);
    first->addChild(grandchild, 0, 9);

    EXPECT_EQ(parent->childByTag(7), first);
    EXPECT_EQ(parent->childByTag(9), nullptr) << "tags do not reach grandchildren";
    EXPECT_EQ(parent->childByTag(8), nullptr);

    parent->removeChildByTag(8); // not there: nothing happens
    // Two children carry tag 7, and one call removes only the first of them.
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->childByTag(7), second);
    EXPECT_EQ(first->parent(), nullptr);
}

TEST_F(NodeTest, AnchorScaleAndClockwiseRotationPlaceTheCorners) {
    // A 100 × 50 sprite at (200, 300); corners are bottom-left, bottom-right, top-right, top-left.
    struct Case {
        const char* name;
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        // Each corner is the position plus the offset from the anchor, scaled and then rotated. In
        // the quarter turn the bottom-left offset is (-50, -25), scaled to (-100, -25). Turning
        // clockwise by 90 degrees maps (x, y) to (y, -x), which gives (-25, 100) and so the corner
        // (175, 400).
        Vec2 corners[4];
    } cases[] = {
        {"anchor at the bottom left", {0, 0}, 1, 1, 0, {{200, 300}, {300, 300}, {300, 350}, {200, 350}}},
        {"anchor in the middle", {0.5f, 0.5f}, 1, 1, 0, {{150, 275}, {250, 275}, {250, 325}, {150, 325}}},
        {"per-axis scale about the bottom-right anchor",
         {1, 0},
         2,
         3,
         0,
         {{0, 300}, {200, 300}, {200, 450}, {0, 450}}},
        // Turned a quarter clockwise: the bottom edge now points down the screen.
        {"a quarter turn clockwise",
         {0.5f, 0.5f},
         2,
         1,
         90,
         {{175, 400}, {175, 200}, {225, 200}, {225, 400}}},
        {"30 degrees clockwise",
         {0, 0},
         1,
         1,
         30,
         {{200, 300}, {286.60254f, 250}, {311.60254f, 293.30127f}, {225, 343.30127f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* s = Sprite::create("image/box.png");
        s->setPosition(200, 300);
        // The anchor is a fraction of the image size: (0.5, 0.5) on 100 × 50 moves the bottom-left
        // corner by (-50, -25), from (200, 300) to (150, 275).
        s->setAnchorPoint(c.anchor);
        s->setScale(c.scaleX, c.scaleY);
        s->setRotation(c.rotation);
        scene->addChild(s);
        const std::vector<Vec2> corners = boxCorners();
        // This must stop the test on failure, because the loop below indexes four corners.
        ASSERT_EQ(corners.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(corners[i].x, c.corners[i].x, kPixelTolerance) << "corner " << i;
            EXPECT_NEAR(corners[i].y, c.corners[i].y, kPixelTolerance) << "corner " << i;
        }
        // A sprite left in the scene would add a second box.png quad to the next case's frame.
        scene->removeChild(s);
    }
}

TEST_F(NodeTest, ChildrenDrawInTheirParentsSpace) {
    Node* parent = Node::create();
    parent->setPosition(10, 20);
    parent->setScale(2);
    Sprite* s = Sprite::create("image/box.png");
    s->setAnchorPoint({0, 0});
    s->setPosition(5, 5);
    parent->addChild(s);
    scene->addChild(parent);
    // The child's bottom-left is at 10 + 2 × 5 = 20 and 20 + 2 × 5 = 30. Its top-right is at 10 +
    // 2 × (5 + 100) = 220 and 20 + 2 × (5 + 50) = 130.
    const std::vector<Vec2> corners = boxCorners();
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_NEAR(corners[0].x, 20, kPixelTolerance);
    EXPECT_NEAR(corners[0].y, 30, kPixelTolerance);
    EXPECT_NEAR(corners[2].x, 220, kPixelTolerance);
    EXPECT_NEAR(corners[2].y, 130, kPixelTolerance);

    // The input is in the sprite's own unscaled space: x is 10 + 2 × (5 + 50) = 120 and y is 20 +
    // 2 × (5 + 25) = 80. Converting back must undo both levels of the tree.
    const Vec2 world = s->convertToWorldSpace({50, 25});
    EXPECT_NEAR(world.x, 120, kPixelTolerance);
    EXPECT_NEAR(world.y, 80, kPixelTolerance);
    const Vec2 back = s->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 50, kPixelTolerance);
    EXPECT_NEAR(back.y, 25, kPixelTolerance);
}

TEST_F(NodeTest, BoundingBoxIsTheTransformedContentInTheParentsSpace) {
    Sprite* s = Sprite::create("image/box.png");
    s->setPosition(200, 300);
    s->setRotation(90);
    // The sprite is in no scene and no frame has run, so the box comes from the node's own
    // properties. No anchor is set, and the expected box is centred on the position: a quarter
    // turn makes it 50 × 100, starting at 200 - 25 = 175 and 300 - 50 = 250.
    const Rect box = s->boundingBox();
    EXPECT_NEAR(box.minX(), 175, kPixelTolerance);
    EXPECT_NEAR(box.minY(), 250, kPixelTolerance);
    EXPECT_NEAR(box.size.width, 50, kPixelTolerance);
    EXPECT_NEAR(box.size.height, 100, kPixelTolerance);
}

TEST_F(NodeTest, AHiddenNodeHidesItsSubtree) {
    Node* parent = Node::create();
    parent->addChild(Sprite::create("image/box.png"));
    scene->addChild(parent);
    // Only the parent's flag changes; the sprite below it is never hidden itself, so it reappears
    // as soon as the parent does.
    parent->setVisible(false);
    frames(1);
    EXPECT_TRUE(engine.renderer().quads().empty());
    parent->setVisible(true);
    frames(1);
    EXPECT_EQ(engine.renderer().quads().size(), 1u);
}

TEST_F(NodeTest, OpacityIsInheritedWhereCascadingIsOn) {
    struct Case {
        bool cascade;
        uint8_t parent, middle, child;
        bool middleCascades;
        uint8_t drawn;
    } cases[] = {
        {true, 128, 255, 255, true, 128},
        {false, 128, 255, 255, true, 255}, // the parent keeps its opacity to itself
        {true, 128, 128, 255, true, 64},   // 255 × 128/255 × 128/255 = 64.25
        {true, 128, 255, 255, false, 255}, // a non-cascading middle node starts its children afresh
        {true, 0, 255, 255, true, 0},
    };
    for (const Case& c : cases) {
        // The opacities are cast to int because a uint8_t would be streamed as a character.
        SCOPED_TRACE(::testing::Message() << "cascade " << c.cascade << " parent " << int(c.parent)
                                          << " middle " << int(c.middle));
        Node* parent = Node::create();
        Node* middle = Node::create();
        Sprite* child = Sprite::create("image/box.png");
        // Opacities and cascade flags are set before the nodes are joined, so the drawn value
        // cannot come from a setter passing its value down to children already present.
        parent->setOpacity(c.parent);
        parent->setCascadeOpacity(c.cascade);
        middle->setOpacity(c.middle);
        middle->setCascadeOpacity(c.middleCascades);
        child->setOpacity(c.child);
        parent->addChild(middle);
        middle->addChild(child);
        scene->addChild(parent);
        frames(1);
        ASSERT_EQ(engine.renderer().quads().size(), 1u);
        // The inherited opacity is read from the alpha of the drawn quad, where the parents'
        // factors have been applied.
        EXPECT_EQ(engine.renderer().quads()[0].colour.a, c.drawn);
        scene->removeChild(parent);
    }
}

TEST_F(NodeTest, SpriteColourTintsItsQuad) {
    Sprite* s = Sprite::create("image/box.png");
    s->setColor({10, 20, 30});
    scene->addChild(s);
    frames(1);
    ASSERT_EQ(engine.renderer().quads().size(), 1u);
    // setColor gives only three components, so alpha stays at the full 255.
    EXPECT_EQ(engine.renderer().quads()[0].colour, (Color4{10, 20, 30, 255}));
}

// Records onEnter and onExit in one shared list.
class LifeNode : public Node {
public:
    LifeNode(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    static LifeNode* create(std::string name, std::vector<std::string>& log) {
        auto* n = new LifeNode(std::move(name), log);
        // The pool takes over the creator's reference, so a caller that needs the node past the
        // next drain must retain it or add it to a parent.
        n->autorelease();
        return n;
    }
    void onEnter() override {
        // Logging before the base call puts a node's own line ahead of anything the base class
        // does for its children.
        log_.push_back("enter " + name_);
        Node::onEnter();
    }
    void onExit() override {
        log_.push_back("exit " + name_);
        Node::onExit();
    }

private:
    std::string name_;
    // Not owned: the list must outlive every event the node can receive. The test below takes its
    // nodes out of the scene before its list is destroyed.
    std::vector<std::string>& log_;
};

TEST_F(NodeTest, EnteringAndLeavingTheRunningSceneReachesTheWholeSubtree) {
    std::vector<std::string> log;
    LifeNode* parent = LifeNode::create("parent", log);
    parent->addChild(LifeNode::create("child", log));
    EXPECT_FALSE(parent->isRunning());
    EXPECT_TRUE(log.empty()) << "nothing enters outside the running scene";

    scene->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"enter parent", "enter child"}));
    EXPECT_TRUE(parent->children()[0]->isRunning());

    parent->addChild(LifeNode::create("late", log));
    EXPECT_EQ(log.back(), "enter late") << "a child added to a running node enters at once";

    log.clear();
    // This reference keeps the parent valid for the isRunning check after the scene has let go of
    // it.
    parent->retain();
    scene->removeChild(parent);
    // Leaving runs in the same direction as entering, parent first and then the children in list
    // order, not in reverse.
    EXPECT_EQ(log, (std::vector<std::string>{"exit parent", "exit child", "exit late"}));
    EXPECT_FALSE(parent->isRunning());
    parent->release();
}

TEST_F(NodeTest, CleanupStopsActionsAndCallbacksButPlainRemovalKeepsThem) {
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with cleanup" : "without cleanup");
        Node* n = Node::create();
        // The node spends ten frames outside the scene, and each frame drains the pool, so without
        // this reference it would be freed before it is added again.
        n->retain();
        scene->addChild(n);
        // 60 pixels in one second is one pixel per frame at 60 fps, so x equals the number of
        // frames the move has run.
        n->runAction(MoveTo::create(1, {60, 0}));
        int calls = 0;
        // Interval 0 means one call per frame, which makes the call count a frame count.
        n->schedule(
            "tick", [&](float) { ++calls; }, 0);
        frames(30);
        EXPECT_EQ(calls, 30);

        scene->removeChild(n, cleanup);
        frames(10);
        EXPECT_EQ(calls, 30) << "a node out of the scene is not running";
        scene->addChild(n);
        frames(30);
        // With cleanup the callback and the move are gone, so both values stay at 30 after the
        // node returns. Without it both continue for 30 more frames and reach 60.
        EXPECT_EQ(calls, cleanup ? 30 : 60);
        EXPECT_NEAR(n->position().x, cleanup ? 30 : 60, kPixelTolerance)
            << "the move resumes where it was: the time out of the scene does not count";
        scene->removeChild(n);
        n->release();
    }
}

TEST_F(NodeTest, RemovingEveryChildReleasesThem) {
    CountedNode::alive = 0;
    Node* parent = Node::create();
    scene->addChild(parent);
    for (int i = 0; i < 3; ++i)
        parent->addChild(CountedNode::create());
    // The frame drains the pool's references, leaving the parent as the children's only holder.
    // Without it they would survive removeAllChildren and the count would still be 3.
    frames(1);
    EXPECT_EQ(CountedNode::alive, 3);
    parent->removeAllChildren();
    EXPECT_TRUE(parent->children().empty());
    EXPECT_EQ(CountedNode::alive, 0);
}

} // namespace
} // namespace vk::test
