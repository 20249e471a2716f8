#pragma once

#include "App/AssetPaths.h"
#include "engine/Clock.h"
#include "engine/Layer.h"
#include "engine/LayoutReader.h"
#include "engine/RefPtr.h"
#include "engine/SpriteSheetUse.h"

#include "Network/BingoGameProtocol.h"
#include "UI/PopUpLayer.h"

#include "Shop/RewardVideoAdDelegate.h"

namespace engine {
class BitmapLabel;
class Label;
class Scene;
class Sprite;
}  // namespace engine

class DiamondBar;
class FreeBoostPopUp;
class HudLabel;
class InGameScene;
class LabelWithStroke;
class MagicBoostBar;
class RubyBar;
class TutorialLayer;

// The scene between the lobby and a round, loaded from "BingoGame/WaitingRoomScene.ccbi" (class
// "WaitingRoomScene") through loadScene. On entry it shows the room's art, joins the room's
// realtime game room (or resumes when the player is still in it), follows the room's rounds as a
// game-event listener (status, countdown, players and cards), sells the cards of the next round,
// builds the round scene from the purchase reply and hands over to it when the round starts. It
// also shows the room's goals, its collection progress, the player's boosts, diamonds and rubies,
// and a few one-off notices.
//
// One class, four files:
//   WaitingRoomScene.cpp         the structure, room art, bars, entry, exit, animations, leaving,
//                                destruction
//   WaitingRoomSceneNotices.cpp  the boost tip, the collection alert and scene, the winning-pattern
//                                pop-ups, the event-end and speed-bingo notices, the low-diamond pop-up
//   WaitingRoomSceneRound.cpp    the status and countdown, the game events, the round scene's set-up,
//                                the hand-over and the tutorial round
//   WaitingRoomScenePurchase.cpp the card purchase, its dialogs, the shops, the pop-up answers and the
//                                rewarded video
//
// Pop-up tags the scene sets and answers: 100 not enough diamonds, 101 shop, 102 leave
// confirmation, 103 not enough rubies, 104 unlock more cards, 105 connection failed, 106 free boost
// round, 107 blackout pattern. Main thread only.
class WaitingRoomScene : public engine::Layer,
                         public engine::SelectorResolver,
                         public engine::MemberAssigner,
                         public engine::NodeLoadedListener,
                         public BingoGameNetwork::BingoGameProtocol,
                         public PopUpDelegate,
                         public RewardVideoAdDelegate {
public:
    // Children of the layout document.
    static constexpr int kBoardTag = 1;            // status, units and free-boost labels
    static constexpr int kInfoPanelTag = 3;        // receives the INFO button
    static constexpr int kTouchLayerTag = 4;       // touches off during the animations
    static constexpr int kCollectionPanelTag = 9;  // child 1 the "%d/%d" label, child 2 the alert mark
    static constexpr int kCollectionCountTag = 1;
    static constexpr int kCollectionAlertTag = 2;
    // In a card-choice node (itself tagged with its number of cards).
    static constexpr int kChoiceMenuTag = 1;
    static constexpr int kChoiceCostTag = 10;
    // Nodes the scene adds.
    static constexpr int kGoalsBoardTag = 5;
    static constexpr int kDecorTag = 6;
    static constexpr int kBoostBarTag = 7;
    static constexpr int kDiamondBarTag = 8;
    static constexpr int kRubyBarTag = 10;
    static constexpr int kBoostTipTag = 200;
    static constexpr int kSeatNoticeZ = 50;
    // Pop-up tags.
    static constexpr int kNotEnoughDiamondsTag = 100;
    static constexpr int kShopTag = 101;
    static constexpr int kLeaveDialogTag = 102;
    static constexpr int kNotEnoughRubiesTag = 103;
    static constexpr int kUnlockCardsTag = 104;
    static constexpr int kConnectionFailedTag = 105;
    static constexpr int kFreeBoostPopUpTag = 106;
    static constexpr int kBlackoutPatternTag = 107;
    // Texts the screen shows.
    static constexpr const char* kLayoutPath = "BingoGame/WaitingRoomScene.ccbi";
    static constexpr const char* kHudPlist = assets::kHudSheet;
    static constexpr const char* kAdPlist = assets::kAdSheet;
    static constexpr const char* kSeatText = "Finding you a seat\xe2\x88\x99\xe2\x88\x99\xe2\x88\x99";
    static constexpr const char* kConnectionFailedText = "Connection failed\nPlease try again";
    static constexpr const char* kLeaveCardsText = "You will lose your\ncards if you leave\nnow. You sure?";
    static constexpr const char* kLeaveFreeBoostText =
        "You will lose your\nfree boost round if you\nleave now. You sure?";

    // A new scene holding the waiting room of the room at lobby position `roomNum`. The callers:
    //   the lobby's room card       (false, room, 1, false, false, false, false)
    //   the lobby's tutorial start  (true, 1, 1, false, false, false, false)
    //   an event's play button      (false, the event room's position, 1, false, false, false, false)
    //   the round scene             (false, room, its bet multiplier, its event flag, false, false, false)
    //   the result's play-again     (false, room, its bet multiplier, its event flag, false, false, true)
    // Loads the layout, runs loadRoomAssets with the last six arguments and, with `tutorial`,
    // prepareTutorial. Null when the layout cannot be loaded.
    static engine::Scene* loadScene(bool tutorial, int roomNum, int betMultiplier, bool inEventGame,
                                    bool freeBoostRound, bool promptNotification, bool keepMusic);
    // There is no shared waiting room: always null.
    static WaitingRoomScene* sharedScene();

    WaitingRoomScene();
    ~WaitingRoomScene() override;
    bool init() override;

    virtual int getRoomNum() const { return roomNum_; }
    virtual void setRoomNum(int n) { roomNum_ = n; }

    // --- Structure, entry and exit (WaitingRoomScene.cpp)
    // Stores the arguments, adds the room's decor, name and background, the goals board, the card
    // costs, the collection count and, for a free boost round, its pop-up and label.
    void loadRoomAssets(int roomNum, int betMultiplier, bool inEventGame, bool freeBoostRound, bool promptNotification,
                        bool keepMusic);
    void addGoals(int roomNum);
    // Each card choice's cost label: "cost %d" of one-card cost x cards x bet multiplier.
    void setCardCost(int roomNum);
    // The collection panel's "%d/%d" of completed sets and sets of the room.
    void setCollectibles(int roomNum);
    // Does nothing (kept for the layout's callers).
    void setPayoutNumbers(int n);
    void showFreeBoostBonus();
    // The pop-ups once the player is seated: the free boost round's (once), the low-diamond check,
    // the blackout or first-visit winning patterns and the speed-bingo notice. Run at the end of
    // the entry animation, or by the join reply when the join was still pending then.
    void showPopUpsAfterSeating();
    // Wiggles the shaking sprites of every card choice once.
    void doShakeCards();
    // doShakeCards now and every 3 s; stopShakingCards ends it.
    void shakeCards();
    void stopShakingCards();
    void shakeCardsTick(float dt);
    // The layout's leave button: asks first (tag 102) when cards are bought or a free boost round
    // waits, else leaves at once.
    void leaveRoom(engine::Object* sender);
    // Leaves for the lobby without asking.
    void doLeaveRoom();
    void animateRoomIn();
    void animateRoomInDone();
    // The room's nodes fly out, then the running scene is replaced by `next` (null: nothing).
    void animateRoomOut(engine::Scene* next);
    void animateRoomOutDone(engine::Node* node);

    // --- Notices and tips (WaitingRoomSceneNotices.cpp)
    // "GET MORE!" at the boost bar for a player with no boost who can afford the few-boosts pack.
    void showBuyBoostTips();
    void hideBuyBoostTips();
    void showCollectibleAlert();
    // Control selector "showCollectible": pushes the room's collection scene.
    void showCollectible(engine::Object* sender, unsigned event);
    // Control selector "showWinningPattern" and the INFO button.
    void showWinningPattern(engine::Object* sender, unsigned event);
    // The configured event is live, is the blackout event and the room is a blackout room.
    bool isRoomBlackoutEnabled() const;
    // Once per player ("EnterRoomFirstTime"): the winning patterns, for a player who skipped the
    // tutorial.
    void showWinningPatternFirstTime();
    // Once per scene, at 10 diamonds or fewer with both configuration switches on.
    void showDiamondLowPopUp();
    void showEventEndNotice();
    void showSpeedBingoTutorial();
    // The speed-bingo factor of a room ball interval: 6000 / interval when that is above 1, else 1
    // (also for an interval of 0 or less).
    static float speedFactor(int ballIntervalMs);

    // --- Round state and hand-over (WaitingRoomSceneRound.cpp)
    // The status display: the choose-cards text up to state 4; from state 5 the next round's
    // seconds (isCountdown) or the running round's bingos left.
    void updateGameStatusMsg(bool isCountdown, int n);
    // The 1 s countdown tick.
    void updateGameCountDown(float dt);
    // Action callback: writes the number the action carries (UI/ActionNumber.h) into the countdown
    // label.
    void setCountDown(engine::Node* node, void* number);
    // Fill the round scene: the fixed properties, then the round's patterns, interval and balls.
    void setLevelProperties();
    void setGameInfo(BingoGameNetwork::_GameDetails details);
    // The first-game tutorial's set-up (from loadScene) and its round (from the card tap).
    void prepareTutorial();
    void doInGameTutorial();

    void connectGameReturn(int error) override;
    void buyCardReturn(int error, int cardCount, BingoGameNetwork::_GameCard* cards,
                       BingoGameNetwork::_GameDetails details, bool stopCountdown, int extendCost) override;
    void onEvent_GamePrepare(int msToStart) override;
    void onEvent_GameStart(int bingosLeft, int players, int elapsedMs) override;
    void onEvent_GameInfoUpdate(int players, int cards, int bingosLeft) override;
    void onEvent_GameBingoWin(const BingoGameNetwork::_GameWinner* winners, int count) override;
    void onDisconnect(int lastError) override;

    // --- Card purchase (WaitingRoomScenePurchase.cpp)
    // Menu selector "buyCards" of every card choice; the item's tag is the number of cards.
    void buyCards(engine::Object* sender);
    // The auto-daub pop-up's two answers (the pop-up is the node).
    void playWithoutAutoDaub(engine::Node* popUp);
    void playWithAutoDaub(engine::Node* popUp);
    // Takes the price (diamonds) and the auto-daub price (rubies) and records what was taken.
    void decrementCardCost(int cards, int autoDaubCards, int betMultiplier);
    // Sends the purchase and takes the currency, with no checks.
    void doBuyCardWithAutoDaub(int cards, int autoDaubCards);
    // After a refused purchase: gives back exactly what decrementCardCost took, and shows the card
    // choices again.
    void restorePurchase();
    void showNotEnoughDiamonds();
    void showNotEnoughRuby();
    void showUnlockMoreCard();
    // The shop on the boosts (5), diamonds (4) or rubies (2) tab, or the given one
    // (PurchasePopUp::PurchaseType); bar taps and dialog buttons.
    void showBuyBoosts(engine::Object* sender);
    void showBuyDiamonds(engine::Object* sender);
    void showBuyRuby(engine::Object* sender);
    void showPurchaseScreen(int tab);
    // The bingo game room's state is 4 (cards may be bought) / above 4 (bought or being bought).
    static bool canBuyCard();
    static bool boughtCard();

    void buttonPressed(PopUpLayer* popUp) override;
    void button2Pressed(PopUpLayer* popUp) override;
    void closeButtonPressed(PopUpLayer* popUp) override;

    void rewardVideoDidLoad(bool available) override;
    void rewardVideoDidFailToLoad() override;
    void rewardVideoDidShowSucceeded(const char* placement, bool rewarded, float amount, const char* rewardType,
                                     const char* data) override;
    void rewardVideoDidShowFailed(const char* placement, long errorCode, const char* errorMessage,
                                  const char* data) override;
    // The last diamond icon of a video's reward has arrived: the diamond bar counts up.
    void videoRewardArrived(engine::Node* icon);

    // --- Engine and layout hooks (WaitingRoomScene.cpp)
    void onEnter() override;
    void onExit() override;
    engine::MenuHandler onResolveMenuItemSelector(engine::Object* target, const char* name) override;
    engine::ControlHandler onResolveControlSelector(engine::Object* target, const char* name) override;
    bool onAssignMember(engine::Object* target, const char* name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // --- Read-only views for the host and tests
    InGameScene* getInGameScene() const { return inGameScene_; }
    engine::BitmapLabel* getStatusLabel() const { return statusLabel_; }
    engine::BitmapLabel* getUnitsLabel() const { return unitsLabel_; }
    engine::Label* getCountDownLabel() const { return countDownLabel_; }
    engine::Label* getNumCardBoughtLabel() const { return numCardBoughtLabel_; }
    engine::Sprite* getBuyCardContainer() const { return buyCardContainer_; }
    engine::BitmapLabel* getNumPlayerLabel() const { return numPlayerLabel_; }
    engine::BitmapLabel* getNumCardLabel() const { return numCardLabel_; }
    engine::BitmapLabel* getNumBingoLabel() const { return numBingoLabel_; }
    engine::Label* getBingoMsgLabel() const { return bingoMsgLabel_; }
    LabelWithStroke* getFreeBoostLabel() const { return freeBoostLabel_; }
    HudLabel* getSeatNotice() const { return seatNotice_; }
    TutorialLayer* getTutorialLayer() const { return tutorialLayer_; }
    DiamondBar* getDiamondBar() const { return diamondBar_; }
    RubyBar* getRubyBar() const { return rubyBar_; }
    MagicBoostBar* getBoostBar() const { return boostBar_; }
    int getCountdownSeconds() const { return countdownSeconds_; }
    const engine::WallTime& getCountdownEnd() const { return countdownEnd_; }
    int getBetMultiplier() const { return betMultiplier_; }
    int getNumAutoDaubCards() const { return numAutoDaubCards_; }
    bool getIsLeaving() const { return isLeaving_; }
    bool getCollectionPushed() const { return collectionPushed_; }
    bool getKeepMusic() const { return keepMusic_; }
    bool getInEventGame() const { return inEventGame_; }
    bool getIsFreeBoostRound() const { return isFreeBoostRound_; }

protected:
    // Parts of the notices (WaitingRoomSceneNotices.cpp).
    void addNoticePanel(float height);
    void fadeOutAfter(engine::Node* node, float delay, bool hideStroke);
    void hideStroke(engine::Node* node);
    void removeNotice(engine::Node* node);
    // Parts of the structure (WaitingRoomScene.cpp).
    void addBars();
    void addInfoButton();
    void markLockedChoices();

    int roomNum_ = 0;
    engine::RefPtr<InGameScene> inGameScene_;
    engine::BitmapLabel* statusLabel_ = nullptr;  // a child of child 1
    LabelWithStroke* freeBoostLabel_ = nullptr;   // a child of child 1 while a free boost round waits
    engine::RefPtr<engine::Label> countDownLabel_;
    engine::BitmapLabel* unitsLabel_ = nullptr;  // a child of child 1
    engine::RefPtr<engine::BitmapLabel> numPlayerLabel_;
    engine::RefPtr<engine::BitmapLabel> numCardLabel_;
    engine::RefPtr<engine::BitmapLabel> numBingoLabel_;
    engine::RefPtr<engine::Label> bingoMsgLabel_;
    engine::RefPtr<engine::Label> numCardBoughtLabel_;
    engine::RefPtr<engine::Sprite> buyCardContainer_;
    int countdownSeconds_ = 0;
    engine::WallTime countdownEnd_;  // zero when no countdown runs
    bool isLeaving_ = false;
    bool collectionPushed_ = false;
    bool freeBoostPopUpShown_ = false;
    engine::RefPtr<engine::Scene> nextScene_;
    DiamondBar* diamondBar_ = nullptr;   // a child, tag 8
    RubyBar* rubyBar_ = nullptr;         // a child, tag 10
    MagicBoostBar* boostBar_ = nullptr;  // a child, tag 7
    bool keepMusic_ = false;
    HudLabel* seatNotice_ = nullptr;          // on the scene while the join is pending
    TutorialLayer* tutorialLayer_ = nullptr;  // a child in the tutorial
    int numAutoDaubCards_ = 0;
    engine::RefPtr<FreeBoostPopUp> freeBoostPopUp_;
    bool diamondLowShown_ = false;
    bool isFreeBoostRound_ = false;
    bool speedBingoShown_ = false;
    bool blackoutPatternShown_ = false;
    bool inEventGame_ = false;
    bool promptNotification_ = false;
    int betMultiplier_ = 1;
    // What the purchase in flight took, given back when the server refuses it.
    int takenDiamonds_ = 0;
    int takenRubies_ = 0;
    // The card choice of the purchase in flight and where it stood, put back after a refusal.
    int boughtChoice_ = 0;
    engine::Point boughtChoicePosition_;
    int videoRewardAmount_ = 0;  // counted into the diamond bar when its icons arrive
    // The scene is a listener of the bingo game room (not in the first-game tutorial).
    bool listeningToRoom_ = false;

private:
    // The sheets the room draws from, held for its life (unloaded when it leaves for the lobby).
    engine::SpriteSheetUse hudSheet_;
    engine::SpriteSheetUse adSheet_;
    engine::SpriteSheetUse commonSheet_;
    engine::SpriteSheetUse roomSheet_;
    engine::SpriteSheetUse roomBackgroundSheet_;
};
