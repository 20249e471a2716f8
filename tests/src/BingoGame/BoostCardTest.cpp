// The boosts on a round's card: where they land, how they daub, and each kind's effect, on the
// manual clock.
#include "BingoGame/BingoDaub.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/CollectionAnimation.h"
#include "BingoGame/MagicBoostActions.h"
#include "BingoGame/MagicBoostCollection.h"
#include "BoostCardSupport.h"
#include "engine/AnimationCache.h"
#include "engine/BitmapLabel.h"
#include "engine/ParticleSystem.h"

namespace {

using boosttest::advance;
using boosttest::BoostCardTest;
using boosttest::runFrames;

engine::AnimationCache* animations() { return engine::AnimationCache::getInstance(); }

// --- Placement

TEST_F(BoostCardTest, SkipEarlyAvoidsTheFirstBallsWithinItsTries) {
    ASSERT_NE(startRound(), nullptr);
    // The first 6 balls (1 to 6) lie on cells 0, 5, 10, 15, 20; free cells are all but 12.
    engine::RefPtr<MagicBoost> bomb = MagicBoostBomb::create();
    bomb->setSkipEarlyNumbers(true);
    script({{24, 0}, {24, 5}, {24, 1}});  // cell 0 and cell 5 are early, cell 1 (16) is not
    EXPECT_TRUE(card()->addMagicBoost(bomb, false));
    EXPECT_TRUE(draws.empty());
    ASSERT_NE(slot(1), nullptr);
    EXPECT_EQ(slot(1)->magicBoostID(), kMagicBoostBomb);
    EXPECT_FALSE(slot(1)->getSkipEarlyNumbers()) << "the copy does not carry the flag";
    EXPECT_EQ(slot(1)->getParent(), card()->getBoostBatch());
    EXPECT_EQ(card()->getBoostMask(), 1u << 1);

    // An InstantWin looks at the first 20 balls nine times in ten (column 1 too), else 6.
    engine::RefPtr<MagicBoost> win = MagicBoostInstantWin::create();
    win->setSkipEarlyNumbers(true);
    // Free now: 0, 2..11, 13..24: draw 5 is cell 6 (17), draw 1 cell 2 (31).
    script({{10, 1}, {23, 5}, {23, 1}});  // n = 20: cell 6 is early, cell 2 is taken
    EXPECT_TRUE(card()->addMagicBoost(win, false));
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(boostCells(), (std::vector<int>{1, 2}));
    script({{10, 0}, {22, 4}});  // n = 6: cell 6 (17) is taken at once
    EXPECT_TRUE(card()->addMagicBoost(win, false));
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(boostCells(), (std::vector<int>{1, 2, 6}));
}

TEST_F(BoostCardTest, AFullCardRefusesAndALockedCardOrARoundOverSkipsWithoutPlacing) {
    ASSERT_NE(startRound(2), nullptr);
    for (int i = 0; i < 25; ++i) card(0)->daubFromBoost(cell(i, 0), 0);
    engine::RefPtr<MagicBoost> coin = MagicBoostCoin::create();
    countDraws();
    EXPECT_FALSE(card(0)->addMagicBoost(coin, false));
    EXPECT_EQ(drawCount, 0);
    EXPECT_TRUE(card(1)->addMagicBoost(coin, false)) << "the other card still gets its boost";
    EXPECT_EQ(boostCells(1), std::vector<int>{0});
    // During the bad-bingo lock, and after the round, nothing is placed and the answer is true.
    countDraws();
    card(1)->handleBadBingo();
    ASSERT_TRUE(card(1)->getBadBingoLocked());
    EXPECT_TRUE(card(1)->addMagicBoost(coin, false));
    EXPECT_EQ(boostCells(1), std::vector<int>{0});
    advance(11);
    ASSERT_FALSE(card(1)->getBadBingoLocked());
    round->setIsRoundOver(true);
    EXPECT_TRUE(card(1)->addMagicBoost(coin, false));
    EXPECT_EQ(boostCells(1), std::vector<int>{0});
    EXPECT_EQ(drawCount, 0);
}

TEST_F(BoostCardTest, TheTutorialUsesFixedCellsAndAReplacedBoostLeaves) {
    ASSERT_NE(startRound(), nullptr);
    round->setInTutorial(true);
    countDraws();
    engine::RefPtr<MagicBoost> bomb = MagicBoostBomb::create();
    EXPECT_TRUE(card()->addMagicBoost(bomb, false));
    MagicBoost* first = slot(16);
    ASSERT_NE(first, nullptr);
    engine::RefPtr<MagicBoost> held = first;
    EXPECT_TRUE(card()->addMagicBoost(bomb, false));
    EXPECT_NE(slot(16), first);
    EXPECT_EQ(held->getParent(), nullptr) << "the replaced Bomb left the card";
    engine::RefPtr<MagicBoost> diamond = MagicBoostDiamond::create();
    EXPECT_TRUE(card()->addMagicBoost(diamond, false));
    ASSERT_NE(slot(2), nullptr);
    // An Electric's tutorial cell is 0 for its partner too: it gets none rather than replacing
    // itself again and again.
    engine::RefPtr<MagicBoost> electric = MagicBoostElectric::create();
    EXPECT_TRUE(card()->addMagicBoost(electric, false));
    EXPECT_EQ(boostCells(), (std::vector<int>{0, 2, 16}));
    EXPECT_EQ(drawCount, 0);
}

TEST_F(BoostCardTest, GiftsArePlacedInTheirOrder) {
    ASSERT_NE(startRound(1, {1, 2, 1, 1}, false), nullptr);
    card()->addGiftToCard();
    // Each takes the lowest free cell: diamond, coin, coin, egg, scissors.
    EXPECT_EQ(boostCells(), (std::vector<int>{0, 1, 2, 3, 4}));
    const int kinds[] = {kMagicBoostDiamond, kMagicBoostCoin, kMagicBoostCoin, kMagicBoostMagicEgg,
                         kMagicBoostToolScissors};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(slot(i)->magicBoostID(), kinds[i]) << i;
    EXPECT_FALSE(slot(0)->getSkipEarlyNumbers());
    // The scissors pay one pair, also on a cell that cannot be daubed any more.
    card()->daubFromBoost(cell(23), 0);
    card()->delayedMagicBoostActivation(cell(4));
    EXPECT_EQ(round->getGameResult()->getNumScissors(), 1);
    EXPECT_TRUE(confirmed(4));
}

// --- Daubing for a boost

TEST_F(BoostCardTest, ABoostDaubConfirmsReplacesAnUnconfirmedDaubAndPassesToAWaitingBoost) {
    ASSERT_NE(startRound(), nullptr);
    card()->daub(cell(1));  // not called: an unconfirmed daub
    ASSERT_TRUE(cell(1)->hasDaub);
    ASSERT_FALSE(cell(1)->isConfirmed);
    BingoDaub* daub = card()->daubFromBoost(cell(1), 0);
    ASSERT_NE(daub, nullptr);
    EXPECT_TRUE(cell(1)->isConfirmed);
    EXPECT_EQ(card()->getDaubOnCell(cell(1)), daub);
    EXPECT_TRUE(card()->getCoveredMask() & (1u << 1));
    EXPECT_TRUE(card()->getEverCoveredMask() & (1u << 1));
    EXPECT_EQ(card()->daubFromBoost(cell(1), 0), nullptr) << "a confirmed cell is left";
    EXPECT_EQ(card()->daubFromBoost(nullptr, 0), nullptr);

    // A cell holding a boost hands it the daub after the delay.
    engine::RefPtr<MagicBoost> diamond = MagicBoostDiamond::create();
    ASSERT_TRUE(card()->addMagicBoost(diamond, false));  // cell 0
    const int before = round->getGameResult()->getNumDiamonds();
    EXPECT_EQ(card()->daubFromBoost(cell(0), 0.5f), nullptr);
    advance(0.4);
    EXPECT_FALSE(confirmed(0));
    advance(0.2);
    EXPECT_TRUE(confirmed(0));
    EXPECT_EQ(slot(0), nullptr);
    EXPECT_EQ(round->getGameResult()->getNumDiamonds(), before + 1);
}

// --- Collected boosts

TEST_F(BoostCardTest, CollectedBoostsDaubTheirCellAndStoreTheirPrize) {
    ASSERT_NE(startRound(), nullptr);
    BingoGameResult* result = round->getGameResult();
    for (auto make : {+[] { return static_cast<MagicBoost*>(MagicBoostDiamond::create()); },
                      +[] { return static_cast<MagicBoost*>(MagicBoostCoin::create()); },
                      +[] { return static_cast<MagicBoost*>(MagicBoostMagicEgg::create()); }}) {
        engine::RefPtr<MagicBoost> b = make();
        ASSERT_TRUE(card()->addMagicBoost(b, false));
    }
    card()->addGiftToCard();  // nothing: the card was dealt no gifts
    EXPECT_EQ(boostCells(), (std::vector<int>{0, 1, 2}));
    // The player daubs the called numbers of the three cells.
    for (int i : {0, 1, 2}) {
        callNumber(numberOf(i));
        card()->daub(cell(i));
    }
    for (int i : {0, 1, 2}) EXPECT_TRUE(confirmed(i)) << i;
    EXPECT_EQ(result->getNumDiamonds(), 1);  // room 1: 1 diamond and 20 coins a boost
    EXPECT_EQ(result->getNumCoins(), 20);
    ASSERT_NE(result->getMagicEggs(), nullptr);
    EXPECT_EQ(result->getMagicEggs()->count(), 1u);
    EXPECT_TRUE(animations()->animationByName(CollectionAnimation::kRingName));
    EXPECT_TRUE(BingoDaub::isDaubAnimationBuilt());
    // The reveal's sound after 0.2 s, the coins' after 0.2 s; the experience after 1.4 s.
    const int xpBefore = result->getNumXP();
    EXPECT_EQ(xpBefore, 3) << "the experience is counted at once";
    advance(0.25);
    EXPECT_EQ(effectsPlayed("Audio/Effects/itemReveal"), 3);
    EXPECT_EQ(xpTexts(), 3);
    // The coin's picture leaves the card after 2 s; the others after their rise and fade.
    advance(2);
    for (int i : {0, 1, 2}) EXPECT_EQ(slot(i), nullptr);
    int pictures = 0;
    for (engine::Object* o : *card()->getChildren()) pictures += dynamic_cast<MagicBoost*>(o) != nullptr;
    EXPECT_EQ(pictures, 0);
}

TEST_F(BoostCardTest, TheCoinBurstsWithItsSoundAndStoresNothingWithoutACard) {
    ASSERT_NE(startRound(), nullptr);
    engine::RefPtr<MagicBoost> coin = MagicBoostCoin::create();
    ASSERT_TRUE(card()->addMagicBoost(coin, false));
    MagicBoost* placed = slot(0);
    card()->delayedMagicBoostActivation(cell(0));
    engine::ParticleSystem* burst = nullptr;
    for (engine::Object* o : *card()->getChildren())
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(o)) burst = p;
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getTotalParticles(), 20u);
    EXPECT_FALSE(burst->isActive()) << "held until the sound";
    EXPECT_EQ(placed->getOpacity(), 0) << "no rising coin";
    advance(0.25);
    EXPECT_EQ(effectsPlayed("Audio/Effects/coinsDrop"), 1);
    EXPECT_TRUE(burst->isActive());
    EXPECT_EQ(round->getGameResult()->getNumCoins(), 20);

    // A cell on no card: nothing, no prize.
    engine::RefPtr<BingoCardCell> loose = BingoCardCell::create(engine::Point(), 5, 0, false);
    ASSERT_NE(loose.get(), nullptr);
    engine::RefPtr<MagicBoost> other = MagicBoostCoin::create();
    other->activate(loose);
    EXPECT_EQ(round->getGameResult()->getNumCoins(), 20);
}

