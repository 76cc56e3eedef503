// Keys as the engine delivers them: front to back to keyboard layers, a press stopping at its taker and
// a release reaching everyone; Enter and the arrows on a menu's key item; a modal layer cutting off all
// input to what lies behind it.
#include "engine/core/director.h"
#include "engine/core/keys.h"
#include "engine/core/layer.h"
#include "engine/core/menu.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk {
namespace {

using Kind = InputEvent::Kind;

// A layer that writes down what reaches it, and takes the presses of one key.
class KeyLayer : public Layer {
public:
    // Layers built with the same list write into it in turn, so its order is the order of delivery
    // across all of them. With takes left at 0, the layer declines every key whose code is not 0.
    // The list is borrowed and must outlive the layer's input.
    static KeyLayer* create(std::string name, std::vector<std::string>* heard, KeyCode takes = 0) {
        auto* l = new KeyLayer();
        l->init();
        l->autorelease();
        l->name_ = std::move(name), l->heard_ = heard, l->takes_ = takes;
        // Only keys are switched on here; a test that wants touches or Back enables them on the
        // layer itself.
        l->setKeyboardEnabled(true);
        return l;
    }
    // The press is written down before the answer is given, so a taker's own press shows in the
    // list too. Returning true ends the delivery.
    bool keyPressed(KeyCode key) override {
        heard_->push_back(name_ + " down " + std::to_string(key));
        return key == takes_;
    }
    void keyReleased(KeyCode key) override { heard_->push_back(name_ + " up " + std::to_string(key)); }
    void keyBackClicked() override { heard_->push_back(name_ + " back"); }
    // Only the start of a touch is written down, so a full tap leaves one entry.
    void ccTouchesBegan(const TouchSet&, TouchEvent*) override { heard_->push_back(name_ + " touch"); }

private:
    std::string name_;
    std::vector<std::string>* heard_ = nullptr;
    KeyCode takes_ = 0;
};

class KeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = Scene::create();
        Director::shared().runWithScene(scene_);
    }
    // The event waits in the backend until the frame delivers it, so each call costs one frame. No
    // release follows a press by itself; a test sends KeyUp when it wants one.
    void press(KeyCode key, Kind kind = Kind::KeyDown) {
        engine_.backend().send({kind, 0, {}, key});
        engine_.frames(1);
    }
    // The callback keeps a copy of the name but only a pointer to the list, which must outlive the
    // item. The explicit size gives taps an area to hit.
    MenuItemImage* item(std::vector<std::string>* pressed, const std::string& name, Vec2 at) {
        MenuItemImage* i = MenuItemImage::create("none.png", "none.png",
                                                 [pressed, name](Ref*) { pressed->push_back(name); });
        i->setContentSize({100, 50});
        i->setPosition(at);
        return i;
    }
    testing::TestEngine engine_;
    Scene* scene_ = nullptr;
    std::vector<std::string> heard_;
};

TEST_F(KeyTest, APressStopsAtItsTakerAndEveryReleaseReachesEveryone) {
    scene_->addChild(KeyLayer::create("back", &heard_), 0);
    scene_->addChild(KeyLayer::create("front", &heard_, 'd'), 1);
    // Nobody takes 'f' (102), so it goes from the front layer on to the back one. The front layer
    // takes 'd' (100), so the back layer hears only its release.
    press('f');
    press('d');
    press('d', Kind::KeyUp);
    EXPECT_EQ(heard_, (std::vector<std::string>{"front down 102", "back down 102", "front down 100",
                                                "front up 100", "back up 100"}));
}

TEST_F(KeyTest, NoKeyReachesAScenesLayersDuringAFade) {
    scene_->addChild(KeyLayer::create("old", &heard_), 0);
    // The fade lasts a second and just two frames of about 1/60 s run below, so the key arrives
    // well inside it.
    Director::shared().replaceSceneWithFade(1.0f, Scene::create());
    engine_.frames(1);
    press('d');
    EXPECT_TRUE(heard_.empty());
}

