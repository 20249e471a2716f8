/*
 * A push button that keeps a title, title colour, label node and background for each of four
 * control states, with the Normal slot standing in for states that have none. Setters store their
 * value and call needsLayout, which picks the nodes for the current state, hides the others and
 * sizes the button around the title. The touch handlers drive pushed_ and highlighted_ and then
 * send the matching control event. layingOut_ keeps a layout from starting another, and
 * layoutDeferred_ gathers several changes into one.
 */
#include "engine/ControlButton.h"

#include <algorithm>

#include "CachedCast.h"
#include "engine/ClickSound.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/standin/Create.h"

namespace engine {

ControlButton* ControlButton::create() {
    auto* button = new ControlButton();
    return createAutoreleased(button, button->init());
}

ControlButton* ControlButton::create(Node* titleLabel, Scale9Sprite* background) {
    auto* button = new ControlButton();
    return createAutoreleased(button, button->initWithLabelAndBackgroundSprite(titleLabel, background));
}

ControlButton* ControlButton::create(Scale9Sprite* background) { return create(nullptr, background); }

// Makes a button without its default label and background. defaultsMissing_ records that they are
// owed, and the addDefault methods make them on demand, unless nodes were given for the Normal
// state in the meantime.
ControlButton* ControlButton::createForLayout() {
    auto* button = new ControlButton();
    if (!button->Control::init()) return createAutoreleased(button, false);
    // What create()'s empty label gives its title and title colour; the default background's
    // preferred size is the empty size the button already has.
    button->titles_[0].clear();
    // Slot 0 is marked as set (bit 0), as it would be had a label been read.
    button->titleColors_[0] = Color3B::WHITE;
    button->titleSet_ = button->titleColorSet_ = 1;
    button->defaultsMissing_ = true;
    button->needsLayout();
    return createAutoreleased(button, true);
}

// Leaves defaultsMissing_ set, since the label may still be owed; addDefaultTitleLabel is what
// clears it.
void ControlButton::addDefaultBackground() {
    if (!defaultsMissing_ || backgrounds_[0]) return;
    Scale9Sprite* background = Scale9Sprite::create();
    // The colour and opacity set so far reached create()'s background.
    if (colorSet_) background->setColor(color_);
    if (opacitySet_) background->setOpacity(opacity_);
    setBackgroundSpriteForState(background, ControlState::Normal);
}

void ControlButton::addDefaultTitleLabel() {
    if (!defaultsMissing_) return;
    // Must come before the flag is cleared, because addDefaultBackground does nothing once
    // defaultsMissing_ is false.
    addDefaultBackground();
    defaultsMissing_ = false;
    if (titleLabels_[0]) return;
    Label* label = Label::create();
    // Only the opacity is passed on: setColor reaches backgrounds alone, and a label's colour
    // comes from the title colours at layout.
    if (opacitySet_) label->setOpacity(opacity_);
    setTitleLabelForState(label, ControlState::Normal);
}

ControlButton::~ControlButton() = default;

bool ControlButton::init() { return initWithLabelAndBackgroundSprite(Label::create(), Scale9Sprite::create()); }

// The label may be null, but a null background fails before anything is set up.
bool ControlButton::initWithLabelAndBackgroundSprite(Node* titleLabel, Scale9Sprite* background) {
    if (!background || !Control::init()) return false;
    // The setters below each ask for a layout; holding the flag drops those requests, and one
    // layout runs at the end with everything in place.
    layingOut_ = true;
    if (titleLabel) {
        setTitleLabelForState(titleLabel, ControlState::Normal);
        if (auto* text = detail::cachedCast<LabelProtocol>(titleLabel)) {
            // The label's own text becomes the Normal title. Without this the first layout would
            // find no title set and overwrite the text with an empty string.
            titles_[0] = text->getString();
            titleSet_ |= 1;
        }
        if (auto* colored = detail::cachedCast<ColorOpacityProtocol>(titleLabel)) {
            // Taken over for the same reason: the layout would otherwise paint the label white.
            titleColors_[0] = colored->getColor();
            titleColorSet_ |= 1;
        }
    }
    setBackgroundSpriteForState(background, ControlState::Normal);
    preferredSize_ = background->getPreferredSize();
    layingOut_ = false;
    needsLayout();
    return true;
}

// Index into the per-state arrays, and also the bit number in titleSet_ and titleColorSet_. Any
// other value gives -1, which the setters ignore and the getters treat as Normal.
int ControlButton::slotOf(ControlState state) {
    switch (state) {
        case ControlState::Normal:
            return 0;
        case ControlState::Highlighted:
            return 1;
        case ControlState::Disabled:
            return 2;
        case ControlState::Selected:
            return 3;
    }
    return -1;
}

// Files a state's node (a title label or a background), showing it as a child; the node it
// replaces leaves the button unless another state still uses it. False when nothing changed.
template <class T>
bool ControlButton::putForState(RefPtr<T> (&nodes)[kStates], ControlState state, T* node, int z) {
    const int slot = slotOf(state);
    if (slot < 0) return false;
    if (nodes[slot]) {
        // The node already fills this slot, so the caller can skip the layout.
        if (nodes[slot] == node) return false;
        // Moving the reference out empties the slot, so the search below finds only other states'
        // uses, and keeps the node alive through removeChild.
        RefPtr<T> old = std::move(nodes[slot]);
        bool shared = false;
        for (const RefPtr<T>& e : nodes) shared = shared || e == old;
        if (!shared && old->getParent() == this) removeChild(old, true);
    }
    nodes[slot] = node;
    // One node may serve several states; it is added as a child only the first time.
    if (node->getParent() != this) addChild(node, z);
    // The layout places nodes by their centre, which relies on this anchor.
    node->setAnchorPoint(Point(0.5f, 0.5f));
    return true;
}

void ControlButton::setTitleForState(const std::string& title, ControlState state) {
    const int slot = slotOf(state);
    if (slot >= 0) {
        titles_[slot] = title;
        // The bit tells an empty title set on purpose from none at all: after setting an empty
        // title for Highlighted, that state shows no text instead of the Normal title.
        titleSet_ |= 1u << slot;
    }
    needsLayout();
}

// Falls back to Normal, then to an empty string. With titleSet_ at 1, Selected looks at bit 3
// (value 8), finds it clear and returns titles_[0].
std::string ControlButton::getTitleForState(ControlState state) const {
    int slot = slotOf(state);
    if (slot < 0 || !(titleSet_ & (1u << slot))) slot = 0;
    return titleSet_ & (1u << slot) ? titles_[slot] : std::string();
}

void ControlButton::setTitleColorForState(const Color3B& color, ControlState state) {
    const int slot = slotOf(state);
    if (slot >= 0) {
        titleColors_[slot] = color;
        titleColorSet_ |= 1u << slot;
    }
    needsLayout();
}

Color3B ControlButton::getTitleColorForState(ControlState state) const {
    int slot = slotOf(state);
    if (slot < 0 || !(titleColorSet_ & (1u << slot))) slot = 0;
    return titleColorSet_ & (1u << slot) ? titleColors_[slot] : Color3B::WHITE;
}

// Null only when neither the state nor Normal has a label.
Node* ControlButton::labelFor(ControlState state) const {
    const int slot = slotOf(state);
    if (slot >= 0 && titleLabels_[slot]) return titleLabels_[slot].get();
    return titleLabels_[0].get();
}

Scale9Sprite* ControlButton::backgroundFor(ControlState state) const {
    const int slot = slotOf(state);
    if (slot >= 0 && backgrounds_[slot]) return backgrounds_[slot].get();
    return backgrounds_[0].get();
}

Node* ControlButton::getTitleLabel() const { return labelFor(getState()); }

void ControlButton::setTitleLabelForState(Node* label, ControlState state) {
    if (label && putForState(titleLabels_, state, label, 1)) needsLayout();
}

// Gives the node the state would show, so a state without its own label returns the Normal one.
Node* ControlButton::getTitleLabelForState(ControlState state) const { return labelFor(state); }

void ControlButton::setBackgroundSpriteForState(Scale9Sprite* sprite, ControlState state) {
    if (sprite && putForState(backgrounds_, state, sprite, 0)) needsLayout();
}

Scale9Sprite* ControlButton::getBackgroundSpriteForState(ControlState state) const { return backgroundFor(state); }
Scale9Sprite* ControlButton::getBackgroundSprite() const { return backgroundFor(getState()); }

void ControlButton::setShiftLabelOnTouchDown(bool shift) {
    shiftLabel_ = shift;
    needsLayout();
}

void ControlButton::setPreferredSize(const Size& size) {
    preferredSize_ = size;
    needsLayout();
}

void ControlButton::setMargins(float horizontal, float vertical) {
    marginH_ = horizontal;
    marginV_ = vertical;
    needsLayout();
}

void ControlButton::setEnabled(bool enabled) {
    // A touch under way stops counting as a press: its later moves send no drag events, even if
    // the button is enabled again before it ends.
    if (!enabled) pushed_ = false;
    Control::setEnabled(enabled);
}

void ControlButton::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    const bool zoom = highlighted && zoomOnTouchDown_;
    // The scale is saved only on the way into the zoom, so highlighting twice does not compound
    // it: 2 becomes 2.2 and stays there. Leaving restores the saved numbers instead of dividing,
    // which could drift.
    if (zoom && !zoomed_) {
        baseScaleX_ = scaleX_;
        baseScaleY_ = scaleY_;
        setScaleX(baseScaleX_ * 1.1f);
        setScaleY(baseScaleY_ * 1.1f);
        zoomed_ = true;
    } else if (!zoom && zoomed_) {
        setScaleX(baseScaleX_);
        setScaleY(baseScaleY_);
        zoomed_ = false;
    }
    needsLayout();
}

