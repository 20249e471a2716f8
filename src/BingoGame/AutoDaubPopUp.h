#pragma once

#include "UI/PopUpLayer.h"
#include "engine/SpriteSheetUse.h"

class LabelWithStroke;

// The waiting room's offer, when three cards or more are bought, to daub some of them
// automatically for rubies per card. A plus and a minus set how many (1 to cards - 1, starting at
// cards - 1); the two buttons answer the owner's selectors with this pop-up, and the owner reads
// numCards and numAutoDaubCards, buys and closes the pop-up. An answer never closes it; it has no
// usable close button and no dimmed backdrop. Main thread only.
class AutoDaubPopUp : public PopUpLayer, public PopUpDelegate {
public:
    static constexpr int kCountTag = 1;
    static constexpr int kAutoDaubButtonTag = 2;
    static constexpr int kLimitNoteTag = 3;

    // Null when the pop-up cannot be built. The target is not retained.
    static AutoDaubPopUp* create(engine::Object* target, engine::CallFuncNHandler playSelector,
                                 engine::CallFuncNHandler autoDaubSelector, int numCards, int costPerCard);

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(engine::Object* target, engine::CallFuncNHandler playSelector,
                              engine::CallFuncNHandler autoDaubSelector, int numCards, int costPerCard);

    // The plus and minus buttons.
    void incrementAutoDaub(engine::Object* sender);
    void decrementAutoDaub(engine::Object* sender);
    // The answers: the target's selector with this pop-up, when both are set.
    void autoDaubButtonPressed(engine::Object* sender, unsigned event);
    void playButtonPressed(engine::Object* sender, unsigned event);
    // Rewrites the count and the auto-daub button's title.
    void updateNumCards();

    using PopUpLayer::buttonPressed;
    void buttonPressed(PopUpLayer* popUp) override;

    // What the owner reads after an answer.
    int getNumCards() const { return numCards_; }
    int getNumAutoDaubCards() const { return numAutoDaubCards_; }
    int getCostPerCard() const { return costPerCard_; }

    ~AutoDaubPopUp() override;

protected:
    AutoDaubPopUp();

private:
    void answer(engine::CallFuncNHandler selector);

    engine::Object* target_ = nullptr;  // not retained
    engine::CallFuncNHandler playSelector_ = nullptr;
    engine::CallFuncNHandler autoDaubSelector_ = nullptr;
    int numCards_ = 0;
    int numAutoDaubCards_ = 0;  // 1 to numCards_ - 1
    int costPerCard_ = 0;
    engine::SpriteSheetUse commonSheet_;
    engine::SpriteSheetUse hudSheet_;
};
