// The bingo rounds of the game rooms: a room module per room, behind the game role's hook.
#include "servers/realtime/BingoRounds.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <random>

#include "Parameters.h"
#include "engine/Clock.h"
#include "foundation/Clock.h"

namespace servers::rt {

std::vector<RoundRoom> RoundSettings::defaultRooms() {
    std::vector<RoundRoom> rooms;
    for (int level = 1; level <= 20; ++level) {
        RoundRoom r;
        r.level = static_cast<uint8_t>(level);
        r.cardCost = 1 + (level - 1) / 4;
        r.blackout = level % 5 == 0;
        r.minCoins = 40 + 10 * (level - 1);
        r.maxCoins = 120 + 30 * (level - 1);
        rooms.push_back(r);
    }
    return rooms;
}

const RoundRoom* RoundSettings::room(uint8_t level) const {
    for (const RoundRoom& r : rooms)
        if (r.level == level) return &r;
    return nullptr;
}

int RoundRoom::autoDaubCostFor(int bet) const {
    if (bet == 1) return autoDaubCost;
    const int64_t x = static_cast<int64_t>(bet) * cardCost;
    return static_cast<int>(std::clamp<int64_t>(x <= 4 ? x : 4 + (x - 4) / 2, 0, INT32_MAX));
}

int RoundSettings::cardLimit(int64_t playerLevel) const {
    if (cardLimits.empty()) return kMaxCards;
    const int64_t index = std::clamp<int64_t>(playerLevel, 1, static_cast<int64_t>(cardLimits.size())) - 1;
    return std::min(kMaxCards, cardLimits[static_cast<size_t>(index)]);
}

std::vector<uint8_t> dealCard(uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<uint8_t> card(25);
    for (int column = 0; column < 5; ++column) {
        std::vector<uint8_t> pool(15);
        std::iota(pool.begin(), pool.end(), static_cast<uint8_t>(15 * column + 1));
        std::shuffle(pool.begin(), pool.end(), rng);
        for (int row = 0; row < 5; ++row) card[static_cast<size_t>(row * 5 + column)] = pool[static_cast<size_t>(row)];
    }
    return card;
}

namespace {

// The extras a dealt card may carry: gift boosts (diamonds, coins, eggs, scissors) and a special
// pattern; `roomPattern` rows take the room's own special pattern (the cross when it has none).
struct CardExtras {
    std::array<uint8_t, 4> gifts;
    int32_t special;
    bool roomPattern;
};

constexpr int32_t kCross = 0x1151151;
constexpr CardExtras kCardExtras[] = {
    {{0, 0, 0, 0}, 0, false}, {{1, 0, 0, 0}, 0, false},         {{0, 1, 0, 0}, kCross, false},
    {{0, 0, 1, 0}, 0, true},  {{0, 0, 0, 1}, 0x0427c84, false}, {{1, 1, 0, 0}, 0x1100011 | (1 << 12), false},
    {{0, 0, 0, 0}, 0, true},  {{0, 1, 1, 0}, 0, false},
};

uint64_t splitmix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

DealtCard dealRoundCard(uint64_t roundSeed, int index, int32_t roomSpecialPattern) {
    const uint64_t seed = splitmix(roundSeed ^ splitmix(static_cast<uint64_t>(index) + 1));
    DealtCard card;
    card.numbers = dealCard(seed);
    const CardExtras& extras = kCardExtras[(seed >> 32) % (sizeof(kCardExtras) / sizeof(kCardExtras[0]))];
    card.gifts = extras.gifts;
    card.special = extras.roomPattern ? (roomSpecialPattern != 0 ? roomSpecialPattern : kCross) : extras.special;
    return card;
}

std::vector<uint8_t> malformedNumbers(std::vector<uint8_t> numbers, CardFault fault) {
    switch (fault) {
        case CardFault::None:
            break;
        case CardFault::TwentyFour:
            numbers.resize(24);
            break;
        case CardFault::TwentySix:
            numbers.push_back(numbers.empty() ? 1 : numbers.back());
            break;
        case CardFault::OutOfRange:
            if (numbers.size() > 3) numbers[3] = 76;
            break;
        case CardFault::Repeated:
            if (numbers.size() > 5) numbers[5] = numbers[0];
            break;
    }
    return numbers;
}

std::vector<uint8_t> ballOrder(uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<uint8_t> balls(75);
    std::iota(balls.begin(), balls.end(), static_cast<uint8_t>(1));
    std::shuffle(balls.begin(), balls.end(), rng);
    return balls;
}

bool holdsStandardPattern(uint32_t marked, bool blackout) {
    if (blackout) return (marked & kBlackoutMask) == kBlackoutMask;
    for (uint32_t pattern : winningPatterns())
        if ((marked & pattern) == pattern) return true;
    return false;
}

uint32_t markedCells(const std::vector<uint8_t>& card, const std::vector<uint8_t>& balls, int ballsCalled) {
    std::array<bool, 76> called{};
    for (int k = 0; k < ballsCalled && k < static_cast<int>(balls.size()); ++k)
        called[balls[static_cast<size_t>(k)]] = true;
    uint32_t marked = 1u << 12;  // the free centre
    for (size_t cell = 0; cell < card.size() && cell < 25; ++cell)
        if (card[cell] <= 75 && called[card[cell]]) marked |= 1u << cell;
    return marked;
}

namespace {

constexpr uint8_t kSender = 254;
constexpr uint8_t kContent = 245;
constexpr int kBallLeadMs = 1500;  // ball 0 is due this long after the start
constexpr int kFinishTailMs = 1500;
constexpr int kBalls = 75;
constexpr int kClaimToleranceMs = 2000;  // the client's catch-up may call a ball 1.5 s early
constexpr int16_t kRcOk = 0;
constexpr int16_t kRcRefused = 4;
constexpr int16_t kRcBadBingo = 5;

struct Card {
    int32_t id = 0;
    std::vector<uint8_t> numbers;
    std::array<uint8_t, 4> gifts{};  // diamonds, coins, eggs, scissors
    int32_t special = 0;
    bool won = false;
};

struct Holder {
    std::string userId;  // empty for a simulated player
    int64_t actor = 0;
    std::string name;
    int bet = 1;
    std::vector<Card> cards;
};

// What the rounds recorded for a player: claims are granted only up to this.
struct Ledger {
    int round = -1;
    int bet = 1;
    std::vector<BingoPay> approved;        // the player's approved bingos
    std::optional<BingoPay> lastOtherWin;  // the last win announced to the player
    // What the cards can have collected so far (gifts and consumed boosts).
    int64_t coins = 0, diamonds = 0, scissors = 0, cardEggs = 0;
    int ballsCalled = -1;  // set when the round finished
    bool unwonCard = false;
    bool extended = false;
    bool settled = false;             // the round was paid: claimed, or kept when the player left
    int64_t eggsLeft = 0;             // unopened eggs of the settled round
    RoundBoosts boosts;               // consumed during the round (op 8)
    RoundGifts gifts;                 // the gifts dealt with the cards and the boosts consumed
    std::vector<uint8_t> extraBalls;  // the extension's balls, once bought
    std::vector<Card> cards;          // the player's cards and the ball order, kept at the finish
    std::vector<uint8_t> balls;
};

// Winner events held back by the repeat fault.
struct HeldEvent {
    int64_t dueMs = 0;
    Hashtable content;
    int64_t exceptActor = 0;
};

int64_t integerOf(const ParameterTable& p, uint8_t key) { return integer(p.getValue(key)); }

int64_t tableInteger(const Hashtable& t, uint8_t key) { return integer(t.getValue(key)); }

class BingoRoundModule : public RoomModule {
public:
    BingoRoundModule(std::shared_ptr<PlayerStore> store, const RoundSettings& settings, const RoundRoom& table)
        : store_(std::move(store)), settings_(settings), table_(table), rng_(settings.seed * 1000003u + table.level) {
        table_.ballIntervalMs = std::max(3000, table_.ballIntervalMs);
    }

