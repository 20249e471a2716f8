/*
 * Builds message pop-ups with one or two buttons whose sizes follow their texts. The string
 * overloads make a stroked label and pass it to the label overloads, which wrap it in a content
 * layer, work out the box and initialise PopUpLayer. A single button is left to PopUpLayer, which
 * receives its title and size; a pair is created here and handed over through setButton and
 * setButton2. UpdatePopUp extends the one-button form and decorates the finished button layer.
 */
#include "UI/DialogBox.h"

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/PositionUtils.h"
#include "UI/LabelWithStroke.h"
#include "UI/Scale9Button.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

using engine::Point;
using engine::Size;

namespace {

constexpr float kButtonFontSize = 17;
constexpr float kButtonHeight = 45;

std::string textOf(engine::Node* node) {
    // The protocol covers the different kinds of label; another node, or null, gives an empty
    // string.
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(node)) return label->getString();
    return "";
}

std::string buttonTitleOf(Scale9Button* button) {
    return button ? textOf(button->getTitleLabelForState(engine::ControlState::Normal)) : "";
}

}  // namespace

engine::Label* DialogBox::createMessageLabel(const char* text) {
    // A null text becomes a null label, which the label overloads of initWithInfo reject.
    if (!text) return nullptr;
    return LabelWithStroke::create(engine::Color3B(0, 0, 0), Point(0, 0), 2, engine::Color3B(255, 255, 255), text,
                                   assets::kGroboldFont, 24);
}

float DialogBox::titleWidth(const char* title) {
    // A throwaway label in the buttons' font size is made just to measure the title.
    engine::Label* label = engine::Label::create(title, assets::kGroboldFont, kButtonFontSize);
    return label ? label->getContentSize().width : 0;
}

DialogBox* DialogBox::create(const char* text, const char* buttonTitle, PopUpDelegate* delegate, float closeScale) {
    // initWithInfo is overloaded, so a lambda makes the call and the argument types pick the
    // version; a bare member pointer would be ambiguous.
    return created(new DialogBox(),
                   [&](DialogBox* dialog) { return dialog->initWithInfo(text, buttonTitle, delegate, closeScale); });
}

DialogBox* DialogBox::create(engine::Label* label, const char* buttonTitle, PopUpDelegate* delegate, float closeScale) {
    return created(new DialogBox(),
                   [&](DialogBox* dialog) { return dialog->initWithInfo(label, buttonTitle, delegate, closeScale); });
}

DialogBox* DialogBox::createWith2Button(const char* text, const char* button1Title, const char* button2Title,
                                        PopUpDelegate* delegate, float closeScale, bool pinkSecond) {
    return created(new DialogBox(), [&](DialogBox* dialog) {
        return dialog->initWithInfo(text, button1Title, button2Title, delegate, closeScale, pinkSecond);
    });
}

DialogBox* DialogBox::createWith2Button(engine::Label* label, const char* button1Title, const char* button2Title,
                                        PopUpDelegate* delegate, float closeScale, bool pinkSecond) {
    return created(new DialogBox(), [&](DialogBox* dialog) {
        return dialog->initWithInfo(label, button1Title, button2Title, delegate, closeScale, pinkSecond);
    });
}

bool DialogBox::initWithInfo(const char* text, const char* buttonTitle, PopUpDelegate* delegate, float closeScale) {
    return initWithInfo(createMessageLabel(text), buttonTitle, delegate, closeScale);
}

bool DialogBox::initWithInfo(const char* text, const char* button1Title, const char* button2Title,
                             PopUpDelegate* delegate, float closeScale, bool pinkSecond) {
    return initWithInfo(createMessageLabel(text), button1Title, button2Title, delegate, closeScale, pinkSecond);
}

engine::Layer* DialogBox::contentFor(engine::Label* label, Size& box) {
    const Size text = label->getContentSize();
    // A text of 200 by 60 gives a box of 300 by 180, which leaves 50 free on each side.
    box = Size(text.width + 100, text.height + 120);
    engine::Layer* content = engine::Layer::create();
    if (!content) return nullptr;
    // Raised above the centre because the buttons take up the lower part of the box.
    label->setPosition(Point(0, 15));
    content->addChild(label);
    return content;
}

bool DialogBox::initWithInfo(engine::Label* label, const char* buttonTitle, PopUpDelegate* delegate, float closeScale) {
    // The title's width sizes the button, so a dialog without one cannot be built.
    if (!label || !buttonTitle) return false;
    Size box;
    engine::Layer* content = contentFor(label, box);
    if (!content) return false;
    // A title 80 wide gives a button 130 wide, with 25 to spare on each side.
    const Size buttonSize(titleWidth(buttonTitle) + 50, kButtonHeight);
    if (!PopUpLayer::initWithInfo(delegate, engine::Rect(50, 50, box.width, box.height), nullptr, 0, content, nullptr,
                                  nullptr, closeScale, buttonTitle, nullptr, buttonSize, true, false, kButtonFontSize,
                                  true))
        return false;
    // Measured from the box centre. In a box 180 high the button's centre is at 37.5 - 90 = -52.5
    // and its lower edge at -75, which is 15 above the bottom; that margin is the same for every
    // height.
    setButtonPos(Point(0, 37.5f - box.height / 2));
    return true;
}

