// Touch and key delivery: window to GL conversion, menus claiming the touches that begin on their
// enabled items, everything else reaching the touch-enabled layers as sets in delivery order.
#include "engine/core/context.h"
#include "engine/core/menu.h"

#include "engine_test.h"

namespace vk::test {
namespace {

using Kind = InputEvent::Kind;

// A 1024 × 768 window; the button is 100 × 50, centred at GL (500, 400).
constexpr Vec2 kOnButton{500, 768 - 400}; // window coordinates
constexpr Vec2 kOffButton{100, 768 - 100};

class TouchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine.renderer().addImage("image/btn_off.png", 100, 50);
        engine.renderer().addImage("image/btn_on.png", 100, 50);
        layer = RecordingLayer::create();
        scene->addChild(layer, 0);
        item = MenuItemImage::create("image/btn_off.png", "image/btn_on.png",
                                     [this](Ref* sender) { pressedBy.push_back(sender); });
        item->setPosition(500, 400);
        menu = Menu::create({item});
        menu->setPosition(0, 0);
        scene->addChild(menu, 1);
    }
    void tap(Vec2 window, int id = 0) {
        engine.backend().touchDown(id, window);
        frames(1);
        engine.backend().touchUp(id, window);
        frames(1);
    }

    RecordingLayer* layer = nullptr;
    Menu* menu = nullptr;
    MenuItemImage* item = nullptr;
    std::vector<Ref*> pressedBy;
};

TEST_F(TouchTest, WindowPositionsConvertToGLWithYUp) {
    const std::pair<Vec2, Vec2> cases[] = {
        {{0, 0}, {0, 768}}, {{10, 768}, {10, 0}}, {{100.5f, 300}, {100.5f, 468}}};
    for (auto [window, gl] : cases)
        EXPECT_EQ(director().convertToGL(window), gl);
    engine.backend().touchDown(3, {12, 34});
    frames(1);
    ASSERT_EQ(layer->beganAt.size(), 1u);
    EXPECT_EQ(layer->beganAt[0], (Vec2{12, 734}));
}

// Layers and touches take the window from the engine context, which follows the director's backend.
TEST(EngineContext, LayersAndTouchesFollowTheBackendsWindow) {
    for (Size window : {Size(1024, 768), Size(800, 480), Size(1, 1)}) {
        {
            testing::TestEngine engine(window);
            EXPECT_EQ(context().backend, &engine.backend());
            EXPECT_EQ(context().renderer, &engine.renderer());
            EXPECT_EQ(Layer::create()->contentSize(), window);
            EXPECT_EQ(Scene::create()->contentSize(), window);
            EXPECT_EQ(Touch::create(0, {5, 1})->location(), (Vec2{5, window.height - 1}));
            AutoreleasePool::shared().drain();
        }
        EXPECT_EQ(context().backend, nullptr) << "the engine unwires its backend when it goes";
        EXPECT_EQ(context().renderer, nullptr);
        EXPECT_EQ(Layer::create()->contentSize(), Size());
        AutoreleasePool::shared().drain();
    }
}

TEST_F(TouchTest, AMenuTakesATouchThatBeginsOnItsItemAndCallsBackOnRelease) {
    engine.backend().touchDown(0, kOnButton);
    frames(1);
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(pressedBy.empty()) << "nothing happens until the finger lifts";
    engine.backend().touchMove(0, {kOnButton.x + 10, kOnButton.y});
    engine.backend().touchUp(0, {kOnButton.x + 10, kOnButton.y});
    frames(1);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(pressedBy, (std::vector<Ref*>{item}));
    EXPECT_TRUE(layer->events.empty()) << "the layer never sees a claimed touch";
}

TEST_F(TouchTest, TouchesElsewhereGoToTheLayer) {
    tap(kOffButton);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"began 0", "ended 0"}));
    EXPECT_TRUE(pressedBy.empty());
}

// Each way of putting the menu out of reach, tried on a fresh scene.
struct OutOfReach {
    const char* name;
    void (*apply)(Scene* scene, Menu* menu, MenuItemImage* item);
};

class MenuOutOfReachTest : public TouchTest, public ::testing::WithParamInterface<OutOfReach> {};

TEST_P(MenuOutOfReachTest, PassesTheTouchOnToTheLayer) {
    GetParam().apply(scene, menu, item);
    tap(kOnButton);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"began 0", "ended 0"}));
    EXPECT_TRUE(pressedBy.empty());
    EXPECT_FALSE(item->isSelected());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MenuOutOfReachTest,
    ::testing::Values(
        OutOfReach{"DisabledItem", [](Scene*, Menu*, MenuItemImage* i) { i->setEnabled(false); }},
        OutOfReach{"DisabledMenu", [](Scene*, Menu* m, MenuItemImage*) { m->setEnabled(false); }},
        OutOfReach{"HiddenItem", [](Scene*, Menu*, MenuItemImage* i) { i->setVisible(false); }},
        OutOfReach{"HiddenMenu", [](Scene*, Menu* m, MenuItemImage*) { m->setVisible(false); }},
        OutOfReach{"InsideAHiddenLayer",
                   [](Scene* scene, Menu* m, MenuItemImage*) {
                       m->retain();
                       scene->removeChild(m);
                       Layer* hidden = Layer::create();
                       hidden->setVisible(false);
                       hidden->addChild(m);
                       m->release();
                       scene->addChild(hidden, 1);
                   }}),
    [](const ::testing::TestParamInfo<OutOfReach>& info) { return std::string(info.param.name); });

