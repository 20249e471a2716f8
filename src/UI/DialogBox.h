#pragma once

#include <string>

#include "UI/PopUpLayer.h"

namespace engine {
class Label;
}

// The message pop-up: an outlined text (black, white 2-point outline, 24-point
// "fonts/grobold.ttf") in a box 100 points wider and 120 points taller than the text, the text
// 15 points above the box centre, with one yellow button or two buttons side by side (25 points
// apart, the pair centred), a dimmed backdrop and an optional close button. The first button
// reports buttonPressed to the delegate, the second button2Pressed; the dialog closes only when
// its delegate closes it. Button titles must be given (their widths size the buttons).
class DialogBox : public PopUpLayer {
public:
    static DialogBox* create(const char* text, const char* buttonTitle, PopUpDelegate* delegate, float closeScale);
    static DialogBox* create(engine::Label* label, const char* buttonTitle, PopUpDelegate* delegate, float closeScale);
    // The second button is pink with `pinkSecond`, grey without.
    static DialogBox* createWith2Button(const char* text, const char* button1Title, const char* button2Title,
                                        PopUpDelegate* delegate, float closeScale, bool pinkSecond);
    static DialogBox* createWith2Button(engine::Label* label, const char* button1Title, const char* button2Title,
                                        PopUpDelegate* delegate, float closeScale, bool pinkSecond);

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(const char* text, const char* buttonTitle, PopUpDelegate* delegate, float closeScale);
    virtual bool initWithInfo(engine::Label* label, const char* buttonTitle, PopUpDelegate* delegate, float closeScale);
    virtual bool initWithInfo(const char* text, const char* button1Title, const char* button2Title,
                              PopUpDelegate* delegate, float closeScale, bool pinkSecond);
    virtual bool initWithInfo(engine::Label* label, const char* button1Title, const char* button2Title,
                              PopUpDelegate* delegate, float closeScale, bool pinkSecond);

    // What a player reads: the message and the button titles ("" where there is none).
    std::string getMessage() const;
    std::string getButtonTitle() const;
    std::string getButton2Title() const;

    // The outlined message label made from a text; null for a null text.
    static engine::Label* createMessageLabel(const char* text);
    // The width of a button title as a plain 17-point "fonts/grobold.ttf" label.
    static float titleWidth(const char* title);

protected:
    DialogBox() = default;

private:
    // The content layer holding the label; the box size W x H follows the label.
    engine::Layer* contentFor(engine::Label* label, engine::Size& box);
};

// The application-update prompt: a one-button dialog dressed with the hostess on the box's left
// edge, a star decoration just right of her on the upper edge and the paper toss behind the
// button near the lower right corner. A decoration whose frame is missing is left out.
class UpdatePopUp : public DialogBox {
public:
    static UpdatePopUp* create(const char* text, const char* buttonTitle, PopUpDelegate* delegate, float closeScale);
    using DialogBox::initWithInfo;
    bool initWithInfo(const char* text, const char* buttonTitle, PopUpDelegate* delegate, float closeScale) override;

    static constexpr int kHostessTag = 11;
    static constexpr int kStarsTag = 12;
    static constexpr int kPaperTossTag = 13;

protected:
    UpdatePopUp() = default;
};
