// The bingo game room's messages on the wire: the request tables of the game operations, and the
// reading of their replies and of the server's round events.
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "Network/BingoGameCodes.h"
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
    // Compared as int, before narrowing, so nothing can wrap on the way: -5 for a uint8_t gives 0.
    if (value < static_cast<int>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    // 300 for a uint8_t gives 255.
    if (value > static_cast<int>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// Reading: a missing key, a value of another kind or an array where a scalar is expected reads
// as 0 (false, "", an empty array).
// Table is a Hashtable (content, card, winner) or a reply's ParameterTable.
template <class T, class Table>
T read(const Table& table, uint8_t key) {
    // T has to match the type the server sends, not just be wide enough: an int16 value read as
    // int32_t counts as another kind and gives 0.
    return TypedValue<T>(table.getValue(key)).value();
}
template <class T, class Table>
std::vector<T> readArray(const Table& table, uint8_t key) {
    // The vector returned owns its elements, so pointers into it last only as long as the caller
    // keeps that vector.
    return TypedValue<T*>(table.getValue(key)).value();
}

// Keys 0-5 of a claimed result to int16 and boosts 0-7 to uint8, each only when not 0; each
// table only when it has a key.
void putResult(ParameterTable& parameters, const _GameResult& result) {
    // The pair types fix what goes on the wire: a one-byte key and an int16 amount.
    const std::pair<uint8_t, int16_t> amounts[] = {
        {ResultKey::kXP, result.numXP},
        {ResultKey::kCoins, result.numCoins},
        {ResultKey::kDiamonds, result.numDiamonds},
        {ResultKey::kScissors, result.numScissors},
        {ResultKey::kDoublePayout, result.numDoublePayout},
        {ResultKey::kRuby, result.numRuby},
    };
    Hashtable amountTable;
    // With 50 coins and 2 rubies the table holds just key 1 with 50 and key 5 with 2. The test is
    // for not 0, so a negative amount is sent as well.
    for (const auto& [key, amount] : amounts)
        if (amount != 0) amountTable.put(key, amount);
    if (!amountTable.isEmpty()) parameters.put(ClaimKey::kResult, toObject(amountTable));
    Hashtable boostTable;
    for (uint8_t k = 0; k < 8; ++k) {
        // The stored counts are signed. A negative one is clamped to 0 and so left out by the test
        // below, unlike the amounts above.
        const uint8_t count = saturate<uint8_t>(result.numBoosts[k]);
        if (count != 0) boostTable.put(k, count);
    }
    if (!boostTable.isEmpty()) parameters.put(ClaimKey::kBoosts, toObject(boostTable));
}

void putByteIfPositive(ParameterTable& parameters, uint8_t key, int value) {
    // 0 and negative values leave the key out of the request; 300 is sent as 255.
    if (value >= 1) parameters.put(key, toObject(saturate<uint8_t>(value)));
}

void putShortIfPositive(ParameterTable& parameters, uint8_t key, int value) {
    // Same rule as the byte version, for parameters the protocol carries as int16.
    if (value >= 1) parameters.put(key, toObject(saturate<int16_t>(value)));
}

// The first count elements of an array, or nothing when the array is shorter.
template <class T>
bool hasAtLeast(const std::vector<T>& items, std::size_t count) {
    // Callers test this before they copy a fixed number of elements, so a short array from the
    // server is never read past its end.
    return items.size() >= count;
}

// Caps a count announced by the server at what really arrived: 5 with 3 elements gives 3. The
// outer max turns a negative count into 0, so the result can be used as a vector size.
int clampCount(int count, std::size_t available) { return std::max(0, std::min(count, static_cast<int>(available))); }

}  // namespace

// --- requests

ParameterTable BingoGameRoom::buyCardParameters() const {
    ParameterTable p;
    // Always present, unlike the two below. runFSM zeroes buyCount_ after sending, so a table
    // built after that carries 0.
    p.put(BuyCardsKey::kCardCount, toObject(saturate<int16_t>(buyCount_)));
    putShortIfPositive(p, BuyCardsKey::kAutoDaubCount, autoDaubCount_);
    // A multiplier of 1 is the room's default and is not sent; from 2 upwards it is.
    if (betMultiplier_ > 1) p.put(BuyCardsKey::kBetMultiplier, toObject(saturate<int16_t>(betMultiplier_)));
    return p;
}

ParameterTable BingoGameRoom::winGameParameters() const {
    ParameterTable p;
    // The request uses the same key codes as the reply. The card id travels as int32 and the win
    // type as a single byte, and both are always present.
    p.put(BingoClaimKey::kCardID, toObject(static_cast<int32_t>(winCardId_)));
    p.put(BingoClaimKey::kWinType, toObject(static_cast<uint8_t>(winType_)));
    return p;
}

ParameterTable BingoGameRoom::claimRewardsParameters() const {
    ParameterTable p;
    putResult(p, rewardResult_);
    // The two extra-ball counts go as one byte each, next to the result and boost tables, and only
    // from 1 upwards.
    putByteIfPositive(p, ClaimKey::kExtraBallBingos, extraBallBingos_);
    putByteIfPositive(p, ClaimKey::kExtraBallPatternBingos, extraBallPatternBingos_);
    return p;
}

ParameterTable BingoGameRoom::claimEggsParameters() const {
    ParameterTable p;
    putResult(p, eggResult_);
    // The widths differ: scissors are capped at 255 as a byte, coins at 32767 as an int16.
    putByteIfPositive(p, ClaimKey::kScissorsUsed, scissorsUsed_);
    putShortIfPositive(p, ClaimKey::kCoinsSpent, coinsSpent_);
    return p;
}

ParameterTable BingoGameRoom::consumeBoostsParameters() const {
    ParameterTable p;
    // Sent as an array with zeros included, because the position is the magic-boost id. The array
    // is passed as a pointer, so its length has to be given and must match the size of boostUse_.
    p.put(ConsumeBoostsKey::kBoostUses, boostUse_, static_cast<short>(8));
    return p;
}

// --- replies

void BingoGameRoom::customOperationReturn(uint8_t operationCode, const ParameterTable& reply, int returnCode,
                                          const JString& /*debugMessage*/) {
    // Codes without a case are ignored. The switch-user answer doesn't pass through here but
    // through switchUserReturn.
    switch (operationCode) {
        case GameOperation::kBuyCards:
            onBuyCardReply(reply, returnCode);
            break;
        case GameOperation::kBingoClaim:
            onWinGameReply(reply, returnCode);
            break;
        case GameOperation::kClaimRewards:
        // Both claims have the same reply layout; the operation code is passed along so that the
        // right callback is chosen at the end.
        case GameOperation::kClaimEggs:
            onClaimReply(operationCode, reply, returnCode);
            break;
        case GameOperation::kReloadGameData:
            // This reply and the three after it carry only the return code to the listeners; their
            // parameters are not read.
            listeners_.each([returnCode](BingoGameProtocol* l) { l->reloadUserGameDataReturn(returnCode); });
            break;
        case GameOperation::kFlushGameData:
            listeners_.each([returnCode](BingoGameProtocol* l) { l->flushUserGameDataReturn(returnCode); });
            break;
        case GameOperation::kExtendGame:
            listeners_.each([returnCode](BingoGameProtocol* l) { l->extendGameReturn(returnCode); });
            break;
        case GameOperation::kConsumeBoosts:
            listeners_.each([returnCode](BingoGameProtocol* l) { l->consumeBoostsReturn(returnCode); });
            break;
        default:
            break;
    }
}

void BingoGameRoom::onBuyCardReply(const ParameterTable& reply, int returnCode) {
    if (returnCode != 0) {
        // Back from kGameBuyingCards to the state in which cards can be bought, before listeners
        // hear of the error, so one of them may retry at once.
        gameState_ = kGameInRoom;
        listeners_.each(
            [returnCode](BingoGameProtocol* l) { l->buyCardReturn(returnCode, 0, nullptr, _GameDetails(), false, 0); });
        return;
    }
    // The decoded arrays live only for the callbacks, so without listeners nothing is decoded.
    if (listeners_.empty()) {
        gameState_ = kGameCardsBought;
        return;
    }

    // Every count is capped at the length of the array it counts.
    const int announced = read<int16_t>(reply, BuyCardsKey::kCardCount);
    const bool hasCards = reply.contains(BuyCardsKey::kCards);
    const std::vector<Hashtable> cardTables = readArray<Hashtable>(reply, BuyCardsKey::kCards);
    // With 4 cards announced and 3 tables received, 3 cards are reported. No array, or a count
    // below 1, gives none, and the reply still counts as a success.
    const int cardCount = announced >= 1 && hasCards ? clampCount(announced, cardTables.size()) : 0;
    // May be shorter than the card list; the cards beyond its end keep a mask of 0.
    const std::vector<int32_t> patterns = readArray<int32_t>(reply, BuyCardsKey::kSpecialPatterns);

    // Owns the number bytes that the cards only point to. Both vectors get their full size up
    // front and never grow, so the pointers taken in the loop stay valid through the callbacks.
    std::vector<std::vector<uint8_t>> numberStore(static_cast<std::size_t>(cardCount));
    std::vector<_GameCard> cards(static_cast<std::size_t>(cardCount));
    for (int i = 0; i < cardCount; ++i) {
        const Hashtable& t = cardTables[static_cast<std::size_t>(i)];
        _GameCard& card = cards[static_cast<std::size_t>(i)];
        card.cardID = read<int32_t>(t, CardKey::kCardID);
        numberStore[static_cast<std::size_t>(i)] = readArray<uint8_t>(t, CardKey::kNumbers);
        std::vector<uint8_t>& numbers = numberStore[static_cast<std::size_t>(i)];
        card.numNumbers = clampCount(read<int16_t>(t, CardKey::kNumNumbers), numbers.size());
        // Taken only after the array sits in its final place in numberStore. Empty arrays give
        // null, together with a count of 0.
        card.numbers = numbers.empty() ? nullptr : numbers.data();
        const std::vector<uint8_t> gifts = readArray<uint8_t>(t, CardKey::kGiftCounts);
        // All four gift counts are taken or none: an array of 3 leaves the card's counts at 0.
        if (hasAtLeast(gifts, 4)) std::copy(gifts.begin(), gifts.begin() + 4, card.giftCounts);
        if (static_cast<std::size_t>(i) < patterns.size())
            card.specialPatternMask = patterns[static_cast<std::size_t>(i)];
    }

    // Has to outlive the callbacks below: the details are handed over by value, but the copy still
    // points at these bytes.
    std::vector<uint8_t> balls = readArray<uint8_t>(reply, BuyCardsKey::kBallOrder);
    _GameDetails details;
    details.totalBalls = clampCount(read<int16_t>(reply, BuyCardsKey::kTotalBalls), balls.size());
    details.balls = balls.empty() ? nullptr : balls.data();
    details.ballIntervalMs = read<int32_t>(reply, BuyCardsKey::kBallIntervalMs);
    details.patternTrophyRewards = read<int16_t>(reply, BuyCardsKey::kPatternTrophies);
    details.isBlackout = read<bool>(reply, BuyCardsKey::kBlackout);

    // One key with two meanings: the time until the start during the countdown, the time since the
    // start once the round runs. The two calls at the end pass it on accordingly.
    const int ms = read<int32_t>(reply, BuyCardsKey::kRoundTimeMs);
    const int bingosLeft = read<int16_t>(reply, BuyCardsKey::kBingosLeft);
    const int players = read<int16_t>(reply, BuyCardsKey::kPlayers);
    const bool countdown = read<bool>(reply, BuyCardsKey::kInCountdown);
    const bool stopCountdown = read<bool>(reply, BuyCardsKey::kStopCountdown);
    const int extendCost = read<int32_t>(reply, BuyCardsKey::kExtendCost);

    // A running round wins over the countdown flag: with 12 bingos left and the flag set the state
    // is running. With neither, the room waits in kGameCardsBought for the round events.
    gameState_ = bingosLeft >= 1 ? kGameRoundRunning : countdown ? kGameRoundPreparing : kGameCardsBought;
    _GameCard* cardArray = cards.empty() ? nullptr : cards.data();
    // Comes before the round events, so that listeners have their cards when they hear of the
    // countdown or the start.
    listeners_.each(
        [&](BingoGameProtocol* l) { l->buyCardReturn(0, cardCount, cardArray, details, stopCountdown, extendCost); });
    // A buyer who joins late may have missed the server's own round events, so the same callbacks
    // are made from the reply.
    if (countdown && ms != 0) listeners_.each([ms](BingoGameProtocol* l) { l->onEvent_GamePrepare(ms); });
    if (bingosLeft >= 1) listeners_.each([&](BingoGameProtocol* l) { l->onEvent_GameStart(bingosLeft, players, ms); });
    // The cards, their numbers and the balls go when this function returns.
}

void BingoGameRoom::onWinGameReply(const ParameterTable& reply, int returnCode) {
    const bool hasCard = reply.contains(BingoClaimKey::kCardID);
    // -1 tells listeners that the reply named no card, which a plain read would have reported as
    // card 0.
    const int cardID = hasCard ? read<int32_t>(reply, BingoClaimKey::kCardID) : -1;
    // A missing win type reads as 0, which is kWinNormal.
    const auto winType = static_cast<BingoWinType::WinType>(read<uint8_t>(reply, BingoClaimKey::kWinType));
    if (returnCode == 0) {
        const int16_t rank = read<int16_t>(reply, BingoClaimKey::kRank);
        const Hashtable payoutTable = read<Hashtable>(reply, BingoClaimKey::kPayout);
        // Checked by key, because a plain read can't tell a missing amount from a real 0.
        bool complete = reply.contains(BingoClaimKey::kPayout);
        // The trophies may be missing (they count 0); every other amount must be there.
        for (uint8_t k :
             {PayoutKey::kRuby, PayoutKey::kCoins, PayoutKey::kDiamonds, PayoutKey::kEggs, PayoutKey::kCollectibleEggs})
            complete = complete && payoutTable.contains(k);
        if (complete) {
            _BingoPayout payout;
            payout.numRuby = read<int16_t>(payoutTable, PayoutKey::kRuby);
            payout.numCoins = read<int16_t>(payoutTable, PayoutKey::kCoins);
            payout.numDiamonds = read<int16_t>(payoutTable, PayoutKey::kDiamonds);
            payout.numEggs = read<int16_t>(payoutTable, PayoutKey::kEggs);
            payout.numCollectibleEggs = read<int16_t>(payoutTable, PayoutKey::kCollectibleEggs);
            payout.numTrophy = read<int16_t>(payoutTable, PayoutKey::kTrophies);
            // payout is a local object, so the pointer is good only during the call.
            listeners_.each([&](BingoGameProtocol* l) { l->winGameReturn(0, cardID, winType, rank, &payout); });
            return;
        }
    }
    // Reached on an error, but also on a success with an incomplete payout. In that second case
    // listeners get code 0 with a null payout, rank 0 and kWinNormal, so error 0 alone doesn't
    // promise a payout.
    listeners_.each(
        [&](BingoGameProtocol* l) { l->winGameReturn(returnCode, cardID, BingoWinType::kWinNormal, 0, nullptr); });
}

void BingoGameRoom::onClaimReply(uint8_t operationCode, const ParameterTable& reply, int returnCode) {
    const Hashtable data = read<Hashtable>(reply, ClaimKey::kPlayerProperties);
    const std::vector<int16_t> boosts = readArray<int16_t>(reply, ClaimKey::kBoostCounts);
    // The table and all eight boost counts must be there; a partial answer is not handed over, as
    // its gaps would look like real zeros. This is checked whatever the return code, so properties
    // can come along with an error.
    bool complete = reply.contains(ClaimKey::kPlayerProperties) && hasAtLeast(boosts, 8);
    // Relies on the property codes running from 0 to 8 without gaps. A new code must extend this
    // range, or it would go unchecked. The loop stops at the first missing key.
    for (uint8_t k = PropertiesKey::kLevel; k <= PropertiesKey::kSpinLeft && complete; ++k) complete = data.contains(k);

    _PlayerProperties properties;
    const _PlayerProperties* handed = nullptr;
    if (complete) {
        // The types differ from field to field: level, scissors and spins left are int16, the rest
        // int32. Reading one with the wrong width would give 0 although the key is present.
        properties.level = read<int16_t>(data, PropertiesKey::kLevel);
        properties.xp = read<int32_t>(data, PropertiesKey::kXP);
        properties.coins = read<int32_t>(data, PropertiesKey::kCoins);
        properties.diamonds = read<int32_t>(data, PropertiesKey::kDiamonds);
        properties.scissors = read<int16_t>(data, PropertiesKey::kScissors);
        properties.ruby = read<int32_t>(data, PropertiesKey::kRuby);
        properties.trophy = read<int32_t>(data, PropertiesKey::kTrophy);
        properties.eventTrophy = read<int32_t>(data, PropertiesKey::kEventTrophy);
        properties.spinLeft = read<int16_t>(data, PropertiesKey::kSpinLeft);
        // The counts travel as signed 16-bit values and are taken back as unsigned: 40000 arrives
        // as -25536 and becomes 40000 again.
        for (int k = 0; k < 8; ++k) properties.boosts[k] = static_cast<uint16_t>(boosts[static_cast<std::size_t>(k)]);
        handed = &properties;
    }
    // Listeners get null in handed when the reply was incomplete, and otherwise a pointer to the
    // local properties, which they must copy to keep.
    if (operationCode == GameOperation::kClaimRewards)
        listeners_.each([&](BingoGameProtocol* l) { l->claimRewardsReturn(returnCode, handed); });
    else
        listeners_.each([&](BingoGameProtocol* l) { l->claimEggsReturn(returnCode, handed); });
}

// --- events

void BingoGameRoom::customEventHandler(int64_t senderNr, uint8_t eventCode, const Hashtable& content) {
    // Round events come from the server itself (sender -1); the reload request also as sender 0.
    if (eventCode == GameEvent::kReloadGameData) {
        if (senderNr == -1 || senderNr == 0)
            listeners_.each([](BingoGameProtocol* l) { l->onEvent_UserGameDataReload(); });
        // Returns for every sender, so a reload event with another sender number is dropped here.
        return;
    }
    // Round events with any other sender number are ignored, before their content is read.
    if (senderNr != -1) return;
    switch (eventCode) {
        case GameEvent::kRoundPrepare:
            onRoundPrepare(content);
            break;
        case GameEvent::kRoundStart:
            onRoundStart(content);
            break;
        case GameEvent::kRoundFinish:
            onRoundFinish();
            break;
        case GameEvent::kBingoWin:
            onBingoWin(content);
            break;
        case GameEvent::kRoomTotals:
            onRoomTotals(content);
            break;
        default:
            break;
    }
}

void BingoGameRoom::onRoundPrepare(const Hashtable& content) {
    // Without the time the event is ignored as a whole: no phase is set and no listener is called.
    if (!content.contains(EventKey::kMsToStart)) return;
    const int ms = read<int32_t>(content, EventKey::kMsToStart);
    // The phase is only an input; runFSM acts on it in kGameCardsBought and clears it. Listeners
    // are told afterwards in any state, so players without cards hear of the countdown too.
    roundPhase_ = kPhaseCountdown;
    runFSM();
    // A time of 0 still moves the state, but makes no call.
    if (ms != 0) listeners_.each([ms](BingoGameProtocol* l) { l->onEvent_GamePrepare(ms); });
}

void BingoGameRoom::onRoundStart(const Hashtable& content) {
    // Both keys are required; with one missing, the phase and the totals stay as they were.
    if (!content.contains(EventKey::kBingosLeft) || !content.contains(EventKey::kPlayers)) return;
    const int bingos = read<int16_t>(content, EventKey::kBingosLeft);
    const int players = read<int16_t>(content, EventKey::kPlayers);
    roundPhase_ = kPhaseStarted;
    runFSM();
    // Stored before the listeners run, so the getters already give the new totals inside the
    // callback.
    totalBingos_ = bingos;
    totalPlayers_ = players;
    // The event marks the start itself, hence 0 ms elapsed; a buy into a running round passes the
    // real time instead.
    listeners_.each([&](BingoGameProtocol* l) { l->onEvent_GameStart(bingos, players, 0); });
}

void BingoGameRoom::onRoundFinish() {
    // Only kGameRoundRunning reacts, by going back to kGameInRoom. After endGame, or without
    // cards, the state stays, and the listeners are called all the same.
    roundPhase_ = kPhaseFinished;
    runFSM();
    listeners_.each([](BingoGameProtocol* l) { l->onEvent_GameFinish(); });
}

void BingoGameRoom::onBingoWin(const Hashtable& content) {
    // A win that arrives after the room was left is dropped, so it can't change the totals.
    if (gameState_ < kGameInRoom) return;
    if (!content.contains(EventKey::kWinners) || !content.contains(EventKey::kWinnerCount)) return;
    const std::vector<Hashtable> tables = readArray<Hashtable>(content, EventKey::kWinners);
    // With 3 winners announced and 2 tables sent, 2 are reported; with none left the event is
    // dropped.
    const int count = clampCount(read<int16_t>(content, EventKey::kWinnerCount), tables.size());
    if (count < 1) return;
    std::vector<_GameWinner> winners(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Hashtable& t = tables[static_cast<std::size_t>(i)];
        _GameWinner& w = winners[static_cast<std::size_t>(i)];
        w.bingoLeft = read<int16_t>(t, WinnerKey::kBingoLeft);
        // Each winner overwrites the total, so the last table decides: 5 and then 4 bingos left
        // end at 4. The server's order therefore matters.
        totalBingos_ = w.bingoLeft;
        w.rank = read<int16_t>(t, WinnerKey::kRank);
        w.winnerID = read<int64_t>(t, WinnerKey::kWinnerID);
        w.winnerName = read<JString>(t, WinnerKey::kWinnerName).toUtf8();
        w.numCoins = read<int16_t>(t, WinnerKey::kCoins);
        w.numDiamonds = read<int16_t>(t, WinnerKey::kDiamonds);
        w.numRuby = read<int16_t>(t, WinnerKey::kRuby);
        w.numEggs = read<int16_t>(t, WinnerKey::kEggs);
        w.numCollectibleEggs = read<int16_t>(t, WinnerKey::kCollectibleEggs);
        w.numTrophy = read<int16_t>(t, WinnerKey::kTrophy);
    }
    // The winners vector ends with this function, so listeners copy what they keep, names
    // included.
    const _GameWinner* data = winners.data();
    listeners_.each([&](BingoGameProtocol* l) { l->onEvent_GameBingoWin(data, count); });
}

void BingoGameRoom::onRoomTotals(const Hashtable& content) {
    // Each key may be missing. An event with only 40 players updates totalPlayers_ and leaves the
    // other two totals as they were.
    const bool hasBingos = content.contains(EventKey::kBingosLeft);
    const bool hasCards = content.contains(EventKey::kCards);
    const bool hasPlayers = content.contains(EventKey::kPlayers);
    if (hasBingos) totalBingos_ = read<int16_t>(content, EventKey::kBingosLeft);
    if (hasCards) totalCards_ = read<int16_t>(content, EventKey::kCards);
    if (hasPlayers) totalPlayers_ = read<int16_t>(content, EventKey::kPlayers);
    // Players and bingos left go out as -1 when their key is missing, although the stored total
    // still holds its last value.
    const int players = hasPlayers ? totalPlayers_ : -1;
    const int cards = hasCards ? totalCards_ : 0;
    const int bingos = hasBingos ? totalBingos_ : -1;
    listeners_.each([&](BingoGameProtocol* l) { l->onEvent_GameInfoUpdate(players, cards, bingos); });
}

}  // namespace BingoGameNetwork
