// The bingo game room's messages on the wire: the request tables of the game operations, and the
// reading of their replies and of the server's round events.
#include <algorithm>
#include <limits>
#include <vector>

#include "Network/BingoGameRoom.h"

namespace BingoGameNetwork {

using ExitGames::Common::Hashtable;
using ExitGames::Common::JString;
using ExitGames::Common::Object;
using ExitGames::Common::toObject;
using ExitGames::Common::TypedValue;
using ExitGames::Photon::ParameterTable;

namespace {

// A value stored wider than its parameter goes out clamped to the parameter's range, never
// wrapped (40000 coins spent are sent as 32767).
template <class T>
T saturate(int value) {
    if (value < static_cast<int>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (value > static_cast<int>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// Reading: a missing key, a value of another kind or an array where a scalar is expected reads
// as 0 (false, "", an empty array).
// Table is a Hashtable (content, card, winner) or a reply's ParameterTable.
template <class T, class Table>
T read(const Table& table, uint8_t key) {
    return TypedValue<T>(table.getValue(key)).value();
}
template <class T, class Table>
std::vector<T> readArray(const Table& table, uint8_t key) {
    return TypedValue<T*>(table.getValue(key)).value();
}

// Keys 0-5 of a claimed result to int16 and boosts 0-7 to uint8, each only when not 0; each
// table only when it has a key.
void putResult(ParameterTable& parameters, const _GameResult& result) {
    const int16_t amounts[6] = {result.numXP,       result.numCoins,        result.numDiamonds,
                                result.numScissors, result.numDoublePayout, result.numRuby};
    Hashtable amountTable;
    for (uint8_t k = 0; k < 6; ++k)
        if (amounts[k] != 0) amountTable.put(k, amounts[k]);
    if (!amountTable.isEmpty()) parameters.put(static_cast<uint8_t>(1), toObject(amountTable));
    Hashtable boostTable;
    for (uint8_t k = 0; k < 8; ++k) {
        const uint8_t count = saturate<uint8_t>(result.numBoosts[k]);
        if (count != 0) boostTable.put(k, count);
    }
    if (!boostTable.isEmpty()) parameters.put(static_cast<uint8_t>(2), toObject(boostTable));
}

void putByteIfPositive(ParameterTable& parameters, uint8_t key, int value) {
    if (value >= 1) parameters.put(key, toObject(saturate<uint8_t>(value)));
}

void putShortIfPositive(ParameterTable& parameters, uint8_t key, int value) {
    if (value >= 1) parameters.put(key, toObject(saturate<int16_t>(value)));
}

// The first count elements of an array, or nothing when the array is shorter.
template <class T>
bool hasAtLeast(const std::vector<T>& items, std::size_t count) {
    return items.size() >= count;
}

int clampCount(int count, std::size_t available) { return std::max(0, std::min(count, static_cast<int>(available))); }

}  // namespace

// --- requests

ParameterTable BingoGameRoom::buyCardParameters() const {
    ParameterTable p;
    p.put(static_cast<uint8_t>(1), toObject(saturate<int16_t>(buyCount_)));
    putShortIfPositive(p, 18, autoDaubCount_);
    if (betMultiplier_ > 1) p.put(static_cast<uint8_t>(23), toObject(saturate<int16_t>(betMultiplier_)));
    return p;
}

ParameterTable BingoGameRoom::winGameParameters() const {
    ParameterTable p;
    p.put(static_cast<uint8_t>(7), toObject(static_cast<int32_t>(winCardId_)));
    p.put(static_cast<uint8_t>(19), toObject(static_cast<uint8_t>(winType_)));
    return p;
}

ParameterTable BingoGameRoom::claimRewardsParameters() const {
    ParameterTable p;
    putResult(p, rewardResult_);
    putByteIfPositive(p, 5, extraBallBingos_);
    putByteIfPositive(p, 6, extraBallPatternBingos_);
    return p;
}

ParameterTable BingoGameRoom::claimEggsParameters() const {
    ParameterTable p;
    putResult(p, eggResult_);
    putByteIfPositive(p, 3, scissorsUsed_);
    putShortIfPositive(p, 4, coinsSpent_);
    return p;
}

ParameterTable BingoGameRoom::consumeBoostsParameters() const {
    ParameterTable p;
    p.put(static_cast<uint8_t>(14), boostUse_, static_cast<short>(8));
    return p;
}

// --- replies

void BingoGameRoom::customOperationReturn(uint8_t operationCode, const ParameterTable& reply, int returnCode,
                                          const JString& /*debugMessage*/) {
    switch (operationCode) {
        case 1:
            onBuyCardReply(reply, returnCode);
            break;
        case 2:
            onWinGameReply(reply, returnCode);
            break;
        case 3:
        case 4:
            onClaimReply(operationCode, reply, returnCode);
            break;
        case 5:
            listeners_.each([returnCode](BingoGameProtocol* l) { l->reloadUserGameDataReturn(returnCode); });
            break;
        case 6:
            listeners_.each([returnCode](BingoGameProtocol* l) { l->flushUserGameDataReturn(returnCode); });
            break;
        case 7:
            listeners_.each([returnCode](BingoGameProtocol* l) { l->extendGameReturn(returnCode); });
            break;
        case 8:
            listeners_.each([returnCode](BingoGameProtocol* l) { l->consumeBoostsReturn(returnCode); });
            break;
        default:
            break;
    }
}

void BingoGameRoom::onBuyCardReply(const ParameterTable& reply, int returnCode) {
    if (returnCode != 0) {
        gameState_ = kGameInRoom;
        listeners_.each(
            [returnCode](BingoGameProtocol* l) { l->buyCardReturn(returnCode, 0, nullptr, _GameDetails(), false, 0); });
        return;
    }
    if (listeners_.empty()) {
        gameState_ = kGameCardsBought;
        return;
    }

    // Every count is capped at the length of the array it counts.
    const int announced = read<int16_t>(reply, 1);
    const bool hasCards = reply.contains(static_cast<uint8_t>(2));
    const std::vector<Hashtable> cardTables = readArray<Hashtable>(reply, 2);
    const int cardCount = announced >= 1 && hasCards ? clampCount(announced, cardTables.size()) : 0;
    const std::vector<int32_t> patterns = readArray<int32_t>(reply, 20);

    std::vector<std::vector<uint8_t>> numberStore(static_cast<std::size_t>(cardCount));
    std::vector<_GameCard> cards(static_cast<std::size_t>(cardCount));
    for (int i = 0; i < cardCount; ++i) {
        const Hashtable& t = cardTables[static_cast<std::size_t>(i)];
        _GameCard& card = cards[static_cast<std::size_t>(i)];
        card.cardID = read<int32_t>(t, 1);
        numberStore[static_cast<std::size_t>(i)] = readArray<uint8_t>(t, 3);
        std::vector<uint8_t>& numbers = numberStore[static_cast<std::size_t>(i)];
        card.numNumbers = clampCount(read<int16_t>(t, 2), numbers.size());
        card.numbers = numbers.empty() ? nullptr : numbers.data();
        const std::vector<uint8_t> gifts = readArray<uint8_t>(t, 4);
        if (hasAtLeast(gifts, 4)) std::copy(gifts.begin(), gifts.begin() + 4, card.giftCounts);
        if (static_cast<std::size_t>(i) < patterns.size())
            card.specialPatternMask = patterns[static_cast<std::size_t>(i)];
    }

    std::vector<uint8_t> balls = readArray<uint8_t>(reply, 4);
    _GameDetails details;
    details.totalBalls = clampCount(read<int16_t>(reply, 3), balls.size());
    details.balls = balls.empty() ? nullptr : balls.data();
    details.ballIntervalMs = read<int32_t>(reply, 6);
    details.patternTrophyRewards = read<int16_t>(reply, 21);
    details.isBlackout = read<bool>(reply, 22);

    const int ms = read<int32_t>(reply, 5);
    const int bingosLeft = read<int16_t>(reply, 8);
    const int players = read<int16_t>(reply, 9);
    const bool countdown = read<bool>(reply, 15);
    const bool stopCountdown = read<bool>(reply, 17);
    const int extendCost = read<int32_t>(reply, 24);

    gameState_ = bingosLeft >= 1 ? kGameRoundRunning : countdown ? kGameRoundPreparing : kGameCardsBought;
    _GameCard* cardArray = cards.empty() ? nullptr : cards.data();
    listeners_.each(
        [&](BingoGameProtocol* l) { l->buyCardReturn(0, cardCount, cardArray, details, stopCountdown, extendCost); });
    if (countdown && ms != 0) listeners_.each([ms](BingoGameProtocol* l) { l->onEvent_GamePrepare(ms); });
    if (bingosLeft >= 1) listeners_.each([&](BingoGameProtocol* l) { l->onEvent_GameStart(bingosLeft, players, ms); });
    // The cards, their numbers and the balls go when this function returns.
}

void BingoGameRoom::onWinGameReply(const ParameterTable& reply, int returnCode) {
    const bool hasCard = reply.contains(static_cast<uint8_t>(7));
    const int cardID = hasCard ? read<int32_t>(reply, 7) : -1;
    const auto winType = static_cast<BingoWinType::WinType>(read<uint8_t>(reply, 19));
    if (returnCode == 0) {
        const int16_t rank = read<int16_t>(reply, 13);
        const Hashtable payoutTable = read<Hashtable>(reply, 16);
        bool complete = reply.contains(static_cast<uint8_t>(16));
        for (uint8_t k = 1; k <= 5 && complete; ++k) complete = payoutTable.contains(k);
        if (complete) {
            _BingoPayout payout;
            payout.numRuby = read<int16_t>(payoutTable, 1);
            payout.numCoins = read<int16_t>(payoutTable, 2);
            payout.numDiamonds = read<int16_t>(payoutTable, 3);
            payout.numEggs = read<int16_t>(payoutTable, 4);
            payout.numCollectibleEggs = read<int16_t>(payoutTable, 5);
            payout.numTrophy = read<int16_t>(payoutTable, 6);
            listeners_.each([&](BingoGameProtocol* l) { l->winGameReturn(0, cardID, winType, rank, &payout); });
            return;
        }
    }
    listeners_.each(
        [&](BingoGameProtocol* l) { l->winGameReturn(returnCode, cardID, BingoWinType::kWinNormal, 0, nullptr); });
}

void BingoGameRoom::onClaimReply(uint8_t operationCode, const ParameterTable& reply, int returnCode) {
    const Hashtable data = read<Hashtable>(reply, 12);
    const std::vector<int16_t> boosts = readArray<int16_t>(reply, 14);
    bool complete = reply.contains(static_cast<uint8_t>(12)) && hasAtLeast(boosts, 8);
    for (uint8_t k = 0; k <= 8 && complete; ++k) complete = data.contains(k);

    _PlayerProperties properties;
    const _PlayerProperties* handed = nullptr;
    if (complete) {
        properties.level = read<int16_t>(data, 0);
        properties.xp = read<int32_t>(data, 1);
        properties.coins = read<int32_t>(data, 2);
        properties.diamonds = read<int32_t>(data, 3);
        properties.scissors = read<int16_t>(data, 4);
        properties.ruby = read<int32_t>(data, 5);
        properties.trophy = read<int32_t>(data, 6);
        properties.eventTrophy = read<int32_t>(data, 7);
        properties.spinLeft = read<int16_t>(data, 8);
        for (int k = 0; k < 8; ++k) properties.boosts[k] = static_cast<uint16_t>(boosts[static_cast<std::size_t>(k)]);
        handed = &properties;
    }
    if (operationCode == 3)
        listeners_.each([&](BingoGameProtocol* l) { l->claimRewardsReturn(returnCode, handed); });
    else
        listeners_.each([&](BingoGameProtocol* l) { l->claimEggsReturn(returnCode, handed); });
}

// --- events

void BingoGameRoom::customEventHandler(int64_t senderNr, uint8_t eventCode, const Hashtable& content) {
    // Round events come from the server itself (sender -1); the reload request also as sender 0.
    if (eventCode == 105) {
        if (senderNr == -1 || senderNr == 0)
            listeners_.each([](BingoGameProtocol* l) { l->onEvent_UserGameDataReload(); });
        return;
    }
    if (senderNr != -1) return;
    switch (eventCode) {
        case 100:
            onRoundPrepare(content);
            break;
        case 101:
            onRoundStart(content);
            break;
        case 102:
            onRoundFinish();
            break;
        case 103:
            onBingoWin(content);
            break;
        case 104:
            onRoomTotals(content);
            break;
        default:
            break;
    }
}

void BingoGameRoom::onRoundPrepare(const Hashtable& content) {
    if (!content.contains(static_cast<uint8_t>(50))) return;
    const int ms = read<int32_t>(content, 50);
    roundPhase_ = kPhaseCountdown;
    runFSM();
    if (ms != 0) listeners_.each([ms](BingoGameProtocol* l) { l->onEvent_GamePrepare(ms); });
}

void BingoGameRoom::onRoundStart(const Hashtable& content) {
    if (!content.contains(static_cast<uint8_t>(51)) || !content.contains(static_cast<uint8_t>(52))) return;
    const int bingos = read<int16_t>(content, 51);
    const int players = read<int16_t>(content, 52);
    roundPhase_ = kPhaseStarted;
    runFSM();
    totalBingos_ = bingos;
    totalPlayers_ = players;
    listeners_.each([&](BingoGameProtocol* l) { l->onEvent_GameStart(bingos, players, 0); });
}

void BingoGameRoom::onRoundFinish() {
    roundPhase_ = kPhaseFinished;
    runFSM();
    listeners_.each([](BingoGameProtocol* l) { l->onEvent_GameFinish(); });
}

void BingoGameRoom::onBingoWin(const Hashtable& content) {
    if (gameState_ < kGameInRoom) return;
    if (!content.contains(static_cast<uint8_t>(56)) || !content.contains(static_cast<uint8_t>(57))) return;
    const std::vector<Hashtable> tables = readArray<Hashtable>(content, 56);
    const int count = clampCount(read<int16_t>(content, 57), tables.size());
    if (count < 1) return;
    std::vector<_GameWinner> winners(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Hashtable& t = tables[static_cast<std::size_t>(i)];
        _GameWinner& w = winners[static_cast<std::size_t>(i)];
        w.bingoLeft = read<int16_t>(t, 51);
        totalBingos_ = w.bingoLeft;
        w.rank = read<int16_t>(t, 55);
        w.winnerID = read<int64_t>(t, 54);
        w.winnerName = read<JString>(t, 58).toUtf8();
        w.numCoins = read<int16_t>(t, 59);
        w.numDiamonds = read<int16_t>(t, 60);
        w.numRuby = read<int16_t>(t, 61);
        w.numEggs = read<int16_t>(t, 62);
        w.numCollectibleEggs = read<int16_t>(t, 63);
        w.numTrophy = read<int16_t>(t, 64);
    }
    const _GameWinner* data = winners.data();
    listeners_.each([&](BingoGameProtocol* l) { l->onEvent_GameBingoWin(data, count); });
}

void BingoGameRoom::onRoomTotals(const Hashtable& content) {
    const bool hasBingos = content.contains(static_cast<uint8_t>(51));
    const bool hasCards = content.contains(static_cast<uint8_t>(53));
    const bool hasPlayers = content.contains(static_cast<uint8_t>(52));
    if (hasBingos) totalBingos_ = read<int16_t>(content, 51);
    if (hasCards) totalCards_ = read<int16_t>(content, 53);
    if (hasPlayers) totalPlayers_ = read<int16_t>(content, 52);
    const int players = hasPlayers ? totalPlayers_ : -1;
    const int cards = hasCards ? totalCards_ : 0;
    const int bingos = hasBingos ? totalBingos_ : -1;
    listeners_.each([&](BingoGameProtocol* l) { l->onEvent_GameInfoUpdate(players, cards, bingos); });
}

}  // namespace BingoGameNetwork
