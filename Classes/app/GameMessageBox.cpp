// The look of the engine's message boxes. A quit question offers OK (quit) and Cancel (stay), Cancel lit
// first so that Enter keeps the player in the game; any other box has one OK. The box is laid out for
// the running scene's size, as the reset pop-up is for the title's.
#include "app/GameMessageBox.h"

#include "engine/core/audio.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/menu.h"
#include "engine/core/message_box.h"
#include "engine/core/sprite.h"

#include <functional>
#include <string>
#include <utility>

namespace {
constexpr float kDesignHeight = 768;
constexpr float kDesignWidth = 1024;
constexpr const char* kFont = "Verdana";
constexpr float kFontSize = 25; // at the design height, as the reset pop-up's message
constexpr const char* kButtonSound = "sound/button.ogg";

vk::Sprite* centred(vk::Node* parent, const char* image, vk::Vec2 at, float scale) {
    vk::Sprite* sprite = vk::Sprite::create(image);
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setPosition(at);
    sprite->setScale(scale);
    parent->addChild(sprite);
    return sprite;
}

vk::MenuItemImage* button(const char* base, vk::Vec2 at, float scale, std::function<void()> pressed) {
    const std::string b(base);
    vk::MenuItemImage* item = vk::MenuItemImage::create(b + "_off.png", b + "_on.png", [pressed](vk::Ref*) {
        vk::Audio::shared().playEffect(kButtonSound);
        pressed();
    });
    item->setPosition(at);
    item->setScale(scale);
    return item;
}

vk::Layer* drawBox(const vk::MessageBoxRequest& request) {
    const vk::Size w = vk::Director::shared().canvasSize();
    const float heightScale = w.height / kDesignHeight;
    vk::Layer* layer = vk::Layer::create();
    vk::Sprite* dim =
        centred(layer, "image/bg_black.png", {w.width / 2, w.height / 2}, w.width / kDesignWidth);
    // The backdrop covers the window whatever its shape.
    if (dim->contentSize().height > 0)
        dim->setScale(w.width / dim->contentSize().width, w.height / dim->contentSize().height);
    centred(layer, "image/pop_box_plain.png", {w.width / 2, w.height / 2}, heightScale);

    const std::string text = request.title.empty() ? request.message : request.title + "\n" + request.message;
    vk::Label* label = vk::Label::create(text, kFont, kFontSize * heightScale);
    label->setPosition(w.width / 2, w.height * 0.60f);
    layer->addChild(label);

    const auto answer = request.answer;
    vk::Menu* menu = vk::Menu::create();
    if (request.quitQuestion) {
        vk::MenuItemImage* ok = button("image/bt_ok", {w.width * 0.35f, w.height * 0.35f}, heightScale,
                                       [answer] { answer(true); });
        vk::MenuItemImage* cancel = button("image/bt_cancel", {w.width * 0.65f, w.height * 0.35f},
                                           heightScale, [answer] { answer(false); });
        menu->addChild(ok);
        menu->addChild(cancel);
        menu->setKeyItem(cancel, true);
    } else {
        vk::MenuItemImage* ok = button("image/bt_ok", {w.width * 0.50f, w.height * 0.35f}, heightScale,
                                       [answer] { answer(false); });
        menu->addChild(ok);
        menu->setKeyItem(ok, true);
    }
    menu->setPosition(0, 0);
    layer->addChild(menu);
    return layer;
}
} // namespace

void installMessageBoxLook() {
    vk::setMessageBoxLook(&drawBox);
}