    void onEnter(RoomContext& room, const Member& member) override {
        const int64_t now = foundation::monotonicMs();
        ensureStarted(room, now);
        if (!running_) room.sendEvent(member, event(100, prepareContent(now)));
        info(room);
    }

    void onLeave(RoomContext& room, const Member& member) override {
        // A player who leaves before claiming keeps his approved payouts.
        auto it = ledgers_.find(member.userId);
        if (it != ledgers_.end() && it->second.round >= 0 && !it->second.settled && !it->second.approved.empty())
            settle(member, it->second, approvedPayouts(recordOf(member.userId, it->second, foundation::monotonicMs())));
        info(room);
    }

    bool onRequest(RoomContext& room, const Member& member, const OperationRequest& request, bool encrypted) override {
        const int64_t now = foundation::monotonicMs();
        ensureStarted(room, now);
        const ParameterTable& p = request.parameters();
        switch (request.opCode()) {
            case 1:
                buy(room, member, p, now, encrypted);
                return true;
            case 2:
                claimBingo(room, member, p, now, encrypted);
                return true;
            case 3:
                claimRewards(room, member, p, now, encrypted);
                return true;
            case 4:
                claimEggs(room, member, p, encrypted);
                return true;
            case 5:
            case 6:
                room.respond(member, OperationResponse(request.opCode(), kRcOk), encrypted);
                return true;
            case 7:
                extend(room, member, encrypted);
                return true;
            case 8:
                consumeBoosts(room, member, p, encrypted);
                return true;
            default:
                return false;
        }
    }

    void onTick(RoomContext& room, int64_t now) override {
        if (lastTick_ >= 0 && settings_.faults->pauseRound.load()) phaseStart_ += now - lastTick_;
        lastTick_ = now;
        ensureStarted(room, now);
        for (int n = settings_.faults->reloadEvent.load(); n > 0; n = settings_.faults->reloadEvent.load()) {
            if (!settings_.faults->reloadEvent.compare_exchange_weak(n, n - 1)) continue;
            room.broadcast(event(105, Hashtable()));
        }
        // Game data the backend changed (a collection reward paid): the player reloads it.
        for (const Member& member : room.members()) {
            char* end = nullptr;
            const unsigned long long id = std::strtoull(member.userId.c_str(), &end, 10);
            if (store_ && !member.userId.empty() && end && *end == '\0' && store_->takeGameDataReload(id))
                room.sendEvent(member, event(105, Hashtable()));
        }
        if (!running_) {
            if (now >= phaseStart_ + settings_.countdownMs) startRound(room, now);
            return;
        }
        flushHeld(room, now);
        botWins(room, now);
        if (running_ &&
            (bingosLeft_ <= 0 || now >= phaseStart_ + kBallLeadMs +
                                            static_cast<int64_t>(kBalls - 1) * table_.ballIntervalMs + kFinishTailMs))
            finish(room, now);
    }

private:
    // --- the round script

