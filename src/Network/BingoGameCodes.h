#pragma once

#include <cstdint>

// The game's own messages in a game room, as the bingo game room sends and reads them: the
// operation codes with the parameter codes of their requests and replies, and the server's round
// events with the codes of their content tables. The room client layer's own operations are
// ExitGames::LoadBalancing's.
namespace BingoGameNetwork {

// Operations, client to server. Switch user is sent by the connection logic, encrypted; the
// others by the room through opCustomOperation.
namespace GameOperation {
constexpr uint8_t kBuyCards = 1;
constexpr uint8_t kBingoClaim = 2;
constexpr uint8_t kClaimRewards = 3;
constexpr uint8_t kClaimEggs = 4;
constexpr uint8_t kReloadGameData = 5;
constexpr uint8_t kFlushGameData = 6;
constexpr uint8_t kExtendGame = 7;  // buy the extra balls
constexpr uint8_t kConsumeBoosts = 8;
constexpr uint8_t kSwitchUser = 101;
}  // namespace GameOperation

// Buy cards: the request and the reply.
namespace BuyCardsKey {
constexpr uint8_t kCardCount = 1;  // sent: cards to buy; read: cards bought
constexpr uint8_t kCards = 2;      // an array of card tables
constexpr uint8_t kTotalBalls = 3;
constexpr uint8_t kBallOrder = 4;
constexpr uint8_t kRoundTimeMs = 5;  // until the start in the countdown, since the start when running
constexpr uint8_t kBallIntervalMs = 6;
constexpr uint8_t kBingosLeft = 8;  // above 0 only when the round already runs
constexpr uint8_t kPlayers = 9;
constexpr uint8_t kInCountdown = 15;
constexpr uint8_t kStopCountdown = 17;
constexpr uint8_t kAutoDaubCount = 18;
constexpr uint8_t kSpecialPatterns = 20;  // card i's special pattern at index i
constexpr uint8_t kPatternTrophies = 21;
constexpr uint8_t kBlackout = 22;
constexpr uint8_t kBetMultiplier = 23;
constexpr uint8_t kExtendCost = 24;
}  // namespace BuyCardsKey

// One card table of the buy reply.
namespace CardKey {
constexpr uint8_t kCardID = 1;
constexpr uint8_t kNumNumbers = 2;
constexpr uint8_t kNumbers = 3;
constexpr uint8_t kGiftCounts = 4;
}  // namespace CardKey

// Bingo claim: the request and the reply.
namespace BingoClaimKey {
constexpr uint8_t kCardID = 7;
constexpr uint8_t kRank = 13;
constexpr uint8_t kPayout = 16;  // a payout table
constexpr uint8_t kWinType = 19;
}  // namespace BingoClaimKey

// The payout table of a bingo claim's reply.
namespace PayoutKey {
constexpr uint8_t kRuby = 1;
constexpr uint8_t kCoins = 2;
constexpr uint8_t kDiamonds = 3;
constexpr uint8_t kEggs = 4;
constexpr uint8_t kCollectibleEggs = 5;
constexpr uint8_t kTrophies = 6;
}  // namespace PayoutKey

// Claim rewards and claim eggs: the requests and their common reply.
namespace ClaimKey {
constexpr uint8_t kResult = 1;  // a result table
constexpr uint8_t kBoosts = 2;  // boosts won, keyed by magic-boost id
constexpr uint8_t kScissorsUsed = 3;
constexpr uint8_t kCoinsSpent = 4;
constexpr uint8_t kExtraBallBingos = 5;
constexpr uint8_t kExtraBallPatternBingos = 6;
constexpr uint8_t kPlayerProperties = 12;  // a properties table
constexpr uint8_t kBoostCounts = 14;       // the player's boosts by magic-boost id
}  // namespace ClaimKey

// The result table of a claim: the _GameResult's amounts.
namespace ResultKey {
constexpr uint8_t kXP = 0;
constexpr uint8_t kCoins = 1;
constexpr uint8_t kDiamonds = 2;
constexpr uint8_t kScissors = 3;
constexpr uint8_t kDoublePayout = 4;
constexpr uint8_t kRuby = 5;
}  // namespace ResultKey

// The properties table of a claim's reply: the _PlayerProperties.
namespace PropertiesKey {
constexpr uint8_t kLevel = 0;
constexpr uint8_t kXP = 1;
constexpr uint8_t kCoins = 2;
constexpr uint8_t kDiamonds = 3;
constexpr uint8_t kScissors = 4;
constexpr uint8_t kRuby = 5;
constexpr uint8_t kTrophy = 6;
constexpr uint8_t kEventTrophy = 7;
constexpr uint8_t kSpinLeft = 8;
}  // namespace PropertiesKey

// Consume boosts.
namespace ConsumeBoostsKey {
constexpr uint8_t kBoostUses = 14;  // eight counts by magic-boost id
}  // namespace ConsumeBoostsKey

// Server events of the game room.
namespace GameEvent {
constexpr uint8_t kRoundPrepare = 100;
constexpr uint8_t kRoundStart = 101;
constexpr uint8_t kRoundFinish = 102;
constexpr uint8_t kBingoWin = 103;
constexpr uint8_t kRoomTotals = 104;
constexpr uint8_t kReloadGameData = 105;
}  // namespace GameEvent

// The content tables of the round events.
namespace EventKey {
constexpr uint8_t kMsToStart = 50;  // round prepare
constexpr uint8_t kBingosLeft = 51;
constexpr uint8_t kPlayers = 52;
constexpr uint8_t kCards = 53;
constexpr uint8_t kWinners = 56;  // bingo win: an array of winner tables
constexpr uint8_t kWinnerCount = 57;
}  // namespace EventKey

// One winner table of the bingo-win event.
namespace WinnerKey {
constexpr uint8_t kBingoLeft = 51;
constexpr uint8_t kWinnerID = 54;
constexpr uint8_t kRank = 55;
constexpr uint8_t kWinnerName = 58;
constexpr uint8_t kCoins = 59;
constexpr uint8_t kDiamonds = 60;
constexpr uint8_t kRuby = 61;
constexpr uint8_t kEggs = 62;
constexpr uint8_t kCollectibleEggs = 63;
constexpr uint8_t kTrophy = 64;
}  // namespace WinnerKey

}  // namespace BingoGameNetwork
