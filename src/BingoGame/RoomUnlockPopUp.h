#pragma once

#include "UI/PopUpLayer.h"

// "New Room Unlocked!" with the room's display name, a light wheel and the party decoration, and
// a "Play Now!" button. The pop-up only announces: "Play Now!" scales the pop-up out (without the
// closing sound), removes it and then tells the owner buttonPressed(this); the close button tells
// closeButtonPressed(this) as in every pop-up. Main thread only.
class RoomUnlockPopUp : public PopUpLayer {
public:
    // The room number is the room's lobby position. Null when the pop-up cannot be built.
    static RoomUnlockPopUp* create(PopUpDelegate* delegate, int roomNum, bool centred, bool dimmed);
    ~RoomUnlockPopUp() override;

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(PopUpDelegate* delegate, int roomNum, bool centred, bool dimmed);

    // The unlock sound and the texts, the wheel and the decoration.
    void showRoomUnlockMsg();
    // "Play Now!".
    void buttonPressed() override;
    // The end of the "Play Now!" animation: removed, then the owner is told.
    void popupClosed();

    int getRoomNum() const { return roomNum_; }

protected:
    RoomUnlockPopUp() = default;

private:
    int roomNum_ = 0;
};