    void ensureStarted(RoomContext& room, int64_t now) {
        if (started_) return;
        started_ = true;
        beginCountdown(room, now);
    }

    void beginCountdown(RoomContext& room, int64_t now) {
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
            if (isBallOrder(fixed->balls)) balls_ = fixed->balls;
            fixedCards_ = fixed->cards;
        }
        holders_.clear();
        for (int b = 0; b < settings_.bots; ++b) {
            Holder bot;
            bot.actor = -(b + 1);
            bot.name = "Player " + std::to_string(b + 1);
            for (int c = 0; c < settings_.botCards; ++c) bot.cards.push_back(newCard());
            holders_.push_back(bot);
        }
        room.broadcast(event(100, prepareContent(now)));
    }

    void startRound(RoomContext& room, int64_t now) {
        running_ = true;
        phaseStart_ = now;
        Hashtable content;
        content.put(static_cast<uint8_t>(51), static_cast<int16_t>(bingosLeft_));
        content.put(static_cast<uint8_t>(52), static_cast<int16_t>(playerCount(room)));
        room.broadcast(event(101, content));
    }

    void finish(RoomContext& room, int64_t now) {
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
        room.broadcast(event(102, Hashtable()));
        beginCountdown(room, now);
    }

    int ballsDue(int64_t t) const {
        if (!running_ || t < phaseStart_ + kBallLeadMs) return 0;
        return static_cast<int>(std::min<int64_t>(kBalls, (t - phaseStart_ - kBallLeadMs) / table_.ballIntervalMs + 1));
    }

    Hashtable prepareContent(int64_t now) const {
        Hashtable content;
        content.put(static_cast<uint8_t>(50),
                    static_cast<int32_t>(std::max<int64_t>(0, phaseStart_ + settings_.countdownMs - now)));
        return content;
    }

    OperationEvent event(uint8_t code, const Hashtable& content) const {
        ParameterTable p;
        if (settings_.faults->eventSender32.load())
            p.put(kSender, ExitGames::Common::toObject(static_cast<int32_t>(-1)));
        else
            p.put(kSender, ExitGames::Common::toObject(static_cast<int64_t>(-1)));
        p.put(kContent, ExitGames::Common::toObject(content));
        return OperationEvent(code, p);
    }

    void info(RoomContext& room) {
        Hashtable content;
        const bool counts = !settings_.faults->infoWithoutCounts.load();
        if (counts) content.put(static_cast<uint8_t>(51), static_cast<int16_t>(bingosLeft_));
        content.put(static_cast<uint8_t>(53), static_cast<int16_t>(cardCount()));
        if (counts) content.put(static_cast<uint8_t>(52), static_cast<int16_t>(playerCount(room)));
        room.broadcast(event(104, content));
    }

    int playerCount(RoomContext& room) const { return static_cast<int>(room.members().size()) + settings_.bots; }

    int cardCount() const {
        int n = 0;
        for (const Holder& h : holders_) n += static_cast<int>(h.cards.size());
        return n;
    }

    // The next card of the round: everything it holds comes from the round's seed and its place
    // in the round's deal.
    Card newCard() {
        Card card;
        card.id = ++cardIds_;
        DealtCard dealt = dealRoundCard(roundSeed_, cardsDealt_++, table_.specialPattern);
        card.numbers = std::move(dealt.numbers);
        card.gifts = dealt.gifts;
        card.special = dealt.special;
        return card;
    }

    Holder* findHolder(const std::string& userId) {
        for (Holder& h : holders_)
            if (!h.userId.empty() && h.userId == userId) return &h;
        return nullptr;
    }
    const Holder* findHolder(const std::string& userId) const {
        return const_cast<BingoRoundModule*>(this)->findHolder(userId);
    }

    // A bingo's payout by rank from the room's ranges and the bet: the first winner gets the most,
    // each later rank a share smaller by the room's payout rank; the round's seed picks how far
    // into the range the round pays (the same for every rank).
    // While the trophy event is live a bingo also earns trophies by its rank.
    using Payout = BingoPay;
    Payout payoutFor(int rank, bool special, int bet) const {
        Payout p;
        const double share = 1.0 / (1.0 + std::max(0, rank - 1) * std::max(0.0, table_.payoutRank));
        const double reach = 0.5 + 0.5 * static_cast<double>(roundSeed_ % 1001) / 1000.0;
        const int stake = std::clamp(bet, 1, 100);
        auto within = [&](int low, int high) {
            return stake * (low + static_cast<int>(std::max(0, high - low) * share * reach));
        };
        p.coins = std::min(within(table_.minCoins, table_.maxCoins), int(INT16_MAX));
        p.diamonds = std::min(within(table_.minDiamonds, table_.maxDiamonds), int(INT16_MAX));
        p.ruby = rank == 1 ? 1 : 0;
        p.eggs = 1;
        p.trophies = special ? std::max(0, table_.patternTrophies) : 0;
        const auto& byRank = settings_.rankTrophies;
        if (eventLive() && rank >= 1 && rank <= static_cast<int>(byRank.size()))
            p.trophies += std::max(0, byRank[static_cast<size_t>(rank - 1)]);
        return p;
    }

