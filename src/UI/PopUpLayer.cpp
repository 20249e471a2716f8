/*
 * Shows a modal box with a title, a close button, content and up to two action buttons, and passes
 * touches on to the controls inside it. The create overloads lead to one full initWithInfo, where
 * buildElements hangs the pieces on container_ and the content and buttons on buttonLayer_. show
 * adds the layer to a parent and scales the box in; closing animates, removes the layer and may
 * then tell the delegate. The layer claims all touches itself, so each touch's accepting controls
 * are remembered in touchMap_ from its beginning until it ends or is cancelled.
 */
#include "UI/PopUpLayer.h"

#include <cmath>
#include <string>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "App/SceneUtils.h"
#include "App/SpriteUtils.h"
#include "UI/Button.h"
#include "UI/LabelWithStroke.h"
#include "UI/PopUpBoxLabel.h"
#include "UI/Scale9Button.h"
#include "engine/Actions.h"
#include "engine/Array.h"
#include "engine/ControlButton.h"
#include "engine/Dictionary.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/OnOffSwitch.h"
#include "engine/Scale9Sprite.h"
#include "engine/ScrollView.h"
#include "engine/Singleton.h"
#include "engine/Slider.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TouchDispatcher.h"

using engine::Point;
using engine::Size;

namespace {

const char* const kCloseSound = "Audio/Effects/closePopup";

// The same decimal form that getTouchControls builds from an id; the two must agree or lookups
// miss.
std::string touchKey(const engine::Touch* touch) { return std::to_string(touch->getID()); }

// The controls a pop-up hands touches to: menus, control buttons, scroll views, switches and
// sliders. Null for any other node.
engine::Layer* touchControl(engine::Node* node) {
    // A type added to this list must derive from Layer, because the cast below is unchecked.
    if (dynamic_cast<engine::Menu*>(node) || dynamic_cast<engine::ControlButton*>(node) ||
        dynamic_cast<engine::ScrollView*>(node) || dynamic_cast<engine::OnOffSwitch*>(node) ||
        dynamic_cast<engine::Slider*>(node))
        return static_cast<engine::Layer*>(node);
    return nullptr;
}

// Lists a node's direct children first, then each child's subtree in turn. Children A and B with
// one child each, a and b, give A, B, a, b. A parent therefore comes before its descendants, and
// touchBegan offers touches in that order.
void appendDescendants(engine::Node* node, engine::Array* out) {
    engine::Array* children = node->getChildren();
    for (unsigned i = 0; i < children->count(); ++i) out->addObject(children->objectAtIndex(i));
    for (unsigned i = 0; i < children->count(); ++i)
        appendDescendants(static_cast<engine::Node*>(children->objectAtIndex(i)), out);
}

}  // namespace

// Held from construction on, so the sheet is there before buildElements asks for sprite frames.
PopUpLayer::PopUpLayer() { commonSheet_.hold(assets::kCommonSheet); }

PopUpLayer::~PopUpLayer() {
    // Released before the purge, so that controls still held for a touch can let go of their
    // pictures first.
    touchMap_.reset();
    // Closing a pop-up frees the art nothing shows any more.
    if (!engine::Lifecycle::shuttingDown()) engine::Director::getInstance()->purgeCachedData();
}

PopUpLayer* PopUpLayer::create(PopUpDelegate* delegate, engine::Layer* content, const char* titleText,
                               const char* buttonTitle) {
    const Size win = engine::Director::getInstance()->getWinSize();
    const float s = PositionUtils::getResolutionScale();
    // The rectangle mixes units: its origin is a percentage of the screen, its size is in points.
    // In a 1000 x 600 window the box is 900 x 504, placed at 50% across and 46% up.
    return create(delegate, engine::Rect(50, 46, 0.9f * win.width, 0.84f * win.height), content, titleText, 1,
                  buttonTitle, Size(161 * s, 51 * s), true, 25, true);
}

