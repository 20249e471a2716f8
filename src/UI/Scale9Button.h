#pragma once

#include "engine/ControlButton.h"
#include "engine/SpriteSheetUse.h"

// A stretchable button: a nine-slice background per state (only the highlighted state has its
// own), a title label, and one action bound to touch-down or to touch-up-inside. It does not zoom
// when pressed; its title shifts a little right and down instead. It plays the control buttons'
// click sound on touch-down.
class Scale9Button : public engine::ControlButton {
public:
    // A bitmap-font title.
    static Scale9Button* create(const char* title, const char* fontFile, const char* normalFrame,
                                const char* pressedFrame, const engine::Size& size, engine::Object* target,
                                engine::ControlHandler action, bool onTouchDown, float inset);
    // Any label node as the title.
    static Scale9Button* create(engine::Node* label, const char* normalFrame, const char* pressedFrame,
                                const engine::Size& size, engine::Object* target, engine::ControlHandler action,
                                bool onTouchDown, float inset);

    using engine::ControlButton::init;
    bool initWithBMLabel(const char* title, const char* fontFile, const char* normalFrame, const char* pressedFrame,
                         const engine::Size& size, engine::Object* target, engine::ControlHandler action,
                         bool onTouchDown, float inset);
    // Backgrounds from the frames (default cap insets for an inset of 0, else the frame inset by
    // `inset` on every side); false when a frame is missing or the control cannot be made.
    bool initWithLabel(engine::Node* label, const char* normalFrame, const char* pressedFrame, const engine::Size& size,
                       engine::Object* target, engine::ControlHandler action, bool onTouchDown, float inset);

    // Binds the action to touch-down (`onTouchDown`) or touch-up-inside; nothing without both a
    // target and an action.
    void addTargetWithAction(engine::Object* target, engine::ControlHandler action, bool onTouchDown);

protected:
    // The presets' hold on the common sheet their frames come from.
    engine::SpriteSheetUse commonSheet_;
};

// The three colour presets: white "fonts/grobold.ttf" titles with an outline of the preset's
// colour, whose size is the whole part of (fontSize + 9) / 10; the action fires on touch-up-inside.
// They load the common sheet.
class GreyButton : public Scale9Button {
public:
    static GreyButton* create(const char* title, float fontSize, const engine::Size& size, engine::Object* target,
                              engine::ControlHandler action);
    using Scale9Button::init;
    bool init(const char* title, float fontSize, const engine::Size& size, engine::Object* target,
              engine::ControlHandler action);
    // Sets the normal-state title through the outlined label, rebuilding its outline.
    void setTitleLabel(const char* text);

protected:
    GreyButton();
};

class PinkButton : public Scale9Button {
public:
    static PinkButton* create(const char* title, float fontSize, const engine::Size& size, engine::Object* target,
                              engine::ControlHandler action);
    using Scale9Button::init;
    bool init(const char* title, float fontSize, const engine::Size& size, engine::Object* target,
              engine::ControlHandler action);
    void setTitleLabel(const char* text);

protected:
    PinkButton();
};

// The pop-ups' default button. The small one has its own frames and an outline of 1.
class YellowButton : public Scale9Button {
public:
    static YellowButton* create(const char* title, float fontSize, const engine::Size& size, engine::Object* target,
                                engine::ControlHandler action, bool small);
    using Scale9Button::init;
    bool init(const char* title, float fontSize, const engine::Size& size, engine::Object* target,
              engine::ControlHandler action, bool small);
    void setTitleLabel(const char* text);

protected:
    YellowButton();
};

// The outline size of a preset's title at that font size.
int presetOutlineSize(float fontSize);
