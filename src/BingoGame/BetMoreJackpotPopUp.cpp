#include "BingoGame/BetMoreJackpotPopUp.h"

#include "UI/Autorelease.h"
#include "engine/Array.h"

BetMoreJackpotPopUp::BetMoreJackpotPopUp() = default;
BetMoreJackpotPopUp::~BetMoreJackpotPopUp() = default;

BetMoreJackpotPopUp* BetMoreJackpotPopUp::create(RewardsPopUpDelegate* delegate, int roomId) {
    if (roomId <= 0) return nullptr;
    auto* popUp = new BetMoreJackpotPopUp();
    return autoreleasedOrNull(popUp, popUp->initWithInfo(delegate, roomId));
}

bool BetMoreJackpotPopUp::initWithInfo(RewardsPopUpDelegate* delegate, int roomId) {
    if (!PopUpLayer::initWithInfo(nullptr, engine::Rect(0, 0, 230, 140), "Images/Common/transparentContainer.png", 10,
                                  nullptr, nullptr, nullptr, 0.8f, nullptr, nullptr, engine::Size(0, 0), false, false,
                                  0, true))
        return false;
    rewardsDelegate_ = delegate;
    roomId_ = roomId;
    return true;
}
