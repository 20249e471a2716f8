// The boosts and the extra balls of the bingo rounds: the consume operation, the prizes the
// consumed boosts and the cards' gifts may pay, and the extension after the finish.
#include "BingoRoundModule.h"

#include <vector>

namespace servers::rt::rounds {

void BingoRoundModule::consumeBoosts(RoomContext& room, const Member& member, const ParameterTable& p, bool encrypted) {
    const std::vector<uint8_t> used = TypedValue<uint8_t*>(p.getValue(game::consume::kBoostUses)).value();
    const bool ok = !settings_.faults->refuseConsume.load() && used.size() == boostkind::kKinds &&
                    modifyPlayer(member, [&](Player& stored) {
                        for (size_t k = 0; k < used.size(); ++k)
                            if (stored.game.boost[k] < used[k]) return false;
                        for (size_t k = 0; k < used.size(); ++k) stored.game.boost[k] -= used[k];
                        return true;
                    });
    // What a claim of this round may count on: only what was taken from the store, and only
    // for the round the player holds cards in. The finish starts the next countdown at once,
    // but a finished round stays the player's until he claims it or leaves: what he spends on
    // its extra balls (or sent before the finish) counts for it.
    Ledger& ledger = ledgerOf(member);
    const bool open = ledger.round == round_ || (ledger.round >= 0 && !ledger.settled);
    if (ok && open) {
        ledger.boosts.add(used);
        const Bounds before = bounds(ledger);
        ledger.gifts.consumed(used);
        grantCollected(ledger, before);
    }
    room.respond(member, OperationResponse(game::op::kConsumeBoosts, ok ? game::rc::kOk : game::rc::kRefused),
                 encrypted);
}

BingoRoundModule::Bounds BingoRoundModule::bounds(const Ledger& ledger) const {
    const BoostPrizes prizes{table_.coinsPerBoost, table_.diamondsPerBoost};
    return {ledger.gifts.maxCoinsCollected(prizes), ledger.gifts.maxDiamondsCollected(prizes),
            ledger.gifts.maxScissorsCollected(), ledger.gifts.maxEggsEarned(0)};
}

void BingoRoundModule::grantCollected(Ledger& ledger, const Bounds& before) const {
    const Bounds after = bounds(ledger);
    ledger.coins += after.coins - before.coins;
    ledger.diamonds += after.diamonds - before.diamonds;
    ledger.scissors += after.scissors - before.scissors;
    ledger.cardEggs += after.eggs - before.eggs;
}

void BingoRoundModule::extend(RoomContext& room, const Member& member, bool encrypted) {
    Ledger& ledger = ledgerOf(member);
    const bool allowed = !settings_.faults->refuseExtend.load() && ledger.round == finishedRound_ &&
                         ledger.ballsCalled >= 0 && ledger.unwonCard && !ledger.extended &&
                         modifyPlayer(member, [&](Player& stored) {
                             if (stored.game.ruby < table_.extendCost) return false;
                             stored.game.ruby -= table_.extendCost;
                             return true;
                         });
    if (allowed) {
        ledger.extended = true;
        ledger.extraBalls = extraBallsAfter(finishedBalls_, ledger.ballsCalled);
    }
    room.respond(member, OperationResponse(game::op::kExtendGame, allowed ? game::rc::kOk : game::rc::kRefused),
                 encrypted);
}

}  // namespace servers::rt::rounds
