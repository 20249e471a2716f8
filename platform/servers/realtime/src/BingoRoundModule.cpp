// The bingo rounds' room module: what its concerns share. The operations' dispatch, a player
// leaving, the round's events and the room totals, the cards' holders and the player store.
#include "BingoRoundModule.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/Clock.h"
#include "foundation/Clock.h"

namespace servers::rt::rounds {

// Requests enter here, are matched to an operation and are handed to the part that answers them,
// while the helpers below give those parts one way to build events, find a player's cards and
// change his balance. Cards of the current round sit in holders_, which each countdown rebuilds,
// and what a player may still be paid sits in ledgers_, keyed by user id, which outlives the
// round. The settings are held by reference and must outlive the module, but the room table is a
// copy, adjusted on construction.
BingoRoundModule::BingoRoundModule(std::shared_ptr<PlayerStore> store, const RoundSettings& settings,
                                   const RoundRoom& table)
    : store_(std::move(store)), settings_(settings), table_(table), rng_(settings.seed * 1000003u + table.level) {
    // ballsDue() divides by this interval, so a configured 0 must not get through; it becomes
    // 3000.
    table_.ballIntervalMs = std::max(3000, table_.ballIntervalMs);
}

void BingoRoundModule::onLeave(RoomContext& room, const Member& member) {
    // A player who leaves before claiming keeps his approved payouts.
    auto it = ledgers_.find(member.userId);
    // The lookup uses find() so that leaving creates no ledger. A settled round is skipped, which
    // keeps it from being paid twice, and without an approved bingo there is nothing to keep.
    if (it != ledgers_.end() && it->second.round >= 0 && !it->second.settled && !it->second.approved.empty())
        settle(member, it->second, approvedPayouts(recordOf(member.userId, it->second, foundation::monotonicMs())));
    info(room);
}

// False means the operation is not one of these and nothing was answered. The round is started
// first, so a request arriving before any tick still meets a valid countdown.
bool BingoRoundModule::onRequest(RoomContext& room, const Member& member, const OperationRequest& request,
                                 bool encrypted) {
    const int64_t now = foundation::monotonicMs();
    ensureStarted(room, now);
    const ParameterTable& p = request.parameters();
    switch (request.opCode()) {
        case game::op::kBuyCards:
            buy(room, member, p, now, encrypted);
            return true;
        case game::op::kBingoClaim:
            claimBingo(room, member, p, now, encrypted);
            return true;
        case game::op::kClaimRewards:
            claimRewards(room, member, p, now, encrypted);
            return true;
        case game::op::kClaimEggs:
            claimEggs(room, member, p, encrypted);
            return true;
        // Both are only acknowledged; no state changes.
        case game::op::kReloadGameData:
        case game::op::kFlushGameData:
            room.respond(member, OperationResponse(request.opCode(), game::rc::kOk), encrypted);
            return true;
        case game::op::kExtendGame:
            extend(room, member, encrypted);
            return true;
        case game::op::kConsumeBoosts:
            consumeBoosts(room, member, p, encrypted);
            return true;
        default:
            return false;
    }
}

// The sender is normally a 64-bit -1. The fault sends the same value as 32 bits, so the type on
// the wire is the only difference.
OperationEvent BingoRoundModule::event(uint8_t code, const Hashtable& content) const {
    ParameterTable p;
    if (settings_.faults->eventSender32.load())
        p.put(game::event::kSender, ExitGames::Common::toObject(static_cast<int32_t>(-1)));
    else
        p.put(game::event::kSender, ExitGames::Common::toObject(static_cast<int64_t>(-1)));
    p.put(game::event::kContent, ExitGames::Common::toObject(content));
    return OperationEvent(code, p);
}

// Call this after a change to the bingos, cards or members, since it sends the totals as they are
// now. The card count goes out even under the fault.
void BingoRoundModule::info(RoomContext& room) {
    Hashtable content;
    const bool counts = !settings_.faults->infoWithoutCounts.load();
    if (counts) content.put(game::content::kBingosLeft, static_cast<int16_t>(bingosLeft_));
    content.put(game::content::kCards, static_cast<int16_t>(cardCount()));
    if (counts) content.put(game::content::kPlayers, static_cast<int16_t>(playerCount(room)));
    room.broadcast(event(game::ev::kRoomTotals, content));
}

int BingoRoundModule::playerCount(RoomContext& room) const {
    return static_cast<int>(room.members().size()) + settings_.bots;
}

int BingoRoundModule::cardCount() const {
    int n = 0;
    for (const Holder& h : holders_) n += static_cast<int>(h.cards.size());
    return n;
}

// The pointer leads into holders_, so it is good only until that vector grows or is cleared at the
// next countdown. An empty id finds nobody, although simulated players carry one.
Holder* BingoRoundModule::findHolder(const std::string& userId) {
    for (Holder& h : holders_)
        if (!h.userId.empty() && h.userId == userId) return &h;
    return nullptr;
}

const Holder* BingoRoundModule::findHolder(const std::string& userId) const {
    return const_cast<BingoRoundModule*>(this)->findHolder(userId);
}

// A partly numeric id such as "12ab" stops parsing at the a and gives no player, rather than
// player 12.
std::optional<Player> BingoRoundModule::player(const Member& member) const {
    if (!store_ || member.userId.empty()) return std::nullopt;
    char* end = nullptr;
    const unsigned long long id = std::strtoull(member.userId.c_str(), &end, 10);
    if (!end || *end != '\0') return std::nullopt;
    return store_->find(id);
}

// True only if the change agreed and the store reported success. Checks such as a sufficient
// balance belong inside the change, which sees the store's record at that moment; the copy fetched
// above serves only for the id.
bool BingoRoundModule::modifyPlayer(const Member& member, const std::function<bool(Player&)>& change) {
    std::optional<Player> p = player(member);
    if (!p) return false;
    bool ok = false;
    const bool stored = store_->modify(p->account.id, [&](Player& player) { ok = change(player); });
    return stored && ok;
}

// Creates an empty ledger with round -1 on first use, so callers need no null test. References
// stay valid when other players are added, as map nodes do not move.
Ledger& BingoRoundModule::ledgerOf(const Member& member) { return ledgers_[member.userId]; }

// The event follows the wall clock, while the rounds run on monotonic time.
bool BingoRoundModule::eventLive() const { return settings_.event.liveAt(engine::Clock::get()->wallSeconds()); }

}  // namespace servers::rt::rounds
