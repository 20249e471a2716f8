#pragma once

#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "engine/RefPtr.h"
#include "engine/Set.h"

class BingoBall;

// The ball rack: the newest called ball comes in at the start, every later call pushes the older
// ones one place along, and the seventh-newest fades away (it leaves the set on the call after).
// The round scene adds it to the rack node and hands it each called ball.
class BingoBallsLayer : public engine::Layer {
public:
    // Balls stay on the rack for this many calls (the newest and the five before it are shown).
    static constexpr int kBallLifetime = 6;

    // The rack of the room with that lobby position (its balls come from that room's atlas).
    static BingoBallsLayer* create(int roomNum);
    ~BingoBallsLayer() override;

    // A called ball: a new ball at the start, then one rack step for every ball of the set (the
    // one that faded on the call before leaves the set). A number that makes no ball (outside 1 to
    // 75, or a room without the frame) moves the others on all the same and is logged.
    void bingoBallCalled(int number, bool animate);
    // The new ball at the start point; null (and logged) when the ball cannot be made.
    BingoBall* addBingoBall(int number);
    // 0% of the parent's width, 48% of its height (the origin without a parent).
    engine::Point getBallStartPos() const;

    engine::Set* getBalls() const { return balls_; }
    int getRoomNum() const { return roomNum_; }

protected:
    BingoBallsLayer() = default;
    bool initWithRoom(int roomNum);

private:
    engine::RefPtr<engine::Set> balls_;
    int roomNum_ = 0;
};
