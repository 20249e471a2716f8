// The bingo claims of the bingo rounds: the check of a claim, its payout by rank, and the
// announcement of every win (with the repeated winner events of the fault).
#include "BingoRoundModule.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/Clock.h"

namespace servers::rt::rounds {

// A claim passes from the card lookup through the pattern check to a rank, a payout, the reply to
// the claimant and the announcement to the others. The counters bingosLeft_ and bingosWon_ are
// shared with the simulated players' wins, so ranks run through both. The state changes come
// before any message, because the messages report the new counts. Finishing the round comes last,
// since it discards the holders that the earlier steps still point into.
bool BingoRoundModule::acceptable(const Card& card, uint8_t winType, const Ledger& ledger, int64_t now) const {
    if (!settings_.strictClaims) return true;
    ClaimFacts facts;
    facts.card = &card.numbers;
    facts.specialMask = static_cast<uint32_t>(card.special);
    facts.winType = winType;
    facts.blackout = table_.blackout;
    facts.balls = &balls_;
    // The tolerance lets a claim count a ball slightly before it is due. Intervals are at least
    // 3000 ms, so 2000 ms can add one ball at most.
    facts.ballsDue = ballsDue(now + kClaimToleranceMs);
    // A ledger may still belong to an earlier round; its boosts must not help a card of this one.
    if (ledger.round == round_) facts.boosts = ledger.boosts;
    return checkClaim(facts) != ClaimVerdict::Refused;
}

void BingoRoundModule::claimBingo(RoomContext& room, const Member& member, const ParameterTable& p, int64_t now,
                                  bool encrypted) {
    const int32_t cardId = static_cast<int32_t>(integerOf(p, game::claim::kCardId));
    const uint8_t winType = static_cast<uint8_t>(integerOf(p, game::claim::kWinType));
    Holder* h = findHolder(member.userId);
    Card* card = nullptr;
    if (h)
        for (Card& c : h->cards)
            if (c.id == cardId) card = &c;
    Ledger& ledger = ledgerOf(member);
    // The order matters: acceptable() dereferences the card, so the null test has to come first. A
    // non-null card also proves that h is set, which the payout and the announcement below rely
    // on.
    bool accepted = running_ && bingosLeft_ > 0 && card && !card->won && acceptable(*card, winType, ledger, now);
    // Uses up one forced refusal per claim that would otherwise pass; a claim already refused
    // leaves the counter alone. A failed exchange rereads the counter and tries again.
    for (int n = settings_.faults->forceBadBingo.load(); accepted && n > 0; n = settings_.faults->forceBadBingo.load())
        if (settings_.faults->forceBadBingo.compare_exchange_weak(n, n - 1)) accepted = false;
    if (!accepted) {
        ParameterTable reply;
        reply.put(game::claim::kCardId, ExitGames::Common::toObject(cardId));
        room.respond(member, OperationResponse(game::op::kBingoClaim, game::rc::kBadBingo, JString(), reply),
                     encrypted);
        return;
    }
    // Marking the card blocks a second bingo on it, and the rank is the count of wins including
    // this one, so the first winner gets rank 1.
    card->won = true;
    --bingosLeft_;
    const int rank = ++bingosWon_;
    const Payout pay = payoutFor(rank, winType == 1, h->bet);
    // The ledger keeps the full payout; the faults below alter only what the reply says.
    ledger.approved.push_back(pay);

    const int omit = settings_.faults->payoutOmits.load();  // 0 whole, a payout key, or -1: no table
    Hashtable payout;
    const std::pair<uint8_t, int> values[] = {{game::payout::kRuby, pay.ruby},
                                              {game::payout::kCoins, pay.coins},
                                              {game::payout::kDiamonds, pay.diamonds},
                                              {game::payout::kEggs, pay.eggs},
                                              {game::payout::kCollectibleEggs, pay.collectibleEggs},
                                              {game::payout::kTrophies, pay.trophies}};
    for (const auto& [k, value] : values)
        if (k != omit) payout.put(k, static_cast<int16_t>(value));
    ParameterTable reply;
    reply.put(game::claim::kCardId,
              ExitGames::Common::toObject(settings_.faults->claimNamesOtherCard.load() ? cardId + 1000 : cardId));
    reply.put(game::claim::kWinType, ExitGames::Common::toObject(winType));
    reply.put(game::claim::kRank, ExitGames::Common::toObject(static_cast<int16_t>(rank)));
    if (omit != -1) reply.put(game::claim::kPayout, ExitGames::Common::toObject(payout));
    const OperationResponse approval(game::op::kBingoClaim, game::rc::kOk, JString(), reply);
    room.respond(member, approval, encrypted);
    if (settings_.faults->duplicateApproval.load()) room.respond(member, approval, encrypted);
    // The claimant is left out of the broadcast because the approval has already told him.
    announceWin(room, *h, rank, pay, member.actor);
    // This must stay last: finish() begins the next countdown, which clears holders_ and leaves h
    // and card dangling.
    if (bingosLeft_ <= 0 || settings_.faults->finishOnApproval.load()) finish(room, now);
}

// A bingo's payout by rank from the room's ranges and the bet: the first winner gets the most,
// each later rank a share smaller by the room's payout rank; the round's seed picks how far
// into the range the round pays (the same for every rank).
// While the trophy event is live a bingo also earns trophies by its rank.
BingoRoundModule::Payout BingoRoundModule::payoutFor(int rank, bool special, int bet) const {
    Payout p;
    // With a payout rank of 0.5 the shares are 1 for the first winner, 0.67 for the second and 0.5
    // for the third. A negative setting counts as 0, which gives every rank the full share.
    const double share = 1.0 / (1.0 + std::max(0, rank - 1) * std::max(0.0, table_.payoutRank));
    // The remainder runs from 0 to 1000, so the reach lies between 0.5 and 1.0.
    const double reach = 0.5 + 0.5 * static_cast<double>(roundSeed_ % 1001) / 1000.0;
    const int stake = std::clamp(bet, 1, 100);
    auto within = [&](int low, int high) {
        // Only the part above low shrinks with rank. For a range of 10 to 110, share 0.5, reach
        // 0.75 and stake 2, the extra 37.5 is cut to 37 and the result is 2 * 47 = 94.
        return stake * (low + static_cast<int>(std::max(0, high - low) * share * reach));
    };
    // The amounts travel as 16-bit values, so a large stake is capped here: 100 * 400 would pay
    // 32767 instead of wrapping.
    p.coins = std::min(within(table_.minCoins, table_.maxCoins), int(INT16_MAX));
    p.diamonds = std::min(within(table_.minDiamonds, table_.maxDiamonds), int(INT16_MAX));
    p.ruby = rank == 1 ? 1 : 0;
    p.eggs = 1;
    p.trophies = special ? std::max(0, table_.patternTrophies) : 0;
    const auto& byRank = settings_.rankTrophies;
    // Ranks past the end of the list earn no event trophies, but keep those of a special pattern.
    if (eventLive() && rank >= 1 && rank <= static_cast<int>(byRank.size()))
        p.trophies += std::max(0, byRank[static_cast<size_t>(rank - 1)]);
    return p;
}

// Reads bingosLeft_ as it stands, so the caller must have taken the win off the count first.
Hashtable BingoRoundModule::winnerTable(const Holder& h, int rank, const Payout& pay) const {
    Hashtable w;
    w.put(game::winner::kBingosLeft, static_cast<int16_t>(bingosLeft_));
    w.put(game::winner::kRank, static_cast<int16_t>(rank));
    w.put(game::winner::kWinnerId, static_cast<int64_t>(h.actor));
    w.put(game::winner::kWinnerName, JString::fromUtf8(h.name));
    w.put(game::winner::kCoins, static_cast<int16_t>(pay.coins));
    w.put(game::winner::kDiamonds, static_cast<int16_t>(pay.diamonds));
    w.put(game::winner::kRuby, static_cast<int16_t>(pay.ruby));
    w.put(game::winner::kEggs, static_cast<int16_t>(pay.eggs));
    w.put(game::winner::kCollectibleEggs, static_cast<int16_t>(pay.collectibleEggs));
    w.put(game::winner::kTrophy, static_cast<int16_t>(pay.trophies));
    return w;
}

// A simulated winner has an empty user id, so his win is recorded for every ledger of this round;
// a player's own win is kept out of his ledger.
void BingoRoundModule::announceWin(RoomContext& room, const Holder& h, int rank, const Payout& pay,
                                   int64_t exceptActor) {
    // The other players' extra-ball bingos are paid from the last win they heard of.
    for (auto& [userId, ledger] : ledgers_)
        if (ledger.round == round_ && (h.userId.empty() || userId != h.userId)) ledger.lastOtherWin = pay;
    std::vector<Hashtable> winners{winnerTable(h, rank, pay)};
    int16_t count = 1;
    if (settings_.faults->shortArrays.load()) count = 2;  // one table for two announced
    Hashtable content;
    content.put(game::content::kWinners, winners.data(), static_cast<short>(winners.size()));
    content.put(game::content::kWinnerCount, count);
    room.broadcast(event(game::ev::kBingoWin, content), exceptActor);
    // The stored content repeats the rank and the bingos left as they were at the win, even if
    // others have won since.
    if (const int repeatMs = settings_.faults->winnerRepeatMs.load(); repeatMs > 0)
        held_.push_back({foundation::monotonicMs() + repeatMs, content, exceptActor});
    info(room);
}

// Sending a held event does not queue it again, so each win repeats once. Events not yet due stay
// in place, and erase() supplies the next position.
void BingoRoundModule::flushHeld(RoomContext& room, int64_t now) {
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->dueMs > now) {
            ++it;
            continue;
        }
        room.broadcast(event(game::ev::kBingoWin, it->content), it->exceptActor);
        it = held_.erase(it);
    }
}

}  // namespace servers::rt::rounds
