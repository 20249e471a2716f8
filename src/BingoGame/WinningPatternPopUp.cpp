/*
 * Builds a pop-up that shows the winning patterns as pictures grouped in panels under headings.
 * The layout lives in three tables of unscaled coordinates, and initWithInfo walks through them,
 * multiplying by the resolution scale and adding what it creates to the button layer. Boxes go in
 * at z 0, texts and pictures at z 2, so the boxes stay behind. A box, heading or picture that
 * cannot be created is skipped and the rest still appears. During the tutorial a tip is also
 * built, and onEnter starts it.
 */
#include "BingoGame/WinningPatternPopUp.h"

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/PositionUtils.h"
#include "App/SpriteUtils.h"
#include "Lobby/TutorialManager.h"
#include "UI/Button.h"
#include "UI/TipsLabel.h"
#include "engine/BitmapLabel.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrame.h"

using engine::Point;
using engine::Size;

namespace {

// Size first, then the lower left corner, since the box is anchored at (0, 0). The first panel
// runs from x -207 to -7 and its neighbour starts at 2, which leaves a gap of 9.
struct Panel {
    float w, h, x, y;
};
const Panel kPanels[] = {{200, 120, -207, -38}, {200, 120, 2, -38}, {200, 80, -207, -130}, {200, 80, 2, -130}};

// The text is a caption in kHeadings but a sprite frame name in kPatterns.
struct Placed {
    const char* text;
    float x, y;
};
const Placed kHeadings[] = {
    {"VERTICAL", -112, 78}, {"HORIZONTAL", 104, 78}, {"DIAGONAL", -112, -56}, {"FOUR CORNERS", 104, -56}};
const Placed kPatterns[] = {
    {"vertical1.png", -167, 42},   {"vertical2.png", -106, 42},  {"vertical3.png", -45, 42},
    {"vertical4.png", -167, -5},   {"vertical5.png", -106, -5},  {"horizontal1.png", 44, 42},
    {"horizontal2.png", 105, 42},  {"horizontal3.png", 166, 42}, {"horizontal4.png", 44, -5},
    {"horizontal5.png", 105, -5},  {"diagonal1.png", -147, -93}, {"diagonal2.png", -74, -93},
    {"fourCorners.png", 105, -93},
};

}  // namespace

WinningPatternPopUp::WinningPatternPopUp() : atlas_(kAtlas) {}

WinningPatternPopUp::~WinningPatternPopUp() {
    // The pictures use frames of the atlas, so the children are removed before it is unloaded.
    removeAllChildrenWithCleanup(true);
    atlas_.unload();
}

WinningPatternPopUp* WinningPatternPopUp::create(PopUpDelegate* delegate) {
    return created(new WinningPatternPopUp(),
                   [&](WinningPatternPopUp* popUp) { return popUp->initWithInfo(delegate); });
}

bool WinningPatternPopUp::initWithInfo(PopUpDelegate* delegate) {
    const float s = PositionUtils::getResolutionScale();
    // The base class builds the frame, the title and the close button, so nothing can be added
    // until it has succeeded.
    if (!PopUpLayer::initWithInfo(delegate, engine::Rect(50, 46, 460 * s, 287 * s), nullptr, "WINNING PATTERNS", 1,
                                  nullptr, Size(0, 0), true, 25, true))
        return false;
    engine::Layer* layer = getButtonLayer();

    if (engine::Label* hint =
            engine::Label::create("Tap BINGO when you complete ANY of these patterns!", "HelveticaNeue", 16 * s)) {
        hint->setColor(engine::Color3B(41, 4, 0));
        hint->setPosition(Point(0, 107 * s));
        layer->addChild(hint, 2);
    }
    for (const Panel& panel : kPanels) {
        // Starts as null because the helper returns the box through this argument, and the check
        // below relies on it.
        engine::Scale9Sprite* box = nullptr;
        SpriteUtils::getScale9SpriteWithInset(assets::kWhiteBorderBoxPicture, 10 * s, box, false);
        if (!box) continue;
        box->setAnchorPoint(Point(0, 0));
        box->setPreferredSize(Size(panel.w * s, panel.h * s));
        box->setPosition(Point(panel.x * s, panel.y * s));
        layer->addChild(box, 0);
    }
    for (const Placed& heading : kHeadings) {
        engine::BitmapLabel* label =
            engine::BitmapLabel::create(heading.text, assets::kGrobold20WhiteFont, 0, engine::TextAlignment::Center);
        if (!label) continue;
        label->setScale(0.8f);
        label->setPosition(Point(heading.x * s, heading.y * s));
        layer->addChild(label, 2);
    }
    for (const Placed& pattern : kPatterns) {
        engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(pattern.text);
        if (!picture) continue;
        picture->setPosition(Point(pattern.x * s, pattern.y * s));
        layer->addChild(picture, 2);
    }

    if (TutorialManager::getInstance()->getInTutorial()) {
        tutorialTip_ = TipsLabel::create("TAP!", kTipsDirectionRight);
        if (tutorialTip_) {
            Button* close = getCloseButton();
            // Half the button's width is taken off its x, so the arrow head touches the button's
            // left edge and not its middle. With a width of 40 the head sits 20 to the left of the
            // button's position.
            tutorialTip_->setArrowHeadPos(close->getPosition() - Point(close->getSize().width / 2, 0));
            getContainer()->addChild(tutorialTip_, 3);
        }
    }
    return true;
}

void WinningPatternPopUp::onEnter() {
    PopUpLayer::onEnter();
    // Outside the tutorial, or when the tip could not be created, the pointer is null and the
    // pop-up enters without it.
    if (tutorialTip_) tutorialTip_->show(2);
}
