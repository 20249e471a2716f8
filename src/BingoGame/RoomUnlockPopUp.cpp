/*
 * Builds and closes the announcement of a newly unlocked room. initWithInfo sets up the common
 * frame with its button, stores the room number and has showRoomUnlockMsg fill the button layer. A
 * tap on the button runs a scale-out sequence whose last step, popupClosed, detaches the pop-up
 * and only then informs the delegate.
 */
#include "BingoGame/RoomUnlockPopUp.h"

#include <string>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "Data/RoomsData.h"
#include "UI/AnimationHelper.h"
#include "UI/Scale9Button.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"

using engine::Point;
using engine::Size;

RoomUnlockPopUp::~RoomUnlockPopUp() { removeAllChildrenWithCleanup(true); }

RoomUnlockPopUp* RoomUnlockPopUp::create(PopUpDelegate* delegate, int roomNum, bool centred, bool dimmed) {
    return created(new RoomUnlockPopUp(),
                   [&](RoomUnlockPopUp* popUp) { return popUp->initWithInfo(delegate, roomNum, centred, dimmed); });
}

// centred only picks the horizontal position, 50 instead of 38; position is left unscaled, while
// width, height and button size are multiplied by the resolution scale.
bool RoomUnlockPopUp::initWithInfo(PopUpDelegate* delegate, int roomNum, bool centred, bool dimmed) {
    const float s = PositionUtils::getResolutionScale();
    if (!PopUpLayer::initWithInfo(delegate, engine::Rect(centred ? 50 : 38, 45, 350 * s, 270 * s), nullptr, nullptr, 1,
                                  "Play Now!", Size(176 * s, 51 * s), dimmed, 25, true))
        return false;
    // Must be stored before showRoomUnlockMsg, which looks up the room's display name by it.
    roomNum_ = roomNum;
    showRoomUnlockMsg();
    return true;
}

// Each element is optional: one that cannot be created is skipped and the others still appear. The
// z-orders stack them with the decoration (1) at the back, the light wheel (2) above it and both
// texts (4) in front.
void RoomUnlockPopUp::showRoomUnlockMsg() {
    const float s = PositionUtils::getResolutionScale();
    GameManager::getInstance()->playEffect("Audio/Effects/unlockRoom", false);
    engine::Layer* layer = getButtonLayer();
    if (engine::BitmapLabel* title = engine::BitmapLabel::create("New Room Unlocked!", assets::kGrobold32PinkFont, 0,
                                                                 engine::TextAlignment::Left)) {
        title->setPosition(Point(0, 87 * s));
        title->setScale(0.9f);
        layer->addChild(title, 4);
    }
    const std::string name = RoomsData::getRoomDisplayNameByRoomNum(roomNum_);
    if (engine::BitmapLabel* room = engine::BitmapLabel::create(name, assets::kGrobold57YellowBrownOutlineFont, 0,
                                                                engine::TextAlignment::Center)) {
        room->setPosition(Point(0, 0));
        room->setScale(0.8f);
        layer->addChild(room, 4);
    }
    if (engine::Node* wheel = AnimationHelper::createSpinLightWheel(9, engine::Color3B(255, 251, 228), 1.3f, 0, 1,
                                                                    Point(0, 0), nullptr, nullptr, 0))
        layer->addChild(wheel, 2);
    if (engine::Sprite* decor = engine::Sprite::create(assets::kPartyDecorPicture)) {
        decor->setPosition(Point(-8 * s, 29 * s));
        decor->setScale(1.42f);
        layer->addChild(decor, 1);
    }
}

// The button is disabled first, so that a second tap during the 0.35 seconds of scaling cannot
// start the sequence again and report twice. Stopping the running actions keeps an earlier scale
// from working against this one.
void RoomUnlockPopUp::buttonPressed() {
    if (Scale9Button* button = getButton()) button->setEnabled(false);
    stopAllActions();
    runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.15f, 1.1f), engine::ScaleTo::create(0.2f, 0), engine::Hide::create(),
        engine::CallFunc::create(this, engine::handler(&RoomUnlockPopUp::popupClosed)), nullptr));
}

void RoomUnlockPopUp::popupClosed() {
    // The parent may hold the last reference: keep the pop-up until the owner has been told.
    engine::KeepAlive guard(this);
    removeFromParentAndCleanup(true);
    if (delegate_) delegate_->buttonPressed(this);
}