PopUpLayer* PopUpLayer::create(PopUpDelegate* delegate, const engine::Rect& rect, engine::Layer* content,
                               const char* titleText, float closeScale, const char* buttonTitle, const Size& buttonSize,
                               bool dim, float buttonFontSize, bool boxVisible) {
    return created(new PopUpLayer(), [&](PopUpLayer* popUp) {
        return popUp->initWithInfo(delegate, rect, content, titleText, closeScale, buttonTitle, buttonSize, dim,
                                   buttonFontSize, boxVisible);
    });
}

PopUpLayer* PopUpLayer::create(PopUpDelegate* delegate, const engine::Rect& rect, const char* boxImage, float boxInset,
                               engine::Layer* content, const char* titleImage, const char* titleText, float closeScale,
                               const char* buttonTitle, const char* buttonFont, const Size& buttonSize, bool dim,
                               bool titleIsFrame, float buttonFontSize, bool boxVisible) {
    return created(new PopUpLayer(), [&](PopUpLayer* popUp) {
        return popUp->initWithInfo(delegate, rect, boxImage, boxInset, content, titleImage, titleText, closeScale,
                                   buttonTitle, buttonFont, buttonSize, dim, titleIsFrame, buttonFontSize, boxVisible);
    });
}

bool PopUpLayer::initWithInfo(PopUpDelegate* delegate, const engine::Rect& rect, engine::Layer* content,
                              const char* titleText, float closeScale, const char* buttonTitle, const Size& buttonSize,
                              bool dim, float buttonFontSize, bool boxVisible) {
    // The nulls choose the defaults further down: the standard box picture with its own inset, a
    // text title instead of a picture, and an outlined button label instead of a named font.
    return initWithInfo(delegate, rect, nullptr, 0, content, nullptr, titleText, closeScale, buttonTitle, nullptr,
                        buttonSize, dim, false, buttonFontSize, boxVisible);
}

bool PopUpLayer::initWithInfo(PopUpDelegate* delegate, const engine::Rect& rect, const char* boxImage, float boxInset,
                              engine::Layer* content, const char* titleImage, const char* titleText, float closeScale,
                              const char* buttonTitle, const char* buttonFont, const Size& buttonSize, bool dim,
                              bool titleIsFrame, float buttonFontSize, bool boxVisible) {
    const Size win = engine::Director::getInstance()->getWinSize();
    // The layer fills the window whether it dims or not. Alpha 150 of 255 is about 59% black; with
    // alpha 0 it is invisible but still takes touches.
    if (!initWithColor(engine::Color4B(0, 0, 0, dim ? 150 : 0), win.width, win.height)) return false;

    delegate_ = delegate;
    // Carries all visible pieces, which are placed around its origin: (0, 0) is the middle of the
    // box and (0, h / 2) its top edge. Moving or scaling this one node moves or scales the whole
    // pop-up.
    container_ = engine::Sprite::create(assets::kEmptyPicture);
    if (!container_) return false;
    addChild(container_);
    PositionUtils::setNodeRelativeToScreenResolution(container_, rect.origin.x, rect.origin.y, getContentSize());

    // Must exist before buildElements, which attaches it to the container and fills it.
    buttonLayer_ = engine::Layer::create();
    if (!buttonLayer_) return false;

    // Cleared when a required piece is missing: the box, the close button or a requested action
    // button. A title, its stars or the content may be absent without failing the pop-up.
    bool ok = true;
    buildElements(rect.size, boxImage, boxInset, content, titleImage, titleText, closeScale, buttonTitle, buttonFont,
                  buttonSize, titleIsFrame, buttonFontSize, boxVisible, ok);
    if (!ok) return false;

    // Touches are enabled after the build has succeeded. Until touchMap_ exists, touchBegan claims
    // a touch without passing it on.
    setTouchEnabled(true);
    touchMap_ = engine::Dictionary::create();
    return true;
}

