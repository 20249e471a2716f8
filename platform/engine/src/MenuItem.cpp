/*
 * Provides the items a menu highlights and activates: a plain one, ones showing sprites or a
 * label, and a toggle cycling through sub-items. The menu calls selected(), unselected() and
 * activate(), which calls the stored target. Subclasses extend these and setEnabled() to keep
 * their child nodes in step with the flags. Content size follows the normal picture, the label or
 * the shown sub-item, since the menu tests touches against rect(), the item's bounding box.
 */
#include "engine/MenuItem.h"

#include <cstdarg>

#include "engine/Array.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/standin/Create.h"

namespace engine {

namespace {
constexpr int kNormalTag = 1, kSelectedTag = 2, kDisabledTag = 3;
}

// --- MenuItem ---

MenuItem* MenuItem::create() { return create(nullptr, nullptr); }

MenuItem* MenuItem::create(Object* target, MenuHandler selector) {
    auto* item = new MenuItem();
    return createAutoreleased(item, item->initWithTarget(target, selector));
}

bool MenuItem::init() { return initWithTarget(nullptr, nullptr); }

bool MenuItem::initWithTarget(Object* target, MenuHandler selector) {
    if (!Node::init()) return false;
    // The middle anchor is what Menu's alignment and the toggle's placement count on.
    setAnchorPoint(Point(0.5f, 0.5f));
    target_ = target;
    selector_ = selector;
    enabled_ = true;
    selected_ = false;
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !target_ || !selector_) return;
    KeepAlive keep(this);  // the callback may remove the item
    (target_->*selector_)(this);
}

// The result is in the parent's coordinates, so a touch must be converted to the menu's space
// first.
Rect MenuItem::rect() const { return boundingBox(); }

void MenuItem::setTarget(Object* target, MenuHandler selector) {
    target_ = target;
    selector_ = selector;
}

// --- MenuItemSprite ---

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Object* target, MenuHandler selector) {
    return create(normal, selected, nullptr, target, selector);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Object* target,
                                       MenuHandler selector) {
    auto* item = new MenuItemSprite();
    return createAutoreleased(item, item->initWithNormalSprite(normal, selected, disabled, target, selector));
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Object* target,
                                          MenuHandler selector) {
    // The normal picture is required, the other two may be null. initWithTarget() comes first
    // because the setters choose the visible picture from enabled_ and selected_.
    if (!normal || !initWithTarget(target, selector)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// slot refers to one of the three image members, so the assignment below changes the item itself.
// A null image empties the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag) {
    if (image == slot) return;
    // The same node given as normal and selected picture is refused the second time: it is a child
    // already, so the selected slot stays empty and the normal picture stands in.
    if (image && image->getParent()) return;  // already shown somewhere else
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        addChild(image, 0, tag);
        // Anchor and position at zero put the picture's lower left corner on the item's.
        image->setAnchorPoint(Point());
        image->setPosition(Point());
    }
    updateImagesVisibility();
}

// The item takes its size from the normal picture alone; with a null image the former size stays.
void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image, kNormalTag);
    if (normal_) setContentSize(normal_->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(selectedImage_, image, kSelectedTag); }
void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(disabled_, image, kDisabledTag); }

// A disabled item shows its disabled picture or, lacking one, the normal one, even while selected_
// is set. The chosen picture alone is made visible.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normal_;
    if (!enabled_ && disabled_)
        shown = disabled_;
    else if (enabled_ && selected_ && selectedImage_)
        shown = selectedImage_;
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setVisible(image == shown);
}

void MenuItemSprite::selected() {
    // The flag has to change before the pictures are chosen from it.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::setColor(const Color3B& color) {
    color_ = color;
    // dynamic_cast gives null for an empty slot and for a node without colour support, so both are
    // skipped.
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (auto* c = dynamic_cast<ColorOpacityProtocol*>(image)) c->setColor(color);
}

void MenuItemSprite::setOpacity(GLubyte opacity) {
    opacity_ = opacity;
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (auto* c = dynamic_cast<ColorOpacityProtocol*>(image)) c->setOpacity(opacity);
}

// --- MenuItemImage ---

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile, Object* target,
                                     MenuHandler selector) {
    return create(normalFile, selectedFile, "", target, selector);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Object* target, MenuHandler selector) {
    auto* item = new MenuItemImage();
    return createAutoreleased(item,
                              item->initWithNormalImage(normalFile, selectedFile, disabledFile, target, selector));
}

bool MenuItemImage::initWithNormalImage(const std::string& normalFile, const std::string& selectedFile,
                                        const std::string& disabledFile, Object* target, MenuHandler selector) {
    Sprite* normal = Sprite::create(normalFile);
    Sprite* selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    Sprite* disabled = disabledFile.empty() ? nullptr : Sprite::create(disabledFile);
    // A file that was named but gave no sprite fails the whole item, while an empty name just
    // means no such picture.
    if (!normal || (!selectedFile.empty() && !selected) || (!disabledFile.empty() && !disabled)) return false;
    return initWithNormalSprite(normal, selected, disabled, target, selector);
}

