#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Network/BingoGameProtocol.h"
#include "engine/Geometry.h"
#include "servers/realtime/RoundRewards.h"

class BingoCard;
class DialogBox;
class GameResultScene;
class InGameScene;
class PopUpLayer;
class WaitingRoomScene;

namespace engine {
class ControlButton;
class Node;
}  // namespace engine

namespace host {

// What the scripted player does where the road gives it a choice.
struct PlayerChoices {
    int roomNum = 1;             // the lobby position of the room it plays in
    int cards = 2;               // cards it buys
    int bet = 1;                 // bet multiplier, 1 to 3
    bool takeExtraBalls = true;  // at the round's end, when the rubies suffice
};

// Touches as the platform hands them to the view: window points (y up).
void tapAt(const engine::Point& at);
void dragFromTo(const engine::Point& from, const engine::Point& to);

// The scripted player of the main job. From the lobby it goes into a room, buys cards, plays the
// round as a person would (daubs the called numbers a moment after each ball, presses BINGO on a
// completed pattern, spends a boost the tube shows, takes or refuses the extra balls), and
// follows the results. Every action is an injected touch on the running scene; every line it
// prints is one a player would follow (balls, daubs, claims and their replies, other winners,
// the purchase and the balances), with no time, port or id in it, so one seed prints one
// transcript. The screens do their own part (the waiting room joins, sells the cards and hands
// over to the round; the result screen claims): the player never stands in for one, so a screen
// that does not do its part, or answers with a dialog the player cannot go on from, ends the road
// at once with that screen named. Each stage also has a limit of game time: past it the road has
// stalled, and stalledAt() names where. Main thread.
class HostPlayer : public BingoGameNetwork::BingoGameProtocol {
public:
    // Prints the transcript to `out` (null: silent).
    HostPlayer(const PlayerChoices& choices, std::FILE* out);
    ~HostPlayer() override;

    // Starts the road from the lobby (the player logged in, the realtime client in the lobby).
    void start(double now);
    // Stops listening to the game room (before the game's singletons go).
    void detach();
    // One look after a frame; `now` is the game time in seconds since the run began.
    void frame(double now);

    bool started() const { return stage_ != Stage::Idle; }
    bool done() const { return stage_ == Stage::Done; }
    bool failed() const { return stage_ == Stage::Failed; }
    // Whether the player came back to the lobby after the results.
    bool returnedToLobby() const { return returnedToLobby_; }
    // Where the road stopped and what it waited for ("" while it goes on or once it is done).
    const std::string& stalledAt() const { return failure_; }
    // The one-line summary of the road so far (room, cards, bingos with ranks, payouts, experience,
    // balances).
    std::string summary() const;
    // The stage the road is in, as the summary names it.
    std::string stageText() const { return stageName(); }

    // What the server paid for the player's round (told by the in-process server when it pays
    // it), and the line that prints it.
    void roundPaid(const servers::rt::RoundGrant& grant);
    void printServerPaid() const;

    // --- The bingo game room's calls (printed as the player would follow them)
    void onEvent_GamePrepare(int msToStart) override;
    void onEvent_GameStart(int bingosLeft, int players, int msSinceStart) override;
    void onEvent_GameFinish() override;
    void onEvent_GameBingoWin(const BingoGameNetwork::_GameWinner* winners, int count) override;
    void connectGameReturn(int error) override;
    void buyCardReturn(int error, int cardCount, BingoGameNetwork::_GameCard* cards,
                       BingoGameNetwork::_GameDetails details, bool stopCountdown, int extendCost) override;
    void winGameReturn(int error, int cardID, BingoGameNetwork::BingoWinType::WinType winType, int16_t rank,
                       const BingoGameNetwork::_BingoPayout* payout) override;
    void extendGameReturn(int error) override;
    void claimRewardsReturn(int error, const BingoGameNetwork::_PlayerProperties* properties) override;
    void claimEggsReturn(int error, const BingoGameNetwork::_PlayerProperties* properties) override;
    void consumeBoostsReturn(int error) override;
    void onReconnectLobbyAndLeaveGame() override;
    void onDisconnect(int lastError) override;

