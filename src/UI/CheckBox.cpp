/*
 * Puts a toggle over a picture of a box and uses the toggle's selected index as the sole record of
 * the state. init builds both items and stores the delegate last; afterwards isSet and
 * setSelection translate between the index and a bool, and toggled passes taps on.
 */
#include "UI/CheckBox.h"

#include "App/AssetPaths.h"
#include "App/Create.h"

#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace {

// A sprite item whose normal and selected images are both the frame; null when it is missing.
engine::MenuItemSprite* frameItem(const char* frame) {
    // Two sprites are needed because a node can have only one parent.
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(frame);
    engine::Sprite* selected = engine::Sprite::createWithSpriteFrameName(frame);
    if (!normal || !selected) return nullptr;
    return engine::MenuItemSprite::create(normal, selected);
}

}  // namespace

CheckBox* CheckBox::create(CheckBoxDelegate* delegate, float scale) {
    return created(new CheckBox(), [&](CheckBox* box) { return box->init(delegate, scale); });
}

CheckBox::~CheckBox() { delegate_ = nullptr; }

bool CheckBox::init(CheckBoxDelegate* delegate, float scale) {
    // The sheet is held before frameItem looks up frames by name.
    commonSheet_.hold(assets::kCommonSheet);
    if (!ScrollMenuEx::init(kMoveThreshold)) return false;
    engine::MenuItemSprite* box = frameItem("checkBox.png");
    engine::MenuItemSprite* mark = frameItem("smallCheck.png");
    engine::MenuItemSprite* empty = frameItem("smallCheck.png");
    if (!box || !mark || !empty) return false;
    // A hidden copy of the mark gives the toggle the same size in both states.
    empty->setVisible(false);
    toggleItem_ =
        engine::MenuItemToggle::createWithTarget(this, engine::handler(&CheckBox::toggled), mark, empty, nullptr);
    if (!toggleItem_) return false;

    const engine::Size boxSize = box->getContentSize();
    size_ = engine::Size(boxSize.width * scale, boxSize.height * scale);
    // Disabled so that the box cannot take a tap meant for the toggle above it.
    box->setEnabled(false);
    box->setScale(scale);
    box->setPosition(engine::Point());
    addChild(box, 1);
    boxItem_ = box;

    toggleItem_->setScale(scale);
    toggleItem_->setPosition(engine::Point());
    toggleItem_->setSelectedIndex(1);
    addChild(toggleItem_, 2);
    delegate_ = delegate;
    return true;
}

// A box whose toggle was not made counts as clear.
bool CheckBox::isSet() const { return toggleItem_ && toggleItem_->getSelectedIndex() == 0; }

void CheckBox::setSelection(bool set) {
    if (toggleItem_) toggleItem_->setSelectedIndex(set ? 0 : 1);
}

void CheckBox::toggled(engine::Object*) {
    if (delegate_) delegate_->toggled(this);
}
