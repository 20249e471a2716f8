#pragma once

#include <vector>

#include "UI/PopUpLayer.h"
#include "engine/Geometry.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class ControlButton;
}

class DialogBox;

// A room's six goals: a "GOALS" title over a two-column grid of goal icons in the room's art,
// the first "numGoalFinish" (the room's setting) filled ("goalIcon.png"), the rest of six empty
// ("goalIconEmpty.png"); more than six finished continue the grid downward. With details the
// board's touch area (92 x 130 x s, hanging below the origin) opens a "Coming soon!" dialog at
// priority 100 on the board's parent, whose "ok" closes it; without details it takes no touches.
class GoalsBoard : public engine::Sprite, public PopUpDelegate {
public:
    static constexpr int kDialogPriority = 100;

    // Null when the board's sprite cannot be made.
    static GoalsBoard* create(int room, bool showDetails);
    ~GoalsBoard() override;
    using engine::Sprite::init;
    virtual bool init(int room, bool showDetails);

    engine::Size boardSize() const { return boardSize_; }
    void showGoalsDetails(engine::Object* sender = nullptr, unsigned event = 0);
    void buttonPressed(PopUpLayer* popUp) override;

    engine::ControlButton* getTouchArea() const { return touchArea_; }
    // Where goal icon j sits.
    static engine::Point goalPosition(int j);

protected:
    GoalsBoard();

private:
    void addGoals(int room);

    engine::Size boardSize_;
    engine::ControlButton* touchArea_ = nullptr;  // a child
    // The details dialogs still shown; the board goes, their delegate link goes with it.
    std::vector<engine::RefPtr<DialogBox>> dialogs_;
    engine::SpriteSheetUse commonSheet_;
};