TEST_F(BoostCardTest, DiamondsAndCoinsAreClustersOnTheTubeAndSinglePicturesInACell) {
    ASSERT_NE(startRound(), nullptr);
    engine::RefPtr<engine::Node> bulb = engine::Node::create();
    bulb->setContentSize(engine::Size(40, 60));
    for (auto make : {+[] { return static_cast<MagicBoost*>(MagicBoostDiamond::create()); },
                      +[] { return static_cast<MagicBoost*>(MagicBoostCoin::create()); }}) {
        engine::RefPtr<MagicBoost> onTube = make();
        onTube->showOnPowerTube(bulb);
        EXPECT_EQ(onTube->getParent(), bulb.get());
        EXPECT_NE(onTube->getChildByTag(1), nullptr);
        EXPECT_NE(onTube->getChildByTag(2), nullptr);
        onTube->hideFromPowerTube();
        EXPECT_EQ(onTube->getParent(), nullptr);
        ASSERT_TRUE(card()->addMagicBoost(onTube, false));
    }
    for (int i : {0, 1}) {
        EXPECT_EQ(slot(i)->getChildByTag(1), nullptr) << i;
        EXPECT_EQ(slot(i)->getChildByTag(2), nullptr) << i;
    }
    // The egg in its cell wobbles every 1.5 s.
    engine::RefPtr<MagicBoost> egg = MagicBoostMagicEgg::create();
    ASSERT_TRUE(card()->addMagicBoost(egg, false));
    advance(0.5);
    const float rest = slot(2)->getScaleX();
    advance(1.05);  // 1.55: squeezed
    EXPECT_LT(slot(2)->getScaleX(), rest);
    EXPECT_GT(slot(2)->getScaleY(), rest);
}

}  // namespace
