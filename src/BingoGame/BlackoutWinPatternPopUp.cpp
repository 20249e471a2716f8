/*
 * Builds the blackout announcement by setting up the base pop-up frame first, then loading the
 * layout document into it. A failure at either step makes creation fail.
 */
#include "BingoGame/BlackoutWinPatternPopUp.h"

#include "App/Create.h"
#include "BingoGame/BlackoutWinPatternContent.h"

using engine::Size;

BlackoutWinPatternPopUp::~BlackoutWinPatternPopUp() { removeAllChildrenWithCleanup(true); }

BlackoutWinPatternPopUp* BlackoutWinPatternPopUp::create(PopUpDelegate* delegate) {
    return created(new BlackoutWinPatternPopUp(),
                   [&](BlackoutWinPatternPopUp* popUp) { return popUp->initWithInfo(delegate); });
}

bool BlackoutWinPatternPopUp::initWithInfo(PopUpDelegate* delegate) {
    if (!PopUpLayer::initWithInfo(delegate, engine::Rect(50, 46, 460, 287), nullptr, "BLACKOUT EVENT", 1, nullptr,
                                  Size(0, 0), true, 25, true))
        return false;
    engine::Node* content = addContentFromCCB("BingoGame/BlackoutWinPatternContent.ccbi", 2, kContentTag);
    if (!content) return false;
    // The back pointer is set only when the root node has the expected class; any other node is
    // still shown.
    if (auto* blackout = dynamic_cast<BlackoutWinPatternContent*>(content)) blackout->setContainerPopUp(this);
    return true;
}
