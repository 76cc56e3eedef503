// Image menu items and the menu that routes a claimed touch to them.
// Callbacks run with the item retained, so a callback may remove its own menu or change the scene.
#include "engine/core/menu.h"

#include "engine/core/internal.h"

#include <algorithm>
#include <vector>

namespace vk {

// ---- MenuItemImage ----

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     Callback fn) {
    Sprite* selected = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
    return createWithSprites(Sprite::create(normalImage), selected, std::move(fn));
}

MenuItemImage* MenuItemImage::createWithSprites(Sprite* normal, Sprite* selected, Callback fn) {
    auto* item = new MenuItemImage;
    if (!item->initWithSprites(normal, selected, std::move(fn))) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

// Either image may be null. Both are pinned by their bottom left corner to the item's origin, so
// swapping them does not shift the picture.
bool MenuItemImage::initWithSprites(Sprite* normal, Sprite* selected, Callback fn) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacity(true);
    fn_ = std::move(fn);
    for (Sprite* image : {normal, selected}) {
        if (!image) continue;
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        addChild(image);
    }
    normal_ = normal;
    selected_image_ = selected;
    // The normal image sets the size even when the pressed one is larger; the pressed one counts
    // only when it stands alone.
    if (normal_)
        setContentSize(normal_->contentSize());
    else if (selected_image_)
        setContentSize(selected_image_->contentSize());
    // Hides the pressed image, which would otherwise be drawn together with the normal one from
    // the start.
    setSelected(false);
    return true;
}

void MenuItemImage::setEnabled(bool on) {
    enabled_ = on;
    if (!on) setSelected(false);
}

void MenuItemImage::setSelected(bool on) {
    selected_ = on;
    if (!selected_image_) return; // no pressed look: the normal image stays
    if (normal_) normal_->setVisible(!on);
    selected_image_->setVisible(on);
}

void MenuItemImage::activate() {
    if (!enabled_ || !fn_) return;
    // The callback may drop the last other reference to this item, and with it the function being
    // run; this one holds both until the call returns.
    RefPtr<MenuItemImage> keep(this);
    fn_(this);
}

// ---- Menu ----

Menu* Menu::create(std::initializer_list<MenuItemImage*> items) {
    Menu* menu = create();
    if (!menu) return nullptr;
    for (MenuItemImage* item : items)
        if (item) menu->addChild(item);
    return menu;
}

Menu* Menu::create() {
    return internal::initAndAutorelease(new Menu);
}

bool Menu::init() {
    if (!Layer::init()) return false;
    setCascadeOpacity(true);
    setTouchEnabled(true);
    return true;
}

// Touches are delivered to hidden layers too, so the menu itself checks that it and every ancestor
// are visible. Each step of a touch asks again, so a menu hidden in mid-press does not activate
// its item.
bool Menu::acceptsTouches() const {
    if (!isEnabled() || !isRunning()) return false;
    for (const Node* n = this; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItemImage* Menu::itemAt(Vec2 world) const {
    const Vec2 local = convertToNodeSpace(world);
    const auto& items = children();
    // Backwards through the children, so that where two items overlap the one drawn later gets the
    // touch.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->hitRect().contains(local)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // One finger at a time: trackedTouch_ is -1 when free, which relies on touch ids never being
    // negative. A second finger is refused, not swallowed.
    if (trackedTouch_ >= 0 || !acceptsTouches()) return false;
    MenuItemImage* item = itemAt(touch->location());
    if (!item) return false;
    trackedTouch_ = touch->id();
    tracked_ = item;
    item->setSelected(true);
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (touch->id() != trackedTouch_) return;
    // Off every item tracked_ becomes null but trackedTouch_ keeps the finger, so it can slide
    // back, or onto another item, and press that one.
    MenuItemImage* item = acceptsTouches() ? itemAt(touch->location()) : nullptr;
    if (item == tracked_.get()) return;
    if (tracked_) tracked_->setSelected(false);
    tracked_ = item;
    if (item) item->setSelected(true);
}

void Menu::touchEnded(Touch* touch) {
    if (touch->id() != trackedTouch_) return;
    // The press is cleared before the callback runs, so the callback finds the menu free; the
    // local reference keeps the item alive meanwhile.
    RefPtr<MenuItemImage> item = std::move(tracked_);
    tracked_.reset();
    trackedTouch_ = -1;
    if (!item) return;
    item->setSelected(false);
    // The item may have been removed, hidden or disabled since the last move, so it must still be
    // a child of this menu and still be found under the finger.
    if (acceptsTouches() && item->parent() == this && itemAt(touch->location()) == item.get())
        item->activate();
    showKeyItem();
}

void Menu::touchCancelled(Touch* touch) {
    if (touch->id() != trackedTouch_) return;
    if (tracked_) tracked_->setSelected(false);
    tracked_.reset();
    // Must come before showKeyItem, which does nothing while a touch is tracked.
    trackedTouch_ = -1;
    showKeyItem();
}

void Menu::setKeyItem(MenuItemImage* item, bool shown) {
    // The old key item loses its highlight, unless a finger is pressing it: then the look belongs
    // to the touch.
    if (keyItem_ && keyItemShown_ && keyItem_.get() != tracked_.get()) keyItem_->setSelected(false);
    keyItem_ = item;
    keyItemShown_ = shown;
    showKeyItem();
}

void Menu::showKeyItem() {
    if (keyItem_ && keyItemShown_ && trackedTouch_ < 0) keyItem_->setSelected(true);
}

bool Menu::keyPressed(KeyCode key) {
    // keyItem_ can outlast its place in the menu, so an item since moved elsewhere no longer
    // answers keys.
    if (!keyItem_ || !acceptsTouches() || keyItem_->parent() != this) return false;
    // Enter works even when the key item's highlight is not shown; the arrows below need it shown.
    if (keys::isEnter(key)) {
        RefPtr<MenuItemImage> item = keyItem_;
        if (!item->isEnabled() || !item->isVisible()) return false;
        item->activate();
        return true;
    }
    if (!keyItemShown_ || (key != keys::kLeft && key != keys::kRight)) return false;
    // Along the items as they stand on screen from left to right (a menu's order of items need not be
    // its layout), those in one column in the order they were added; the ends stop the highlight.
    std::vector<MenuItemImage*> items;
    for (Node* child : children())
        if (auto* i = dynamic_cast<MenuItemImage*>(child); i && i->isEnabled() && i->isVisible())
            items.push_back(i);
    // Stable, so equal x keeps the child order: items at x 300, 100, 100 come out as second,
    // third, first.
    std::stable_sort(items.begin(), items.end(), [](const MenuItemImage* a, const MenuItemImage* b) {
        return a->position().x < b->position().x;
    });
    const auto at = std::find(items.begin(), items.end(), keyItem_.get());
    if (at == items.end()) return false;
    // Signed, so Left from index 0 gives -1 and fails the range test instead of wrapping. With
    // three items, Right from index 2 gives 3: the highlight stays, yet the key counts as taken.
    const ptrdiff_t next = (at - items.begin()) + (key == keys::kRight ? 1 : -1);
    if (next >= 0 && next < ptrdiff_t(items.size())) setKeyItem(items[size_t(next)], true);
    return true;
}

} // namespace vk