TEST_F(KeyTest, EnterPressesTheKeyItemThroughItsCallback) {
    std::vector<std::string> pressed;
    MenuItemImage* start = item(&pressed, "start", {800, 100});
    Menu* menu = Menu::create({item(&pressed, "options", {100, 100}), start});
    // With the menu at the origin, the items' positions are also scene positions.
    menu->setPosition(0, 0);
    // The key item is the second one added, so Enter reaching "start" shows that the choice
    // counts, not the order.
    menu->setKeyItem(start);
    scene_->addChild(menu);
    // This layer hears only what the menu lets through: Enter must be missing from its list, while
    // the right arrow must appear.
    scene_->addChild(KeyLayer::create("page", &heard_), -1); // behind the menu
    press(keys::kReturn);
    press(keys::kKeypadEnter);
    press(keys::kRight); // an item that is not shown does not move
    EXPECT_EQ(pressed, (std::vector<std::string>{"start", "start"}));
    EXPECT_FALSE(start->isSelected()) << "no highlight unless shown";
    EXPECT_EQ(heard_, (std::vector<std::string>{"page down " + std::to_string(keys::kRight)}));

    menu->setEnabled(false); // a menu that takes no touches takes no keys either
    press(keys::kReturn);
    EXPECT_EQ(pressed.size(), 2u);
    EXPECT_EQ(heard_.size(), 2u) << "Enter went on to the layer";
}

TEST_F(KeyTest, TheArrowsMoveAShownHighlightAlongTheItems) {
    std::vector<std::string> pressed;
    MenuItemImage* ok = item(&pressed, "ok", {300, 100});
    MenuItemImage* cancel = item(&pressed, "cancel", {600, 100});
    Menu* menu = Menu::create({ok, cancel});
    menu->setPosition(0, 0);
    // The second argument shows the highlight at once, before any frame has run. The item at x 600
    // is the rightmost, so only the left arrow can move away from it.
    menu->setKeyItem(cancel, true);
    scene_->addChild(menu);
    EXPECT_TRUE(cancel->isSelected());
    press(keys::kRight); // the end stops it
    EXPECT_TRUE(cancel->isSelected());
    press(keys::kLeft);
    EXPECT_TRUE(ok->isSelected());
    EXPECT_FALSE(cancel->isSelected());
    press(keys::kReturn);
    EXPECT_EQ(pressed, (std::vector<std::string>{"ok"}));

    // A tap elsewhere on the menu leaves the highlight where it was once the finger lifts.
    engine_.backend().touchDown(0, {600, 768 - 100});
    // A frame between touch and lift lets the test see the highlight under the finger before it
    // goes back.
    engine_.frames(1);
    EXPECT_TRUE(cancel->isSelected());
    // Touches count y down from the top of a 768-high screen and nodes count it up, so an item at
    // y 100 is tapped at 668.
    engine_.backend().touchUp(0, {600, 768 - 100});
    engine_.frames(1);
    EXPECT_EQ(pressed, (std::vector<std::string>{"ok", "cancel"}));
    EXPECT_TRUE(ok->isSelected());
    EXPECT_FALSE(cancel->isSelected());
}

// The arrows follow the screen, not the order the items were added in.
TEST_F(KeyTest, TheArrowsFollowTheItemsOnScreen) {
    std::vector<std::string> pressed;
    MenuItemImage* middle = item(&pressed, "middle", {500, 100});
    // Added as middle, left, right but placed at x 500, 100 and 900: going by the order added, the
    // right arrow would lead from the middle to "left".
    Menu* menu =
        Menu::create({middle, item(&pressed, "left", {100, 100}), item(&pressed, "right", {900, 100})});
    menu->setPosition(0, 0);
    menu->setKeyItem(middle, true);
    scene_->addChild(menu);
    const struct {
        KeyCode key;
        const char* lit;
    } steps[] = {{keys::kRight, "right"}, {keys::kRight, "right"}, {keys::kLeft, "middle"},
                 {keys::kLeft, "left"},   {keys::kLeft, "left"},   {keys::kRight, "middle"}};
    for (const auto& step : steps) {
        press(step.key);
        // Enter reports the lit item through its callback and leaves the highlight in place, so
        // each step starts where the last one ended.
        press(keys::kReturn);
        // Calling back() on an empty list is undefined, so the test stops here if nothing was
        // pressed.
        ASSERT_FALSE(pressed.empty());
        EXPECT_EQ(pressed.back(), step.lit);
    }
}