    Hashtable winnerTable(const Holder& h, int rank, const Payout& pay) const {
        Hashtable w;
        w.put(static_cast<uint8_t>(51), static_cast<int16_t>(bingosLeft_));
        w.put(static_cast<uint8_t>(55), static_cast<int16_t>(rank));
        w.put(static_cast<uint8_t>(54), static_cast<int64_t>(h.actor));
        w.put(static_cast<uint8_t>(58), JString::fromUtf8(h.name));
        w.put(static_cast<uint8_t>(59), static_cast<int16_t>(pay.coins));
        w.put(static_cast<uint8_t>(60), static_cast<int16_t>(pay.diamonds));
        w.put(static_cast<uint8_t>(61), static_cast<int16_t>(pay.ruby));
        w.put(static_cast<uint8_t>(62), static_cast<int16_t>(pay.eggs));
        w.put(static_cast<uint8_t>(63), static_cast<int16_t>(pay.collectibleEggs));
        w.put(static_cast<uint8_t>(64), static_cast<int16_t>(pay.trophies));
        return w;
    }

    void announceWin(RoomContext& room, const Holder& h, int rank, const Payout& pay, int64_t exceptActor) {
        // The other players' extra-ball bingos are paid from the last win they heard of.
        for (auto& [userId, ledger] : ledgers_)
            if (ledger.round == round_ && (h.userId.empty() || userId != h.userId)) ledger.lastOtherWin = pay;
        std::vector<Hashtable> winners{winnerTable(h, rank, pay)};
        int16_t count = 1;
        if (settings_.faults->shortArrays.load()) count = 2;  // one table for two announced
        Hashtable content;
        content.put(static_cast<uint8_t>(56), winners.data(), static_cast<short>(winners.size()));
        content.put(static_cast<uint8_t>(57), count);
        room.broadcast(event(103, content), exceptActor);
        if (const int repeatMs = settings_.faults->winnerRepeatMs.load(); repeatMs > 0)
            held_.push_back({foundation::monotonicMs() + repeatMs, content, exceptActor});
        info(room);
    }

    void flushHeld(RoomContext& room, int64_t now) {
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->dueMs > now) {
                ++it;
                continue;
            }
            room.broadcast(event(103, it->content), it->exceptActor);
            it = held_.erase(it);
        }
    }