TEST_F(TouchTest, ReleasingOffTheItemCallsNothingAndMovingBackOnRearmsIt) {
    engine.backend().touchDown(0, kOnButton);
    engine.backend().touchMove(1, kOnButton); // not down: ignored
    frames(1);
    engine.backend().touchMove(0, kOffButton);
    frames(1);
    EXPECT_FALSE(item->isSelected());
    engine.backend().touchUp(0, kOffButton);
    frames(1);
    EXPECT_TRUE(pressedBy.empty());
    EXPECT_TRUE(layer->events.empty()) << "the touch stays the menu's after it left the item";

    engine.backend().touchDown(0, kOnButton);
    engine.backend().touchMove(0, kOffButton);
    frames(1);
    engine.backend().touchMove(0, kOnButton);
    frames(1);
    EXPECT_TRUE(item->isSelected());
    engine.backend().touchUp(0, kOnButton);
    frames(1);
    EXPECT_EQ(pressedBy.size(), 1u);
}

TEST_F(TouchTest, DisablingTheMenuDuringAPressCancelsTheCallback) {
    engine.backend().touchDown(0, kOnButton);
    frames(1);
    menu->setEnabled(false);
    engine.backend().touchUp(0, kOnButton);
    frames(1);
    EXPECT_TRUE(pressedBy.empty());
    EXPECT_FALSE(item->isSelected());
}

TEST_F(TouchTest, TouchesOfOneFrameArriveAsSetsInDeliveryOrder) {
    engine.backend().touchDown(2, kOffButton);
    engine.backend().touchDown(0, kOnButton); // the menu's
    engine.backend().touchDown(1, {kOffButton.x + 50, kOffButton.y});
    frames(1);
    engine.backend().touchMove(2, {kOffButton.x, kOffButton.y + 5});
    engine.backend().touchMove(2, {kOffButton.x, kOffButton.y + 9}); // the same touch again: a new set
    engine.backend().touchUp(0, kOnButton);
    engine.backend().touchUp(1, kOffButton);
    engine.backend().touchUp(2, kOffButton);
    frames(1);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"began 2,1", "moved 2", "moved 2", "ended 1,2"}));
    EXPECT_EQ(pressedBy.size(), 1u);
}

TEST_F(TouchTest, CancelledTouchesReachTheLayerAndCallNoItem) {
    engine.backend().touchDown(0, kOnButton);
    engine.backend().touchDown(1, kOffButton);
    frames(1);
    engine.backend().touchCancel(0, kOnButton);
    engine.backend().touchCancel(1, kOffButton);
    frames(1);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"began 1", "cancelled 1"}));
    EXPECT_TRUE(pressedBy.empty());
    EXPECT_FALSE(item->isSelected());
}

TEST_F(TouchTest, ATouchThatBeginsAgainWithoutEndingIsCancelledFirst) {
    engine.backend().touchDown(0, kOffButton);
    frames(1);
    engine.backend().touchDown(0, kOffButton);
    frames(1);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"began 0", "cancelled 0", "began 0"}));
}

TEST_F(TouchTest, EveryTouchEnabledLayerGetsTheSetFrontToBack) {
    struct Ordered : RecordingLayer {
        std::vector<std::string>* order;
        std::string name;
        void ccTouchesBegan(const TouchSet& t, TouchEvent* e) override {
            order->push_back(name);
            RecordingLayer::ccTouchesBegan(t, e);
        }
    };
    std::vector<std::string> order;
    auto make = [&](const std::string& name, int z, bool visible, bool enabled) {
        auto* l = new Ordered;
        l->init();
        l->autorelease();
        l->order = &order;
        l->name = name;
        l->setVisible(visible);
        l->setTouchEnabled(enabled);
        scene->addChild(l, z);
    };
    make("back", -1, true, true);
    make("front", 5, true, true);
    make("hidden", 2, false, true);
    make("deaf", 3, true, false);
    tap(kOffButton);
    EXPECT_EQ(order, (std::vector<std::string>{"front", "hidden", "back"}))
        << "delivery ignores visibility, and the test layer at z 0 sits between hidden and back";
}

TEST_F(TouchTest, TheFrontMostMenuClaimsATouchOnOverlappingItems) {
    std::vector<std::string> pressed;
    MenuItemImage* front =
        MenuItemImage::create("image/btn_off.png", "", [&](Ref*) { pressed.push_back("front"); });
    front->setPosition(500, 400);
    scene->addChild(Menu::create({front}), 2);
    tap(kOnButton);
    EXPECT_EQ(pressed, (std::vector<std::string>{"front"}));
    EXPECT_TRUE(pressedBy.empty());
}

TEST_F(TouchTest, ABackKeyReachesTheBackKeyEnabledLayers) {
    RecordingLayer* listening = RecordingLayer::create();
    listening->setBackKeyEnabled(true);
    scene->addChild(listening);
    engine.backend().key(Kind::Back);
    frames(1);
    EXPECT_EQ(listening->events, (std::vector<std::string>{"back"}));
    EXPECT_TRUE(layer->events.empty());
}

TEST_F(TouchTest, ACallbackMayRemoveItsOwnMenu) {
    CountedNode::alive = 0;
    MenuItemImage* closing = MenuItemImage::create("image/btn_off.png", "image/btn_on.png", [](Ref* sender) {
        static_cast<Node*>(sender)->parent()->removeFromParent(true);
    });
    closing->setPosition(200, 200);
    Menu* own = Menu::create({closing});
    own->addChild(CountedNode::create());
    scene->addChild(own);
    frames(1);
    tap({200, 768 - 200});
    EXPECT_EQ(CountedNode::alive, 0) << "the menu and its children are gone";
    EXPECT_EQ(scene->children().size(), 2u);
}

} // namespace
} // namespace vk::test
