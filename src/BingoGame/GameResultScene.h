#pragma once

#include "engine/Layer.h"
#include "engine/RefPtr.h"
#include "engine/Scene.h"
#include "engine/SpriteSheetUse.h"

#include "Network/BingoGameProtocol.h"
#include "UI/HudLabel.h"
#include "UI/PopUpLayer.h"

#include "BingoGame/BingoGameResult.h"
#include "BingoGame/RewardsPopUp.h"
#include "BingoGame/StatsColumn.h"

// Every pop-up of the result screen's chain reports here; the tag of the pop-up that closed picks
// the next one.
enum _GameResultPopUpTag : int {
    kResultRankingsTag = 1,
    kResultRewardsTag = 2,
    kResultCollectionRewardsTag = 3,
    kResultLevelUpTag = 4,
    kResultRoomUnlockTag = 5,
    kResultTrophyRewardsTag = 6,
    kResultJackpotTag = 7,
    kResultVideoBonusTag = 8,
};

// The screen after a round. Built by the round scene with the round's record, it shows the room's
// background and the column of stat bars, claims the round's rewards at the realtime server (not
// in the first game's tutorial) and totals the round; when entered it leads the player through the
// pop-ups (rankings, trophies, the bet-more jackpot, rewards and magic eggs, collection rewards,
// level-up, room unlock, video bonus) and then goes back to the room's waiting room, or to the
// lobby when the player follows a newly unlocked room (in the tutorial: to the lobby).
//
// The server decides what the round pays: the claim carries the client's figures, and the reply's
// player values overwrite the player. Egg claims are counted until answered, and leaving waits
// behind "Loading∙∙∙" while any is pending. A pop-up of the chain that cannot be made counts as
// closed at once, so the chain goes on. Main thread only.
class GameResultScene : public engine::Layer, public RewardsPopUpDelegate, public BingoGameNetwork::BingoGameProtocol {
public:
    static constexpr int kLoadingZOrder = 50;

    // The result screen of the room with that lobby position for the round's record (held; a null
    // record counts as an empty round). Builds, claims and totals at once (see above).
    static GameResultScene* create(int roomNum, BingoGameResult* result);
    ~GameResultScene() override;

    // The result screen last constructed while it lives; null before the first and after its
    // destruction. Pop-ups treat null as no result screen.
    static GameResultScene* sharedScene();

    void onEnter() override;
    void onExit() override;

    // --- Pop-up delegate: the chain and the pop-ups' buttons
    void closeButtonPressed(PopUpLayer* popUp) override;
    void buttonPressed(PopUpLayer* popUp) override;
    // --- Reward operations of the pop-ups
    void claimMagicEggReward(engine::Array* openedEggs, int coinsSpent, int scissorsUsed) override;
    // The pop-up's prize claimed as an egg claim without scissors or coins (counted as pending).
    void claimGameReward(BingoGameNetwork::_GameResult result) override;
    void eventRewardsClaimed(_RewardType type, int amount) override;
    bool getRewardsClaimed() const override { return rewardsClaimed_; }

    // --- Accessors
    virtual int getRoomNum() const { return roomNum_; }
    virtual void setRoomNum(int roomNum) { roomNum_ = roomNum; }
    virtual bool getInTutorial() const { return inTutorial_; }
    virtual void setInTutorial(bool on) { inTutorial_ = on; }
    virtual bool getInEventGame() const { return inEventGame_; }
    virtual void setInEventGame(bool on) { inEventGame_ = on; }
    virtual int getBetMultiplier() const { return betMultiplier_; }
    virtual void setBetMultiplier(int bet) { betMultiplier_ = bet; }
    virtual BingoGameResult* getGameResult() const { return gameResult_.get(); }
    virtual void setGameResult(BingoGameResult* result);
    virtual StatsColumn* getStatsCol() const;
    virtual void setStatsCol(StatsColumn* column);
    // The names the pop-ups already use for the column.
    StatsColumn* getStatsColumn() const { return getStatsCol(); }
    void setStatsColumn(StatsColumn* column) { setStatsCol(column); }

    // --- Replies of the realtime server to this screen's claims
    void claimRewardsReturn(int error, const BingoGameNetwork::_PlayerProperties* properties) override;
    void claimEggsReturn(int error, const BingoGameNetwork::_PlayerProperties* properties) override;

    // --- The way back
    // "Play again": the room's waiting room (in the tutorial the lobby); waits behind "Loading∙∙∙"
    // while egg claims are pending and goes on when the last reply arrives.
    void gotoWaitingRoom();
    // "Leave": the bars fly out and then `scene` replaces this screen; null does nothing.
    void animateRoomOut(engine::Scene* scene);
    // Follows the newly unlocked room to the lobby (what the room-unlock button does), waiting for
    // pending egg claims first.
    void gotoUnlockedRoom();

