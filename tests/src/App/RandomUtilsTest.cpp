#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "App/RandomUtils.h"
#include "App/testing/RandomUtilsTesting.h"
#include "engine/Clock.h"

namespace {

constexpr int kTop = 2147483647;  // the largest draw, 2^31 - 1

// Chi-square statistic of observed counts against expected probabilities.
double chiSquare(const std::vector<int>& counts, const std::vector<double>& p, int draws) {
    double x = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        double e = p[i] * draws;
        x += (counts[i] - e) * (counts[i] - e) / e;
    }
    return x;
}

// Draws from a fixed script, so a test can pin the algorithm's exact decisions.
class ScriptedDraws : public ::testing::Test {
protected:
    void TearDown() override { setRandSourceForTests(nullptr); }
    void script(std::deque<int> values) {
        draws = std::move(values);
        setRandSourceForTests([this] {
            EXPECT_FALSE(draws.empty()) << "more draws than scripted";
            if (draws.empty()) return 0;
            int v = draws.front();
            draws.pop_front();
            return v;
        });
    }
    std::deque<int> draws;
};

TEST_F(ScriptedDraws, BiasedBitIsExactDigitByDigit) {
    const double RS = 1.0 / 2147483648.0;
    struct Case {
        double p;
        std::deque<int> values;
        int result;
    };
    const Case cases[] = {
        {0.5, {1 << 30}, 0},        // r = 0.5: p <= r
        {0.5, {(1 << 30) - 1}, 1},  // p >= r + RS
        {0.0, {0}, 0},
        {1.0, {kTop}, 1},
        // p inside [r, r + RS): the next digit decides with p' = 0.5
        {0.5 + RS / 2, {1 << 30, 1 << 30}, 0},
        {0.5 + RS / 2, {1 << 30, (1 << 30) - 1}, 1},
    };
    for (const Case& c : cases) {
        script(c.values);
        EXPECT_EQ(randbiased(c.p), c.result) << c.p;
        EXPECT_TRUE(draws.empty()) << "every scripted digit is used";
    }
}

TEST_F(ScriptedDraws, RangeSplitsADrawThatStraddlesABoundary) {
    // 715,827,882 x 3 / 2^31 lies just below 1 and the draw's interval reaches past it: the share
    // below 1 (2/3) goes to 0, the rest to 1, decided by one more digit.
    script({715827882, 0});
    EXPECT_EQ(randrange(3), 0u);
    script({715827882, kTop});
    EXPECT_EQ(randrange(3), 1u);
    script({0});
    EXPECT_EQ(randrange(3), 0u);
    script({kTop});
    EXPECT_EQ(randrange(3), 2u);
    script({kTop});
    EXPECT_EQ(randrange(1), 0u);
}

TEST_F(ScriptedDraws, SlotsSplitADrawThatStraddlesABound) {
    const double slots[] = {1.0 / 3, 2.0 / 3, 1.0};
    script({715827882, 0});
    EXPECT_EQ(randslot(slots, 3), 0u);
    script({715827882, kTop});
    EXPECT_EQ(randslot(slots, 3), 1u);
    script({kTop, 0});  // beyond the second bound: the last slot takes the rest
    EXPECT_EQ(randslot(slots, 3), 2u);
    script({0});
    EXPECT_EQ(randslot(slots, 3), 0u);
    script({1 << 30});
    EXPECT_EQ(randslot(slots, 3), 1u);
}

TEST_F(ScriptedDraws, DoubleTakesTwoDrawsInOrderAndStaysBelowOne) {
    // x first, then y: v = (y + x RS) RS, so the first draw gives the low 31 bits.
    script({1 << 30, 0});
    EXPECT_EQ(drand(), 1.0 / 4294967296.0);
    script({0, 1 << 30});
    EXPECT_EQ(drand(), 0.5);
    script({1, 0});
    EXPECT_EQ(drand(), 1.0 / 4611686018427387904.0) << "62 bits";
    script({kTop, kTop, 0, 0});  // rounds to 1.0: drawn again
    EXPECT_EQ(drand(), 0.0);
}

