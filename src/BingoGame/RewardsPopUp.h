#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/RefPtr.h"
#include "engine/SpriteSheetUse.h"

#include "Network/BingoGameProtocol.h"
#include "UI/PopUpLayer.h"

#include "BingoGame/RewardType.h"

namespace engine {
class Node;
}  // namespace engine
class BingoGameResult;
class HudLabel;
class MagicEgg;
class Reward;
class Scale9Button;
class StatsBar;
class TutorialLayer;
class XPBar;

// The owner of the post-game pop-ups that grant rewards (the result scene). Every operation has
// an empty default body.
class RewardsPopUpDelegate : public PopUpDelegate {
public:
    // Claims the contents of the eggs just opened (an array of MagicEgg), paid with that many coins
    // and scissors. The result's collection rewards appended since the previous egg claim ride
    // with it: take them with BingoGameResult::takeUnclaimedCollectionRewards, so a second opening
    // does not claim the first one's rewards again.
    virtual void claimMagicEggReward(engine::Array* openedEggs, int coinsSpent, int scissorsUsed) {
        (void)openedEggs;
        (void)coinsSpent;
        (void)scissorsUsed;
    }
    // Claims a prize won in a pop-up, as an egg claim without scissors or coins.
    virtual void claimGameReward(BingoGameNetwork::_GameResult result) { (void)result; }
    // A pop-up granted `amount` of that reward: the matching stat bar counts it in.
    virtual void eventRewardsClaimed(_RewardType type, int amount) {
        (void)type;
        (void)amount;
    }
    // True once the reply to the round's reward claim has arrived (successful or not); the egg
    // screen waits for it. An owner that claims nothing answers true.
    virtual bool getRewardsClaimed() const { return true; }
};

// What the round earned and the magic eggs it found. The first screen lists experience, rubies,
// coins and diamonds and flies each amount into the result screen's stat bars; "continue" leads,
// when the round found eggs, to the egg screen (after the reply to the reward claim), where the
// eggs open with scissors (one each) or, without scissors, with coins (the configured cost of one
// scissors each). Opening shows the prizes flying into the bars, adds the collectibles found to the
// room's collection and has the delegate claim the contents at the server. In the first game's
// tutorial it walks states 13 to 15 and claims nothing.
//
// The pop-up keeps the values each bar is to end on ("shown" values); whenever it moves on or
// closes, the bars take them at once, even when flights were cut short. The bars are those of the
// result screen's column (GameResultScene::sharedScene); without them nothing flies or counts.
// Main thread only.
class RewardsPopUp : public PopUpLayer {
public:
    static constexpr int kOpenedEggTag = 100;
    static constexpr int kLoadingZOrder = 50;

    // The pop-up on its first screen for the round's record (held) in the room of that id; null
    // when it cannot be built (no record, or the pop-up's frame).
    static RewardsPopUp* create(RewardsPopUpDelegate* delegate, BingoGameResult* result, int roomID);
    ~RewardsPopUp() override;

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(RewardsPopUpDelegate* delegate, BingoGameResult* result, int roomID);

    // Sets the bars to their final values, then closes (reporting closeButtonPressed).
    void close() override;
    // "continue": to the egg screen when the round found eggs, otherwise closes.
    void buttonPressed() override;

    virtual BingoGameResult* getGameResult() const { return gameResult_.get(); }
    virtual void setGameResult(BingoGameResult* result) { gameResult_ = result; }
    // The round's bet multiplier (1 unless set); set it before the eggs are opened.
    virtual int getBetMultiplier() const { return betMultiplier_; }
    virtual void setBetMultiplier(int bet) { betMultiplier_ = bet; }

    // The buttons of the egg screen: open every egg that can be paid for, or first those the
    // scissors held open and the rest offered for coins.
    void showOpenEggScreen(engine::Object* sender = nullptr, unsigned event = 0);
    void showOpenAndUnopenedEggScreen(engine::Object* sender = nullptr, unsigned event = 0);
    // The observer of "BingoNotification_ClaimRewardsReturn".
    void gameDataUpdated(engine::Object* object = nullptr);
    // Sets every bar to the value the pop-up has shown, without counting.
    void updateStatsBarFromGameResult();