bool DialogBox::initWithInfo(engine::Label* label, const char* button1Title, const char* button2Title,
                             PopUpDelegate* delegate, float closeScale, bool pinkSecond) {
    if (!label || !button1Title || !button2Title) return false;
    Size box;
    engine::Layer* content = contentFor(label, box);
    if (!content) return false;
    // No button title is passed, because both buttons are built below with widths and positions of
    // their own.
    if (!PopUpLayer::initWithInfo(delegate, engine::Rect(50, 50, box.width, box.height), nullptr, 0, content, nullptr,
                                  nullptr, closeScale, nullptr, nullptr, Size(), true, false, kButtonFontSize, true))
        return false;
    const float w1 = titleWidth(button1Title), w2 = titleWidth(button2Title);
    const float y = 37.5f - box.height / 2;

    Scale9Button* first =
        YellowButton::create(button1Title, kButtonFontSize, Size(w1 + 50, kButtonHeight), nullptr, nullptr, false);
    const Size secondSize(w2 + 50, kButtonHeight);
    // The casts give both branches one type, which the conditional operator needs for two
    // different button classes.
    Scale9Button* second = pinkSecond ? static_cast<Scale9Button*>(PinkButton::create(button2Title, kButtonFontSize,
                                                                                      secondSize, nullptr, nullptr))
                                      : static_cast<Scale9Button*>(GreyButton::create(button2Title, kButtonFontSize,
                                                                                      secondSize, nullptr, nullptr));
    if (!first || !second) return false;
    // Each button is shifted by the other's width, which centres the pair with a gap of 25. For w1
    // = 100 and w2 = 60 the buttons are 150 and 110 wide with centres at -67.5 and 87.5, so they
    // span -142.5 to 7.5 and 32.5 to 142.5.
    first->setPosition(Point(-(w2 + 75) / 2, y));
    setButton(first);
    second->setPosition(Point((w1 + 75) / 2, y));
    setButton2(second);
    return true;
}

std::string DialogBox::getMessage() const {
    if (!buttonLayer_) return "";
    // The content is the layer in the button layer that holds the message label.
    engine::Array* children = buttonLayer_->getChildren();
    // The message is read back from the node tree and not from a stored copy, so it follows later
    // changes to the label.
    for (unsigned i = 0; i < children->count(); ++i) {
        auto* content = dynamic_cast<engine::Layer*>(static_cast<engine::Node*>(children->objectAtIndex(i)));
        // A control can be a layer as well; without this test a button's title might be returned
        // as the message.
        if (!content || dynamic_cast<engine::Control*>(content)) continue;
        engine::Array* inside = content->getChildren();
        for (unsigned j = 0; j < inside->count(); ++j)
            if (dynamic_cast<engine::LabelProtocol*>(static_cast<engine::Node*>(inside->objectAtIndex(j))))
                return textOf(static_cast<engine::Node*>(inside->objectAtIndex(j)));
    }
    return "";
}

std::string DialogBox::getButtonTitle() const { return buttonTitleOf(button_); }
std::string DialogBox::getButton2Title() const { return buttonTitleOf(button2_); }

// --- Update prompt ---

UpdatePopUp* UpdatePopUp::create(const char* text, const char* buttonTitle, PopUpDelegate* delegate, float closeScale) {
    return created(new UpdatePopUp(),
                   [&](UpdatePopUp* popUp) { return popUp->initWithInfo(text, buttonTitle, delegate, closeScale); });
}

bool UpdatePopUp::initWithInfo(const char* text, const char* buttonTitle, PopUpDelegate* delegate, float closeScale) {
    // The base comes first because the decorations need its box size and button layer. Each
    // picture is optional: a missing frame is left out and the prompt is still built.
    if (!DialogBox::initWithInfo(text, buttonTitle, delegate, closeScale)) return false;
    const float s = PositionUtils::getResolutionScale();
    const Size box = getPopUpPreferredSize();
    const float w = box.width, h = box.height;

    // The hostess stands on the box's left edge; the stars sit just right of her.
    float hostessRight = -w / 2;
    if (engine::Sprite* hostess = engine::Sprite::createWithSpriteFrameName("hostess2.png")) {
        hostess->setFlipX(true);
        hostess->setPosition(Point(-w / 2, 0));
        buttonLayer_->addChild(hostess, 0, kHostessTag);
        // In a box 400 wide a hostess 120 wide has her right edge at -200 + 60 = -140, and stars
        // 60 wide are then centred at -110. Without her, the stars start from the box's left edge.
        hostessRight = hostess->getPositionX() + hostess->getContentSize().width / 2;
    }
    if (engine::Sprite* stars = engine::Sprite::createWithSpriteFrameName("popUpStarsLeft.png")) {
        stars->setPosition(Point(hostessRight + stars->getContentSize().width / 2, h / 2));
        buttonLayer_->addChild(stars, 0, kStarsTag);
    }
    if (engine::Sprite* toss = engine::Sprite::createWithSpriteFrameName("pop.png")) {
        toss->setRotation(-60);
        // Set in from the lower right corner: a box of 400 by 200 at scale 1 puts it at (120,
        // -75).
        toss->setPosition(Point(w / 2 - 80 * s, 25 * s - h / 2));
        // The negative order keeps it behind the hostess and the stars, which are at 0.
        buttonLayer_->addChild(toss, -1, kPaperTossTag);
    }
    return true;
}
