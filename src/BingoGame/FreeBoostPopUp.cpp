/*
 * Sets up the pop-up's frame first, then its content from the layout, which gets a pointer back to
 * the pop-up before its room is loaded.
 */
#include "BingoGame/FreeBoostPopUp.h"

#include "App/Create.h"
#include "App/PositionUtils.h"
#include "BingoGame/FreeBoostContent.h"

FreeBoostPopUp* FreeBoostPopUp::create(PopUpDelegate* owner, int roomID) {
    return created(new FreeBoostPopUp(), [&](FreeBoostPopUp* popUp) { return popUp->initWithInfo(owner, roomID); });
}

bool FreeBoostPopUp::initWithInfo(PopUpDelegate* owner, int roomID) {
    const float s = PositionUtils::getResolutionScale();
    if (!PopUpLayer::initWithInfo(owner, engine::Rect(50, 46, 420 * s, 287 * s), nullptr, "FREE BOOST ROUND", 0,
                                  nullptr, engine::Size(0, 0), true, 25, true))
        return false;
    engine::Node* loaded = addContentFromCCB("BingoGame/FreeBoostContent.ccbi");
    content_ = dynamic_cast<FreeBoostContent*>(loaded);
    if (!content_) {
        // The layout loaded, but its root is not a FreeBoostContent, so it is taken out again
        // before the init fails.
        if (loaded) loaded->removeFromParentAndCleanup(true);
        return false;
    }
    content_->setContainerPopUp(this);
    content_->loadContent(roomID);
    return true;
}
