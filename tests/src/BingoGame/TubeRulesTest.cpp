// The tube's water and reveal rules as plain tables: fill steps while the water moves, when full
// and during a drain; the kinds a reveal excludes or keeps off the first balls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BingoGame/PowerBoostTube.h"

namespace {

using Step = TubeWater::Step;

// With a height of 150 a step of 50 is a third of the tube, so three poured steps fill it.
TubeWater emptyTube() {
    TubeWater water;
    water.fullHeight = 150;
    return water;
}

// The end of both parts' moves, surface first; true when a queued step was poured.
bool endMoves(TubeWater& water, TubeWater::MoveDone* surface = nullptr) {
    // The surface ends first and its result is the one handed out, because full and drainEnded are
    // read from it. Reversing the two calls would change which part ends the move.
    TubeWater::MoveDone s = water.surfaceDone();
    if (surface) *surface = s;
    TubeWater::MoveDone b = water.bodyDone();
    return s.pourNext || b.pourNext;
}

// Follows four steps through the queue: the first pours, two wait their turn, and the last comes
// when the tube is already full.
TEST(TubeWaterTest, StepsWhileMovingAreQueuedAndPouredOneAfterAnother) {
    TubeWater water = emptyTube();
    EXPECT_EQ(water.fill(50), Step::Poured);
    // One bit for each moving part: 3 means both, and the 2 used in the table below means the body
    // alone.
    EXPECT_EQ(water.fillFlags, 3);
    EXPECT_EQ(water.fill(50), Step::Queued);
    EXPECT_EQ(water.fill(50), Step::Queued);
    EXPECT_EQ(water.pendingFills, 2);
    EXPECT_FLOAT_EQ(water.level, 50) << "a queued step raises nothing yet";

    // Only the end of the second part's move pours the next step.
    EXPECT_FALSE(water.surfaceDone().pourNext);
    EXPECT_TRUE(water.bodyDone().pourNext);
    // The end of the move takes one step off the queue, 2 to 1, but does not raise the level. The
    // caller has to pour it by calling fill again, as the next line does.
    EXPECT_EQ(water.pendingFills, 1);
    EXPECT_EQ(water.fill(50), Step::Poured);
    TubeWater::MoveDone surface;
    EXPECT_TRUE(endMoves(water, &surface));
    // Two steps are in, 100 of 150.
    EXPECT_FALSE(surface.full);
    EXPECT_EQ(water.fill(50), Step::Poured);
    // The level counts a step as soon as it is poured, so the tube is full while its water is
    // still moving.
    EXPECT_TRUE(water.isFull());
    EXPECT_EQ(water.fill(50), Step::Ignored) << "a full tube moving loses the step";
    EXPECT_FALSE(endMoves(water, &surface));
    EXPECT_TRUE(surface.full);
    EXPECT_EQ(water.pendingFills, 0);
}

// Sets each state directly instead of playing up to it. Being full or draining wins over the
// queue: a step on a moving tube waits at level 50 but is lost at level 150.
TEST(TubeWaterTest, TableOfStepsByState) {
    struct Case {
        const char* state;
        float level;
        uint8_t fillFlags, drainFlags;
        Step expected;
        int pendingAfter;
        float levelAfter;
    } cases[] = {
        {"empty, still", 0, 0, 0, Step::Poured, 0, 50},
        {"a third, moving", 50, 3, 0, Step::Queued, 1, 50},
        {"a third, only the body still moving", 50, 2, 0, Step::Queued, 1, 50},
        {"full, still", 150, 0, 0, Step::Ignored, 0, 150},
        {"full, moving", 150, 3, 0, Step::Ignored, 0, 150},
        {"draining", 0, 3, 3, Step::Ignored, 0, 0},
        {"draining, surface done", 0, 2, 2, Step::Ignored, 0, 0},
    };
    for (const Case& c : cases) {
        // A new tube for each row, so a step queued by one row can't show up in the next one's
        // count.
        TubeWater water = emptyTube();
        water.level = c.level;
        water.fillFlags = c.fillFlags;
        water.drainFlags = c.drainFlags;
        EXPECT_EQ(water.fill(50), c.expected) << c.state;
        EXPECT_EQ(water.pendingFills, c.pendingAfter) << c.state;
        EXPECT_FLOAT_EQ(water.level, c.levelAfter) << c.state;
    }
}

TEST(TubeWaterTest, DrainEmptiesAtOnceLosesStepsAndEndsEmpty) {
    TubeWater water = emptyTube();
    // drain reports the removed height through this reference; the test reads it after the drain
    // that succeeds.
    float amount = -1;
    EXPECT_FALSE(water.drain(amount)) << "nothing to drain";
    water.fill(150);
    EXPECT_FALSE(water.drain(amount)) << "refused while the water moves";
    // Both parts must have ended their move before a drain is accepted.
    endMoves(water);
    ASSERT_TRUE(water.drain(amount));
    EXPECT_FLOAT_EQ(amount, 150);
    // The level drops to 0 when the drain starts, not when it ends, so isDraining is what tells
    // that water is still moving.
    EXPECT_FLOAT_EQ(water.level, 0);
    EXPECT_TRUE(water.isDraining());
    EXPECT_FALSE(water.drain(amount)) << "one drain at a time";
    EXPECT_EQ(water.fill(50), Step::Ignored);
    EXPECT_EQ(water.pendingFills, 0) << "steps during a drain are lost, not queued";

    TubeWater::MoveDone surface;
    // The step tried during the drain was not kept, so the end of the drain asks for no further
    // pour.
    EXPECT_FALSE(endMoves(water, &surface));
    EXPECT_TRUE(surface.drainEnded);
    EXPECT_FALSE(surface.full);
    EXPECT_FALSE(water.isDraining());
    EXPECT_EQ(water.fill(50), Step::Poured) << "filling again after the drain";
}

// --- The reveal's lists

std::string kinds(const std::vector<int>& ids) {
    // Joins the kinds in list order, so the expected strings also fix the order: "InstantWin,Bomb"
    // does not match "Bomb,InstantWin". Kinds without a case appear as their number.
    std::string out;
    for (int id : ids) {
        if (!out.empty()) out += ",";
        switch (id) {
            case kMagicBoostInstantWin:
                out += "InstantWin";
                break;
            case kMagicBoostBomb:
                out += "Bomb";
                break;
            case kMagicBoostDoublePayout:
                out += "DoublePayout";
                break;
            default:
                out += std::to_string(id);
        }
    }
    return out;
}

// Shows how the two lists depend on each other: an InstantWin is kept off the first balls until it
// is excluded, a Bomb just for the first reveal. A Bomb plus a DoublePayout reaches the Bomb limit
// of two.
TEST(TubeRevealTest, ListsByRoundAndWhatWasRevealed) {
    struct Case {
        const char* name;
        bool blackout;
        std::vector<_MagicBoostID> revealed;
        const char* excluded;
        const char* skipEarly;
    } cases[] = {
        {"first reveal", false, {}, "", "Bomb,InstantWin"},
        {"blackout, first reveal", true, {}, "InstantWin", "Bomb"},
        {"after a FreeDaub", false, {kMagicBoostFreeDaub}, "", "InstantWin"},
        {"blackout, later", true, {kMagicBoostFreeDaub}, "InstantWin", ""},
        {"after an InstantWin", false, {kMagicBoostInstantWin}, "InstantWin", ""},
        {"after one Bomb", false, {kMagicBoostBomb}, "", "InstantWin"},
        {"after two Bombs", false, {kMagicBoostBomb, kMagicBoostBomb}, "Bomb", "InstantWin"},
        {"after a DoublePayout", false, {kMagicBoostDoublePayout}, "DoublePayout", "InstantWin"},
        {"a Bomb and a DoublePayout",
         false,
         {kMagicBoostDoublePayout, kMagicBoostBomb},
         "Bomb,DoublePayout",
         "InstantWin"},
        {"blackout, two Bombs", true, {kMagicBoostBomb, kMagicBoostBomb}, "InstantWin,Bomb", ""},
    };
    for (const Case& c : cases) {
        TubeRoundCounts counts;
        for (_MagicBoostID id : c.revealed) {
            countTubeReveal(counts, id);
            // countTubeReveal leaves this flag alone, so the loop sets it as a reveal does.
            // Without it the later rows would still be treated as a first reveal and list the Bomb
            // under skipEarly.
            counts.boostRevealed = true;
        }
        const TubeRevealLists lists = tubeRevealLists(counts, c.blackout);
        EXPECT_EQ(kinds(lists.excluded), c.excluded) << c.name;
        EXPECT_EQ(kinds(lists.skipEarly), c.skipEarly) << c.name;
    }
}

TEST(TubeRevealTest, CountsOfEachKind) {
    TubeRoundCounts counts;
    countTubeReveal(counts, kMagicBoostDoublePayout);
    EXPECT_EQ(counts.doublePayoutsRevealed, 1);
    EXPECT_EQ(counts.bombsRevealed, 1) << "a DoublePayout counts towards the Bomb limit";
    countTubeReveal(counts, kMagicBoostElectric);
    countTubeReveal(counts, kMagicBoostCoin);
    // Neither an Electric nor a Coin adds to the Bomb count, which stays at the 1 from the
    // DoublePayout.
    EXPECT_EQ(counts.bombsRevealed, 1);
    EXPECT_FALSE(counts.instantWinShown);
    countTubeReveal(counts, kMagicBoostInstantWin);
    EXPECT_TRUE(counts.instantWinShown);
    EXPECT_FALSE(counts.boostRevealed) << "set by the reveal itself, also in the tutorial";
}

}  // namespace
