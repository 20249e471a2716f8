// The bingo rounds of the game rooms: the settings, the deal, the factory of the room modules
// (BingoRoundModule.h) and the fixed rounds of the faults.
#include "servers/realtime/BingoRounds.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>

#include "BingoRoundModule.h"

namespace servers::rt {

std::vector<RoundRoom> RoundSettings::defaultRooms() {
    std::vector<RoundRoom> rooms;
    for (int level = 1; level <= 20; ++level) {
        RoundRoom r;
        r.level = static_cast<uint8_t>(level);
        // Integer division makes steps of four levels: 1 to 4 cost 1, 5 to 8 cost 2, and 17 to 20
        // cost 5. Levels 5, 10, 15 and 20 are blackout rooms, and level 20 pays from 230 to 690
        // coins.
        r.cardCost = 1 + (level - 1) / 4;
        r.blackout = level % 5 == 0;
        r.minCoins = 40 + 10 * (level - 1);
        r.maxCoins = 120 + 30 * (level - 1);
        rooms.push_back(r);
    }
    return rooms;
}

// The pointer leads into `rooms` and holds only while that vector is unchanged. An unknown level
// gives null.
const RoundRoom* RoundSettings::room(uint8_t level) const {
    for (const RoundRoom& r : rooms)
        if (r.level == level) return &r;
    return nullptr;
}

// Bet 1 has its own price. Above it the cards' cost counts in full up to 4 and by half beyond,
// rounded down: cost 3 at bet 2 gives 4 + (6 - 4) / 2 = 5, and cost 5 at bet 3 gives 9.
int RoundRoom::autoDaubCostFor(int bet) const {
    if (bet == 1) return autoDaubCost;
    const int64_t x = static_cast<int64_t>(bet) * cardCost;
    return static_cast<int>(std::clamp<int64_t>(x <= 4 ? x : 4 + (x - 4) / 2, 0, INT32_MAX));
}

int RoundSettings::cardLimit(int64_t playerLevel) const {
    if (cardLimits.empty()) return kMaxCards;
    // Levels below 1 use the first entry and levels past the end the last one. kMaxCards caps
    // whatever the list says.
    const int64_t index = std::clamp<int64_t>(playerLevel, 1, static_cast<int64_t>(cardLimits.size())) - 1;
    return std::min(kMaxCards, cardLimits[static_cast<size_t>(index)]);
}

// Column 0 draws from 1 to 15 and column 4 from 61 to 75. Taking the first five of a shuffled pool
// rules out repeats. Cells are stored row by row, so the centre is cell 12. A seed repeats its
// card, though std::shuffle may order differently in another standard library.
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

// Bit n stands for cell n, as in markedCells(): the two diagonals, which share the centre bit 12.
constexpr int32_t kCross = 0x1151151;
// dealRoundCard() picks a row by the seed modulo the number of rows, so adding, removing or moving
// a row changes the cards that existing seeds give.
constexpr CardExtras kCardExtras[] = {
    {{0, 0, 0, 0}, 0, false}, {{1, 0, 0, 0}, 0, false},         {{0, 1, 0, 0}, kCross, false},
    {{0, 0, 1, 0}, 0, true},  {{0, 0, 0, 1}, 0x0427c84, false}, {{1, 1, 0, 0}, 0x1100011 | (1 << 12), false},
    {{0, 0, 0, 0}, 0, true},  {{0, 1, 1, 0}, 0, false},
};

// Spreads inputs that lie close together over all 64 bits, so neighbouring cards of a round get
// unrelated seeds. The unsigned multiplications are meant to wrap.
uint64_t splitmix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

// The card depends on nothing but the three arguments, so the same round seed and place deal it
// again.
DealtCard dealRoundCard(uint64_t roundSeed, int index, int32_t roomSpecialPattern) {
    const uint64_t seed = splitmix(roundSeed ^ splitmix(static_cast<uint64_t>(index) + 1));
    DealtCard card;
    card.numbers = dealCard(seed);
    const CardExtras& extras = kCardExtras[(seed >> 32) % (sizeof(kCardExtras) / sizeof(kCardExtras[0]))];
    card.gifts = extras.gifts;
    card.special = extras.roomPattern ? (roomSpecialPattern != 0 ? roomSpecialPattern : kCross) : extras.special;
    return card;
}

// Works on its own copy, so the card kept for the round stays whole. The size checks leave a list
// that is too short unchanged.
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
    // A blackout room accepts only the full mask; lines and other patterns count for nothing
    // there.
    if (blackout) return (marked & kBlackoutMask) == kBlackoutMask;
    for (uint32_t pattern : winningPatterns())
        if ((marked & pattern) == pattern) return true;
    return false;
}

uint32_t markedCells(const std::vector<uint8_t>& card, const std::vector<uint8_t>& balls, int ballsCalled) {
    // 76 places let a ball number be its own index, with 0 unused. Balls must therefore be at most
    // 75. Card numbers are tested before the lookup, because malformed ones may be higher.
    std::array<bool, 76> called{};
    for (int k = 0; k < ballsCalled && k < static_cast<int>(balls.size()); ++k)
        called[balls[static_cast<size_t>(k)]] = true;
    uint32_t marked = 1u << 12;  // the free centre
    for (size_t cell = 0; cell < card.size() && cell < 25; ++cell)
        if (card[cell] <= 75 && called[card[cell]]) marked |= 1u << cell;
    return marked;
}

RoomModuleFactory bingoRoundModules(std::shared_ptr<PlayerStore> store, RoundSettings settings) {
    auto shared = std::make_shared<RoundSettings>(std::move(settings));
    return [store, shared](const RoomInfo& info) -> std::unique_ptr<RoomModule> {
        const RoundRoom* table = shared->room(info.level);
        // A level without a table gets no module, and the room then has no bingo round.
        if (!table) return nullptr;
        // The module keeps a reference to the settings; the factory's copy outlives every room
        // only while the server holds the factory, so each module holds the settings too.
        struct Owned : rounds::BingoRoundModule {
            // The base takes a reference to the settings object and not to the pointer `k`, so
            // moving `k` into `keep` afterwards leaves that reference valid.
            Owned(std::shared_ptr<PlayerStore> s, std::shared_ptr<RoundSettings> k, const RoundRoom& t)
                : rounds::BingoRoundModule(std::move(s), *k, t), keep(std::move(k)) {}
            std::shared_ptr<RoundSettings> keep;
        };
        return std::make_unique<Owned>(store, shared, *table);
    };
}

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
    // Returns a copy made under the lock, so the caller can read it while another thread fixes or
    // clears the round.
    return fixed_;
}

}  // namespace servers::rt