void PopUpLayer::buildElements(const Size& box, const char* boxImage, float boxInset, engine::Layer* content,
                               const char* titleImage, const char* titleText, float closeScale, const char* buttonTitle,
                               const char* buttonFont, const Size& buttonSize, bool titleIsFrame, float buttonFontSize,
                               bool boxVisible, bool& ok) {
    const float s = PositionUtils::getResolutionScale();
    const float w = box.width, h = box.height;

    engine::Scale9Sprite* boxSprite = nullptr;
    // The default picture's inset grows with the resolution scale; a caller's inset is used as
    // given.
    SpriteUtils::getScale9SpriteWithInset(boxImage ? boxImage : assets::kPopUpBoxPicture, boxImage ? boxInset : 20 * s,
                                          boxSprite, false);
    if (!boxSprite) {
        ok = false;
        return;
    }
    boxSprite->setPreferredSize(box);
    boxSprite->setVisible(boxVisible);
    boxSprite->setPosition(Point(0, 0));
    // Drawing order within the container: box 1, stars 2, title 3, close button and button layer
    // 4. The tag lets getPopUpPreferredSize find the box again.
    container_->addChild(boxSprite, 1, kBoxTag);

    closeButton_ = Button::create("closeButton.png", this, engine::handler(&PopUpLayer::closeButtonTapped), closeScale,
                                  false, false, false, false, false, false, 1.15f, 0.5f);
    if (!closeButton_) {
        ok = false;
        return;
    }
    const Size closeSize = closeButton_->getSize();
    // At the top right corner, pulled in by a fifth of the button's size: for a 900 x 504 box and
    // a 50 x 50 button, (450 - 10, 252 - 10) = (440, 242).
    closeButton_->setPosition(Point(w / 2 - 0.2f * closeSize.width, h / 2 - 0.2f * closeSize.height));
    container_->addChild(closeButton_, 4);
    container_->addChild(buttonLayer_, 4);

    // The title: a picture wins over a text; the stars come only with a title.
    engine::Node* title = nullptr;
    float tw = 0, th = 0;
    // If the picture cannot be loaded, the text is not tried instead: the pop-up then has neither
    // title nor stars.
    if (titleImage) {
        engine::Sprite* picture =
            titleIsFrame ? engine::Sprite::createWithSpriteFrameName(titleImage) : engine::Sprite::create(titleImage);
        if (picture) {
            title = picture;
            tw = picture->getContentSize().width;
            th = picture->getContentSize().height;
        }
    } else if (titleText) {
        if (PopUpBoxLabel* label = PopUpBoxLabel::create(titleText)) {
            title = label;
            // The outline lies outside the text's own size, so it is added on both sides to keep
            // the stars clear of it: 200 wide with a stroke of 5 counts as 210.
            tw = label->getContentSize().width + 2 * label->getStrokeSize();
            th = label->getContentSize().height + 2 * label->getStrokeSize();
        }
    }
    if (title) {
        tw = std::trunc(tw);
        th = std::trunc(th);
        // Centred slightly above the box's top edge, by a tenth of the title's own height.
        title->setPosition(Point(0, h / 2 + 0.1f * title->getContentSize().height));
        container_->addChild(title, 3);
        if (engine::Sprite* left = engine::Sprite::createWithSpriteFrameName("popUpStarsLeft.png")) {
            // For a title 210 wide and a star picture 40 wide, the left one is centred at -105 -
            // 14 = -119 and the right one, with its factor of 0.4, at 105 + 16 = 121.
            left->setPosition(Point(-tw / 2 - 0.35f * left->getContentSize().width, h / 2 + 0.1f * th));
            container_->addChild(left, 2);
        }
        if (engine::Sprite* right = engine::Sprite::createWithSpriteFrameName("popUpStarsRight.png")) {
            right->setPosition(Point(tw / 2 + 0.4f * right->getContentSize().width, h / 2 + 0.1f * th));
            container_->addChild(right, 2);
        }
    }

    // A null title means no action button; setButton can supply one later.
    if (buttonTitle) {
        button_ = createDefaultButton(buttonTitle, buttonSize, buttonFont, engine::handler(&PopUpLayer::buttonTapped),
                                      buttonFontSize);
        if (!button_) {
            ok = false;
            return;
        }
        // Low in the box: at height 504 this is 176.4 below the middle.
        button_->setPosition(Point(0, -0.35f * h));
        buttonLayer_->addChild(button_);
    }
    // Content shares the layer with the buttons, so cleanupScreen removes them together.
    if (content) buttonLayer_->addChild(content);
}

