#pragma once

#include <cstdint>
#include <deque>
#include <set>

#include "App/AssetPaths.h"
#include "engine/Array.h"
#include "engine/Clock.h"
#include "engine/Layer.h"
#include "engine/LayoutReader.h"
#include "engine/RefPtr.h"
#include "engine/SpriteSheetUse.h"

#include "Network/BingoGameProtocol.h"
#include "UI/PopUpLayer.h"

#include "BingoGame/BingoGameResult.h"
#include "BingoGame/MagicBoost.h"

namespace engine {
class BitmapLabel;
class Label;
class Scene;
class Sprite;
}  // namespace engine

class BingoBallsLayer;
class BingoCard;
class BingoCardScrollView;
class LabelWithStroke;
class PowerBoostTube;
class TutorialLayer;

// The scene of one running bingo round, loaded from "BingoGame/InGameScene.ccbi" (class
// "InGameScene") and set up by the waiting room: the player's cards in a paged card view, the
// ball rack, the boost tube, the winners-left and players counters, the latest winner's rank and
// a leave button. It is the hub of the round: cards, cells, daubs, boosts, the tube and the
// tutorial reach it through sharedScene(), which answers the scene loaded last while it exists
// and null once it is gone. It listens to the bingo game room from entry to exit.
//
// The ball clock (InGameSceneBalls.cpp), the claims, winners and the round's end
// (InGameSceneClaims.cpp) are member functions written in their own files.
class InGameScene : public engine::Layer,
                    public engine::SelectorResolver,
                    public engine::MemberAssigner,
                    public engine::NodeLoadedListener,
                    public BingoGameNetwork::BingoGameProtocol,
                    public PopUpDelegate {
public:
    // Children of the scene (from the layout document).
    static constexpr int kTubeTag = 1;
    static constexpr int kWideHudTag = 2;
    static constexpr int kRackFrameTag = 3;  // its child 1 is the rack, its child 2 a HUD node
    static constexpr int kRackTag = 1;
    static constexpr int kRackHudTag = 2;
    static constexpr int kHudTag = 4;
    static constexpr int kMenuTag = 5;
    static constexpr int kCardViewTag = 300;        // child of bingoCardsLayer_
    static constexpr int kWinnersCaptionTag = 200;  // child of bingoLeftContainer_
    static constexpr int kLeaveDialogTag = 101;
    static constexpr int kExtraBallsOfferTag = 102;
    static constexpr int kExtraBallsErrorTag = 103;
    static constexpr const char* kHudPlist = assets::kHudSheet;
    static constexpr const char* kLeaveText = "You will lose your\nrewards & cards if you\nleave now. You sure?";

    // The round scene loaded last, while it exists; null otherwise.
    static InGameScene* sharedScene();

    InGameScene();
    ~InGameScene() override;
    bool init() override;

    // --- Properties (plain accessors)
    virtual int getNumCards() const { return numCards_; }
    virtual void setNumCards(int n) { numCards_ = n; }
    virtual int getCardNumRows() const { return cardNumRows_; }
    virtual void setCardNumRows(int n) { cardNumRows_ = n; }
    virtual int getCardNumCols() const { return cardNumCols_; }
    virtual void setCardNumCols(int n) { cardNumCols_ = n; }
    virtual int getTotalBalls() const { return totalBalls_; }
    virtual void setTotalBalls(int n) { totalBalls_ = n; }
    virtual float getBallInterval() const { return ballInterval_; }
    virtual void setBallInterval(float seconds) { ballInterval_ = seconds; }
    virtual bool getIsMultiBingo() const { return isMultiBingo_; }
    virtual void setIsMultiBingo(bool on) { isMultiBingo_ = on; }
    virtual int getRoomNum() const { return roomNum_; }
    virtual void setRoomNum(int n) { roomNum_ = n; }
    virtual int getFreeDaubIndex() const { return freeDaubIndex_; }
    virtual void setFreeDaubIndex(int n) { freeDaubIndex_ = n; }
    virtual bool getIsRoundOver() const { return isRoundOver_; }
    virtual void setIsRoundOver(bool on) { isRoundOver_ = on; }
    virtual bool getInExtraBallsState() const { return inExtraBallsState_; }
    virtual void setInExtraBallsState(bool on) { inExtraBallsState_ = on; }
    virtual bool getInTutorial() const { return inTutorial_; }
    virtual void setInTutorial(bool on) { inTutorial_ = on; }
    virtual int getNumCardAutoDaub() const { return numCardAutoDaub_; }
    virtual void setNumCardAutoDaub(int n) { numCardAutoDaub_ = n; }
    virtual bool getInEventGame() const { return inEventGame_; }
    virtual void setInEventGame(bool on) { inEventGame_ = on; }
    virtual bool getIsBlackout() const { return isBlackout_; }
    virtual void setIsBlackout(bool on) { isBlackout_ = on; }
    virtual int getBetMultiplier() const { return betMultiplier_; }
    virtual void setBetMultiplier(int n) { betMultiplier_ = n; }
    virtual engine::Array* getBingoBallNums() const { return bingoBallNums_; }
    virtual void setBingoBallNums(engine::Array* balls) { bingoBallNums_ = balls; }
    virtual engine::Array* getCalledBallNums() const { return calledBallNums_; }
    virtual void setCalledBallNums(engine::Array* balls) { calledBallNums_ = balls; }
    virtual engine::Array* getWinningPatterns() const { return winningPatterns_; }
    virtual void setWinningPatterns(engine::Array* patterns) { winningPatterns_ = patterns; }
    virtual BingoGameResult* getGameResult() const { return gameResult_; }
    virtual void setGameResult(BingoGameResult* result) { gameResult_ = result; }

    // Forwards to the result record when there is one.
    void setPatternTrophyRewards(int trophies);

    // --- Set-up by the waiting room
    // With the bought cards: the round start (provisional), the room's atlases and background, the
    // card view, the counts, the result's card count, the extra-balls cost, an empty list of
    // called balls and the tube's drain time.
    void prepareScene(int numCards, BingoGameNetwork::_GameCard* cards, int numAutoDaubCards, bool freeBoostRound,
                      int extendCost);
    // When the round runs: the counters and the time the round had been running.
    void prepareScene(int bingosLeft, int players, int elapsedMs);

    // --- Lookups for the round's parts
    BingoCardScrollView* getCardView() const;
    // The card view's card whose tag is BingoCard::tagIDGivenCardID(cardID); null when none.
    BingoCard* getBingoCardByID(int cardID) const;
    // The tube (child 1) or null.
    PowerBoostTube* getPowerBoostTube() const;
    BingoBallsLayer* getBallsLayer() const { return ballsLayer_; }
    // The tube's drain time for a number of cards: D + (cards - 1) x I with D the configured
    // duration (at least 21 s) and I the configured increment (at least 0.5 s).
    static float tubeDrainTime(int numCards, float configuredDuration, float configuredIncrement);

    // --- Leaving
    void leaveRoom(engine::Object* sender);
    // The cards fly out, the HUD shrinks, then the running scene is replaced by `next`.
    void animateRoomOut(engine::Scene* next);
    void animateRoomIn();
    void showScrollNotice();
    void showPatternNotice();
    void showFreeBoostNotice();
    // The card view's gifts at once, without animation: on every card, or on those not in view.
    void addGiftsToAllCards();
    void addGiftsToCardsNotInView();
    bool getIsLeaving() const { return leaving_; }
    int getServerElapsedMs() const { return serverElapsedMs_; }
    const engine::WallTime& getRoundStart() const { return roundStart_; }
    bool getIsFreeBoostRound() const { return freeBoostRound_; }
    int getExtendCost() const { return extendCost_; }
    int getCardsStillToWin() const { return cardsStillToWin_; }
    int getHighestBingosLeft() const { return highestBingosLeft_; }
    int getFewBingosThreshold() const { return fewBingosThreshold_; }
    engine::BitmapLabel* getWinnersLeftLabel() const { return bingoLeftLabel_; }
    LabelWithStroke* getPlayersLabel() const { return numPlayerLabel_; }
    engine::Label* getWinnerRankLabel() const { return winnerRank_; }
    engine::Sprite* getBingoLeftContainer() const { return bingoLeftContainer_; }
    engine::Sprite* getNumPlayerContainer() const { return numPlayerContainer_; }
    engine::Layer* getBingoCardsLayer() const { return bingoCardsLayer_; }

    // --- The ball clock (InGameSceneBalls.cpp)
    // The ball rack's layer (of the round's room) into the rack (child 1 of node 3) at z 2; once.
    void addBallsLayer();
    // The rack's layer as a node (null while there is none).
    engine::Node* getBallsLayerNode() const;
    // Fixes the first tick from the elapsed time and catches the balls already due up.
    void startBallClock();
    void updateBalls(float dt);
    void addCalledBingoBalls(int n);
    // Daubs the ball's number on every card (only the auto-daub cards with the flag) and claims
    // the bingos it completes; nothing for a missing ball.
    void autoDaub(engine::Object* ball, bool onlyAutoDaubCards);
    void autoDaubNumber(int number, bool onlyAutoDaubCards);
    // The ball interval in seconds, at least 3.
    double ballIntervalSeconds() const;

    // --- Claims and the round's end (InGameSceneClaims.cpp)
    void handleBingo(int cardID, BingoGameNetwork::BingoWinType::WinType type);
    void handleExtendGameBingo(int cardID, BingoGameNetwork::BingoWinType::WinType type);
    void addMagicBoost(MagicBoost* boost);
    void consumeMagicBoost(_MagicBoostID boostID);
    // The pop-ups of the round's end (the extra-balls offer and its error).
    void roundPopUpButtonPressed(PopUpLayer* popUp);
    void roundPopUpClosed(PopUpLayer* popUp);
    // Whether the card's claim went to the server and no answer came yet (it claims nothing else).
    bool isClaimInFlight(int cardID) const;
    // The banner, then the result screen or the extra-balls offer.
    void roundOver();
    void showExtraBallsPrompt();
    void showExtraBallsError();
    void bingoIfDaubedInstantWin();
    // The result screen with the round's record, once per round.
    void gotoGameResultScene();
    bool getResultSceneBuilt() const { return resultSceneBuilt_; }
    // The banner's wait before its sound: 2 s right after an own bingo, 1 s a second later, else 0.
    static float roundOverBannerDelay(int64_t nowSec, int64_t lastOwnBingoSec);
    // The action tag of the winner updates still to show.
    static constexpr int kWinnerUpdateTag = 510;

    // --- The tutorial round (InGameSceneTutorial.cpp)
    // Whether the first-game tutorial runs this round.
    static bool isTutorialRound();
    // The waiting room's last set-up step of the tutorial round: the overlay over cell 1 and the
    // ball, and the first five balls counted as called (not shown) so that their daubs count.
    void prepareTutorial();
    // Moves the script on by the tutorial manager's state (daubs, the bulb's tap, the overlay's
    // taps, a closed pop-up and the tutorial's bingo call it).
    void nextTutorialStep();
    void doNextTutorialStep();
    void doTutorialTapFourthCell();
    void animateRoomInDone();
    // Calls that ball of the order by hand (nothing beyond the order).
    void showTutorialBall(int index);
    // The tutorial's bingo, whatever the card and win: the fixed win and the result scene 4 s later.
    void handleTutorialBingo(int cardID);
    TutorialLayer* getTutorialLayer() const { return tutorialLayer_; }
    // The cut-outs of the script, sprites placed in window points (see the .cpp).
    engine::Sprite* tutorialCellCutOut(int cell) const;
    engine::Sprite* tutorialBallCutOut() const;
    engine::Sprite* tutorialTubeCutOut() const;
    engine::Sprite* tutorialBulbCutOut() const;
    engine::Sprite* tutorialBingoButtonCutOut() const;

    // --- Engine, layout and pop-up hooks
    void onEnter() override;
    void onExit() override;
    engine::MenuHandler onResolveMenuItemSelector(engine::Object* target, const char* name) override;
    engine::ControlHandler onResolveControlSelector(engine::Object* target, const char* name) override;
    bool onAssignMember(engine::Object* target, const char* name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void buttonPressed(PopUpLayer* popUp) override;
    void closeButtonPressed(PopUpLayer* popUp) override;

    // --- Game events
    void onEvent_GamePrepare(int msToStart) override;
    void onEvent_GameStart(int bingosLeft, int players, int msSinceStart) override;
    void onEvent_GameFinish() override;
    void onEvent_GameBingoWin(const BingoGameNetwork::_GameWinner* winners, int count) override;
    void onEvent_GameInfoUpdate(int players, int cards, int bingosLeft) override;
    void onEvent_UserGameDataReload() override;
    void connectLobbyReturn(int error) override;
    void switchUserReturn(int error) override;
    void connectGameReturn(int error) override;
    void buyCardReturn(int error, int cardCount, BingoGameNetwork::_GameCard* cards,
                       BingoGameNetwork::_GameDetails details, bool stopCountdown, int extendCost) override;
    void winGameReturn(int error, int cardID, BingoGameNetwork::BingoWinType::WinType winType, int16_t rank,
                       const BingoGameNetwork::_BingoPayout* payout) override;
    void extendGameReturn(int error) override;
    void claimRewardsReturn(int error, const BingoGameNetwork::_PlayerProperties* properties) override;
    void claimEggsReturn(int error, const BingoGameNetwork::_PlayerProperties* properties) override;
    void consumeBoostsReturn(int error) override;
    void reloadUserGameDataReturn(int error) override;
    void flushUserGameDataReturn(int error) override;
    void onNetworkPingSpeedAdjust(int ms) override;
    void onReconnectLobbyAndLeaveGame() override;
    void onDisconnect(int lastError) override;

protected:
    void showEntryNotice(const char* picture, const engine::Point& pictureOffset, const char* bitmapText,
                         const char* bitmapFont, float bitmapScale, const engine::Point& bitmapOffset, const char* line,
                         const engine::Point& lineOffset, bool withHand);
    void runScrollDemonstration();
    void scrollDemonstrationDown(engine::Node* node);
    void scrollDemonstrationBack(engine::Node* node);
    void hideStroke(engine::Node* label);
    void removeNode(engine::Node* node);
    void playGameStartSound();
    void playGetBoostSound();
    void replaceWithNextScene();
    void popNode(engine::Node* node, float delay);
    engine::Array* cardsInView() const;
    // The ball clock's and the claims' steps.
    // Action call-back; the data is the ball's number (UI/ActionNumber.h).
    void autoDaubAutoCards(engine::Node* node, void* number);
    void ownBingoWon(bool atServer);
    void handOverAfterLastCard(float dt);
    void showNextPendingWinner();
    void updateBingoWinner(BingoWinner* winner);
    void playRoundOverVoice();
    void roundOverBannerDone();

    // Properties.
    int numCards_ = 0;
    int cardNumRows_ = 0;
    int cardNumCols_ = 0;
    int totalBalls_ = 75;
    float ballInterval_ = 0;
    bool isMultiBingo_ = false;
    int roomNum_ = 0;
    int freeDaubIndex_ = -1;
    bool isRoundOver_ = false;
    bool inExtraBallsState_ = false;
    bool inTutorial_ = false;
    int numCardAutoDaub_ = 0;
    bool inEventGame_ = false;
    bool isBlackout_ = false;
    int betMultiplier_ = 1;
    engine::RefPtr<engine::Array> bingoBallNums_;
    engine::RefPtr<engine::Array> calledBallNums_;
    engine::RefPtr<engine::Array> winningPatterns_;
    engine::RefPtr<BingoGameResult> gameResult_;

    // Other state.
    engine::RefPtr<engine::BitmapLabel> bingoLeftLabel_;  // winners left, or extra balls left
    engine::RefPtr<LabelWithStroke> numPlayerLabel_;
    int nextBallIndex_ = 0;
    BingoBallsLayer* ballsLayer_ = nullptr;
    int serverElapsedMs_ = 0;
    engine::RefPtr<engine::Layer> bingoCardsLayer_;
    engine::RefPtr<engine::Label> winnerRank_;
    engine::RefPtr<engine::Sprite> bingoLeftContainer_;
    engine::RefPtr<engine::Sprite> numPlayerContainer_;
    bool leaving_ = false;
    engine::RefPtr<engine::Scene> nextScene_;
    int highestBingosLeft_ = 0;
    int fewBingosThreshold_ = 0;
    bool fewBingosAnnounced_ = false;
    int64_t lastOwnBingoTime_ = 0;
    int cardsStillToWin_ = 0;
    int extendCost_ = 0;
    TutorialLayer* tutorialLayer_ = nullptr;
    engine::RefPtr<engine::Array> tutorialCutOuts_;
    int extraBallsCalled_ = 0;
    int extraBallBingos_ = 0;
    float savedCardViewOffset_ = 0;
    engine::WallTime roundStart_;
    bool freeBoostRound_ = false;
    std::set<int> claimsInFlight_;
    std::deque<engine::RefPtr<BingoWinner>> pendingWinners_;  // winners whose update is still to show
    bool resultSceneBuilt_ = false;

private:
    // The sheets the round draws from, held for its life (unloaded when it leaves for the lobby).
    engine::SpriteSheetUse hudSheet_;
    engine::SpriteSheetUse roomSheet_;
    engine::SpriteSheetUse roomBackgroundSheet_;
};
