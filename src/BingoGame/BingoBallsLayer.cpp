/*
 * Keeps the called balls both as child nodes and in the set balls_, and steps them along.
 * bingoBallCalled adds the new ball first, then gives the balls of the set one step; a ball that
 * its fade has marked as deleted is dropped from the set on the following call.
 */
#include "BingoGame/BingoBallsLayer.h"

#include <vector>

#include "App/AppLog.h"
#include "App/Create.h"
#include "BingoGame/BingoBall.h"

BingoBallsLayer* BingoBallsLayer::create(int roomNum) {
    return created(new BingoBallsLayer(), &BingoBallsLayer::initWithRoom, roomNum);
}

BingoBallsLayer::~BingoBallsLayer() = default;

bool BingoBallsLayer::initWithRoom(int roomNum) {
    if (!engine::Layer::init()) return false;
    balls_ = engine::Set::create();
    roomNum_ = roomNum;
    return true;
}

engine::Point BingoBallsLayer::getBallStartPos() const {
    const engine::Node* rack = getParent();
    if (!rack) return engine::Point(0, 0);
    return engine::Point(0, rack->getContentSize().height * 0.48f);
}

BingoBall* BingoBallsLayer::addBingoBall(int number) {
    const int type = BingoBall::typeForNumber(number);
    BingoBall* ball = type == 0 ? nullptr
                                : BingoBall::bingoBallWithInfo(static_cast<BingoBall::BallType>(type), number,
                                                               kBallLifetime, roomNum_);
    if (!ball) {
        AppLog::warning("BingoBallsLayer: no ball for the number %d in room %d", number, roomNum_);
        return nullptr;
    }
    ball->setPosition(getBallStartPos());
    balls_->addObject(ball);
    addChild(ball);
    return ball;
}

void BingoBallsLayer::bingoBallCalled(int number, bool animate) {
    // Added before the loop, so the new ball takes its step 0 (the entry) in the same call that
    // moves the older ones.
    addBingoBall(number);
    // The loop runs over a copy because removeObject changes balls_; the RefPtrs keep a dropped
    // ball alive until the loop ends.
    std::vector<engine::RefPtr<BingoBall>> balls;
    for (engine::Object* object : *balls_) balls.emplace_back(static_cast<BingoBall*>(object));
    for (const auto& ball : balls) {
        if (ball->getDelete())
            balls_->removeObject(ball.get());
        else
            ball->updatePosition(animate);
    }
}
