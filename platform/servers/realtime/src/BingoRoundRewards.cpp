// The reward and egg claims of the bingo rounds: what the server recorded of a round, what it
// pays the store once, and the player's data the replies carry.
#include "BingoRoundModule.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace servers::rt::rounds {

// What the server knows of the player's round, for the reward claim: finished rounds from
// what the finish kept, a round still running (every card won) from the balls due so far.
RoundRecord BingoRoundModule::recordOf(const std::string& userId, const Ledger& ledger, int64_t now) const {
    RoundRecord r;
    r.bet = ledger.bet;
    // The payouts are later weighed against this record, so its figures come from the ledger, the
    // table and the settings and none from the client's claim.
    r.cards = ledger.gifts.cards();
    r.approved = ledger.approved;
    r.lastOtherWin = ledger.lastOtherWin;
    r.patternTrophies = std::max(0, table_.patternTrophies);
    r.doublePayoutsSpent = ledger.boosts.consumed[boostkind::kDoublePayout];
    r.coinsBound = ledger.coins;
    r.diamondsBound = ledger.diamonds;
    r.scissorsBound = ledger.scissors;
    r.cardEggs = ledger.cardEggs;
    // Widened to 64 bits before the multiplication, so the product cannot overflow an int. A
    // jackpot of 100 at a card cost of 3 makes 300 rubies.
    r.legendJackpotRubies = int64_t(std::max(0, settings_.legendJackpot)) * std::max(0, table_.cardCost);
    r.eventLive = eventLive();

    // A ball count of 0 or more marks a ledger whose round has finished. Its own cards and balls
    // are then used, because the module's may already belong to the next round.
    const bool finished = ledger.ballsCalled >= 0;
    const Holder* holder = finished ? nullptr : findHolder(userId);
    const std::vector<Card>& cards = finished || !holder ? ledger.cards : holder->cards;
    const std::vector<uint8_t>& balls = finished ? ledger.balls : balls_;
    // A running round counts the balls due kClaimToleranceMs from now, which leaves room for a
    // claim that is slightly ahead. An unfinished ledger of another round gets 0, since balls_ is
    // not its order.
    const int called = finished ? ledger.ballsCalled : (ledger.round == round_ ? ballsDue(now + kClaimToleranceMs) : 0);
    const int extra = ledger.extended ? static_cast<int>(ledger.extraBalls.size()) : 0;
    int64_t cells = 0;
    for (const Card& card : cards) {
        // The free centre is marked without any ball, so it earns nothing and is masked out. A
        // card with 9 called numbers adds 9 cells plus the extra daubs, which are added once per
        // card.
        const uint32_t marked = markedCells(card.numbers, balls, called + extra) & ~kFreeCellMask;
        cells += static_cast<int64_t>(std::bitset<32>(marked).count()) + ledger.boosts.extraDaubs();
        // Only extra balls can make a new bingo here, and a card that has already won is not
        // counted again.
        if (!ledger.extended || card.won) continue;
        // A card the extra balls complete (with the boosts' daubs) may have won during them.
        ClaimFacts facts;
        facts.card = &card.numbers;
        facts.specialMask = static_cast<uint32_t>(card.special);
        facts.blackout = table_.blackout;
        facts.balls = &balls;
        facts.ballsDue = called + extra;
        facts.boosts = ledger.boosts;
        // The special pattern is tried first as win type 1, then the ordinary win as type 0. A
        // card that completes both adds one bingo and one pattern bingo, so the pattern count
        // cannot exceed the bingo count.
        facts.winType = 1;
        const bool pattern = card.special != 0 && checkClaim(facts) != ClaimVerdict::Refused;
        facts.winType = 0;
        if (pattern || checkClaim(facts) != ClaimVerdict::Refused) ++r.extraBingosDue;
        if (pattern) ++r.extraPatternBingosDue;
    }
    // 30 cells at 2 experience each and bet 3 allow 30 * 2 * 3 = 180. A ledger bet below 1 counts
    // as 1.
    r.xpBound = cells * std::max(0, table_.xpPerDaub) * std::max(1, ledger.bet);
    return r;
}

