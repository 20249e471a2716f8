/*
 * Builds a pop-up around content loaded from a layout document, and links the two: the pop-up
 * keeps the content, and the content points back to its pop-up.
 */
#include "Social/DiamondLowPopUp.h"

#include "App/Create.h"
#include "App/PositionUtils.h"
#include "Social/DiamondLowPopUpContent.h"
#include "UI/Button.h"

DiamondLowPopUp* DiamondLowPopUp::create(PopUpDelegate* delegate) {
    return created(new DiamondLowPopUp(), [&](DiamondLowPopUp* popUp) { return popUp->initWithInfo(delegate); });
}

DiamondLowPopUp::~DiamondLowPopUp() {
    // The content may outlive this object if something else retains it, so its back pointer is
    // cleared. content_ is null when building failed.
    if (content_) content_->setContainerPopUp(nullptr);
}

bool DiamondLowPopUp::initWithInfo(PopUpDelegate* delegate) {
    if (!PopUpLayer::initWithInfo(delegate, engine::Rect(50, 46, 300, 250), nullptr, nullptr, 1, nullptr,
                                  engine::Size(0, 0), true, 25, true))
        return false;
    engine::Node* loaded = addContentFromCCB(kContentPath, 2, kContentTag);
    content_ = dynamic_cast<DiamondLowPopUpContent*>(loaded);
    if (!content_) {
        // A root of another class is taken off again before failing.
        if (loaded) loaded->removeFromParentAndCleanup(true);
        return false;
    }
    content_->setContainerPopUp(this);
    return true;
}

void DiamondLowPopUp::showCloseButton(bool visible) {
    if (closeButton_) closeButton_->setVisible(visible);
}
