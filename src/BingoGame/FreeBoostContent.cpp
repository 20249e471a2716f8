/*
 * Runs the two choices of the free boost pop-up: play, which just closes the pop-up, and skip,
 * which asks first and then goes back to the lobby. Button handlers are looked up by name through
 * onResolveControlSelector. loadContent has to run before the player can leave, because it stores
 * the room that the lobby is opened at.
 */
#include "BingoGame/FreeBoostContent.h"

#include <cstring>

#include "App/PositionUtils.h"
#include "App/SceneUtils.h"
#include "BingoGame/FreeBoostPopUp.h"
#include "Data/RoomsData.h"
#include "Lobby/LobbyScene.h"
#include "UI/DialogBox.h"
#include "UI/LabelWithStroke.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scene.h"

namespace {

// The stroke goes on the title label, so the titles have to be set first. A null button is
// ignored, which lets loadContent pass on a failed lookup.
void dressButton(engine::ControlButton* button, const char* title, float stroke, const engine::Color3B& colour) {
    if (!button) return;
    button->setTitleForState(title, engine::ControlState::Normal);
    button->setTitleForState(title, engine::ControlState::Highlighted);
    if (auto* label = dynamic_cast<engine::Label*>(button->getTitleLabel()))
        LabelWithStroke::addStroke(label, stroke, colour);
    button->setShiftLabelOnTouchDown(true);
}

}  // namespace

// Gives null when the button group or the button is missing, or when the tagged node is not a
// control button.
engine::ControlButton* FreeBoostContent::getPlayButton() const {
    engine::Node* buttons = getChildByTag(kButtonsTag);
    return buttons ? dynamic_cast<engine::ControlButton*>(buttons->getChildByTag(kPlayButtonTag)) : nullptr;
}

engine::ControlButton* FreeBoostContent::getSkipButton() const {
    engine::Node* buttons = getChildByTag(kButtonsTag);
    return buttons ? dynamic_cast<engine::ControlButton*>(buttons->getChildByTag(kSkipButtonTag)) : nullptr;
}

void FreeBoostContent::loadContent(int roomID) {
    const float s = PositionUtils::getResolutionScale();
    roomID_ = roomID;
    dressButton(getPlayButton(), "PLAY NOW!", 3 * s, engine::Color3B(189, 74, 124));
    dressButton(getSkipButton(), "skip", 2 * s, engine::Color3B(146, 141, 143));
}

void FreeBoostContent::doPlay(engine::Object*, unsigned) {
    if (containerPopUp_) containerPopUp_->close();
}

// Nothing is lost yet: the dialog reports to this object, and leaving happens in buttonPressed.
void FreeBoostContent::doSkip(engine::Object*, unsigned) {
    DialogBox* dialog =
        DialogBox::create("You will lose your\nfree boost round if you\nleave now. You sure?", "Leave", this, 1);
    if (!dialog) return;
    dialog->setTag(kLeaveDialogTag);
    dialog->show(SceneUtils::getCurrentRunningSceneLayer(), PopUpLayer::kPopUpPriorityNormal);
}

void FreeBoostContent::doLeaveRoom() {
    // Replacing the scene or closing the pop-up may release this object, and members are still
    // read in between.
    engine::KeepAlive guard(this);
    // The lobby takes the room's place in the order, not its id, hence the conversion.
    engine::Director::getInstance()->replaceScene(LobbyScene::loadScene(true, RoomsData::getRoomOrderByID(roomID_)));
    if (containerPopUp_) containerPopUp_->close();
}

void FreeBoostContent::buttonPressed(PopUpLayer* popUp) {
    if (popUp && popUp->getTag() == kLeaveDialogTag) doLeaveRoom();
}

// Names must match exactly, and a new button action needs its own line here. Another target or an
// unknown name gives null.
engine::ControlHandler FreeBoostContent::onResolveControlSelector(engine::Object* target, const char* name) {
    if (target != this || !name) return nullptr;
    if (std::strcmp(name, "doPlay") == 0) return engine::handler(&FreeBoostContent::doPlay);
    if (std::strcmp(name, "doSkip") == 0) return engine::handler(&FreeBoostContent::doSkip);
    return nullptr;
}
