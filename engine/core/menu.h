// Menus of image items. A menu in the running scene claims each touch that begins on one of its
// enabled, visible items (while the menu's touch input is on and neither it nor an ancestor is
// hidden); the item shows its selected image while the finger is on it and calls its callback, with
// itself as sender, when the finger lifts on it. A claimed touch stays the menu's until it ends, but
// calls nothing if the menu was disabled meanwhile. Touches a menu does not claim go on to the
// touch-enabled layers. An item's anchor starts at its centre.
#pragma once

#include "engine/core/layer.h"
#include "engine/core/sprite.h"

#include <functional>
#include <initializer_list>
#include <string>

namespace vk {

class MenuItemImage : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 Callback fn);
    // From two sprites (for atlas frames); the item takes them as children.
    static MenuItemImage* createWithSprites(Sprite* normal, Sprite* selected, Callback fn);

    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    void setSelected(bool on); // shows the selected image
    bool isSelected() const { return selected_; }
    void activate(); // calls the callback with this item (when enabled)
    Sprite* normalImage() const { return normal_; }
    Sprite* selectedImage() const { return selected_image_; }
    // The item's rectangle in its parent's space, the area that takes touches.
    Rect hitRect() const { return boundingBox(); }

private:
    MenuItemImage() = default;
    bool initWithSprites(Sprite* normal, Sprite* selected, Callback fn);
    Sprite* normal_ = nullptr;
    Sprite* selected_image_ = nullptr;
    Callback fn_;
    bool enabled_ = true;
    bool selected_ = false;
};

class Menu : public Layer {
public:
    static Menu* create(std::initializer_list<MenuItemImage*> items);
    static Menu* create(); // empty; addChild items later
    bool init() override;

    // Whether the menu takes touches at all (its items keep their own enabled flags).
    void setEnabled(bool on) { setTouchEnabled(on); }
    bool isEnabled() const { return isTouchEnabled(); }

    // The item Enter presses while the menu takes touches (null: none), through the same callback as a
    // tap. A shown one wears its selected image as a highlight, and Left / Right move it to the next of
    // the menu's enabled, visible items on that side (the first press shows it again if a tap hid it).
    void setKeyItem(MenuItemImage* item, bool shown = false);
    MenuItemImage* keyItem() const { return keyItem_.get(); }
    // Key routing, called by the director: true when the menu took the key.
    bool keyPressed(KeyCode key) override;

    // Touch routing, called by the director: true when the menu claims the touch.
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);

private:
    Menu() = default;
    // Enabled, in the running scene, and neither it nor any ancestor hidden.
    bool acceptsTouches() const;
    MenuItemImage* itemAt(Vec2 world) const; // the front-most enabled, visible item there
    // The shown key item wears its highlight again once no finger is on the menu.
    void showKeyItem();
    RefPtr<MenuItemImage> tracked_; // the item under the claimed touch, if any
    int trackedTouch_ = -1;         // the claimed touch; a menu follows one finger at a time
    RefPtr<MenuItemImage> keyItem_;
    bool keyItemShown_ = false;
};

} // namespace vk
