// Touch and key delivery: window to GL conversion, menus claiming the touches that begin on their
// enabled items, everything else reaching the touch-enabled layers as sets in delivery order.
#include "engine/core/context.h"
#include "engine/core/menu.h"
#include "tests/support/alloc_count.h"

#include "engine_test.h"

#include <functional>
#include <map>
#include <random>

namespace vk::test {
namespace {

using Kind = InputEvent::Kind;

// A 1024 × 768 window; the button is 100 × 50, centred at GL (500, 400).
constexpr Vec2 kOnButton{500, 768 - 400}; // window coordinates
// In GL coordinates this is (100, 100). The button covers x 450 to 550 and y 375 to 425, so the
// point is well clear of it.
constexpr Vec2 kOffButton{100, 768 - 100};

// Fixture with a recording layer at z 0 and a menu at z 1 in front of it, so one scene shows both
// what the menu claims and what falls through to the layer.
class TouchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The images must be registered before the item is created from them.
        engine.renderer().addImage("image/btn_off.png", 100, 50);
        engine.renderer().addImage("image/btn_on.png", 100, 50);
        layer = RecordingLayer::create();
        scene->addChild(layer, 0);
        // Keeping the sender rather than a count lets a test check both how often the item fired
        // and which object was passed.
        item = MenuItemImage::create("image/btn_off.png", "image/btn_on.png",
                                     [this](Ref* sender) { pressedBy.push_back(sender); });
        item->setPosition(500, 400);
        menu = Menu::create({item});
        // With the menu at the origin the item's own position is also its GL position, which
        // kOnButton relies on.
        menu->setPosition(0, 0);
        scene->addChild(menu, 1);
    }
    // Down and up are queued in separate frames, so the touch begins in one delivery and ends in
    // the next. A tap therefore takes two frames.
    void tap(Vec2 window, int id = 0) {
        engine.backend().touchDown(id, window);
        frames(1);
        engine.backend().touchUp(id, window);
        frames(1);
    }

    // These pointers own nothing: the scene's tree keeps the nodes alive, so a test that removes
    // one must not use it afterwards.
    RecordingLayer* layer = nullptr;
    Menu* menu = nullptr;
    MenuItemImage* item = nullptr;
    std::vector<Ref*> pressedBy;
};

// Only y flips, as window height minus y: 768 - 300 = 468, while x stays 100.5.
TEST_F(TouchTest, WindowPositionsConvertToGLWithYUp) {
    const std::pair<Vec2, Vec2> cases[] = {
        {{0, 0}, {0, 768}}, {{10, 768}, {10, 0}}, {{100.5f, 300}, {100.5f, 468}}};
    for (auto [window, gl] : cases)
        EXPECT_EQ(director().convertToGL(window), gl);
    // The point lies off the button, so the menu leaves the touch to the layer, which sees y as
    // 768 - 34 = 734.
    engine.backend().touchDown(3, {12, 34});
    frames(1);
    ASSERT_EQ(layer->beganAt.size(), 1u);
    EXPECT_EQ(layer->beganAt[0], (Vec2{12, 734}));
}

// Layers and touches take the window from the engine context, which follows the director's backend.
TEST(EngineContext, LayersAndTouchesFollowTheBackendsWindow) {
    // A plain TEST, because each round builds and destroys its own engine and the checks after the
    // inner block need a context with no engine wired in.
    for (Size window : {Size(1024, 768), Size(800, 480), Size(1, 1)}) {
        {
            testing::TestEngine engine(window);
            EXPECT_EQ(context().backend, &engine.backend());
            EXPECT_EQ(context().renderer, &engine.renderer());
            EXPECT_EQ(Layer::create()->contentSize(), window);
            EXPECT_EQ(Scene::create()->contentSize(), window);
            // At height 480 a window y of 1 becomes 479. At 1 × 1 it becomes 0, and x stays 5
            // although it lies outside the window: positions are not clamped.
            EXPECT_EQ(Touch::create(0, {5, 1})->location(), (Vec2{5, window.height - 1}));
            // The objects created above are autoreleased. Draining here lets them go while their
            // engine still exists.
            AutoreleasePool::shared().drain();
        }
        EXPECT_EQ(context().backend, nullptr) << "the engine unwires its backend when it goes";
        EXPECT_EQ(context().renderer, nullptr);
        // With no backend there is no window to measure, and a new layer gets an empty size
        // instead of failing.
        EXPECT_EQ(Layer::create()->contentSize(), Size());
        AutoreleasePool::shared().drain();
    }
}

