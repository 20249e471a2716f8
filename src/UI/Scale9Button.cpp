/*
 * Builds push buttons from a title label and two stretchable backgrounds, one for the normal and
 * one for the highlighted state. Both general create() functions end in initWithLabel(), the text
 * version after making a bitmap label first. The grey, pink and yellow buttons reach it through
 * initPreset(), which adds a white label with an outline in the preset's colour. A missing label
 * or background makes initialisation fail, while a missing target or action only leaves the button
 * without a callback.
 */
#include "UI/Scale9Button.h"

#include <cmath>

#include "App/AssetPaths.h"
#include "App/SpriteUtils.h"
#include "UI/LabelWithStroke.h"

#include "App/Create.h"
#include "engine/BitmapLabel.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrame.h"

using engine::Color3B;

namespace {

// Inset 0 builds the sprite straight from the frame name, and other insets go through SpriteUtils.
// The result is null for a null frame and stays null when the helper sets no sprite, so the caller
// has to check it.
engine::Scale9Sprite* background(const char* frame, float inset) {
    if (!frame) return nullptr;
    if (inset == 0) return engine::Scale9Sprite::createWithSpriteFrameName(frame);
    engine::Scale9Sprite* sprite = nullptr;
    SpriteUtils::getScale9SpriteWithInset(frame, inset, sprite, true);
    return sprite;
}

// The look of one preset: the frame names of its two backgrounds and the colour of the title's
// outline.
struct Preset {
    const char* normal;
    const char* pressed;
    Color3B outline;
};

const Preset kGrey{"greyButton.png", "greyButtonPressed.png", Color3B(146, 141, 143)};
const Preset kPink{"pinkButton.png", "pinkButtonPressed.png", Color3B(189, 74, 124)};
const Preset kYellow{"yellowButton.png", "yellowButtonPressed.png", Color3B(185, 95, 37)};
const Preset kYellowSmall{"yellowButtonSmall.png", "yellowButtonPressedSmall.png", Color3B(185, 95, 37)};

// Presets fire on touch-up-inside and use inset 0, so background() takes its direct path by frame
// name. A null title becomes an empty one, which still gives the button a label that
// setTitleLabel() can fill later.
bool initPreset(Scale9Button* button, const Preset& preset, int outline, const char* title, float fontSize,
                const engine::Size& size, engine::Object* target, engine::ControlHandler action) {
    LabelWithStroke* label =
        LabelWithStroke::create(Color3B::WHITE, engine::Point(0, 0), static_cast<float>(outline), preset.outline,
                                title ? title : "", assets::kGroboldFont, fontSize);
    if (!label) return false;
    return button->initWithLabel(label, preset.normal, preset.pressed, size, target, action, false, 0);
}

// Changes the text of the existing label, so font, colour and outline stay as they were. A button
// whose normal title is not a LabelWithStroke is left alone.
void setPresetTitle(Scale9Button* button, const char* text) {
    if (auto* label = dynamic_cast<LabelWithStroke*>(button->getTitleLabelForState(engine::ControlState::Normal)))
        label->setLabelString(text);
}

}  // namespace

int presetOutlineSize(float fontSize) { return static_cast<int>(std::trunc((fontSize + 9) / 10)); }

Scale9Button* Scale9Button::create(const char* title, const char* fontFile, const char* normalFrame,
                                   const char* pressedFrame, const engine::Size& size, engine::Object* target,
                                   engine::ControlHandler action, bool onTouchDown, float inset) {
    return created(new Scale9Button(), &Scale9Button::initWithBMLabel, title, fontFile, normalFrame, pressedFrame, size,
                   target, action, onTouchDown, inset);
}

Scale9Button* Scale9Button::create(engine::Node* label, const char* normalFrame, const char* pressedFrame,
                                   const engine::Size& size, engine::Object* target, engine::ControlHandler action,
                                   bool onTouchDown, float inset) {
    return created(new Scale9Button(), &Scale9Button::initWithLabel, label, normalFrame, pressedFrame, size, target,
                   action, onTouchDown, inset);
}

