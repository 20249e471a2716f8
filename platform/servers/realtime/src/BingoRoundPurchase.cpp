// The card purchase of the bingo rounds: the rules of a buy, the deal of its cards, the reply.
#include "BingoRoundModule.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace servers::rt::rounds {

// The next card of the round: everything it holds comes from the round's seed and its place
// in the round's deal.
Card BingoRoundModule::newCard() {
    Card card;
    // The id is counted up before use and the place in the deal after it. The two counters are
    // separate, so an id says nothing about which deal of the round a card was.
    card.id = ++cardIds_;
    DealtCard dealt = dealRoundCard(roundSeed_, cardsDealt_++, table_.specialPattern);
    card.numbers = std::move(dealt.numbers);
    card.gifts = dealt.gifts;
    card.special = dealt.special;
    return card;
}

void BingoRoundModule::buy(RoomContext& room, const Member& member, const ParameterTable& p, int64_t now,
                           bool encrypted) {
    // A purchase is for the round in countdown, or for a running one while 60 % of its balls
    // are still to come; once per player and round, within the card limit of the player's
    // level, at a bet of 1 to 3, with fewer auto-daubed cards than cards. The store is
    // charged here; a refusal takes nothing.
    const int64_t count = integerOf(p, game::buy::kCardCount);
    const int64_t autoDaub = has(p, game::buy::kAutoDaubCount) ? integerOf(p, game::buy::kAutoDaubCount) : 0;
    const int64_t bet = has(p, game::buy::kBetMultiplier) ? integerOf(p, game::buy::kBetMultiplier) : 1;
    // Integer arithmetic: with 75 balls the limit is 75 * 60 / 100 = 45, so a running round sells
    // while at most 44 balls are due. A round in countdown skips the test.
    const bool open = !running_ || ballsDue(now) < kBalls * 60 / 100;
    const Holder* already = findHolder(member.userId);
    // A holder without cards has not bought yet, so only a holder with cards blocks the purchase.
    const bool once = !already || already->cards.empty();
    const bool shape = count >= 1 && bet >= 1 && bet <= 3 && autoDaub >= 0 && autoDaub < count;
    const int64_t diamonds = table_.cardCost * bet * count;
    // With a card cost of 2, 4 cards at bet 3 take 2 * 3 * 4 = 24 diamonds. Two auto-daubs then
    // cost autoDaubCostFor(3) = 5 rubies each, 10 in all.
    const int64_t rubies = static_cast<int64_t>(table_.autoDaubCostFor(static_cast<int>(bet))) * autoDaub;
    // The && keeps the store untouched unless the first three conditions hold. Inside, both
    // balances are tested before either is lowered, so a player short of rubies keeps the diamonds
    // too.
    const bool charged = open && once && shape && modifyPlayer(member, [&](Player& stored) {
                             if (count > settings_.cardLimit(stored.game.level)) return false;
                             if (stored.game.diamond < diamonds || stored.game.ruby < rubies) return false;
                             stored.game.diamond -= diamonds;
                             stored.game.ruby -= rubies;
                             return true;
                         });
    if (!charged) {
        room.respond(member, OperationResponse(game::op::kBuyCards, game::rc::kRefused), encrypted);
        return;
    }

    Holder* h = findHolder(member.userId);
    if (!h) {
        Holder fresh;
        fresh.userId = member.userId;
        fresh.actor = member.actor;
        fresh.name = member.nickname;
        holders_.push_back(fresh);
        // The pointer must lead to the stored element and not to `fresh`, because the cards added
        // below have to stay with the round.
        h = &holders_.back();
    }
    h->bet = static_cast<int>(bet);
    Ledger& ledger = ledgerOf(member);
    if (ledger.round != round_) {
        // A ledger left from an earlier round is about to be overwritten. Approved wins that were
        // not claimed are paid from it first, or they would be lost with the reset.
        if (ledger.round >= 0 && !ledger.settled && !ledger.approved.empty())
            settle(member, ledger, approvedPayouts(recordOf(member.userId, ledger, now)));
        ledger = Ledger();
    }
    ledger.round = round_;
    ledger.bet = static_cast<int>(bet);
    std::vector<Card> bought;
    for (int64_t n = 0; n < count; ++n) {
        Card c = newCard();
        // A fixed card replaces the dealt one, though newCard() has still used up an id and a
        // place in the deal. fixedDealt_ runs on across buyers. An entry without exactly 25
        // numbers is used up as well, but leaves the dealt card as it was.
        if (fixedDealt_ < fixedCards_.size()) {
            const FixedRound::Card& given = fixedCards_[fixedDealt_++];
            if (given.numbers.size() == 25) {
                c.numbers = given.numbers;
                c.special = given.special;
                c.gifts = {};
            }
        }
        // The bounds must be read before this card's gifts are counted, since grantCollected()
        // works from the state before them. A fixed card gets here with its gifts already cleared.
        const Bounds before = bounds(ledger);
        ledger.gifts.dealt(c.gifts);
        grantCollected(ledger, before);
        bought.push_back(c);
        h->cards.push_back(c);
    }

    const bool shortArrays = settings_.faults->shortArrays.load();
    std::vector<Hashtable> cardTables;
    std::vector<int32_t> masks;
    // The short-array fault changes only the reply, while the holder keeps the full cards. The
    // subtraction cannot wrap, because count is at least 1 by now.
    const size_t sent = shortArrays ? bought.size() - 1 : bought.size();
    const auto cardFault = static_cast<CardFault>(settings_.faults->malformedCards.load());
    for (size_t n = 0; n < sent; ++n) {
        const Card& c = bought[n];
        const std::vector<uint8_t> numbers = malformedNumbers(c.numbers, cardFault);
        Hashtable t;
        t.put(game::card::kCardId, c.id);
        t.put(game::card::kNumNumbers, static_cast<int16_t>(numbers.size()));
        t.put(game::card::kNumbers, numbers.data(), static_cast<short>(shortArrays ? 20 : numbers.size()));
        t.put(game::card::kGiftCounts, c.gifts.data(), static_cast<short>(shortArrays ? 3 : 4));
        cardTables.push_back(t);
        // One mask for each card table sent, in the same order, so the client can pair them by
        // index.
        masks.push_back(c.special);
    }
    ParameterTable reply;
    reply.put(game::buy::kCardCount, ExitGames::Common::toObject(static_cast<int16_t>(count)));
    reply.put(game::buy::kCards, cardTables.data(), static_cast<short>(cardTables.size()));
    reply.put(game::buy::kTotalBalls, ExitGames::Common::toObject(static_cast<int16_t>(kBalls)));
    reply.put(game::buy::kBallOrder, balls_.data(), static_cast<short>(shortArrays ? 60 : kBalls));
    // A running round reports the time since its start, a countdown the time left. With a phase
    // start of 1000, a countdown of 30000 and now at 11000, the reply says 20000. An overdue
    // countdown gives 0.
    const int64_t ms = running_ ? now - phaseStart_ : phaseStart_ + settings_.countdownMs - now;
    reply.put(game::buy::kRoundTimeMs, ExitGames::Common::toObject(static_cast<int32_t>(std::max<int64_t>(0, ms))));
    reply.put(game::buy::kBallIntervalMs, ExitGames::Common::toObject(static_cast<int32_t>(table_.ballIntervalMs)));
    if (running_) reply.put(game::buy::kBingosLeft, ExitGames::Common::toObject(static_cast<int16_t>(bingosLeft_)));
    reply.put(game::buy::kPlayers, ExitGames::Common::toObject(static_cast<int16_t>(playerCount(room))));
    reply.put(game::buy::kInCountdown, ExitGames::Common::toObject(!running_));
    reply.put(game::buy::kStopCountdown, ExitGames::Common::toObject(settings_.faults->stopCountdown.load()));
    reply.put(game::buy::kSpecialPatterns, masks.data(), static_cast<short>(masks.size()));
    reply.put(game::buy::kPatternTrophies, ExitGames::Common::toObject(static_cast<int16_t>(table_.patternTrophies)));
    reply.put(game::buy::kBlackout, ExitGames::Common::toObject(table_.blackout));
    reply.put(game::buy::kExtendCost, ExitGames::Common::toObject(static_cast<int32_t>(table_.extendCost)));
    room.respond(member, OperationResponse(game::op::kBuyCards, game::rc::kOk, JString(), reply), encrypted);
    info(room);
}

}  // namespace servers::rt::rounds