Scale9Button* PopUpLayer::createDefaultButton(const char* title, const Size& size, const char* font,
                                              engine::ControlHandler action, float fontSize) {
    const float s = PositionUtils::getResolutionScale();
    // Falls back to the standard size when both sides are 0; a size with a single zero side is
    // used as it is.
    const Size buttonSize = (size.width == 0 && size.height == 0) ? Size(161 * s, 51 * s) : size;
    if (font)
        return Scale9Button::create(title, font, "yellowButton.png", "yellowButtonPressed.png", buttonSize, this,
                                    action, false, 15 * s);
    // The outline is a tenth of the font size, 2.5 for 25. The font size matters in this branch
    // alone; with a named font it is not passed on.
    LabelWithStroke* label =
        LabelWithStroke::create(engine::Color3B::WHITE, Point(0, 0), fontSize / 10, engine::Color3B(185, 95, 37), title,
                                assets::kGroboldFont, fontSize);
    if (!label) return nullptr;
    return Scale9Button::create(label, "yellowButton.png", "yellowButtonPressed.png", buttonSize, this, action, false,
                                15 * s);
}

engine::Node* PopUpLayer::addContentFromCCB(const std::string& path, int zOrder, int tag) {
    engine::Node* content = SceneUtils::loadNodeFromCCB(path);
    // Null tells the caller that nothing was added. Controls inside loaded content need no
    // registration, because touchBegan searches everything below the container.
    if (!content || !buttonLayer_) return nullptr;
    buttonLayer_->addChild(content, zOrder, tag);
    return content;
}

// --- Showing and closing ---

void PopUpLayer::show(engine::Node* parent, _PopUpZOrderPriority priority) {
    if (!parent) return;
    // Starts from nothing so the box can spring open: 1.1, 0.95, 1.02, then 1.0, over 0.65 s. The
    // dimmed background is not scaled and appears at full size at once.
    container_->setScale(0);
    // Stored before the pop-up enters the scene: the touch registration on entering uses it.
    priority_ = priority;
    parent->addChild(this, priority);
    container_->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.15f, 1.1f), engine::ScaleTo::create(0.15f, 0.95f),
                                 engine::ScaleTo::create(0.15f, 1.02f), engine::ScaleTo::create(0.2f, 1.0f), nullptr));
}

// Shared ending of both close methods. The pop-up stays in the scene for the 0.35 s of shrinking,
// and the given handler must then remove it.
void PopUpLayer::runCloseAnimation(engine::CallFuncHandler then) {
    GameManager::getInstance()->playEffect(kCloseSound, false);
    // Drops the dimming at once, so no dark rectangle shrinks along with the box.
    setOpacity(0);
    runAction(engine::Sequence::create(engine::ScaleTo::create(0.15f, 1.1f), engine::ScaleTo::create(0.2f, 0),
                                       engine::Hide::create(), engine::CallFunc::create(this, then), nullptr));
}

// Asks for the animated close; the delegate hears of it from closed(), after the animation, and
// not during this call.
void PopUpLayer::close() { runCloseAnimation(engine::handler(&PopUpLayer::closed)); }

void PopUpLayer::closeWithoutDelegate() { runCloseAnimation(engine::handler(&PopUpLayer::removedWithoutDelegate)); }

void PopUpLayer::closed() {
    // The parent may hold the last reference: stay alive until the delegate has been told.
    engine::KeepAlive guard(this);
    // Removal comes before the report, so the delegate receives a pop-up that has already left its
    // parent.
    removeFromParentAndCleanup(true);
    if (delegate_) delegate_->closeButtonPressed(this);
}

