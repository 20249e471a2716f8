#pragma once

#include <cstdint>

// The game's own messages as the bingo rounds speak them in a game room: the custom operations
// with their parameter and reply keys, the round events with their content keys, and the return
// codes of the operations. The room client layer's operations (authenticate, rooms, switch user)
// are OperationCodes.h. The client holds its own reading of these codes; nothing here is shared
// with it.
namespace servers::rt::game {

// Operations, client to server.
namespace op {
constexpr uint8_t kBuyCards = 1;
constexpr uint8_t kBingoClaim = 2;
constexpr uint8_t kClaimRewards = 3;
constexpr uint8_t kClaimEggs = 4;
constexpr uint8_t kReloadGameData = 5;
constexpr uint8_t kFlushGameData = 6;
constexpr uint8_t kExtendGame = 7;  // buy the extra balls
constexpr uint8_t kConsumeBoosts = 8;
}  // namespace op

// Return codes of the game's operations.
namespace rc {
constexpr int16_t kOk = 0;
constexpr int16_t kRefused = 4;   // no phase for it, too little currency, nothing to claim
constexpr int16_t kBadBingo = 5;  // a bingo claim refused
}  // namespace rc

// Operation 1: the request (count, auto-daub, bet) and the reply.
namespace buy {
constexpr uint8_t kCardCount = 1;  // requested; in the reply, the cards bought
constexpr uint8_t kCards = 2;      // card tables
constexpr uint8_t kTotalBalls = 3;
constexpr uint8_t kBallOrder = 4;
constexpr uint8_t kRoundTimeMs = 5;  // until the start in the countdown, since the start when running
constexpr uint8_t kBallIntervalMs = 6;
constexpr uint8_t kBingosLeft = 8;  // only while the round runs
constexpr uint8_t kPlayers = 9;
constexpr uint8_t kInCountdown = 15;
constexpr uint8_t kStopCountdown = 17;
constexpr uint8_t kAutoDaubCount = 18;
constexpr uint8_t kSpecialPatterns = 20;  // card i's special pattern at index i
constexpr uint8_t kPatternTrophies = 21;
constexpr uint8_t kBlackout = 22;
constexpr uint8_t kBetMultiplier = 23;
constexpr uint8_t kExtendCost = 24;
}  // namespace buy

// One card table of the buy reply.
namespace card {
constexpr uint8_t kCardId = 1;
constexpr uint8_t kNumNumbers = 2;
constexpr uint8_t kNumbers = 3;
constexpr uint8_t kGiftCounts = 4;  // diamonds, coins, eggs, scissors
}  // namespace card

// Operation 2: the request and the reply.
namespace claim {
constexpr uint8_t kCardId = 7;
constexpr uint8_t kRank = 13;
constexpr uint8_t kPayout = 16;  // a payout table
constexpr uint8_t kWinType = 19;
}  // namespace claim

// The payout table of an approved bingo.
namespace payout {
constexpr uint8_t kRuby = 1;
constexpr uint8_t kCoins = 2;
constexpr uint8_t kDiamonds = 3;
constexpr uint8_t kEggs = 4;
constexpr uint8_t kCollectibleEggs = 5;
constexpr uint8_t kTrophies = 6;
}  // namespace payout

// Operations 3 and 4: the requests (3: result, boosts, extra-ball bingos; 4: result, boosts,
// scissors used, coins spent) and their common reply.
namespace rewards {
constexpr uint8_t kResult = 1;  // a result table
constexpr uint8_t kBoosts = 2;  // boosts won by magic-boost id
constexpr uint8_t kScissorsUsed = 3;
constexpr uint8_t kCoinsSpent = 4;
constexpr uint8_t kExtraBallBingos = 5;
constexpr uint8_t kExtraBallPatternBingos = 6;
constexpr uint8_t kPlayerProperties = 12;  // a properties table
constexpr uint8_t kBoostCounts = 14;       // the player's boosts by magic-boost id
}  // namespace rewards

// The result table of a reward or egg claim: what the client collected.
namespace result {
constexpr uint8_t kXP = 0;
constexpr uint8_t kCoins = 1;
constexpr uint8_t kDiamonds = 2;
constexpr uint8_t kScissors = 3;
constexpr uint8_t kDoublePayouts = 4;
constexpr uint8_t kRuby = 5;
}  // namespace result

// The properties table of the claims' reply: the player's game data.
namespace properties {
constexpr uint8_t kLevel = 0;
constexpr uint8_t kXP = 1;
constexpr uint8_t kCoins = 2;
constexpr uint8_t kDiamonds = 3;
constexpr uint8_t kScissors = 4;
constexpr uint8_t kRuby = 5;
constexpr uint8_t kTrophy = 6;
constexpr uint8_t kEventTrophy = 7;
constexpr uint8_t kSpinLeft = 8;
}  // namespace properties

// Operation 8.
namespace consume {
constexpr uint8_t kBoostUses = 14;  // eight counts by magic-boost id
}  // namespace consume

// Round events, server to client.
namespace ev {
constexpr uint8_t kRoundPrepare = 100;
constexpr uint8_t kRoundStart = 101;
constexpr uint8_t kRoundFinish = 102;
constexpr uint8_t kBingoWin = 103;
constexpr uint8_t kRoomTotals = 104;
constexpr uint8_t kReloadGameData = 105;
}  // namespace ev

// An event's parameters: the sender (-1, the server itself) and the content table.
namespace event {
constexpr uint8_t kContent = 245;
constexpr uint8_t kSender = 254;
}  // namespace event

// The content tables of the round events.
namespace content {
constexpr uint8_t kMsToStart = 50;  // round prepare
constexpr uint8_t kBingosLeft = 51;
constexpr uint8_t kPlayers = 52;
constexpr uint8_t kCards = 53;
constexpr uint8_t kWinners = 56;  // bingo win: winner tables
constexpr uint8_t kWinnerCount = 57;
}  // namespace content

// One winner table of the bingo-win event.
namespace winner {
constexpr uint8_t kBingosLeft = 51;
constexpr uint8_t kWinnerId = 54;
constexpr uint8_t kRank = 55;
constexpr uint8_t kWinnerName = 58;
constexpr uint8_t kCoins = 59;
constexpr uint8_t kDiamonds = 60;
constexpr uint8_t kRuby = 61;
constexpr uint8_t kEggs = 62;
constexpr uint8_t kCollectibleEggs = 63;
constexpr uint8_t kTrophy = 64;
}  // namespace winner

}  // namespace servers::rt::game
