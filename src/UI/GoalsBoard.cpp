/*
 * Draws a room's goal progress as a grid of icons and answers a tap on it with a small dialog. The
 * board is a sprite with an empty picture that only carries children: a touch button, a title and
 * the icons, whose number comes from the user data once, during init. The dialog goes on the
 * board's parent, not on the board, so either may outlive the other, and dialogs_ exists to cut
 * the delegate link in time.
 */
#include "UI/GoalsBoard.h"

#include "App/AssetPaths.h"
#include "App/Create.h"

#include <algorithm>

#include "App/PositionUtils.h"
#include "App/SpriteUtils.h"
#include "Data/RoomsData.h"
#include "Data/UserData.h"
#include "UI/DialogBox.h"
#include "engine/BitmapLabel.h"
#include "engine/Control.h"
#include "engine/ControlButton.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrame.h"

using engine::Point;

namespace {

constexpr int kGoalCount = 6;

}  // namespace

GoalsBoard::GoalsBoard() { commonSheet_.hold(assets::kCommonSheet); }

GoalsBoard::~GoalsBoard() {
    // A dialog still on the parent would otherwise call a destroyed board when its button is
    // pressed. One that has since been given another delegate keeps it.
    for (auto& dialog : dialogs_)
        if (dialog->getDelegate() == this) dialog->setDelegate(nullptr);
}

GoalsBoard* GoalsBoard::create(int room, bool showDetails) {
    return created(new GoalsBoard(), [&](GoalsBoard* board) { return board->init(room, showDetails); });
}

Point GoalsBoard::goalPosition(int j) {
    // Even indexes go left and odd ones right, and the integer division picks the row. Icon 3 is
    // at x 19 and y -30 - 35 = -65, before scaling.
    return Point(j % 2 == 0 ? PositionUtils::scaled(-18) : PositionUtils::scaled(19),
                 PositionUtils::scaled(-30) - PositionUtils::scaled(35) * static_cast<float>(j / 2));
}

bool GoalsBoard::init(int room, bool showDetails) {
    if (!initWithFile(assets::kEmptyPicture)) return false;
    boardSize_ = engine::Size(PositionUtils::scaled(92), PositionUtils::scaled(130));

    engine::Scale9Sprite* area = engine::Scale9Sprite::create(assets::kTransparentContainerPicture);
    if (area) {
        touchArea_ = engine::ControlButton::create(area);
        if (touchArea_) {
            touchArea_->setZoomOnTouchDown(false);
            touchArea_->setPreferredSize(boardSize_);
            // With the anchor at its top middle, the area hangs down from the board's origin, as
            // the negative icon heights expect.
            touchArea_->setAnchorPoint(Point(0.5f, 1));
            touchArea_->setPosition(Point());
            touchArea_->setEnabled(showDetails);
            touchArea_->addTargetWithActionForControlEvents(this, engine::handler(&GoalsBoard::showGoalsDetails),
                                                            engine::ControlEvent::TouchUpInside);
            addChild(touchArea_, 1);
        }
    }
    if (engine::BitmapLabel* title =
            engine::BitmapLabel::create("GOALS", "fonts/Grobold17-black.fnt", 0, engine::TextAlignment::Center)) {
        title->setPosition(Point());
        addChild(title, 2);
    }
    addGoals(room);
    return true;
}

void GoalsBoard::addGoals(int room) {
    const int finished = UserData::getInstance()->getIntForKey("numGoalFinish", room, 0);
    auto place = [this](engine::Sprite* icon, int j) {
        if (!icon) return;
        icon->setAnchorPoint(Point(0.5f, 0.5f));
        icon->setPosition(goalPosition(j));
        addChild(icon, 1);
    };
    for (int j = 0; j < finished; ++j) place(RoomsData::getSpriteByRoomNum(room, "goalIcon.png"), j);
    // Empty icons continue at the index where the filled ones stopped. With 2 finished they take 2
    // to 5, with 8 there are none, and a negative count is raised to 0 so that all six are drawn
    // empty.
    for (int j = std::max(finished, 0); j < kGoalCount; ++j)
        place(RoomsData::getSpriteByRoomNum(room, "goalIconEmpty.png"), j);
}

void GoalsBoard::showGoalsDetails(engine::Object*, unsigned) {
    engine::Node* parent = getParent();
    if (!parent) return;
    DialogBox* dialog = DialogBox::create("Coming soon!", "ok", this, 0);
    if (!dialog) return;
    // A dialog off the screen has told its delegate everything.
    dialogs_.erase(std::remove_if(dialogs_.begin(), dialogs_.end(),
                                  [](const engine::RefPtr<DialogBox>& d) { return !d->getParent(); }),
                   dialogs_.end());
    // Stored only after the clean-up above, because the new dialog has no parent until show and
    // would be swept out as finished.
    dialogs_.emplace_back(dialog);
    dialog->show(parent, kDialogPriority);
}

void GoalsBoard::buttonPressed(PopUpLayer* popUp) {
    if (popUp) popUp->close();
}