TEST_F(TouchTest, AMenuTakesATouchThatBeginsOnItsItemAndCallsBackOnRelease) {
    engine.backend().touchDown(0, kOnButton);
    frames(1);
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(pressedBy.empty()) << "nothing happens until the finger lifts";
    // Ten units to the right is x 510, still inside the item's 450 to 550, so the release counts
    // as a press.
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
    // Becomes part of the generated test's name, so it must be unique here and hold only letters,
    // digits or underscores.
    const char* name;
    // A plain function pointer takes only lambdas without captures, which is why everything a case
    // changes is passed in.
    void (*apply)(Scene* scene, Menu* menu, MenuItemImage* item);
};

class MenuOutOfReachTest : public TouchTest, public ::testing::WithParamInterface<OutOfReach> {};

TEST_P(MenuOutOfReachTest, PassesTheTouchOnToTheLayer) {
    // The change is made before the finger goes down. Changing the menu during a press is a
    // different case, covered by DisablingTheMenuDuringAPressCancelsTheCallback.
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
                       // Removing the menu drops the scene's reference. This extra one keeps the
                       // menu alive until the hidden layer holds it, and is given back right
                       // after.
                       m->retain();
                       scene->removeChild(m);
                       Layer* hidden = Layer::create();
                       // The menu and its item stay visible themselves; only the parent is hidden.
                       // The case thus shows that visibility is checked up through the ancestors.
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

    // Second press: the finger leaves and comes back before lifting. The first press added nothing
    // to pressedBy, so the final count of one belongs to this press alone.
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
    // The menu has already claimed the touch here. The release lands on the item, yet it must only
    // clear the selection, and the callback stays silent.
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
    // Ids keep the order the events came in, not numeric order: 2 before 1 on the way down, 1
    // before 2 on the way up. Touch 0 is missing throughout because the menu claimed it.
    EXPECT_EQ(layer->events, (std::vector<std::string>{"began 2,1", "moved 2", "moved 2", "ended 1,2"}));
    EXPECT_EQ(pressedBy.size(), 1u);
}

TEST_F(TouchTest, CancelledTouchesReachTheLayerAndCallNoItem) {
    engine.backend().touchDown(0, kOnButton);
    engine.backend().touchDown(1, kOffButton);
    frames(1);
    // The menu's touch is cancelled right on the item. A cancel deselects the item but is not a
    // press, and the layer hears only about touch 1.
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
    // The same id goes down again with no up between. The layer gets the missing end as a cancel
    // first, so its began and finished touches stay paired.
    engine.backend().touchDown(0, kOffButton);
    frames(1);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"began 0", "cancelled 0", "began 0"}));
}