void ControlButton::setSelected(bool selected) { Control::setSelected(selected); }

// The colour tints backgrounds only. It is also remembered for a default background made later.
void ControlButton::setColor(const Color3B& color) {
    color_ = color;
    colorSet_ = true;
    for (auto& e : backgrounds_)
        if (e) e->setColor(color);
}

// Reaches the nodes of all states, hidden ones included, so no layout is needed when the state
// changes.
void ControlButton::setOpacity(GLubyte opacity) {
    opacity_ = opacity;
    opacitySet_ = true;
    for (auto& e : backgrounds_)
        if (e) e->setOpacity(opacity);
    for (auto& e : titleLabels_)
        if (e)
            if (auto* c = dynamic_cast<ColorOpacityProtocol*>(e.get())) c->setOpacity(opacity);
}

void ControlButton::setLayoutDeferred(bool deferred) {
    layoutDeferred_ = deferred;
    // The flag is already cleared here, so this call runs the layout that was held back.
    if (!deferred && layoutPending_) needsLayout();
}

void ControlButton::needsLayout() {
    // Setters called during a layout can ask for one again; such requests are dropped, not kept as
    // pending.
    if (layingOut_) return;
    if (layoutDeferred_) {
        layoutPending_ = true;
        return;
    }
    layoutPending_ = false;
    layingOut_ = true;
    const ControlState state = getState();
    Node* label = labelFor(state);
    Scale9Sprite* background = backgroundFor(state);
    // All are hidden first and the chosen ones shown after, which also works when states share a
    // node.
    for (auto& e : titleLabels_)
        if (e) e->setVisible(false);
    for (auto& e : backgrounds_)
        if (e) e->setVisible(false);

    Size titleSize;
    if (label) {
        if (auto* text = detail::cachedCast<LabelProtocol>(label)) {
            const std::string title = getTitleForState(state);
            if (text->getString() != title) text->setString(title);
        }
        if (auto* colored = detail::cachedCast<ColorOpacityProtocol>(label))
            colored->setColor(getTitleColorForState(state));
        label->setVisible(true);
        // Measured after the title is set, so the size is that of the new text.
        const Size s = label->getContentSize();
        titleSize = Size(s.width * label->getScaleX(), s.height * label->getScaleY());
    }
    Size size = preferredSize_;
    if (label) {
        // The title with its margins can widen the button but never shrink it below the preferred
        // size. Preferred 100 x 40, title 90 x 20, margins 10 and 5: the width is max(100, 110) =
        // 110, the height max(40, 30) = 40.
        size.width = std::max(size.width, titleSize.width + 2 * marginH_);
        size.height = std::max(size.height, titleSize.height + 2 * marginV_);
    }
    setContentSize(size);
    const Point centre(size.width / 2, size.height / 2);
    if (label) {
        const bool shifted = shiftLabel_ && highlighted_;
        // For a size of 110 x 40 the pressed label moves from (55, 20) to (56.65, 18).
        label->setPosition(shifted ? Point(1.03f * size.width / 2, 0.9f * size.height / 2) : centre);
    }
    if (background) {
        background->setVisible(true);
        background->setPreferredSize(size);
        background->setPosition(centre);
    }
    layingOut_ = false;
}

