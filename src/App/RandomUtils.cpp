/*
 * Turns 31-bit draws into biased bits, slot indexes, ranged integers and doubles. A draw k stands
 * for the whole cell from k / 2^31 up to (k + 1) / 2^31; when a boundary falls inside that cell,
 * randslot and randrange let randbiased settle it with further draws. Every number comes through
 * draw(), so a test source replaces rand() for all helpers, while seeding acts on rand() alone.
 */
#include "App/RandomUtils.h"
#include "App/testing/RandomUtilsTesting.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "App/TimeUtils.h"

namespace {

constexpr double RS = 1.0 / 2147483648.0;  // 2^-31

std::function<int()>& testSource() {
    static std::function<int()> source;
    return source;
}

double draw() {
    const auto& source = testSource();
    return static_cast<double>(source ? source() : std::rand());
}

// The entropy that randreseed feeds into the seed, one byte per call.
struct ReseedState {
    int phase = 0;
    int64_t accumulatedTime = 0;
    int64_t accumulatedClock = 0;
    int32_t counter = 0;
    uint32_t seed = 0;
    size_t cursor = kSequenceLength;  // past the end: the first call gathers entropy

    static constexpr size_t kSequenceLength = 24;

    // The sequence: 8 bytes of the time, 8 of the clock, 4 of the counter (little-endian), 4 zeros.
    uint8_t byteAt(size_t i) const {
        if (i < 8) return static_cast<uint8_t>(static_cast<uint64_t>(accumulatedTime) >> (8 * i));
        if (i < 16) {
            return static_cast<uint8_t>(static_cast<uint64_t>(accumulatedClock) >> (8 * (i - 8)));
        }
        if (i < 20) return static_cast<uint8_t>(static_cast<uint32_t>(counter) >> (8 * (i - 16)));
        return 0;
    }
};

ReseedState& reseedState() {
    static ReseedState state;
    return state;
}

}  // namespace

// With p = 0.5 one draw is enough: values below 2^30 give 1, the rest give 0.
int randbiased(double p) {
    if (std::isnan(p)) return 0;  // no draw can decide a NaN; it would loop for ever
    for (;;) {
        double r = draw() * RS;
        if (p <= r) return 0;
        if (p >= r + RS) return 1;
        // Here p lies strictly inside the drawn cell, so its relative position there becomes the
        // new p and the next draw supplies the next digit.
        p = (p - r) / RS;
    }
}

size_t randslot(const double slots[], size_t n) {
    if (n < 2) return 0;
    double a = draw() * RS;
    size_t lo = 0;
    size_t hi = n - 2;
    while (lo < hi) {
        size_t mid = (lo & hi) + ((lo ^ hi) >> 1);
        if (a < slots[mid]) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    size_t i = lo;
    double b = a;
    // The cell may still cross one or more bounds. b marks the part already ruled out, and the
    // coin weighs what is left below slots[i]. When a is past the last bound the weight is not
    // positive, so the answer falls through to n - 1.
    while (a + RS > slots[i]) {
        if (randbiased((slots[i] - b) / (a + RS - b))) return i;
        if (i + 1 >= n - 1) return n - 1;
        b = slots[i];
        ++i;
    }
    return i;
}

size_t randrange(size_t n) {
    // For n = 2, w is 2^-30, so draws from 2^30 up give 1 and no cell crosses a whole number.
    double w = static_cast<double>(n) * RS;
    double c = w * draw();  // the drawn value lies uniformly in [c, c + w)
    double d = std::floor(c) + 1;
    double f = c;
    while (c + w > d) {
        if (randbiased((d - f) / (c + w - f))) break;
        f = d;
        d += 1;
    }
    return static_cast<size_t>(d - 1);
}

double drand() {
    double v;
    // The sum can need 62 bits and a double holds 53, so rounding may reach 1.0; such a pair is
    // drawn again.
    do {
        double x = draw();
        double y = draw();
        v = (y + x * RS) * RS;
    } while (v >= 1);
    return v;
}

int randreseed() {
    ReseedState& s = reseedState();
    // One source is read per 24 calls, in turn time, clock and counter, so a full round takes 72
    // calls.
    if (s.cursor >= ReseedState::kSequenceLength) {
        switch (s.phase) {
            case 0:
                s.accumulatedTime += TimeUtils::getCurrTimeInSec();
                s.seed ^= static_cast<uint32_t>(static_cast<uint64_t>(s.accumulatedTime));
                break;
            case 1:
                s.accumulatedClock += static_cast<int64_t>(std::clock());
                break;
            default:
                s.counter = static_cast<int32_t>(static_cast<uint32_t>(s.counter) + 1);
                break;
        }
        s.phase = (s.phase + 1) % 3;
        s.cursor = 0;
    }
    s.seed = ((s.seed * 257u) | 1u) + s.byteAt(s.cursor);
    ++s.cursor;
    std::srand(s.seed);
    return static_cast<int>(s.seed);
}

void randseed(unsigned int seed) { std::srand(seed); }

namespace {

struct StartupSeed {
    bool fixed = false;
    unsigned int value = 0;
};

StartupSeed& startupSeedSetting() {
    static StartupSeed setting;
    return setting;
}

}  // namespace

unsigned int startupSeed() {
    const StartupSeed& s = startupSeedSetting();
    // The flag, not the value, decides, so 0 works as a fixed seed.
    return s.fixed ? s.value : static_cast<unsigned int>(TimeUtils::getCurrTimeInSec());
}

void setStartupSeed(const unsigned int* seed) {
    StartupSeed& s = startupSeedSetting();
    s.fixed = seed != nullptr;
    s.value = seed ? *seed : 0;
}

// An empty function brings rand() back.
void setRandSourceForTests(std::function<int()> source) { testSource() = std::move(source); }
