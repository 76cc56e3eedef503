// The demo scene. Everything in it uses the engine the way the game does: sprites from image
// files, a label in a system font, a menu of image items, actions, a per-frame update and touches.
#include "demo_app.h"

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/menu.h"
#include "engine/core/message_box.h"
#include "engine/core/sprite.h"

namespace vk::demo {
namespace {

class DemoLayer : public Layer {
public:
    explicit DemoLayer(DemoApp& app) : app_(app) {}

    bool init() override {
        if (!Layer::init()) return false;
        const Size win = Director::shared().winSize();

        // Still sprites: one upright at the bottom left by its corner, one turned and faded.
        Sprite* corner = Sprite::create(kQuadrants);
        corner->setAnchorPoint({0, 0});
        corner->setPosition(8, 8);
        corner->setScale(2);
        addChild(corner);
        Sprite* turned = Sprite::create(kQuadrants);
        turned->setPosition(win.width - 48, 48);
        turned->setRotation(45);
        turned->setOpacity(128);
        addChild(turned);

        Label* title = Label::create("Vinyl Keys engine demo", "Verdana", 28);
        title->setPosition(win.width / 2, win.height * 0.9f);
        addChild(title);

        MenuItemImage* button =
            MenuItemImage::create(kButtonOff, kButtonOn, [this](Ref*) { app_.events.push_back("button"); });
        button->setPosition(win.width / 2, win.height * 0.2f);
        addChild(Menu::create({button}));

        // The moving disc: slides back and forth, fades out and in, and turns every frame.
        disc_ = Sprite::create(kDisc);
        disc_->setPosition(win.width * 0.2f, win.height * kMovingY);
        addChild(disc_, 1);
        disc_->runAction(RepeatForever::create(
            Sequence::create({MoveTo::create(kMoveSeconds, {win.width * 0.8f, win.height * kMovingY}),
                              MoveTo::create(kMoveSeconds, {win.width * 0.2f, win.height * kMovingY})})));
        disc_->runAction(RepeatForever::create(
            Sequence::create({FadeOut::create(kFadeSeconds), FadeIn::create(kFadeSeconds)})));
        scheduleUpdate();

        marker_ = Sprite::create(kQuadrants);
        marker_->setVisible(false);
        addChild(marker_, 2);

        setTouchEnabled(true);
        setBackKeyEnabled(true);
        return true;
    }

    void update(float dt) override { disc_->setRotation(disc_->rotation() + kTurnDegreesPerSecond * dt); }

    void ccTouchesBegan(const TouchSet& touches, TouchEvent*) override { follow(touches); }
    void ccTouchesMoved(const TouchSet& touches, TouchEvent*) override { follow(touches); }

    void keyBackClicked() override {
        app_.events.push_back("back");
        messageBox("ARE YOU SURE YOU WANT TO QUIT?", "");
    }

private:
    void follow(const TouchSet& touches) {
        if (touches.empty()) return;
        app_.events.push_back("touch");
        marker_->setVisible(true);
        marker_->setPosition(touches.front()->location());
    }

    DemoApp& app_;
    Sprite* disc_ = nullptr;
    Sprite* marker_ = nullptr;
};

} // namespace

bool DemoApp::onLaunched() {
    Director& director = Director::shared();
    director.setProjection2D();
    director.setAnimationInterval(1.0 / 60.0);
    Scene* scene = Scene::create();
    auto* layer = new DemoLayer(*this);
    if (!layer->init()) {
        delete layer;
        return false;
    }
    layer->autorelease();
    scene->addChild(layer);
    director.runWithScene(scene);
    return true;
}

} // namespace vk::demo