bool ControlButton::touchBegan(Touch* touch, Event*) {
    if (!enabled_ || !isVisibleOnScreen() || !isTouchInside(touch)) return false;
    if (soundEnabled_) ClickSound::play();
    pushed_ = true;
    // The state changes before the event goes out, so actions see the pressed button. Sending
    // comes last in the touch handlers, as an action may remove the button.
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TouchDown);
    return true;
}

void ControlButton::touchMoved(Touch* touch, Event*) {
    // A selected button gets no drag events either; it only loses its highlight.
    if (!enabled_ || !pushed_ || selected_) {
        if (highlighted_) setHighlighted(false);
        return;
    }
    const bool inside = isTouchInside(touch);
    // highlighted_ tells where the previous move was, so comparing it with this one separates
    // entering and leaving from staying inside or outside.
    if (inside && !highlighted_) {
        setHighlighted(true);
        sendActionsForControlEvents(ControlEvent::TouchDragEnter);
    } else if (inside) {
        sendActionsForControlEvents(ControlEvent::TouchDragInside);
    } else if (highlighted_) {
        setHighlighted(false);
        sendActionsForControlEvents(ControlEvent::TouchDragExit);
    } else {
        sendActionsForControlEvents(ControlEvent::TouchDragOutside);
    }
}

void ControlButton::touchEnded(Touch* touch, Event*) {
    // Tested before the highlight goes, while a zoomed button still has its larger scale.
    const bool inside = isTouchInside(touch);
    pushed_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

// The position plays no part: a cancelled touch never counts as a release inside or outside.
void ControlButton::touchCancelled(Touch*, Event*) {
    pushed_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

}  // namespace engine