// --- MenuItemLabel ---

MenuItemLabel* MenuItemLabel::create(Node* label, Object* target, MenuHandler selector) {
    auto* item = new MenuItemLabel();
    return createAutoreleased(item, item->initWithLabel(label, target, selector));
}

bool MenuItemLabel::initWithLabel(Node* label, Object* target, MenuHandler selector) {
    if (!label || !initWithTarget(target, selector)) return false;
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    if (!label || label == label_ || label->getParent()) return;
    if (label_) removeChild(label_, true);
    label_ = label;
    addChild(label_);
    label_->setAnchorPoint(Point());
    label_->setPosition(Point());
    if (auto* c = dynamic_cast<ColorOpacityProtocol*>(label_)) enabledColor_ = c->getColor();
    setContentSize(label_->getContentSize());
}

void MenuItemLabel::setString(const std::string& text) {
    if (auto* l = dynamic_cast<LabelProtocol*>(label_)) {
        l->setString(text);
        // New text can change the label's size, and the touch area has to follow.
        setContentSize(label_->getContentSize());
    }
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Acts on a real change only: disabling twice would otherwise store the grey as the colour to
    // restore. enabled_ must therefore keep its old value until the base call at the end.
    if (enabled != enabled_) {
        if (auto* c = dynamic_cast<ColorOpacityProtocol*>(label_)) {
            if (enabled) {
                c->setColor(enabledColor_);
            } else {
                enabledColor_ = c->getColor();
                c->setColor(Color3B(126, 126, 126));
            }
        }
    }
    MenuItem::setEnabled(enabled);
}

// --- MenuItemToggle ---

MenuItemToggle* MenuItemToggle::createWithTarget(Object* target, MenuHandler selector, MenuItem* item, ...) {
    Array* items = Array::create();
    va_list args;
    va_start(args, item);
    for (MenuItem* i = item; i; i = va_arg(args, MenuItem*)) items->addObject(i);
    va_end(args);
    return createWithTarget(target, selector, items);
}

MenuItemToggle* MenuItemToggle::createWithTarget(Object* target, MenuHandler selector, Array* items) {
    auto* toggle = new MenuItemToggle();
    return createAutoreleased(toggle, toggle->initWithTarget(target, selector, items));
}

// A MenuItem pointer selects the variadic overload, and the last nullptr ends its list.
MenuItemToggle* MenuItemToggle::create(MenuItem* item) { return createWithTarget(nullptr, nullptr, item, nullptr); }

MenuItemToggle::~MenuItemToggle() = default;

bool MenuItemToggle::initWithTarget(Object* target, MenuHandler selector, Array* items) {
    if (!MenuItem::initWithTarget(target, selector)) return false;
    subItems_ = Array::create();
    if (items)
        for (Object* o : *items)
            if (auto* item = dynamic_cast<MenuItem*>(o)) subItems_->addObject(item);
    selectedIndex_ = 0;
    setSelectedIndex(0);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    subItems_->addObject(item);
    // The first item to arrive is shown at once, as set-up had nothing to show.
    if (subItems_->count() == 1) setSelectedIndex(0);
}

// The index moves even when the item cannot be shown because it has a parent already;
// selectedItem() goes by the index, current_ by what is shown.
void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= subItems_->count()) return;
    auto* item = static_cast<MenuItem*>(subItems_->objectAtIndex(index));
    selectedIndex_ = index;
    if (current_ == item) return;
    // Removed without cleanup, as it stays in subItems_ and may be shown again.
    if (current_ && current_->getParent() == this) removeChild(current_, false);
    current_ = nullptr;
    if (item->getParent()) return;  // shown elsewhere: not taken over
    addChild(item);
    current_ = item;
    const Size size = item->getContentSize();
    setContentSize(size);
    // The sub-item's anchor is its middle, so half the size makes it fill the toggle: one of 80 by
    // 40 goes to (40, 20).
    item->setPosition(Point(size.width / 2, size.height / 2));
}

MenuItem* MenuItemToggle::selectedItem() const {
    if (selectedIndex_ >= subItems_->count()) return nullptr;
    return static_cast<MenuItem*>(subItems_->objectAtIndex(selectedIndex_));
}

void MenuItemToggle::activate() {
    // Advances before the callback, which thus sees the new index. With three items, index 2 goes
    // to (2 + 1) % 3 = 0; the count test keeps the modulo from dividing by zero.
    if (enabled_ && subItems_->count() > 0) setSelectedIndex((selectedIndex_ + 1) % subItems_->count());
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = selectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = selectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden sub-items are set too, so that a later switch shows one in the right state.
    for (Object* o : *subItems_) static_cast<MenuItem*>(o)->setEnabled(enabled);
}

}  // namespace engine