// Same removal as closed(), but the delegate is not told.
void PopUpLayer::removedWithoutDelegate() {
    engine::KeepAlive guard(this);
    removeFromParentAndCleanup(true);
}

void PopUpLayer::buttonPressed() {
    // With a delegate the pop-up stays open, and the delegate decides whether to close it. Without
    // one it is removed at once, with no closing animation or sound.
    if (delegate_) {
        // The delegate may remove the pop-up during the call, so a reference is held until it
        // returns.
        engine::KeepAlive guard(this);
        delegate_->buttonPressed(this);
        return;
    }
    engine::KeepAlive guard(this);
    removeFromParentAndCleanup(true);
}

void PopUpLayer::button2Pressed() {
    // Unlike the first button, the second does nothing when there is no delegate.
    if (!delegate_) return;
    engine::KeepAlive guard(this);
    delegate_->button2Pressed(this);
}

void PopUpLayer::closeButtonTapped(engine::Object*) { close(); }
void PopUpLayer::buttonTapped(engine::Object*, unsigned) { buttonPressed(); }
void PopUpLayer::button2Tapped(engine::Object*, unsigned) { button2Pressed(); }

// --- Buttons and placement ---

void PopUpLayer::setButton(Scale9Button* b) {
    // Null is ignored, so this cannot be used to take the button away.
    if (!b) return;
    if (button_) button_->removeFromParentAndCleanup(true);
    button_ = b;
    // Connects the new button to the same handler as a default one. Its position is left alone, so
    // the caller sets it, for instance with setButtonPos. The button must not have a parent yet.
    b->addTargetWithActionForControlEvents(this, engine::handler(&PopUpLayer::buttonTapped),
                                           engine::ControlEvent::TouchUpInside);
    buttonLayer_->addChild(b);
}

void PopUpLayer::setButton2(Scale9Button* b) {
    if (!b) return;
    // The earlier second button is taken out first, so at most one button set here is on the
    // layer.
    if (button2_) button2_->removeFromParentAndCleanup(true);
    button2_ = b;
    b->addTargetWithActionForControlEvents(this, engine::handler(&PopUpLayer::button2Tapped),
                                           engine::ControlEvent::TouchUpInside);
    buttonLayer_->addChild(b);
}

void PopUpLayer::setButtonPos(const Point& position) {
    if (button_) button_->setPosition(position);
}

void PopUpLayer::cleanupScreen() {
    // Empties the content and action buttons; the box, title and close button hang on the
    // container and stay.
    if (buttonLayer_) buttonLayer_->removeAllChildrenWithCleanup(true);
}

Size PopUpLayer::getPopUpPreferredSize() const {
    if (!container_) return Size();
    // Read from the box itself, so it reflects the present size; a zero size means there is no
    // box.
    auto* box = dynamic_cast<engine::Scale9Sprite*>(container_->getChildByTag(kBoxTag));
    return box ? box->getPreferredSize() : Size();
}

void PopUpLayer::setPositionPercentage(const Point& percent) {
    if (container_)
        PositionUtils::setNodeRelativeToScreenResolution(container_, percent.x, percent.y, getContentSize());
}

Point PopUpLayer::getPositionPercentage() const {
    const Size size = getContentSize();
    // Avoids dividing by a zero size. Otherwise this reverses setPositionPercentage: in a 1000 x
    // 600 layer, a container at (500, 276) gives (50, 46).
    if (!container_ || size.width == 0 || size.height == 0) return Point();
    const Point p = container_->getPosition();
    return Point(p.x * 100 / size.width, p.y * 100 / size.height);
}

Point PopUpLayer::convertPointRelativeToPopUp(const Point& point) const {
    // Takes a point in the layer's coordinates and measures it from the middle of the box: with
    // the container at (500, 276), (520, 300) becomes (20, 24). The container's scale is not
    // considered, so the result fits a pop-up at full size.
    return container_ ? point - container_->getPosition() : point;
}

engine::Array* PopUpLayer::getAllChildren(engine::Node* node) {
    // The node itself is not in the list, and a null node gives an empty list rather than null.
    engine::Array* all = engine::Array::create();
    if (node) appendDescendants(node, all);
    return all;
}