    // What the pop-up holds (tests and the host read it).
    int getRoomID() const { return roomID_; }
    int getScissorsLeft() const { return scissorsLeft_; }
    int getCoinsSpent() const { return coinsSpent_; }
    int getScissorsUsed() const { return scissorsUsed_; }
    engine::Array* getUnopenedEggs() const { return unopenedEggs_.get(); }
    engine::Array* getOpenedEggs() const { return openedEggs_.get(); }
    int getShownXP() const { return shownXP_; }
    int getShownLevel() const { return shownLevel_; }
    int getShownMaxXP() const { return shownMaxXP_; }
    int getShownCoins() const { return shownCoins_; }
    int getShownDiamonds() const { return shownDiamonds_; }
    int getShownRuby() const { return shownRuby_; }
    int getShownBoosts() const { return shownBoosts_; }
    bool isEggScreenShown() const { return eggScreenShown_; }
    HudLabel* getLoadingLabel() const { return loadingLabel_.get(); }
    TutorialLayer* getTutorialLayer() const { return tutorialLayer_.get(); }
    // The egg screen's open button ("open with", "open for" or "not enough coins"), or null.
    Scale9Button* getOpenButton() const { return openButton_; }

    // How many eggs the coins shown can open (bounded by the unopened eggs); 0 for a cost of 0
    // or less.
    int eggsCoinsCanOpen() const;

    // The flights' and the collection update's call-backs: the amount rides in the data.
    void addToXPBar(engine::Node* node, void* amount);
    void addToRubyBar(engine::Node* node, void* amount);
    void addToCoinBar(engine::Node* node, void* amount);
    void addToDiamondBar(engine::Node* node, void* amount);
    void addToMagicBoostBar(engine::Node* node, void* amount);
    void onAddCollectionCompleted(engine::Node* node, void* success);

    // The tutorial's delayed steps.
    void doTutorialTapReward(float dt = 0);
    void doTutorialOpenEgg(float dt = 0);

protected:
    RewardsPopUp();

    void saveCurrentStatsColValue();
    void showRewardRows();
    // One row of the first screen: icon, name and "+ amount" at height y; the icon's copy flies
    // to `flyTo` after `delay` and `addToBar` adds the amount as it arrives (at once for 0).
    void addRewardRow(const char* icon, const char* name, int amount, float y, float delay, const engine::Point& flyTo,
                      void (RewardsPopUp::*addToBar)(engine::Node*, void*));
    void showMagicEggScreen();
    void addOpenWithScissorsBtn(int eggs, int scissors);
    void addOpenWithCoinsBtn();
    // Opens `count` eggs (bounded by the unopened ones) in a show at `position`; with
    // closeAtEnd the pop-up closes when the show is over.
    void openEggs(const engine::Point& position, int count, bool closeAtEnd);
    // Shows the icons one after the other in `layer`; with closeAtEnd the last one closes the
    // pop-up. Returns the time they take.
    float showRewards(engine::Node* layer, engine::Array* icons, bool closeAtEnd);
    void showReward(engine::Node* layer, Reward* icon, float delay, bool closeAtEnd);
    void prepareTutorial();

private:
    void addEggIcons(MagicEgg* egg, engine::Array* icons, engine::Node* show);
    void addOpenButton(const std::string& title, float width, engine::ControlHandler action);
    void addButtonIcon(const char* frame, float x, float scaleBy, float rotation);
    void closeTapped(engine::Object* sender, unsigned event);
    void finishOpening(engine::Node* node);

    engine::RefPtr<BingoGameResult> gameResult_;
    int betMultiplier_ = 1;
    engine::RefPtr<engine::Array> openedEggs_;
    engine::RefPtr<engine::Array> unopenedEggs_;
    int coinsSpent_ = 0;
    int scissorsUsed_ = 0;
    int shownXP_ = 0;
    int shownLevel_ = 0;
    int shownMaxXP_ = 0;
    int shownCoins_ = 0;
    int shownDiamonds_ = 0;
    int shownRuby_ = 0;
    int shownBoosts_ = 0;
    int scissorsLeft_ = 0;
    int roomID_ = 1;
    engine::RefPtr<HudLabel> loadingLabel_;
    engine::RefPtr<TutorialLayer> tutorialLayer_;
    Scale9Button* openButton_ = nullptr;  // a child of the button layer
    bool eggScreenShown_ = false;
    bool observing_ = false;
    bool opening_ = false;
    bool closing_ = false;
    engine::SpriteSheetUse hudSheet_;
    engine::SpriteSheetUse roomSheet_;  // unloaded when the pop-up goes
};
