#pragma once

#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class BitmapLabel;
}

// One called ball on the rack: a sprite in the colour of its column ("<room>/bingoBall<type>.png"
// of the room's atlas) with its number on it. Each call of the rack moves it one place along;
// after its lifetime of steps it fades out, removes itself and is marked for the rack to drop.
class BingoBall : public engine::Sprite {
public:
    // The colour of a column: 1 for B (1-15) up to 5 for O (61-75).
    enum BallType { kTypeB = 1, kTypeI = 2, kTypeN = 3, kTypeG = 4, kTypeO = 5 };

    // ceil(number / 15); 0 for a number outside 1 to 75.
    static int typeForNumber(int number);
    // The distance between two places on the rack at a horizontal scale of 1 and resolution
    // scale 1.
    static constexpr float kPlaceWidth = 51.51f;

    // The ball of the room with that lobby position; null when the number lies outside 1 to 75,
    // the type is not the number's column, or the room's atlas has no frame for it.
    static BingoBall* bingoBallWithInfo(BallType type, int number, int lifetime, int roomNum);
    ~BingoBall() override;

    // One rack step (see BingoBallsLayer::bingoBallCalled).
    void updatePosition(bool animate);
    // Off its parent without cleanup.
    void removeMe();

    bool getDelete() const { return delete_; }
    void setDelete(int on) { delete_ = on != 0; }
    int getBallNum() const { return ballNum_; }
    void setBallNum(int n) { ballNum_ = n; }
    BallType getType() const { return type_; }
    int getSteps() const { return steps_; }
    engine::BitmapLabel* getNumberLabel() const { return numberLabel_; }

protected:
    BingoBall() = default;
    bool initWithInfo(BallType type, int number, int lifetime, int roomNum);

private:
    bool delete_ = false;
    int ballNum_ = 0;
    BallType type_ = kTypeB;
    int lifetime_ = 0;
    int steps_ = 0;
    engine::RefPtr<engine::BitmapLabel> numberLabel_;
    engine::SpriteSheetUse roomSheet_;
};
