#pragma once

#include "UI/PopUpLayer.h"
#include "engine/LayoutReader.h"
#include "engine/Sprite.h"

namespace engine {
class ControlButton;
}
class FreeBoostPopUp;

// The inside of the free-boost-round pop-up, laid out by "BingoGame/FreeBoostContent.ccbi": its
// child tag 4 holds the play button (child 1, "doPlay") and the skip button (child 2, "doSkip").
// Play closes the pop-up; skip asks first (tag 100, on the running scene's layer) and Leave goes
// back to the lobby at the room's lobby position, giving the free round up. Made by its layout
// loader. Main thread only.
class FreeBoostContent : public engine::Sprite, public engine::SelectorResolver, public PopUpDelegate {
public:
    static constexpr int kButtonsTag = 4;
    static constexpr int kPlayButtonTag = 1;
    static constexpr int kSkipButtonTag = 2;
    static constexpr int kLeaveDialogTag = 100;

    FreeBoostContent() = default;

    // Stores the room and titles and outlines both buttons.
    void loadContent(int roomID);
    // Not retained.
    void setContainerPopUp(FreeBoostPopUp* popUp) { containerPopUp_ = popUp; }
    FreeBoostPopUp* getContainerPopUp() const { return containerPopUp_; }
    engine::ControlButton* getPlayButton() const;
    engine::ControlButton* getSkipButton() const;
    int getRoomID() const { return roomID_; }

    void doPlay(engine::Object* sender, unsigned event);
    void doSkip(engine::Object* sender, unsigned event);
    // To the lobby at the room's position, then the pop-up closes; nothing is asked.
    void doLeaveRoom();

    // The leave dialog's button.
    void buttonPressed(PopUpLayer* popUp) override;

    engine::ControlHandler onResolveControlSelector(engine::Object* target, const char* name) override;

private:
    FreeBoostPopUp* containerPopUp_ = nullptr;
    int roomID_ = 1;
};