// Experience with the level-ups it brings and their rewards from the level table.
void BingoRoundModule::addExperience(Player& stored, int64_t xp) const {
    // The qualified name is needed: without it the lookup finds this method and not the free
    // function of the same name.
    const LevelUps ups = servers::rt::addExperience(stored.game.level, stored.game.xp, xp, settings_.levels);
    stored.game.coin += ups.coins;
    stored.game.diamond += ups.diamonds;
    for (size_t k = 0; k < stored.game.boost.size(); ++k) stored.game.boost[k] += ups.boosts[k];
}

// Pays a round to the store once, and records the eggs it earned (and a Super Rare after the
// legend jackpot) as the finds the backend's collection/add accepts for the room.
bool BingoRoundModule::settle(const Member& member, Ledger& ledger, const RoundGrant& grant) {
    // The whole grant goes through one change of the stored player. The function returns true on
    // every path, so a failure can only come from modifyPlayer() itself.
    const bool ok = modifyPlayer(member, [&](Player& stored) {
        addExperience(stored, grant.xp);
        stored.game.coin += grant.coins;
        stored.game.diamond += grant.diamonds;
        stored.game.scissors += grant.scissors;
        stored.game.ruby += grant.ruby;
        stored.game.trophy += grant.trophy;
        stored.game.eventTrophy += grant.eventTrophy;
        if (grant.collectibleFinds > 0 || grant.jackpot) {
            // The allowance is kept per room level and looked up only when the round has something
            // to add to it.
            CollectibleAllowance& allowance = stored.collectibleAllowance[static_cast<int64_t>(table_.level)];
            allowance.finds += grant.collectibleFinds;
            if (grant.jackpot) ++allowance.superRare;
        }
        return true;
    });
    if (ok) {
        // Marked only after the store took the payment: a failed one leaves the ledger open for
        // another claim. Setting eggsLeft here is what lets claimEggs() open eggs afterwards.
        ledger.settled = true;
        ledger.eggsLeft = grant.eggs;
        if (settings_.onRoundPaid) settings_.onRoundPaid(member.userId, grant);
    }
    return ok;
}

void BingoRoundModule::claimRewards(RoomContext& room, const Member& member, const ParameterTable& p, int64_t now,
                                    bool encrypted) {
    Ledger& ledger = ledgerOf(member);
    // A negative round means no purchase was entered in this ledger, and a settled one has been
    // paid. The refusal still carries the player's current data.
    if (ledger.round < 0 || ledger.settled) {
        answerWithPlayer(room, member, game::op::kClaimRewards, game::rc::kRefused, encrypted);
        return;
    }
    RewardClaim claim;
    claim.xp = claimed(p, game::result::kXP);
    claim.coins = claimed(p, game::result::kCoins);
    claim.diamonds = claimed(p, game::result::kDiamonds);
    claim.scissors = claimed(p, game::result::kScissors);
    claim.doublePayouts = claimed(p, game::result::kDoublePayouts);
    claim.ruby = claimed(p, game::result::kRuby);
    // These two counts are read from the request itself, while the amounts above come from the
    // result table nested in it. Negative values become 0 in both cases.
    claim.extraBingos = std::max<int64_t>(0, integerOf(p, game::rewards::kExtraBallBingos));
    claim.extraPatternBingos = std::max<int64_t>(0, integerOf(p, game::rewards::kExtraBallPatternBingos));
    // The record is built at the moment of the claim, so a round still running is judged by the
    // balls due now.
    const bool ok = settle(member, ledger, totalRound(recordOf(member.userId, ledger, now), claim));
    answerWithPlayer(room, member, game::op::kClaimRewards, ok ? game::rc::kOk : game::rc::kRefused, encrypted);
}

