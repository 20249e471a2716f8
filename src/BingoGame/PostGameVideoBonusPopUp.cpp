/*
 * Builds the bonus rewards pop-up around content loaded from a layout file and links the two.
 * initWithInfo() sets up the base layer first, then loads the content under a fixed tag and gives
 * it a pointer back; getContent() later finds it by that tag.
 */
#include "BingoGame/PostGameVideoBonusPopUp.h"

#include "App/Create.h"
#include "BingoGame/PostGameVideoBonusPopUpContent.h"
#include "UI/Button.h"

using engine::Size;

// Removes the children while this object's own members still exist, since the content points back
// to it.
PostGameVideoBonusPopUp::~PostGameVideoBonusPopUp() { removeAllChildrenWithCleanup(true); }

PostGameVideoBonusPopUp* PostGameVideoBonusPopUp::create(PopUpDelegate* delegate) {
    return created(new PostGameVideoBonusPopUp(),
                   [&](PostGameVideoBonusPopUp* popUp) { return popUp->initWithInfo(delegate); });
}

bool PostGameVideoBonusPopUp::initWithInfo(PopUpDelegate* delegate) {
    if (!PopUpLayer::initWithInfo(delegate, engine::Rect(38, 45, 350, 270), nullptr, "BONUS REWARDS", 1, nullptr,
                                  Size(0, 0), true, 25, true))
        return false;
    engine::Node* content = addContentFromCCB("BingoGame/PostGameVideoBonusPopUpContent.ccbi", 2, kContentTag);
    if (!content) return false;
    // Content of another class is accepted, but gets no link back.
    if (auto* video = dynamic_cast<PostGameVideoBonusPopUpContent*>(content)) video->setContainerPopUp(this);
    return true;
}

void PostGameVideoBonusPopUp::buttonPressed() { PopUpLayer::buttonPressed(); }

void PostGameVideoBonusPopUp::showCloseButton(bool visible) {
    if (closeButton_) closeButton_->setVisible(visible);
}

// Null before the button layer exists, or when the tagged child is missing or of another class.
PostGameVideoBonusPopUpContent* PostGameVideoBonusPopUp::getContent() const {
    return buttonLayer_ ? dynamic_cast<PostGameVideoBonusPopUpContent*>(buttonLayer_->getChildByTag(kContentTag))
                        : nullptr;
}
