/*
 * Shows a text field made of a background sprite and one label, and plays the part of a keyboard
 * towards the delegate. The label shows either the text or the placeholder: setters store their
 * value and updateLabel decides what is drawn. Editing starts in openKeyboard, reached from a
 * touch that ends inside the box or from simulateTyping, and it is simulateTyping that ends it.
 */
#include "engine/EditBox.h"

#include "Utf8.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/standin/Create.h"

namespace engine {

EditBox* EditBox::create(const Size& size, Scale9Sprite* background) {
    auto* box = new EditBox();
    return createAutoreleased(box, box->initWithSizeAndBackgroundSprite(size, background));
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background) {
    // A background that already has a parent is refused, since the box adds it as its own child.
    if (!background || background->getParent() || !Control::init()) return false;
    background_ = background;
    setContentSize(size);
    background_->setPreferredSize(size);
    background_->setPosition(Point(size.width / 2, size.height / 2));
    addChild(background_, 0);
    label_ = Label::create("", fontName_.c_str(), fontSize_);
    label_->setAnchorPoint(Point(0, 0.5f));
    label_->setPosition(Point(5, size.height / 2));
    addChild(label_, 1);
    updateLabel();
    return true;
}

void EditBox::setText(const std::string& text) {
    text_ = text;
    updateLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    updateLabel();
}

void EditBox::setFontName(const std::string& name) {
    fontName_ = name;
    label_->setFontName(name);
}

void EditBox::setFontSize(float size) {
    fontSize_ = size;
    label_->setFontSize(size);
}

void EditBox::setFontColor(const Color3B& color) {
    fontColor_ = color;
    updateLabel();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    placeholderColor_ = color;
    updateLabel();
}

void EditBox::setInputFlag(InputFlag flag) {
    inputFlag_ = flag;
    updateLabel();
}

void EditBox::updateLabel() {
    // Values set before init has made the label are only stored; init calls this again once it
    // exists.
    if (!label_) return;
    if (text_.empty()) {
        label_->setString(placeholder_);
        label_->setColor(placeholderColor_);
        return;
    }
    // One star per decoded character, not per byte: "é" takes two bytes in UTF-8 but shows one
    // star.
    if (inputFlag_ == InputFlag::Password)
        label_->setString(std::string(detail::decodeUtf8(text_).size(), '*'));
    else
        label_->setString(text_);
    label_->setColor(fontColor_);
}

void EditBox::openKeyboard() {
    // A further touch during an edit must not report a second begin to the delegate.
    if (editing_) return;
    editing_ = true;
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::simulateTyping(const std::string& text) {
    KeepAlive keep(this);  // the delegate may remove the box
    openKeyboard();
    std::string typed = text;
    if (maxLength_ > 0) {
        const auto chars = detail::decodeUtf8(typed);
        // Cuts at the byte where the first surplus character starts, so no character is split:
        // with maxLength_ 2, "aéb" is cut at offset 3 and leaves "aé". A limit of zero or less
        // means none.
        if (chars.size() > static_cast<size_t>(maxLength_)) typed = typed.substr(0, chars[maxLength_].offset);
    }
    setText(typed);
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
    // Cleared before the closing callbacks, so a delegate that calls openKeyboard from one of them
    // starts a new edit.
    editing_ = false;
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
    if (delegate_) delegate_->editBoxReturn(this);
}

bool EditBox::touchBegan(Touch* touch, Event*) { return enabled_ && isVisibleOnScreen() && isTouchInside(touch); }

void EditBox::touchEnded(Touch* touch, Event*) {
    if (isTouchInside(touch)) openKeyboard();
}

}  // namespace engine