    // --- The chain's pop-ups; each that cannot be made counts as closed at once.
    void showRankingsPopUp();
    void showRewardsPopUp();
    void showCollectionRewardsPopUp();
    void showTrophyRewardsPopUp();
    void showBetMoreJackpotPopUp();
    void showLevelUpPopUp(int level);
    // The first room (in number order) that unlocks at exactly that level; false when none.
    bool showRoomUnlockPopUp(int level);
    // False when the video bonus is not allowed now.
    bool showVideoBonusPopUp();
    // The ad manager allows the post-game video bonus (every condition in order).
    static bool videoBonusAllowed();

    // Exactly 8 bingos at bet multiplier 3.
    bool didWinJackpot() const;

    // --- The chain's state (the host and tests read it)
    int getStartXP() const { return startXP_; }
    int getStartLevel() const { return startLevel_; }
    int getResultCoins() const { return resultCoins_; }
    int getResultDiamonds() const { return resultDiamonds_; }
    int getResultRuby() const { return resultRuby_; }
    int getUnlockedRoomNum() const { return unlockedRoomNum_; }
    bool getGoToLobby() const { return goToLobby_; }
    int getPendingClaims() const { return pendingClaims_; }
    HudLabel* getLoadingLabel() const { return loadingLabel_.get(); }
    engine::Scene* getNextScene() const { return nextScene_.get(); }
    // The pop-up of the chain now on the screen (null between pop-ups and after the chain), and
    // its tag (0 when none).
    // A pop-up may hand over to one of its own with the same tag (the trophies' completed stage).
    PopUpLayer* getCurrentPopUp() const;
    int getCurrentPopUpTag() const;
    // The player's event trophies before this round, as last handed to the trophy pop-up.
    int getEventTrophiesBefore() const { return eventTrophiesBefore_; }
    // True once the screen has started to leave (for the waiting room or the lobby).
    bool isLeaving() const { return leaving_; }

    // What the reward claim's reply paid beyond the round's own figures, worked out against the
    // player before the update (the level's rewards and a jackpot's rubies taken off). Zero until
    // a successful reply.
    struct ClaimExtras {
        int coins = 0;
        int diamonds = 0;
        int ruby = 0;
        int boosts = 0;
    };
    const ClaimExtras& getClaimExtras() const { return claimExtras_; }

protected:
    GameResultScene();
    virtual bool initWithInfo(int roomNum, BingoGameResult* result);

    // Shows a made pop-up of the chain with its tag; a null pop-up counts as closed at once.
    void showChainPopUp(PopUpLayer* popUp, int tag);
    // The next step after the pop-up with that tag closed.
    void nextAfter(int tag);
    void showLoadingLabel();
    // Sends an egg claim and counts it as pending; false (not counted) when it could not be sent.
    bool sendEggClaim(const BingoGameNetwork::_GameResult& sum, int scissorsUsed, int coinsSpent);
    void leaveForLobby();
    void roomOutDone();

private:
    int roomNum_ = 0;
    bool inTutorial_ = false;
    bool inEventGame_ = false;
    int betMultiplier_ = 1;
    engine::RefPtr<BingoGameResult> gameResult_;
    engine::RefPtr<StatsColumn> statsCol_;
    int startXP_ = 0;
    int startLevel_ = 0;
    int resultCoins_ = 0;
    int resultDiamonds_ = 0;
    int resultRuby_ = 0;
    int unlockedRoomNum_ = 0;
    bool goToLobby_ = false;
    engine::RefPtr<engine::Scene> nextScene_;
    bool rewardsClaimed_ = false;
    int pendingClaims_ = 0;
    engine::RefPtr<HudLabel> loadingLabel_;

    engine::RefPtr<PopUpLayer> currentPopUp_;
    bool registered_ = false;
    bool leaving_ = false;
    bool leftForUnlockedRoom_ = false;
    int usedBoosts_ = 0;
    int levelShown_ = 0;
    int eventTrophiesBefore_ = 0;
    bool entered_ = false;
    ClaimExtras claimExtras_;
    // The round's sheets, held for the life of the results (unloaded when the player leaves for the lobby).
    engine::SpriteSheetUse hudSheet_;
    engine::SpriteSheetUse roomSheet_;
    engine::SpriteSheetUse roomBackgroundSheet_;
};

// Fills in the level's coin, diamond and boost rewards (0 for a level without a record) and logs
// each of 1 or more as a "levelup" currency event.
void logLevelBonusReward(int level, int& coins, int& diamonds, int& boosts);
