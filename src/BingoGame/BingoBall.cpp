/*
 * Makes the sprite of a called ball and takes it through its time on the rack. bingoBallWithInfo
 * checks number and type, gets the room's art and puts a number label on top; from then on
 * updatePosition does the work, one call per rack step. steps_ counts those calls and picks the
 * stage: entry at 0, a move while below lifetime_, then the fade that ends in removeMe.
 */
#include "BingoGame/BingoBall.h"

#include <cmath>
#include <string>

#include "App/AssetPaths.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

#include "App/Create.h"
#include "App/PositionUtils.h"
#include "App/RoomAssetsManager.h"
#include "Data/RoomsData.h"

namespace {}  // namespace

int BingoBall::typeForNumber(int number) {
    // The ceiling closes a column at its multiple of 15: 15 gives 1, 16 gives ceil(1.07) = 2 and
    // 75 gives 5.
    if (number < 1 || number > 75) return 0;
    return static_cast<int>(std::ceil(static_cast<double>(number) / 15.0));
}

BingoBall* BingoBall::bingoBallWithInfo(BallType type, int number, int lifetime, int roomNum) {
    return created(new BingoBall(), &BingoBall::initWithInfo, type, number, lifetime, roomNum);
}

BingoBall::~BingoBall() = default;

bool BingoBall::initWithInfo(BallType type, int number, int lifetime, int roomNum) {
    // A result of 0 is refused on its own, since a type cast from 0 would pass the comparison.
    if (typeForNumber(number) == 0 || typeForNumber(number) != type) return false;
    const std::string plist = RoomAssetsManager::getRoomPlistPathByRoomNum(roomNum);
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // Holding the sheet comes before the frame lookup, which needs the atlas in the cache.
    roomSheet_.hold(plist);
    const std::string frame = RoomsData::getRoomNameByRoomNum(roomNum) + "/bingoBall" + std::to_string(type) + ".png";
    if (!frames->spriteFrameByName(frame)) return false;
    if (!initWithSpriteFrameName(frame)) return false;
    type_ = type;
    ballNum_ = number;
    lifetime_ = lifetime;

    engine::BitmapLabel* label = engine::BitmapLabel::create(std::to_string(number), assets::kImpact23WhiteOutlineFont);
    if (label) {
        label->setAnchorPoint(engine::Point(0.5f, 0.5f));
        label->setPosition(engine::Point(getContentSize().width * 0.5f, getContentSize().height * 0.375f));
        if (label->getTexture()) label->getTexture()->setAntiAliasTexParameters();
        addChild(label, 1);
        numberLabel_ = label;
    }
    return true;
}

void BingoBall::updatePosition(bool animate) {
    // With a lifetime of 6, the first call leaves the ball at the start, calls two to six move it
    // five places in total, and the seventh starts the fade.
    if (steps_ >= lifetime_) {
        if (numberLabel_) numberLabel_->runAction(engine::FadeOut::create(0.5f));
        runAction(engine::Sequence::create(engine::FadeOut::create(0.5f),
                                           engine::CallFunc::create(this, engine::handler(&BingoBall::removeMe)),
                                           nullptr));
        delete_ = true;
        return;
    }
    if (steps_ > 0) {
        const float place = getScaleX() * kPlaceWidth * PositionUtils::getResolutionScale();
        if (animate)
            runAction(engine::MoveBy::create(0.3f, engine::Point(place, 0)));
        else
            setPosition(engine::Point(getPosition().x + place, getPosition().y));
    } else if (animate) {
        setScale(0);
        runAction(engine::EaseElasticOut::create(engine::ScaleTo::create(1.0f, 1.0f), 0.4f));
    }
    ++steps_;
}

void BingoBall::removeMe() { removeFromParentAndCleanup(false); }