    enum class Stage { Idle, Entering, Buying, WaitingForRound, Round, Results, Again, Done, Failed };

private:
    struct Balances {
        int coins = 0, diamonds = 0, rubies = 0, level = 0, xp = 0;
    };
    struct OwnBingo {
        int card = 0, rank = 0, coins = 0, diamonds = 0;
    };
    struct BoughtCard {
        int32_t id = 0;
        std::vector<uint8_t> numbers;
        std::array<uint8_t, 4> gifts{};
        int32_t special = 0;
    };

    void say(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    static Balances balances();
    static std::string balanceText(const Balances& b);
    static std::string ballName(int number);
    void moveTo(Stage stage, double now);
    void fail(const std::string& where);
    double stageLimit() const;
    std::string stageName() const;

    void enterRoom();
    static DialogBox* shownDialog(engine::Node* layer);
    static WaitingRoomScene* runningWaitingRoom();
    void followWaitingRoom(WaitingRoomScene* room);
    static engine::Node* cardChoice(engine::Node* node, int cards);
    static engine::ControlButton* buttonTitled(engine::Node* node, const std::string& title);
    void buyInWaitingRoom(double now);
    void playRound(InGameScene* round, double now);
    void daubAndClaim(InGameScene* round, BingoCard* card, double now);
    bool cardHasWork(BingoCard* card, double now) const;
    static bool patternComplete(InGameScene* round, BingoCard* card);
    void turnToPageWithWork(InGameScene* round, double now);
    void spendBoost(InGameScene* round, double now);
    void answerExtraBalls(InGameScene* round, double now);
    int cardNumber(int cardID) const;
    void followResults(GameResultScene* results, double now);
    void describePopUp(GameResultScene* results, PopUpLayer* popUp);
    void answerPopUp(PopUpLayer* popUp);
    void afterResults(double now);
    void printAfter();
    void leaveWaitingRoom(double now);
    static std::string titleOf(engine::ControlButton* button);

    PlayerChoices choices_;
    std::FILE* out_;
    Stage stage_ = Stage::Idle;
    double stageStart_ = 0;
    std::string failure_;
    std::string waitingFor_;
    double lastNow_ = 0;
    // The waiting room's part.
    bool purchaseAsked_ = false;
    double purchaseAskedAt_ = 0;
    bool autoDaubAnswered_ = false;
    double roundSeenAt_ = -1;
    std::string shownStatus_, shownCountdown_;
    InGameScene* round_ = nullptr;  // the round scene of the frame being played

    // The purchase and the round.
    std::vector<BoughtCard> bought_;
    BingoGameNetwork::_GameDetails details_;
    std::vector<uint8_t> balls_;
    bool roundRunning_ = false;
    bool finished_ = false;

    // What the player saw and did in the round.
    std::map<int, double> calledAt_;  // number -> game time it was called
    int ballsSeen_ = 0;
    std::set<int> claimed_;  // card numbers whose BINGO was pressed and not refused
    double lastBoostSeen_ = -1;
    double nextSwipe_ = 0;
    double pageSettles_ = 0;
    bool extraAnswered_ = false;
    double extraSeenAt_ = -1;
    int boostsSpent_ = 0;
    std::vector<OwnBingo> bingos_;
    int refusedClaims_ = 0;
    int otherWinners_ = 0;

    // The result screen's chain as the player follows it.
    PopUpLayer* resultPopUp_ = nullptr;  // compared only, never used
    double popUpSeenAt_ = 0;
    int popUpActions_ = 0;
    double lastPopUpAction_ = -1e9;
    bool eggsOpened_ = false;
    bool leftWaitingRoom_ = false;

    bool listening_ = false;
    Balances after_;
    bool haveAfter_ = false;
    bool returnedToLobby_ = false;
    Balances before_;
    bool haveBefore_ = false;
    servers::rt::RoundGrant paid_;
    bool havePaid_ = false;
};

}  // namespace host