bool Scale9Button::initWithBMLabel(const char* title, const char* fontFile, const char* normalFrame,
                                   const char* pressedFrame, const engine::Size& size, engine::Object* target,
                                   engine::ControlHandler action, bool onTouchDown, float inset) {
    // Both strings are needed to make the label, so a null one fails here before BitmapLabel is
    // called.
    if (!title || !fontFile) return false;
    engine::BitmapLabel* label = engine::BitmapLabel::create(title, fontFile, 0, engine::TextAlignment::Center);
    return label && initWithLabel(label, normalFrame, pressedFrame, size, target, action, onTouchDown, inset);
}

// The shared end of every creation path. The label and the normal background go in through the
// base initialiser, which must succeed before the highlighted background, size and action are set.
// A null frame name for either state makes the whole call fail, because background() then returns
// null.
bool Scale9Button::initWithLabel(engine::Node* label, const char* normalFrame, const char* pressedFrame,
                                 const engine::Size& size, engine::Object* target, engine::ControlHandler action,
                                 bool onTouchDown, float inset) {
    engine::Scale9Sprite* normal = background(normalFrame, inset);
    engine::Scale9Sprite* pressed = background(pressedFrame, inset);
    if (!label || !normal || !pressed) return false;
    if (!initWithLabelAndBackgroundSprite(label, normal)) return false;
    setBackgroundSpriteForState(pressed, engine::ControlState::Highlighted);
    // A press shows as the other background and a shifted label, with the zoom switched off.
    setZoomOnTouchDown(false);
    setShiftLabelOnTouchDown(true);
    setPreferredSize(size);
    addTargetWithAction(target, action, onTouchDown);
    return true;
}

// Binds the action to a single event, touch-down or touch-up-inside. With a null target or action
// nothing is bound, so a button can be created first and given its action later.
void Scale9Button::addTargetWithAction(engine::Object* target, engine::ControlHandler action, bool onTouchDown) {
    if (!target || !action) return;
    addTargetWithActionForControlEvents(
        target, action, onTouchDown ? engine::ControlEvent::TouchDown : engine::ControlEvent::TouchUpInside);
}

// --- Presets ---

GreyButton::GreyButton() { commonSheet_.hold(assets::kCommonSheet); }

GreyButton* GreyButton::create(const char* title, float fontSize, const engine::Size& size, engine::Object* target,
                               engine::ControlHandler action) {
    return created(new GreyButton(),
                   [&](GreyButton* button) { return button->init(title, fontSize, size, target, action); });
}

bool GreyButton::init(const char* title, float fontSize, const engine::Size& size, engine::Object* target,
                      engine::ControlHandler action) {
    return initPreset(this, kGrey, presetOutlineSize(fontSize), title, fontSize, size, target, action);
}

void GreyButton::setTitleLabel(const char* text) { setPresetTitle(this, text); }

// The sheet is held from the constructor on, so before init() looks up the background frames by
// name.
PinkButton::PinkButton() { commonSheet_.hold(assets::kCommonSheet); }

PinkButton* PinkButton::create(const char* title, float fontSize, const engine::Size& size, engine::Object* target,
                               engine::ControlHandler action) {
    return created(new PinkButton(),
                   [&](PinkButton* button) { return button->init(title, fontSize, size, target, action); });
}

bool PinkButton::init(const char* title, float fontSize, const engine::Size& size, engine::Object* target,
                      engine::ControlHandler action) {
    return initPreset(this, kPink, presetOutlineSize(fontSize), title, fontSize, size, target, action);
}

void PinkButton::setTitleLabel(const char* text) { setPresetTitle(this, text); }

YellowButton::YellowButton() { commonSheet_.hold(assets::kCommonSheet); }

YellowButton* YellowButton::create(const char* title, float fontSize, const engine::Size& size, engine::Object* target,
                                   engine::ControlHandler action, bool small) {
    return created(new YellowButton(),
                   [&](YellowButton* button) { return button->init(title, fontSize, size, target, action, small); });
}

bool YellowButton::init(const char* title, float fontSize, const engine::Size& size, engine::Object* target,
                        engine::ControlHandler action, bool small) {
    // The small variant has its own frames and a fixed outline of 1 whatever the font size: at
    // size 25 the normal button gets 3, the small one 1. Both share the same outline colour.
    return initPreset(this, small ? kYellowSmall : kYellow, small ? 1 : presetOutlineSize(fontSize), title, fontSize,
                      size, target, action);
}

void YellowButton::setTitleLabel(const char* text) { setPresetTitle(this, text); }
