/*
 * Gives a layout-built pop-up content its behaviour. The loader asks it for the handler behind
 * "showGiftRequest", then reports the finished node, at which point the ask button is titled and
 * outlined and its container starts to pulse. Pressing the button closes the surrounding pop-up,
 * which has to be handed over through setContainerPopUp beforehand.
 */
#include "Social/DiamondLowPopUpContent.h"

#include <string>

#include "engine/ControlButton.h"
#include "engine/Label.h"

#include "App/AppLog.h"
#include "Social/DiamondLowPopUp.h"
#include "UI/AnimationHelper.h"
#include "UI/LabelWithStroke.h"

engine::MenuHandler DiamondLowPopUpContent::onResolveMenuItemSelector(engine::Object*, const char*) { return nullptr; }

engine::ControlHandler DiamondLowPopUpContent::onResolveControlSelector(engine::Object* target, const char* name) {
    // The name is tested for null first, since building a std::string from null is undefined.
    if (target == this && name && std::string(name) == "showGiftRequest")
        return engine::handler(&DiamondLowPopUpContent::showGiftRequest);
    return nullptr;
}

bool DiamondLowPopUpContent::onAssignMember(engine::Object*, const char*, engine::Node*) { return false; }

void DiamondLowPopUpContent::onNodeLoaded(engine::Node* node, engine::NodeLoader*) {
    if (node != this) return;
    engine::Node* container = getChildByTag(kContainerTag);
    if (!container) return;
    // A missing button, or a node of another type under its tag, skips only the titling; the
    // container still pulses.
    if (auto* ask = dynamic_cast<engine::ControlButton*>(container->getChildByTag(kAskButtonTag))) {
        ask->setTitleForState(kAskTitle, engine::ControlState::Normal);
        ask->setTitleForState(kAskTitle, engine::ControlState::Highlighted);
        if (auto* title = dynamic_cast<engine::Label*>(ask->getTitleLabel()))
            LabelWithStroke::addStroke(title, 2, engine::Color3B(189, 74, 124));
        ask->setShiftLabelOnTouchDown(true);
    }
    AnimationHelper::ambientScale(container, 1.05f, 0.5f);
}

void DiamondLowPopUpContent::showGiftRequest(engine::Object*, unsigned) {
    // The ask-for-diamonds pop-up belongs to the friends' screens, which this build does not
    // have yet: the request is logged and the pop-up steps aside as it would for it.
    AppLog::info("DiamondLowPopUp: no ask-for-diamonds screen to open");
    // Until setContainerPopUp has been called this is null, and the request is only logged.
    if (containerPopUp_) containerPopUp_->close();
}