// --- Touches ---

engine::Array* PopUpLayer::getTouchControls(long touchId) const {
    // Null before initialisation has finished, and also for a touch that no control accepted.
    if (!touchMap_) return nullptr;
    return static_cast<engine::Array*>(touchMap_->objectForKey(std::to_string(touchId)));
}

void PopUpLayer::registerWithTouchDispatcher() {
    // Subtracting means a higher pop-up priority gives a lower handler number, which puts it ahead
    // of pop-ups with a lower priority. The last argument makes the layer swallow the touches it
    // claims.
    engine::Director::getInstance()->getTouchDispatcher()->addHandler(this, kBaseTouchPriority - priority_, true);
}

bool PopUpLayer::touchBegan(engine::Touch* touch, engine::Event* event) {
    // This method returns true on each path, so nothing behind the pop-up gets the touch, even
    // when no control inside wants it.
    if (!container_ || !touchMap_) return true;
    engine::KeepAlive guard(this);
    const std::string key = touchKey(touch);
    // A control may change the tree while handling the touch, so the loop runs over a retained
    // copy of the nodes.
    for (const auto& node : engine::retainedSnapshot<engine::Node>(getAllChildren(container_))) {
        engine::Layer* control = touchControl(node);
        // The search goes on after a control accepts: a menu inside a scroll view and the scroll
        // view itself can both follow the same touch.
        if (!control || !control->isTouchEnabled() || !control->touchBegan(touch, event)) continue;
        auto* list = static_cast<engine::Array*>(touchMap_->objectForKey(key));
        // The list is made at the first acceptance, so a touch nobody wants leaves no entry.
        if (!list) {
            list = engine::Array::create();
            touchMap_->setObject(list, key);
        }
        list->addObject(control);
    }
    return true;
}

void PopUpLayer::touchMoved(engine::Touch* touch, engine::Event* event) {
    if (!touchMap_) return;
    engine::KeepAlive guard(this);
    auto* list = static_cast<engine::Array*>(touchMap_->objectForKey(touchKey(touch)));
    // Whether a control takes touches is checked again at each stage, as it may have been disabled
    // since the touch began.
    for (const auto& control : engine::retainedSnapshot<engine::Layer>(list))
        if (control->isTouchEnabled()) control->touchMoved(touch, event);
}

void PopUpLayer::touchEnded(engine::Touch* touch, engine::Event* event) {
    if (!touchMap_) return;
    engine::KeepAlive guard(this);
    const std::string key = touchKey(touch);
    auto* list = static_cast<engine::Array*>(touchMap_->objectForKey(key));
    if (!list || list->count() == 0) return;
    // Handlers run from here may close the pop-up or alter the list, so the controls are copied
    // and retained first.
    const auto controls = engine::retainedSnapshot<engine::Layer>(list);
    for (const auto& control : controls)
        if (control->isTouchEnabled()) control->touchEnded(touch, event);
    // Checked again because handlers have run in between. The entry goes after they finish, so
    // that a later touch with the same id does not inherit these controls.
    if (touchMap_) touchMap_->removeObjectForKey(key);
}

// A cancel reaches every control of the touch that still takes touches, so none is left
// tracking a touch that will never end (a tracking menu refuses every later touch).
void PopUpLayer::touchCancelled(engine::Touch* touch, engine::Event* event) {
    if (!touchMap_) return;
    engine::KeepAlive guard(this);
    const std::string key = touchKey(touch);
    auto* list = static_cast<engine::Array*>(touchMap_->objectForKey(key));
    if (!list) return;
    const auto controls = engine::retainedSnapshot<engine::Layer>(list);
    for (const auto& control : controls)
        if (control->isTouchEnabled()) control->touchCancelled(touch, event);
    // Forgets the touch just as touchEnded does; a leftover entry would send a later touch with
    // this id to the old controls.
    if (touchMap_) touchMap_->removeObjectForKey(key);
}