TEST(RandomUtils, RangesHold) {
    randseed(20240305);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(randrange(1), 0u);
    // Bounds up to the width of size_t: past 2^40 where it has 64 bits, to its largest value
    // where it has 32 (a 32-bit phone).
    std::vector<size_t> bounds = {2, 7, 1000, size_t(1) << 31};
    if (sizeof(size_t) >= 8) {
        bounds.push_back(static_cast<size_t>(uint64_t(1) << 40));
        bounds.push_back(static_cast<size_t>(uint64_t(3000000000000)));
    } else {
        bounds.push_back(static_cast<size_t>(3000000000u));
        bounds.push_back(SIZE_MAX);
    }
    for (size_t n : bounds) {
        for (int i = 0; i < 2000; ++i) ASSERT_LT(randrange(n), n) << n;
    }
    const double two[] = {0.5, 1.0};
    const double one[] = {1.0};
    for (int i = 0; i < 1000; ++i) {
        double d = drand();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        ASSERT_LT(randslot(two, 2), 2u);
        ASSERT_EQ(randslot(one, 1), 0u) << "a single slot is the only answer";
        ASSERT_EQ(randbiased(0.0), 0);
        ASSERT_EQ(randbiased(1.0), 1);
    }
}

TEST(RandomUtils, DistributionsPassChiSquare) {
    randseed(12345);
    const int draws = 60000;
    // Critical values at p = 0.001.
    {
        std::vector<int> counts(3);
        for (int i = 0; i < draws; ++i) ++counts[randrange(3)];
        EXPECT_LT(chiSquare(counts, {1. / 3, 1. / 3, 1. / 3}, draws), 13.82);
    }
    {
        std::vector<int> counts(10);
        for (int i = 0; i < draws; ++i) ++counts[randrange(10)];
        EXPECT_LT(chiSquare(counts, std::vector<double>(10, 0.1), draws), 27.88);
    }
    {
        const double slots[] = {0.25, 0.5, 1.0};
        std::vector<int> counts(3);
        for (int i = 0; i < draws; ++i) ++counts[randslot(slots, 3)];
        EXPECT_LT(chiSquare(counts, {0.25, 0.25, 0.5}, draws), 13.82);
    }
    {
        std::vector<int> counts(2);
        for (int i = 0; i < draws; ++i) ++counts[randbiased(0.3)];
        EXPECT_LT(chiSquare(counts, {0.7, 0.3}, draws), 10.83);
    }
    {
        std::vector<int> counts(10);
        for (int i = 0; i < draws; ++i) ++counts[static_cast<size_t>(drand() * 10)];
        EXPECT_LT(chiSquare(counts, std::vector<double>(10, 0.1), draws), 27.88);
    }
}

TEST(RandomUtils, SeedingRepeatsTheSequence) {
    auto sequence = [] {
        std::vector<size_t> out;
        for (int i = 0; i < 50; ++i) out.push_back(randrange(1000000));
        return out;
    };
    randseed(7);
    auto a = sequence();
    randseed(7);
    EXPECT_EQ(sequence(), a);
    randseed(8);
    EXPECT_NE(sequence(), a);
}

TEST(RandomUtils, ReseedMixesTheTimeIntoTheSeed) {
    engine::ManualClock::install(0x01020304);
    // First call: seed = 0 ^ 0x01020304, then ((seed x 257) | 1) + the time's lowest byte.
    const int first = randreseed();
    EXPECT_EQ(first, 0x03050709);
    const int afterFirst = std::rand();
    std::srand(0x03050709u);
    EXPECT_EQ(std::rand(), afterFirst) << "the generator was reseeded with the returned seed";
    // Second call: the time's next byte (0x03).
    EXPECT_EQ(static_cast<unsigned>(randreseed()), ((0x03050709u * 257u) | 1u) + 0x03u);
    engine::Clock::set(nullptr);
}

}  // namespace
