// The round script of the bingo rounds: the countdown, the start and the finish on the clock,
// the balls due, and the simulated players' wins.
#include "BingoRoundModule.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "foundation/Clock.h"

namespace servers::rt::rounds {

// Time drives a loop of two phases, countdown and running, each measured from phaseStart_. The
// first entry, request or tick begins the first countdown; after that the ticks start the round,
// let the simulated players win and end it, though an approved claim may end it sooner. A finish
// copies what players may still need into their ledgers and begins the next countdown in the same
// call. The balls are never sent from here: how many are due follows from the clock alone.
void BingoRoundModule::onEnter(RoomContext& room, const Member& member) {
    const int64_t now = foundation::monotonicMs();
    ensureStarted(room, now);
    if (!running_) room.sendEvent(member, event(game::ev::kRoundPrepare, prepareContent(now)));
    info(room);
}

void BingoRoundModule::onTick(RoomContext& room, int64_t now) {
    // Moving the phase start by the time since the last tick freezes the countdown and the balls
    // alike. This needs the old lastTick_, so it comes before the update; the -1 of the first tick
    // skips it.
    if (lastTick_ >= 0 && settings_.faults->pauseRound.load()) phaseStart_ += now - lastTick_;
    lastTick_ = now;
    ensureStarted(room, now);
    for (int n = settings_.faults->reloadEvent.load(); n > 0; n = settings_.faults->reloadEvent.load()) {
        if (!settings_.faults->reloadEvent.compare_exchange_weak(n, n - 1)) continue;
        room.broadcast(event(game::ev::kReloadGameData, Hashtable()));
    }
    // Game data the backend changed (a collection reward paid): the player reloads it.
    for (const Member& member : room.members()) {
        char* end = nullptr;
        const unsigned long long id = std::strtoull(member.userId.c_str(), &end, 10);
        // The id must be digits to the end. An empty one is ruled out separately, because it would
        // parse as 0 with nothing left over.
        if (store_ && !member.userId.empty() && end && *end == '\0' && store_->takeGameDataReload(id))
            room.sendEvent(member, event(game::ev::kReloadGameData, Hashtable()));
    }
    if (!running_) {
        if (now >= phaseStart_ + settings_.countdownMs) startRound(room, now);
        return;
    }
    flushHeld(room, now);
    botWins(room, now);
    // Checked after the simulated wins, so a last bingo taken there ends the round in this tick.
    // Otherwise, with 3000 ms between balls, the round ends 1500 + 74 * 3000 + 1500 = 225000 ms
    // after its start.
    if (running_ &&
        (bingosLeft_ <= 0 ||
         now >= phaseStart_ + kBallLeadMs + static_cast<int64_t>(kBalls - 1) * table_.ballIntervalMs + kFinishTailMs))
        finish(room, now);
}

void BingoRoundModule::ensureStarted(RoomContext& room, int64_t now) {
    if (started_) return;
    started_ = true;
    beginCountdown(room, now);
}

// The new round number is what makes older ledgers stale; they are not cleared here. The random
// draws come in a fixed order, so moving one changes what a given seed produces.
void BingoRoundModule::beginCountdown(RoomContext& room, int64_t now) {
    ++round_;
    running_ = false;
    roundSeed_ = rng_();
    cardsDealt_ = 0;
    phaseStart_ = now;
    bingosLeft_ = settings_.bingosPerRound;
    bingosWon_ = 0;
    balls_ = ballOrder(rng_());
    fixedCards_.clear();
    fixedDealt_ = 0;
    if (std::optional<FixedRound> fixed = settings_.faults->fixedRound()) {
        // An order that is not a full permutation is ignored and the drawn one stays; the fixed
        // cards are taken either way.
        if (isBallOrder(fixed->balls)) balls_ = fixed->balls;
        fixedCards_ = fixed->cards;
    }
    holders_.clear();
    for (int b = 0; b < settings_.bots; ++b) {
        Holder bot;
        // Simulated players get negative actors and no user id, so findHolder() never returns
        // them.
        bot.actor = -(b + 1);
        bot.name = "Player " + std::to_string(b + 1);
        for (int c = 0; c < settings_.botCards; ++c) bot.cards.push_back(newCard());
        holders_.push_back(bot);
    }
    room.broadcast(event(game::ev::kRoundPrepare, prepareContent(now)));
}

void BingoRoundModule::startRound(RoomContext& room, int64_t now) {
    running_ = true;
    // The balls count from the tick that really started the round, not from the planned end of the
    // countdown.
    phaseStart_ = now;
    Hashtable content;
    content.put(game::content::kBingosLeft, static_cast<int16_t>(bingosLeft_));
    content.put(game::content::kPlayers, static_cast<int16_t>(playerCount(room)));
    room.broadcast(event(game::ev::kRoundStart, content));
}

// The balls due are read first, because beginCountdown() stops the round and the count would then
// be 0. The cards are copied for the same reason: it also clears the holders.
void BingoRoundModule::finish(RoomContext& room, int64_t now) {
    const int called = ballsDue(now);
    for (auto& [userId, ledger] : ledgers_) {
        if (ledger.round != round_) continue;
        ledger.ballsCalled = called;
        const Holder* h = findHolder(userId);
        ledger.unwonCard = h && std::any_of(h->cards.begin(), h->cards.end(), [](const Card& c) { return !c.won; });
        if (h) ledger.cards = h->cards;
        ledger.balls = balls_;
    }
    finishedBalls_ = balls_;
    finishedRound_ = round_;
    room.broadcast(event(game::ev::kRoundFinish, Hashtable()));
    beginCountdown(room, now);
}

// With a 3000 ms interval the first ball is due at 1500 ms and the second at 4500 ms; the count
// stops at 75.
int BingoRoundModule::ballsDue(int64_t t) const {
    if (!running_ || t < phaseStart_ + kBallLeadMs) return 0;
    return static_cast<int>(std::min<int64_t>(kBalls, (t - phaseStart_ - kBallLeadMs) / table_.ballIntervalMs + 1));
}

Hashtable BingoRoundModule::prepareContent(int64_t now) const {
    Hashtable content;
    content.put(game::content::kMsToStart,
                static_cast<int32_t>(std::max<int64_t>(0, phaseStart_ + settings_.countdownMs - now)));
    return content;
}

// 75 values, all within 1 to 75 and none repeated, can only be a permutation. The range test comes
// before seen[b] to keep the index in bounds.
bool BingoRoundModule::isBallOrder(const std::vector<uint8_t>& balls) {
    if (balls.size() != static_cast<size_t>(kBalls)) return false;
    std::array<bool, kBalls + 1> seen{};
    for (uint8_t b : balls) {
        if (b < 1 || b > kBalls || seen[b]) return false;
        seen[b] = true;
    }
    return true;
}

// Cards are tried in holder order, so when several complete on one ball the earlier ones get the
// better ranks, until the bingos run out. These wins count as ordinary patterns at a bet of 1.
void BingoRoundModule::botWins(RoomContext& room, int64_t now) {
    const int due = ballsDue(now);
    for (Holder& h : holders_) {
        if (!h.userId.empty()) continue;
        for (Card& c : h.cards) {
            if (bingosLeft_ <= 0) return;
            if (c.won || !holdsStandardPattern(markedCells(c.numbers, balls_, due), table_.blackout)) continue;
            c.won = true;
            --bingosLeft_;
            const int rank = ++bingosWon_;
            announceWin(room, h, rank, payoutFor(rank, false, 1), 0);
        }
    }
}

}  // namespace servers::rt::rounds