TEST_F(TouchTest, EveryTouchEnabledLayerGetsTheSetFrontToBack) {
    struct Ordered : RecordingLayer {
        // Not set by the constructor: make() fills it in before the layer joins the scene, and it
        // must point to a log that outlives the layer.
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
        // Built with new instead of a create function, so init() and autorelease() have to be
        // called by hand.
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
    // Falling z gives 5, 2, -1. The layer at z 3 has touches switched off and is skipped, and the
    // fixture's own layer does not write to this log.
    EXPECT_EQ(order, (std::vector<std::string>{"front", "hidden", "back"}))
        << "delivery ignores visibility, and the test layer at z 0 sits between hidden and back";
}

TEST_F(TouchTest, TheFrontMostMenuClaimsATouchOnOverlappingItems) {
    std::vector<std::string> pressed;
    MenuItemImage* front =
        MenuItemImage::create("image/btn_off.png", "", [&](Ref*) { pressed.push_back("front"); });
    front->setPosition(500, 400);
    // Same place and size as the fixture's item, but its menu is at z 2 against z 1. Only the
    // drawing order can decide who claims the touch.
    scene->addChild(Menu::create({front}), 2);
    tap(kOnButton);
    EXPECT_EQ(pressed, (std::vector<std::string>{"front"}));
    EXPECT_TRUE(pressedBy.empty());
}

TEST_F(TouchTest, ABackKeyReachesTheBackKeyEnabledLayers) {
    RecordingLayer* listening = RecordingLayer::create();
    // Only this layer opts in. The fixture's layer is in the same scene without back keys enabled,
    // and must stay empty.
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
        // The sender's parent is the menu, so the item removes the menu that is still in the
        // middle of calling it.
        static_cast<Node*>(sender)->parent()->removeFromParent(true);
    });
    closing->setPosition(200, 200);
    Menu* own = Menu::create({closing});
    // A witness for the menu's end: the count falls to 0 only if the menu really lets its children
    // go, not merely if it leaves the scene.
    own->addChild(CountedNode::create());
    scene->addChild(own);
    frames(1);
    tap({200, 768 - 200});
    EXPECT_EQ(CountedNode::alive, 0) << "the menu and its children are gone";
    // What remains is the fixture's own layer and menu.
    EXPECT_EQ(scene->children().size(), 2u);
}

// ---- delivery order from the input registry ----

