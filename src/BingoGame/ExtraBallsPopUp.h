#pragma once

#include "UI/PopUpLayer.h"
#include "engine/SpriteSheetUse.h"

class LabelWithStroke;

// The offer of five extra balls for rubies when the round is over for a player whose cards are
// not all won: a countdown of the configured wait and a "Play with %d" button with a ruby.
//
// The owner hears buttonPressed(this) when the player accepts with enough rubies (the pop-up has
// already started closing) and closeButtonPressed(this) when it closes for any other reason (the
// countdown ran out, the close button, the not-enough dialog's close). Too few rubies open that
// dialog (tag 101), whose button opens the rubies shop (tag 102, origin "extraball"); while they
// are open the countdown runs on but no longer closes the offer, and closing the shop starts it
// again at the configured wait. Main thread only.
class ExtraBallsPopUp : public PopUpLayer, public PopUpDelegate {
public:
    static constexpr int kNotEnoughRubyTag = 101;
    static constexpr int kShopTag = 102;

    // The room id and the bet multiplier are not used. Null when the pop-up cannot be built.
    static ExtraBallsPopUp* create(PopUpDelegate* owner, int roomID, int betMultiplier, int rubyCost);
    ~ExtraBallsPopUp() override;

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(PopUpDelegate* owner, int roomID, int betMultiplier, int rubyCost);

    // The every-second tick.
    void updateCountDown(float dt);
    // Writes the number the action carries into the countdown label.
    void setCountDown(engine::Node* acting, void* number);

    // The default button: accept.
    void buttonPressed() override;
    void showNotEnoughRuby();
    void showBuyRuby();

    // The answers of the dialog and the shop.
    void buttonPressed(PopUpLayer* popUp) override;
    void closeButtonPressed(PopUpLayer* popUp) override;

    void onExit() override;

    int getCountdown() const { return countdown_; }
    int getRubyCost() const { return rubyCost_; }
    bool getPurchasePending() const { return purchasePending_; }
    LabelWithStroke* getCountdownLabel() const { return countdownLabel_; }

protected:
    ExtraBallsPopUp();

private:
    void startCountDown(float firstDelay);

    int countdown_ = 0;
    LabelWithStroke* countdownLabel_ = nullptr;  // a child of the button layer
    int rubyCost_ = 0;
    bool purchasePending_ = false;
    engine::SpriteSheetUse commonSheet_;
    engine::SpriteSheetUse hudSheet_;
};