void BingoRoundModule::claimEggs(RoomContext& room, const Member& member, const ParameterTable& p, bool encrypted) {
    Ledger& ledger = ledgerOf(member);
    EggClaim claim;
    claim.scissorsUsed = std::max<int64_t>(0, integerOf(p, game::rewards::kScissorsUsed));
    claim.coinsSpent = std::max<int64_t>(0, integerOf(p, game::rewards::kCoinsSpent));
    claim.xp = claimed(p, game::result::kXP);
    claim.coins = claimed(p, game::result::kCoins);
    claim.diamonds = claimed(p, game::result::kDiamonds);
    const Hashtable boosts = TypedValue<Hashtable>(p.getValue(game::rewards::kBoosts)).value();
    for (uint8_t k = 0; k < boostkind::kKinds; ++k) claim.boosts[k] = std::max<int64_t>(0, tableInteger(boosts, k));
    // The eggs' draws are the client's: what they give is bounded by what the opened eggs can
    // hold; the collection rewards they trigger are the backend's to pay.
    EggRules rules = settings_.eggRules;
    // The rules are copied first, so the table's item limit applies to this claim without changing
    // the settings shared by the rooms.
    rules.maxItems = table_.maxItemsPerEgg;
    // An unsettled round offers 0 eggs, so the reward claim has to succeed before any egg can be
    // opened.
    const EggGrant grant = openEggs(claim, ledger.settled ? ledger.eggsLeft : 0, settings_.costOneScissors, rules);
    const bool ok = grant.ok && modifyPlayer(member, [&](Player& stored) {
                        // The cost is tested against what the player held before the eggs. With 50
                        // coins, a price of 100 is refused even if the eggs would give 200.
                        if (stored.game.scissors < grant.scissors || stored.game.coin < grant.coinsPaid) return false;
                        stored.game.scissors -= grant.scissors;
                        stored.game.coin += grant.coins - grant.coinsPaid;
                        stored.game.diamond += grant.diamonds;
                        addExperience(stored, grant.xp);
                        for (size_t k = 0; k < stored.game.boost.size(); ++k) stored.game.boost[k] += grant.boosts[k];
                        return true;
                    });
    // Lowered only once the store took the change, so eggs can be opened in several claims: 5 left
    // and 2 opened leaves 3.
    if (ok) ledger.eggsLeft -= grant.opened;
    answerWithPlayer(room, member, game::op::kClaimEggs, ok ? game::rc::kOk : game::rc::kRefused, encrypted);
}

int64_t BingoRoundModule::claimed(const ParameterTable& p, uint8_t key) {
    const Hashtable amounts = TypedValue<Hashtable>(p.getValue(game::rewards::kResult)).value();
    return std::max<int64_t>(0, tableInteger(amounts, key));
}

// The player's game data as claim replies carry it.
ParameterTable BingoRoundModule::playerReply(const Player& stored) const {
    const GameData& g = stored.game;
    Hashtable data;
    // The client expects a 16-bit value here. Without the clamp a count of 40000 would arrive as
    // -25536.
    data.put(game::properties::kLevel, static_cast<int16_t>(std::clamp<int64_t>(g.level, INT16_MIN, INT16_MAX)));
    data.put(game::properties::kXP, static_cast<int32_t>(g.xp));
    data.put(game::properties::kCoins, static_cast<int32_t>(g.coin));
    data.put(game::properties::kDiamonds, static_cast<int32_t>(g.diamond));
    data.put(game::properties::kScissors, static_cast<int16_t>(std::clamp<int64_t>(g.scissors, INT16_MIN, INT16_MAX)));
    data.put(game::properties::kRuby, static_cast<int32_t>(g.ruby));
    data.put(game::properties::kTrophy, static_cast<int32_t>(g.trophy));
    data.put(game::properties::kEventTrophy, static_cast<int32_t>(g.eventTrophy));
    data.put(game::properties::kSpinLeft, static_cast<int16_t>(std::clamp<int64_t>(g.spinLeft, INT16_MIN, INT16_MAX)));
    std::vector<int16_t> boosts;
    // The position in the array is the boost kind, so each entry must be sent, zeros included.
    for (int64_t b : g.boost) boosts.push_back(static_cast<int16_t>(std::clamp<int64_t>(b, 0, INT16_MAX)));
    ParameterTable reply;
    reply.put(game::rewards::kPlayerProperties, ExitGames::Common::toObject(data));
    reply.put(game::rewards::kBoostCounts, boosts.data(), static_cast<short>(boosts.size()));
    return reply;
}

void BingoRoundModule::answerWithPlayer(RoomContext& room, const Member& member, uint8_t op, int16_t rc,
                                        bool encrypted) {
    // The player is read again after the change, so the reply shows the new balances. Without a
    // stored player the answer is a refusal with no data, whatever code was passed in.
    std::optional<Player> stored = player(member);
    if (!stored) {
        room.respond(member, OperationResponse(op, game::rc::kRefused), encrypted);
        return;
    }
    room.respond(member, OperationResponse(op, rc, JString(), playerReply(*stored)), encrypted);
}

}  // namespace servers::rt::rounds