TEST_F(KeyTest, AModalLayerCutsOffEveryInputBehindIt) {
    KeyLayer* page = KeyLayer::create("page", &heard_);
    // The page listens for touches and Back as well as keys, so its silence below can only come
    // from the box in front.
    page->setTouchEnabled(true);
    page->setBackKeyEnabled(true);
    scene_->addChild(page, 0);
    std::vector<std::string> pressed;
    Menu* behind = Menu::create({item(&pressed, "behind", {500, 400})});
    behind->setPosition(0, 0);
    scene_->addChild(behind, 1);

    KeyLayer* box = KeyLayer::create("box", &heard_);
    box->setTouchEnabled(true);
    box->setBackKeyEnabled(true);
    box->setModal(true);
    scene_->addChild(box, 10);

    press('d');
    engine_.backend().key(Kind::Back);
    engine_.backend().touchDown(0, {500, 768 - 400}); // on the menu's item, under the box
    engine_.backend().touchUp(0, {500, 768 - 400});
    engine_.frames(1);
    // The box takes no key, yet 'd' goes no further: being modal is enough to stop it.
    EXPECT_EQ(heard_, (std::vector<std::string>{"box down 100", "box back", "box touch"}));
    EXPECT_TRUE(pressed.empty());

    // Once the box has left the scene, the same key reaches the page again.
    box->removeFromParent();
    heard_.clear();
    press('d');
    EXPECT_EQ(heard_, (std::vector<std::string>{"page down 100"}));
}

TEST(KeyBindings, DefaultLanesAndFever) {
    const KeyBindings& b = KeyBindings::defaults();
    // With five lanes the space bar is the middle lane, 2, which moves 'k' from lane 3 to 4. With
    // four or six lanes it plays none, and for lane counts of 3 and 7 even 'd' gives -1.
    const struct {
        int lanes;
        KeyCode key;
        int lane;
    } cases[] = {
        {4, 'd', 0}, {4, 'k', 3}, {4, ' ', -1}, {5, ' ', 2},  {5, 'k', 4},
        {6, 's', 0}, {6, 'l', 5}, {6, ' ', -1}, {3, 'd', -1}, {7, 'd', -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(b.laneOf(c.key, c.lanes), c.lane) << c.lanes << " lanes, key " << c.key;
    EXPECT_TRUE(b.isFever(keys::kLeftShift));
    EXPECT_TRUE(b.isFever(keys::kRightShift));
    EXPECT_FALSE(b.isFever('d'));
}

// Until the program names keys, printable ones show their upper-case character and the others nothing;
// once it does, its names are shown.
TEST(KeyBindings, KeyLabels) {
    const struct {
        KeyCode key;
        const char* label;
    } cases[] = {{'d', "D"},
                 {'k', "K"},
                 {';', ";"},
                 {'7', "7"},
                 {keys::kSpace, "Space"},
                 {keys::kLeftShift, ""},
                 {keys::kReturn, ""},
                 {127, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(keyLabel(c.key), c.label) << c.key;
    // A namer answers for every key, printable ones included, so 'd' becomes "?" instead of "D".
    setKeyNamer(
        [](KeyCode key) { return key == keys::kLeftShift ? std::string("Left Shift") : std::string("?"); });
    EXPECT_EQ(keyLabel(keys::kLeftShift), "Left Shift");
    EXPECT_EQ(keyLabel('d'), "?");
    // The namer outlasts the test unless it is cleared; null brings the built-in labels back.
    setKeyNamer(nullptr);
    EXPECT_EQ(keyLabel('d'), "D");
}

} // namespace
} // namespace vk