// A layer that writes its name to a shared log when a touch begins there or the back key reaches it,
// and can run something at that moment (to change the scene during a delivery).
class NamedLayer : public Layer {
public:
    // The log is kept by address, so it must outlive the layer. Touches are on unless the caller
    // passes false.
    static NamedLayer* make(std::vector<std::string>& log, std::string name, bool touch = true) {
        auto* l = new NamedLayer;
        l->init();
        l->autorelease();
        l->log_ = &log;
        l->name_ = std::move(name);
        l->setTouchEnabled(touch);
        return l;
    }
    // Runs after the name is logged, so a layer that removes itself or others here still appears
    // in the log.
    std::function<void()> onBegan;
    void ccTouchesBegan(const TouchSet&, TouchEvent*) override {
        log_->push_back(name_);
        if (onBegan) onBegan();
    }
    void keyBackClicked() override { log_->push_back("back " + name_); }

private:
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

// A menu with one item over the whole window that logs "menu <name>" when pressed.
Menu* namedMenu(std::vector<std::string>& log, const std::string& name) {
    // The name is captured by copy because the item outlives this call; the log is captured by
    // reference and must outlive the menu.
    MenuItemImage* item =
        MenuItemImage::create("image/btn_off.png", "", [&log, name](Ref*) { log.push_back("menu " + name); });
    item->setScale(20.48f, 30.72f); // 100 × 50 stretched over 2048 × 1536 around its centre
    // Centred on the 1024 × 768 window, the item covers x -512 to 1536 and y -384 to 1152, so a
    // tap anywhere in the window lands on it.
    item->setPosition(512, 384);
    return Menu::create({item});
}

class DeliveryOrderTest : public EngineTest {
public: // the shapes below build through it
    void SetUp() override {
        EngineTest::SetUp();
        engine.renderer().addImage("image/btn_off.png", 100, 50);
    }
    // One tap: what the log got from it.
    std::vector<std::string> tap() {
        // Clearing first means the result holds this tap only. The caller gets a copy, so later
        // taps do not change it.
        log.clear();
        engine.backend().touchDown(0, {300, 300});
        frames(1);
        engine.backend().touchUp(0, {300, 300});
        frames(1);
        return log;
    }
    // Adds a named layer and returns it, so a shape can hang further layers under it or change it
    // later. The z is relative to the given parent's other children.
    NamedLayer* add(Node* parent, const std::string& name, int z, bool touch = true) {
        NamedLayer* l = NamedLayer::make(log, name, touch);
        parent->addChild(l, z);
        return l;
    }
    // The layers and menus write here through pointers and references, so it is a member that
    // lasts for the whole test.
    std::vector<std::string> log;
};

using Names = std::vector<std::string>;

struct Shape {
    const char* name;
    // Builds the shape in the scene (the test's layer log is `log`); may return a change to make
    // between the two taps.
    std::function<std::function<void()>(DeliveryOrderTest&, Scene*)> build;
    // The complete log of each tap, before and after the change. A shape without a change lists
    // the same names twice: delivery must not disturb the order.
    Names firstTap, secondTap;
};

class DeliveryShapeTest : public DeliveryOrderTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(DeliveryShapeTest, ReachesTheLayersInTheOrderOfTheTree) {
    const std::function<void()> between = GetParam().build(*this, scene);
    frames(1);
    EXPECT_EQ(tap(), GetParam().firstTap);
    // A shape that returns nullptr leaves this function empty, and calling an empty std::function
    // would throw.
    if (between) between();
    frames(1);
    EXPECT_EQ(tap(), GetParam().secondTap);
}

// In every shape, layers are named by where the tree walk that front-to-back means puts them.
const Shape kShapes[] = {
    {"NestedLayers",
     [](DeliveryOrderTest& t, Scene* s) -> std::function<void()> {
         // Children at z 0 or above come before their parent, those below zero after it, higher z
         // first. F leads at z 1. Inside A come B, then D's branch with E ahead of D, then A
         // itself, then C.
         Layer* a = t.add(s, "A", 0);
         t.add(a, "B", 1);
         t.add(a, "C", -1);
         Layer* d = t.add(a, "D", 0);
         t.add(d, "E", 2);
         t.add(s, "F", 1);
         return nullptr;
     },
     {"F", "B", "E", "D", "A", "C"},
     {"F", "B", "E", "D", "A", "C"}},
    {"EqualZKeepsInsertionOrderAndReorderMovesToTheEnd",
     [](DeliveryOrderTest& t, Scene* s) -> std::function<void()> {
         // Among equal z the last child is in front, giving R, Q, P. Reordering P to the z it
         // already has still moves it to the end of the list, and so to the front.
         Layer* p = t.add(s, "P", 0);
         t.add(s, "Q", 0);
         t.add(s, "R", 0);
         return [s, p] { s->reorderChild(p, 0); };
     },
     {"R", "Q", "P"},
     {"P", "R", "Q"}},
    {"NegativeZBehindItsParent",
     [](DeliveryOrderTest& t, Scene* s) -> std::function<void()> {
         // A negative z puts a layer behind its own parent only: M and K follow L but still come
         // before the scene's N2 and N1, even though K's -3 is the lowest number.
         t.add(s, "N1", -2);
         t.add(s, "N2", -1);
         Layer* l = t.add(s, "L", 0);
         t.add(l, "M", -1);
         t.add(l, "K", -3);
         return nullptr;
     },
     {"L", "M", "K", "N2", "N1"},
     {"L", "M", "K", "N2", "N1"}},
    {"HiddenLayersHearDisabledOnesDoNot",
     [](DeliveryOrderTest& t, Scene* s) -> std::function<void()> {
         t.add(s, "hidden", 3)->setVisible(false);
         t.add(s, "deaf", 2, false);
         Layer* veiled = Layer::create();
         veiled->setVisible(false);
         s->addChild(veiled, 1);
         t.add(veiled, "inside hidden", 0);
         // Listening for the back key alone must not bring touches, so this name appears in
         // neither list.
         NamedLayer* backOnly = t.add(s, "back only", 0, false);
         backOnly->setBackKeyEnabled(true);
         Layer* later = t.add(s, "enabled later", -1, false);
         // One layer joins the touch order and another leaves the back key order at the same
         // moment. The new listener must take its place by z, here last at -1.
         return [later, backOnly] {
             later->setTouchEnabled(true);
             backOnly->setBackKeyEnabled(false);
         };
     },
     {"hidden", "inside hidden"},
     {"hidden", "inside hidden", "enabled later"}},
    {"AddedDuringADeliveryHearTheNextOne",
     [](DeliveryOrderTest& t, Scene* s) -> std::function<void()> {
         NamedLayer* front = t.add(s, "front", 5);
         t.add(s, "back", 0);
         // Both layers are added while the touch is being delivered. They are in neither place of
         // the first tap's log, not even "new back", whose turn would still have been to come.
         front->onBegan = [&t, s, front] {
             t.add(s, "new front", 10);
             t.add(s, "new back", -10);
             front->onBegan = nullptr;
         };
         return nullptr;
     },
     {"front", "back"},
     {"new front", "front", "back", "new back"}},
    {"RemovedDuringADeliveryHearNoMore",
     [](DeliveryOrderTest& t, Scene* s) -> std::function<void()> {
         NamedLayer* front = t.add(s, "front", 5);
         NamedLayer* middle = t.add(s, "middle", 3);
         // A plain layer that logs nothing. Removing it takes a listening layer out of the tree
         // indirectly, through its parent.
         Layer* holder = Layer::create();
         s->addChild(holder, 1);
         t.add(holder, "inside removed", 0);
         t.add(s, "back", 0);
         // Three ways to drop out: leaving the tree, switching touches off, and losing the parent.
         // Only "back" is untouched, so it hears the rest of this touch and is alone for the next.
         front->onBegan = [front, middle, holder] {
             front->removeFromParent(); // itself: it has been called, and lives to the delivery's end
             middle->setTouchEnabled(false);
             holder->removeFromParent();
         };
         return nullptr;
     },
     {"front", "back"},
     {"back"}},
    {"ReorderingABranchAboveTheLayers",
     [](DeliveryOrderTest& t, Scene* s) -> std::function<void()> {
         Node* branch = Node::create();
         s->addChild(branch, 0);
         t.add(branch, "in branch", 0);
         t.add(branch, "behind in branch", -1);
         t.add(s, "beside", 1);
         // The layers keep their own z values; only the plain node above them moves, from behind
         // "beside" to in front of it. The order inside the branch stays the same.
         return [s, branch] { s->reorderChild(branch, 2); };
     },
     {"beside", "in branch", "behind in branch"},
     {"in branch", "behind in branch", "beside"}},
    {"Reparented",
     [](DeliveryOrderTest& t, Scene* s) -> std::function<void()> {
         Layer* low = t.add(s, "low", 0);
         t.add(s, "high", 2);
         NamedLayer* moving = t.add(low, "moving", 0);
         return [s, moving] {
             // The reference held here carries the layer from the old parent to the new one.
             moving->retain();
             moving->removeFromParent(false);
             s->addChild(moving, 3);
             moving->release();
         };
     },
     {"high", "moving", "low"},
     {"moving", "high", "low"}},
    {"TheFrontMostMenuThatTakesTouchesClaims",
     [](DeliveryOrderTest& t, Scene* s) -> std::function<void()> {
         Layer* top = t.add(s, "top", 4);
         Menu* hidden = namedMenu(t.log, "hidden");
         hidden->setVisible(false);
         top->addChild(hidden, 1);
         Menu* off = namedMenu(t.log, "off");
         off->setEnabled(false);
         top->addChild(off, 0);
         // Behind "top" but still inside its branch, so it comes before anything in "low". The two
         // menus ahead of it are passed over, one hidden and one disabled.
         Menu* underTop = namedMenu(t.log, "under top");
         top->addChild(underTop, -1);
         Layer* low = t.add(s, "low", 0);
         low->addChild(namedMenu(t.log, "in low"), 1);
         return [underTop] { underTop->removeFromParent(); };
     },
     {"menu under top"},
     {"menu in low"}},
    {"MenusBehindTheirLayersStillClaimBeforeAnyLayerHears",
     [](DeliveryOrderTest& t, Scene* s) -> std::function<void()> {
         // The menu at -5 is behind this layer at 5 and wins all the same: menus are asked before
         // any layer. Once it is disabled, the touch reaches the layer.
         t.add(s, "front", 5);
         Menu* back = namedMenu(t.log, "back");
         s->addChild(back, -5);
         return [back] { back->setEnabled(false); };
     },
     {"menu back"},
     {"front"}},
};

INSTANTIATE_TEST_SUITE_P(Shapes, DeliveryShapeTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DeliveryOrderTest, TheBackKeyFollowsTheSameOrder) {
    NamedLayer* a = add(scene, "A", 0, false);
    NamedLayer* b = add(a, "B", -1, false);
    NamedLayer* c = add(scene, "C", 1, false);
    Menu* menu = namedMenu(log, "menu");
    menu->setBackKeyEnabled(true);
    // In front of A in the tree, yet it does not stop the key: all three layers below still hear
    // it.
    a->addChild(menu, 2);
    for (NamedLayer* l : {a, b, c})
        l->setBackKeyEnabled(true);
    engine.backend().key(Kind::Back);
    frames(1);
    EXPECT_EQ(log, (Names{"back C", "back A", "back B"})) << "menus take the back key but log nothing";
    // A key does not go through tap(), which would clear the log itself.
    log.clear();
    // A moves in front of C and takes B along. B stays behind its parent but now comes before C.
    scene->reorderChild(a, 2);
    engine.backend().key(Kind::Back);
    frames(1);
    EXPECT_EQ(log, (Names{"back A", "back B", "back C"}));
}

// The director used to walk the whole tree for every delivery; that walk is the reference the
// registry must agree with, on trees built and then reshaped at random (with a fixed seed).
void walkLayers(Node* node, std::vector<Layer*>& out) {
    // Relies on the children being sorted by rising z. One index runs down the list: for z values
    // -2, -1, 0, 1 the first loop visits 1 and 0, then comes the node itself, then the second loop
    // visits -1 and -2.
    const auto& children = node->children();
    size_t i = children.size();
    for (; i > 0 && children[i - 1]->zOrder() >= 0; --i)
        walkLayers(children[i - 1], out);
    if (auto* layer = dynamic_cast<Layer*>(node)) out.push_back(layer);
    for (; i > 0; --i)
        walkLayers(children[i - 1], out);
}

// Whether a menu could claim a tap, worked out from the tree alone. The item is not checked
// because those from namedMenu() cover the window and are left enabled and visible.
bool reachable(const Menu* menu) {
    if (!menu->isEnabled() || !menu->isRunning()) return false;
    for (const Node* n = menu; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}

// What a tap should log according to the walk: the first menu that takes it, else every listening layer.
Names expectedByWalk(Scene* scene, const std::map<const Layer*, std::string>& names) {
    std::vector<Layer*> order;
    walkLayers(scene, order);
    // The search for a menu runs through the whole order before any layer is considered, so a menu
    // at the very back still beats a layer at the front. Only that one menu logs.
    for (Layer* l : order)
        if (auto* menu = dynamic_cast<Menu*>(l); menu && reachable(menu)) return {"menu " + names.at(l)};
    Names heard;
    // Menus out of reach are left out here too, since they log nothing when passed over.
    // Visibility plays no part for ordinary layers.
    for (Layer* l : order)
        if (!dynamic_cast<Menu*>(l) && l->isTouchEnabled()) heard.push_back(names.at(l));
    return heard;
}

TEST_F(DeliveryOrderTest, AgreesWithAWalkOfTheTreeOnReshapedRandomTrees) {
    std::mt19937 random(20240611);
    // Gives 0 to n - 1, so n must be at least 1. The standard fixes this generator's output for a
    // given seed, so a failing round can be repeated.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int round = 0; round < 40; ++round) {
        // Each round starts from an empty scene, and the name map is rebuilt with it because its
        // keys are the addresses of that round's layers.
        scene->removeAllChildren();
        std::vector<Node*> nodes = {scene};
        std::map<const Layer*, std::string> names;
        for (int i = 0; i < 24; ++i) {
            // Any node made so far may be the parent, the scene, plain nodes and menus included,
            // so the trees grow both wide and deep.
            Node* parent = nodes[size_t(pick(int(nodes.size())))];
            Node* node = nullptr;
            const std::string name = std::to_string(i);
            switch (pick(4)) {
            case 0:
                node = Node::create();
                break;
            case 1:
                if (pick(4) == 0) { // a few menus, most of them out of reach, so the layers get taps too
                    Menu* menu = namedMenu(log, name);
                    menu->setEnabled(pick(3) == 0);
                    node = menu;
                    names[menu] = name;
                    break;
                }
                // Three out of four times this case makes a layer after all. On average a quarter
                // of the nodes are plain, one in sixteen is a menu, and the rest are layers.
                [[fallthrough]];
            default: {
                NamedLayer* layer = NamedLayer::make(log, name, pick(4) != 0);
                names[layer] = name;
                node = layer;
            }
            }
            node->setVisible(pick(6) != 0);
            // z runs from -2 to 2, so with 24 nodes equal values are common and insertion order
            // matters as well.
            parent->addChild(node, pick(5) - 2);
            nodes.push_back(node);
        }
        for (int change = 0; change < 6; ++change) {
            SCOPED_TRACE("round " + std::to_string(round) + ", change " + std::to_string(change));
            // The first tap checks the tree as built, each later one after one more change. The
            // expected names are worked out afresh from the current tree every time.
            EXPECT_EQ(tap(), expectedByWalk(scene, names));
            // Index 0 is the scene, which must not be moved, so the choice starts at 1.
            Node* node = nodes[size_t(1 + pick(int(nodes.size()) - 1))];
            switch (pick(3)) {
            case 0:
                node->parent()->reorderChild(node, pick(5) - 2);
                break;
            case 1: { // to another parent outside its own subtree
                Node* to = nodes[size_t(pick(int(nodes.size())))];
                bool inside = false;
                // Climbs from the new parent to the root. Meeting the node on the way, or starting
                // on it, means the move would hang a branch beneath itself.
                for (Node* n = to; n; n = n->parent())
                    inside = inside || n == node;
                if (inside) break;
                node->retain();
                node->removeFromParent(false);
                to->addChild(node, pick(5) - 2);
                node->release();
                break;
            }
            default:
                // Plain nodes are left as they are. Menus are layers too and can be toggled here,
                // but the reference judges them by isEnabled() alone.
                if (auto* layer = dynamic_cast<Layer*>(node))
                    layer->setTouchEnabled(!layer->isTouchEnabled());
                break;
            }
        }
    }
}

// ---- allocation ----

class QuietLayer : public Layer {
public:
    static QuietLayer* make() {
        auto* l = new QuietLayer;
        l->init();
        l->autorelease();
        l->setTouchEnabled(true);
        l->setBackKeyEnabled(true);
        return l;
    }
    // Adds the size of the set, not one per call, so a set of two touches would count twice.
    void ccTouchesBegan(const TouchSet& t, TouchEvent*) override { heard += t.size(); }
    void ccTouchesMoved(const TouchSet& t, TouchEvent*) override { heard += t.size(); }
    void ccTouchesEnded(const TouchSet& t, TouchEvent*) override { heard += t.size(); }
    void keyBackClicked() override { ++heard; }
    size_t heard = 0;
};

TEST_F(TouchTest, SteadyInputAllocatesNothing) {
    layer->setTouchEnabled(false);      // it records with strings
    engine.backend().setDrawing(false); // the test renderer keeps every quad it is given
    QuietLayer* quiet = QuietLayer::make();
    scene->addChild(quiet, 2);
    Layer* notes = Layer::create();
    scene->addChild(notes, -1);
    for (int i = 0; i < 50; ++i)
        notes->addChild(Sprite::create("image/btn_off.png"));
    int pressed = 0;
    MenuItemImage* pause = MenuItemImage::create("image/btn_off.png", "", [&](Ref*) { ++pressed; });
    // Covers x 0 to 100 and y 675 to 725, well away from kOffButton at GL (100, 100). One finger
    // goes to this menu and the other to the quiet layer.
    pause->setPosition(50, 700);
    notes->addChild(Menu::create({pause}), 1);
    // A cycle: two fingers down (one on the pause button), moving, lifting; then the back key.
    auto cycle = [&] {
        auto& b = engine.backend();
        b.touchDown(0, kOffButton);
        b.touchDown(1, {50, 768 - 700});
        frames(1);
        for (int i = 0; i < 4; ++i) {
            b.touchMove(0, {kOffButton.x + float(i), kOffButton.y});
            b.touchMove(1, {50, 768 - 700});
            frames(1);
        }
        b.touchUp(1, {50, 768 - 700});
        b.touchUp(0, kOffButton);
        frames(1);
        b.key(Kind::Back);
        frames(1);
    };
    cycle(); // the buffers grow to their working size
    // The warm-up cycle has already been heard, so the final check works on the difference.
    const size_t heard = quiet->heard;
    uint64_t allocations = 0;
    for (int i = 0; i < 5; ++i) {
        // The backend's queue allocates as the test fills it; only the frames are counted.
        auto& b = engine.backend();
        b.touchDown(0, kOffButton);
        b.touchDown(1, {50, 768 - 700});
        testing::AllocationCount count;
        frames(1);
        allocations += count.sinceStart();
        for (int m = 0; m < 4; ++m) {
            b.touchMove(0, {kOffButton.x + float(m), kOffButton.y});
            b.touchMove(1, {50, 768 - 700});
            // Starts again from zero after the moves are queued, so the queue's own allocations
            // are left out of the sum.
            count.restart();
            frames(1);
            allocations += count.sinceStart();
        }
        b.touchUp(1, {50, 768 - 700});
        b.touchUp(0, kOffButton);
        count.restart();
        frames(1);
        allocations += count.sinceStart();
        b.key(Kind::Back);
        count.restart();
        frames(1);
        allocations += count.sinceStart();
    }
    EXPECT_EQ(allocations, 0u);
    // In each cycle the layer hears one began, four moved, one ended and one back key, 35 in all.
    // The second finger adds nothing because the menu claimed it.
    EXPECT_EQ(quiet->heard - heard, 5u * (1 + 4 + 1 + 1)) << "the layer heard every set and key";
    // Five counted cycles and the warm-up one.
    EXPECT_EQ(pressed, 6) << "and the menu every press";
}

TEST_F(TouchTest, ATouchKeptByAHandlerIsNeverReusedUnderIt) {
    struct Keeper : RecordingLayer {
        // An owning reference, so the touch outlives the delivery that handed it over.
        RefPtr<Touch> kept;
        void ccTouchesEnded(const TouchSet& t, TouchEvent* e) override {
            kept = t.front();
            RecordingLayer::ccTouchesEnded(t, e);
        }
    };
    auto* keeper = new Keeper;
    keeper->init();
    keeper->autorelease();
    keeper->setTouchEnabled(true);
    scene->addChild(keeper, 3);
    tap({10, 20}, 7);
    ASSERT_TRUE(keeper->kept);
    // A second owner: the next tap makes the keeper replace its own reference, and this one still
    // holds the first touch.
    const RefPtr<Touch> firstEnd = keeper->kept;
    for (int id = 0; id < 3; ++id)
        tap({300, 300}, id);
    EXPECT_EQ(keeper->kept->id(), 2) << "the last tap's touch, kept in its turn";
    EXPECT_EQ(firstEnd->id(), 7);
    // The view location is the window position as given, without the flip to GL. It must survive
    // three later taps at another place.
    EXPECT_EQ(firstEnd->locationInView(), (Vec2{10, 20}));
    EXPECT_NE(firstEnd.get(), keeper->kept.get());
}

} // namespace
} // namespace vk::test