    void botWins(RoomContext& room, int64_t now) {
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

    // --- operations

    std::optional<Player> player(const Member& member) const {
        if (!store_ || member.userId.empty()) return std::nullopt;
        char* end = nullptr;
        const unsigned long long id = std::strtoull(member.userId.c_str(), &end, 10);
        if (!end || *end != '\0') return std::nullopt;
        return store_->find(id);
    }

    bool modifyPlayer(const Member& member, const std::function<bool(Player&)>& change) {
        std::optional<Player> p = player(member);
        if (!p) return false;
        bool ok = false;
        const bool stored = store_->modify(p->account.id, [&](Player& player) { ok = change(player); });
        return stored && ok;
    }

    Ledger& ledgerOf(const Member& member) { return ledgers_[member.userId]; }

    void buy(RoomContext& room, const Member& member, const ParameterTable& p, int64_t now, bool encrypted) {
        // A purchase is for the round in countdown, or for a running one while 60 % of its balls
        // are still to come; once per player and round, within the card limit of the player's
        // level, at a bet of 1 to 3, with fewer auto-daubed cards than cards. The store is
        // charged here; a refusal takes nothing.
        const int64_t count = integerOf(p, 1);
        const int64_t autoDaub = has(p, 18) ? integerOf(p, 18) : 0;
        const int64_t bet = has(p, 23) ? integerOf(p, 23) : 1;
        const bool open = !running_ || ballsDue(now) < kBalls * 60 / 100;
        const Holder* already = findHolder(member.userId);
        const bool once = !already || already->cards.empty();
        const bool shape = count >= 1 && bet >= 1 && bet <= 3 && autoDaub >= 0 && autoDaub < count;
        const int64_t diamonds = table_.cardCost * bet * count;
        const int64_t rubies = static_cast<int64_t>(table_.autoDaubCostFor(static_cast<int>(bet))) * autoDaub;
        const bool charged = open && once && shape && modifyPlayer(member, [&](Player& stored) {
                                 if (count > settings_.cardLimit(stored.game.level)) return false;
                                 if (stored.game.diamond < diamonds || stored.game.ruby < rubies) return false;
                                 stored.game.diamond -= diamonds;
                                 stored.game.ruby -= rubies;
                                 return true;
                             });
        if (!charged) {
            room.respond(member, OperationResponse(1, kRcRefused), encrypted);
            return;
        }

        Holder* h = findHolder(member.userId);
        if (!h) {
            Holder fresh;
            fresh.userId = member.userId;
            fresh.actor = member.actor;
            fresh.name = member.nickname;
            holders_.push_back(fresh);
            h = &holders_.back();
        }
        h->bet = static_cast<int>(bet);
        Ledger& ledger = ledgerOf(member);
        if (ledger.round != round_) {
            if (ledger.round >= 0 && !ledger.settled && !ledger.approved.empty())
                settle(member, ledger, approvedPayouts(recordOf(member.userId, ledger, now)));
            ledger = Ledger();
        }
        ledger.round = round_;
        ledger.bet = static_cast<int>(bet);
        std::vector<Card> bought;
        for (int64_t n = 0; n < count; ++n) {
            Card c = newCard();
            if (fixedDealt_ < fixedCards_.size()) {
                const FixedRound::Card& given = fixedCards_[fixedDealt_++];
                if (given.numbers.size() == 25) {
                    c.numbers = given.numbers;
                    c.special = given.special;
                    c.gifts = {};
                }
            }
            const Bounds before = bounds(ledger);
            ledger.gifts.dealt(c.gifts);
            grantCollected(ledger, before);
            bought.push_back(c);
            h->cards.push_back(c);
        }

        const bool shortArrays = settings_.faults->shortArrays.load();
        std::vector<Hashtable> cardTables;
        std::vector<int32_t> masks;
        const size_t sent = shortArrays ? bought.size() - 1 : bought.size();
        const auto cardFault = static_cast<CardFault>(settings_.faults->malformedCards.load());
        for (size_t n = 0; n < sent; ++n) {
            const Card& c = bought[n];
            const std::vector<uint8_t> numbers = malformedNumbers(c.numbers, cardFault);
            Hashtable t;
            t.put(static_cast<uint8_t>(1), c.id);
            t.put(static_cast<uint8_t>(2), static_cast<int16_t>(numbers.size()));
            t.put(static_cast<uint8_t>(3), numbers.data(), static_cast<short>(shortArrays ? 20 : numbers.size()));
            t.put(static_cast<uint8_t>(4), c.gifts.data(), static_cast<short>(shortArrays ? 3 : 4));
            cardTables.push_back(t);
            masks.push_back(c.special);
        }
        ParameterTable reply;
        reply.put(1, ExitGames::Common::toObject(static_cast<int16_t>(count)));
        reply.put(2, cardTables.data(), static_cast<short>(cardTables.size()));
        reply.put(3, ExitGames::Common::toObject(static_cast<int16_t>(kBalls)));
        reply.put(4, balls_.data(), static_cast<short>(shortArrays ? 60 : kBalls));
        const int64_t ms = running_ ? now - phaseStart_ : phaseStart_ + settings_.countdownMs - now;
        reply.put(5, ExitGames::Common::toObject(static_cast<int32_t>(std::max<int64_t>(0, ms))));
        reply.put(6, ExitGames::Common::toObject(static_cast<int32_t>(table_.ballIntervalMs)));
        if (running_) reply.put(8, ExitGames::Common::toObject(static_cast<int16_t>(bingosLeft_)));
        reply.put(9, ExitGames::Common::toObject(static_cast<int16_t>(playerCount(room))));
        reply.put(15, ExitGames::Common::toObject(!running_));
        reply.put(17, ExitGames::Common::toObject(settings_.faults->stopCountdown.load()));
        reply.put(20, masks.data(), static_cast<short>(masks.size()));
        reply.put(21, ExitGames::Common::toObject(static_cast<int16_t>(table_.patternTrophies)));
        reply.put(22, ExitGames::Common::toObject(table_.blackout));
        reply.put(24, ExitGames::Common::toObject(static_cast<int32_t>(table_.extendCost)));
        room.respond(member, OperationResponse(1, kRcOk, JString(), reply), encrypted);
        info(room);
    }

    bool acceptable(const Card& card, uint8_t winType, const Ledger& ledger, int64_t now) const {
        if (!settings_.strictClaims) return true;
        ClaimFacts facts;
        facts.card = &card.numbers;
        facts.specialMask = static_cast<uint32_t>(card.special);
        facts.winType = winType;
        facts.blackout = table_.blackout;
        facts.balls = &balls_;
        facts.ballsDue = ballsDue(now + kClaimToleranceMs);
        if (ledger.round == round_) facts.boosts = ledger.boosts;
        return checkClaim(facts) != ClaimVerdict::Refused;
    }

    void claimBingo(RoomContext& room, const Member& member, const ParameterTable& p, int64_t now, bool encrypted) {
        const int32_t cardId = static_cast<int32_t>(integerOf(p, 7));
        const uint8_t winType = static_cast<uint8_t>(integerOf(p, 19));
        Holder* h = findHolder(member.userId);
        Card* card = nullptr;
        if (h)
            for (Card& c : h->cards)
                if (c.id == cardId) card = &c;
        Ledger& ledger = ledgerOf(member);
        bool accepted = running_ && bingosLeft_ > 0 && card && !card->won && acceptable(*card, winType, ledger, now);
        for (int n = settings_.faults->forceBadBingo.load(); accepted && n > 0;
             n = settings_.faults->forceBadBingo.load())
            if (settings_.faults->forceBadBingo.compare_exchange_weak(n, n - 1)) accepted = false;
        if (!accepted) {
            ParameterTable reply;
            reply.put(7, ExitGames::Common::toObject(cardId));
            room.respond(member, OperationResponse(2, kRcBadBingo, JString(), reply), encrypted);
            return;
        }
        card->won = true;
        --bingosLeft_;
        const int rank = ++bingosWon_;
        const Payout pay = payoutFor(rank, winType == 1, h->bet);
        ledger.approved.push_back(pay);

        const int omit = settings_.faults->payoutOmits.load();
        Hashtable payout;
        const int values[] = {pay.ruby, pay.coins, pay.diamonds, pay.eggs, pay.collectibleEggs, pay.trophies};
        for (uint8_t k = 1; k <= 6; ++k)
            if (k != omit) payout.put(k, static_cast<int16_t>(values[k - 1]));
        ParameterTable reply;
        reply.put(7,
                  ExitGames::Common::toObject(settings_.faults->claimNamesOtherCard.load() ? cardId + 1000 : cardId));
        reply.put(19, ExitGames::Common::toObject(winType));
        reply.put(13, ExitGames::Common::toObject(static_cast<int16_t>(rank)));
        if (omit != -1) reply.put(16, ExitGames::Common::toObject(payout));
        const OperationResponse approval(2, kRcOk, JString(), reply);
        room.respond(member, approval, encrypted);
        if (settings_.faults->duplicateApproval.load()) room.respond(member, approval, encrypted);
        announceWin(room, *h, rank, pay, member.actor);
        if (bingosLeft_ <= 0 || settings_.faults->finishOnApproval.load()) finish(room, now);
    }

    // The player's game data as claim replies carry it.
    ParameterTable playerReply(const Player& stored) const {
        const GameData& g = stored.game;
        Hashtable data;
        data.put(static_cast<uint8_t>(0), static_cast<int16_t>(std::clamp<int64_t>(g.level, INT16_MIN, INT16_MAX)));
        data.put(static_cast<uint8_t>(1), static_cast<int32_t>(g.xp));
        data.put(static_cast<uint8_t>(2), static_cast<int32_t>(g.coin));
        data.put(static_cast<uint8_t>(3), static_cast<int32_t>(g.diamond));
        data.put(static_cast<uint8_t>(4), static_cast<int16_t>(std::clamp<int64_t>(g.scissors, INT16_MIN, INT16_MAX)));
        data.put(static_cast<uint8_t>(5), static_cast<int32_t>(g.ruby));
        data.put(static_cast<uint8_t>(6), static_cast<int32_t>(g.trophy));
        data.put(static_cast<uint8_t>(7), static_cast<int32_t>(g.eventTrophy));
        data.put(static_cast<uint8_t>(8), static_cast<int16_t>(std::clamp<int64_t>(g.spinLeft, INT16_MIN, INT16_MAX)));
        std::vector<int16_t> boosts;
        for (int64_t b : g.boost) boosts.push_back(static_cast<int16_t>(std::clamp<int64_t>(b, 0, INT16_MAX)));
        ParameterTable reply;
        reply.put(12, ExitGames::Common::toObject(data));
        reply.put(14, boosts.data(), static_cast<short>(boosts.size()));
        return reply;
    }

    void answerWithPlayer(RoomContext& room, const Member& member, uint8_t op, int16_t rc, bool encrypted) {
        std::optional<Player> stored = player(member);
        if (!stored) {
            room.respond(member, OperationResponse(op, kRcRefused), encrypted);
            return;
        }
        room.respond(member, OperationResponse(op, rc, JString(), playerReply(*stored)), encrypted);
    }

    static int64_t claimed(const ParameterTable& p, uint8_t key) {
        const Hashtable amounts = TypedValue<Hashtable>(p.getValue(1)).value();
        return std::max<int64_t>(0, tableInteger(amounts, key));
    }

    bool eventLive() const { return settings_.event.liveAt(engine::Clock::get()->wallSeconds()); }

    static bool isBallOrder(const std::vector<uint8_t>& balls) {
        if (balls.size() != static_cast<size_t>(kBalls)) return false;
        std::array<bool, kBalls + 1> seen{};
        for (uint8_t b : balls) {
            if (b < 1 || b > kBalls || seen[b]) return false;
            seen[b] = true;
        }
        return true;
    }

    // What the server knows of the player's round, for the reward claim: finished rounds from
    // what the finish kept, a round still running (every card won) from the balls due so far.
    RoundRecord recordOf(const std::string& userId, const Ledger& ledger, int64_t now) const {
        RoundRecord r;
        r.bet = ledger.bet;
        r.cards = ledger.gifts.cards();
        r.approved = ledger.approved;
        r.lastOtherWin = ledger.lastOtherWin;
        r.patternTrophies = std::max(0, table_.patternTrophies);
        r.doublePayoutsSpent = ledger.boosts.consumed[boostkind::kDoublePayout];
        r.coinsBound = ledger.coins;
        r.diamondsBound = ledger.diamonds;
        r.scissorsBound = ledger.scissors;
        r.cardEggs = ledger.cardEggs;
        r.legendJackpotRubies = int64_t(std::max(0, settings_.legendJackpot)) * std::max(0, table_.cardCost);
        r.eventLive = eventLive();

        const bool finished = ledger.ballsCalled >= 0;
        const Holder* holder = finished ? nullptr : findHolder(userId);
        const std::vector<Card>& cards = finished || !holder ? ledger.cards : holder->cards;
        const std::vector<uint8_t>& balls = finished ? ledger.balls : balls_;
        const int called =
            finished ? ledger.ballsCalled : (ledger.round == round_ ? ballsDue(now + kClaimToleranceMs) : 0);
        const int extra = ledger.extended ? static_cast<int>(ledger.extraBalls.size()) : 0;
        int64_t cells = 0;
        for (const Card& card : cards) {
            const uint32_t marked = markedCells(card.numbers, balls, called + extra) & ~kFreeCellMask;
            cells += static_cast<int64_t>(std::bitset<32>(marked).count()) + ledger.boosts.extraDaubs();
            if (!ledger.extended || card.won) continue;
            // A card the extra balls complete (with the boosts' daubs) may have won during them.
            ClaimFacts facts;
            facts.card = &card.numbers;
            facts.specialMask = static_cast<uint32_t>(card.special);
            facts.blackout = table_.blackout;
            facts.balls = &balls;
            facts.ballsDue = called + extra;
            facts.boosts = ledger.boosts;
            facts.winType = 1;
            const bool pattern = card.special != 0 && checkClaim(facts) != ClaimVerdict::Refused;
            facts.winType = 0;
            if (pattern || checkClaim(facts) != ClaimVerdict::Refused) ++r.extraBingosDue;
            if (pattern) ++r.extraPatternBingosDue;
        }
        r.xpBound = cells * std::max(0, table_.xpPerDaub) * std::max(1, ledger.bet);
        return r;
    }

    // Experience with the level-ups it brings and their rewards from the level table.
    void addExperience(Player& stored, int64_t xp) const {
        const LevelUps ups = servers::rt::addExperience(stored.game.level, stored.game.xp, xp, settings_.levels);
        stored.game.coin += ups.coins;
        stored.game.diamond += ups.diamonds;
        for (size_t k = 0; k < stored.game.boost.size(); ++k) stored.game.boost[k] += ups.boosts[k];
    }

    // Pays a round to the store once, and records the eggs it earned (and a Super Rare after the
    // legend jackpot) as the finds the backend's collection/add accepts for the room.
    bool settle(const Member& member, Ledger& ledger, const RoundGrant& grant) {
        const bool ok = modifyPlayer(member, [&](Player& stored) {
            addExperience(stored, grant.xp);
            stored.game.coin += grant.coins;
            stored.game.diamond += grant.diamonds;
            stored.game.scissors += grant.scissors;
            stored.game.ruby += grant.ruby;
            stored.game.trophy += grant.trophy;
            stored.game.eventTrophy += grant.eventTrophy;
            if (grant.collectibleFinds > 0 || grant.jackpot) {
                CollectibleAllowance& allowance = stored.collectibleAllowance[static_cast<int64_t>(table_.level)];
                allowance.finds += grant.collectibleFinds;
                if (grant.jackpot) ++allowance.superRare;
            }
            return true;
        });
        if (ok) {
            ledger.settled = true;
            ledger.eggsLeft = grant.eggs;
        }
        return ok;
    }

    void claimRewards(RoomContext& room, const Member& member, const ParameterTable& p, int64_t now, bool encrypted) {
        Ledger& ledger = ledgerOf(member);
        if (ledger.round < 0 || ledger.settled) {
            answerWithPlayer(room, member, 3, kRcRefused, encrypted);
            return;
        }
        RewardClaim claim;
        claim.xp = claimed(p, 0);
        claim.coins = claimed(p, 1);
        claim.diamonds = claimed(p, 2);
        claim.scissors = claimed(p, 3);
        claim.doublePayouts = claimed(p, 4);
        claim.ruby = claimed(p, 5);
        claim.extraBingos = std::max<int64_t>(0, integerOf(p, 5));
        claim.extraPatternBingos = std::max<int64_t>(0, integerOf(p, 6));
        const bool ok = settle(member, ledger, totalRound(recordOf(member.userId, ledger, now), claim));
        answerWithPlayer(room, member, 3, ok ? kRcOk : kRcRefused, encrypted);
    }

    void claimEggs(RoomContext& room, const Member& member, const ParameterTable& p, bool encrypted) {
        Ledger& ledger = ledgerOf(member);
        EggClaim claim;
        claim.scissorsUsed = std::max<int64_t>(0, integerOf(p, 3));
        claim.coinsSpent = std::max<int64_t>(0, integerOf(p, 4));
        claim.xp = claimed(p, 0);
        claim.coins = claimed(p, 1);
        claim.diamonds = claimed(p, 2);
        const Hashtable boosts = TypedValue<Hashtable>(p.getValue(2)).value();
        for (uint8_t k = 0; k < boostkind::kKinds; ++k) claim.boosts[k] = std::max<int64_t>(0, tableInteger(boosts, k));
        // The eggs' draws are the client's: what they give is bounded by what the opened eggs can
        // hold; the collection rewards they trigger are the backend's to pay.
        EggRules rules = settings_.eggRules;
        rules.maxItems = table_.maxItemsPerEgg;
        const EggGrant grant = openEggs(claim, ledger.settled ? ledger.eggsLeft : 0, settings_.costOneScissors, rules);
        const bool ok = grant.ok && modifyPlayer(member, [&](Player& stored) {
                            if (stored.game.scissors < grant.scissors || stored.game.coin < grant.coinsPaid)
                                return false;
                            stored.game.scissors -= grant.scissors;
                            stored.game.coin += grant.coins - grant.coinsPaid;
                            stored.game.diamond += grant.diamonds;
                            addExperience(stored, grant.xp);
                            for (size_t k = 0; k < stored.game.boost.size(); ++k)
                                stored.game.boost[k] += grant.boosts[k];
                            return true;
                        });
        if (ok) ledger.eggsLeft -= grant.opened;
        answerWithPlayer(room, member, 4, ok ? kRcOk : kRcRefused, encrypted);
    }

    void extend(RoomContext& room, const Member& member, bool encrypted) {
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
        room.respond(member, OperationResponse(7, allowed ? kRcOk : kRcRefused), encrypted);
    }

    // What the player's cards can have paid by collected boosts so far: what a reward or egg claim
    // may take beyond the payouts. Each new gift or consumed boost raises the ledger by the growth.
    struct Bounds {
        int64_t coins = 0, diamonds = 0, scissors = 0, eggs = 0;
    };
    Bounds bounds(const Ledger& ledger) const {
        const BoostPrizes prizes{table_.coinsPerBoost, table_.diamondsPerBoost};
        return {ledger.gifts.maxCoinsCollected(prizes), ledger.gifts.maxDiamondsCollected(prizes),
                ledger.gifts.maxScissorsCollected(), ledger.gifts.maxEggsEarned(0)};
    }
    void grantCollected(Ledger& ledger, const Bounds& before) const {
        const Bounds after = bounds(ledger);
        ledger.coins += after.coins - before.coins;
        ledger.diamonds += after.diamonds - before.diamonds;
        ledger.scissors += after.scissors - before.scissors;
        ledger.cardEggs += after.eggs - before.eggs;
    }

    void consumeBoosts(RoomContext& room, const Member& member, const ParameterTable& p, bool encrypted) {
        const std::vector<uint8_t> used = TypedValue<uint8_t*>(p.getValue(14)).value();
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
        room.respond(member, OperationResponse(8, ok ? kRcOk : kRcRefused), encrypted);
    }

    std::shared_ptr<PlayerStore> store_;
    const RoundSettings& settings_;
    RoundRoom table_;
    std::mt19937_64 rng_;
    bool started_ = false;
    bool running_ = false;
    int round_ = 0;
    int64_t phaseStart_ = 0;
    int64_t lastTick_ = -1;
    uint64_t roundSeed_ = 0;
    std::vector<uint8_t> finishedBalls_;  // the order of the round finished last
    int finishedRound_ = -1;
    std::vector<HeldEvent> held_;
    int bingosLeft_ = 0;
    int bingosWon_ = 0;
    int32_t cardIds_ = 0;
    int cardsDealt_ = 0;  // cards dealt in this round so far
    std::vector<uint8_t> balls_;
    std::vector<FixedRound::Card> fixedCards_;  // the players' cards of a fixed round
    size_t fixedDealt_ = 0;
    std::vector<Holder> holders_;
    std::map<std::string, Ledger> ledgers_;
};

}  // namespace

RoomModuleFactory bingoRoundModules(std::shared_ptr<PlayerStore> store, RoundSettings settings) {
    auto shared = std::make_shared<RoundSettings>(std::move(settings));
    return [store, shared](const RoomInfo& info) -> std::unique_ptr<RoomModule> {
        const RoundRoom* table = shared->room(info.level);
        if (!table) return nullptr;
        // The module keeps a reference to the settings; the factory's copy outlives every room
        // only while the server holds the factory, so each module holds the settings too.
        struct Owned : BingoRoundModule {
            Owned(std::shared_ptr<PlayerStore> s, std::shared_ptr<RoundSettings> k, const RoundRoom& t)
                : BingoRoundModule(std::move(s), *k, t), keep(std::move(k)) {}
            std::shared_ptr<RoundSettings> keep;
        };
        return std::make_unique<Owned>(store, shared, *table);
    };
}

}  // namespace servers::rt

namespace servers::rt {

void RoundFaults::fixRound(FixedRound round) {
    std::lock_guard<std::mutex> lock(mutex_);
    fixed_ = std::move(round);
}

void RoundFaults::clearFixedRound() {
    std::lock_guard<std::mutex> lock(mutex_);
    fixed_.reset();
}

std::optional<FixedRound> RoundFaults::fixedRound() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fixed_;
}

}  // namespace servers::rt
