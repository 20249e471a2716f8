// The collection reveal and the action boosts on a round's card, on the manual clock.
#include "BingoGame/BingoDaub.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/CollectionAnimation.h"
#include "BingoGame/MagicBoostActions.h"
#include "BingoGame/MagicBoostCollection.h"
#include "BoostCardSupport.h"
#include "engine/AnimationCache.h"
#include "engine/BitmapLabel.h"

namespace {

using boosttest::advance;
using boosttest::BoostCardTest;

// Looked up on each call, so the checks see the cache as it is at that moment.
engine::AnimationCache* animations() { return engine::AnimationCache::getInstance(); }

// The clock moves only through advance, and the steps add up: 0.15, 0.25, 0.35, 0.55, 0.7 and at
// last 1.7 seconds. Each check falls between two events and not on one, so a small rounding of the
// summed times does not change the result.
TEST_F(BoostCardTest, TheRevealPlaysItsSoundRingsAndBallsOnTime) {
    ASSERT_NE(startRound(), nullptr);
    engine::RefPtr<MagicBoost> diamond = MagicBoostDiamond::create();
    ASSERT_TRUE(card()->addMagicBoost(diamond, false));
    // The slot's own boost is asked for the reveal. The reference keeps it alive while the clock
    // runs on.
    engine::RefPtr<MagicBoostCollectionBase> placed = dynamic_cast<MagicBoostCollectionBase*>(slot(0));
    card()->delayedMagicBoostActivation(cell(0));
    // Held because the test still reads the rings and the ball after the reveal has played out.
    engine::RefPtr<CollectionAnimation> reveal = placed->getCollectionAnimation();
    ASSERT_NE(reveal.get(), nullptr);
    // Indexes start at 0, so set 4 is the fifth one.
    SnowBallSmall* lastBall = reveal->getSnowBallSet(4)->getBall(2);
    advance(0.15);
    EXPECT_EQ(effectsPlayed("Audio/Effects/itemReveal"), 0);
    EXPECT_FALSE(reveal->getRing1()->isVisible());
    advance(0.1);  // 0.25
    EXPECT_EQ(effectsPlayed("Audio/Effects/itemReveal"), 1);
    EXPECT_TRUE(reveal->getCenterGlow()->isVisible());
    advance(0.1);  // 0.35
    EXPECT_TRUE(reveal->getRing1()->isVisible());
    // The second ring follows the first: still hidden at 0.35 and visible by 0.55.
    EXPECT_FALSE(reveal->getRing2()->isVisible());
    EXPECT_EQ(lastBall->getOpacity(), 0) << "the fifth set leaves at 0.6 s";
    advance(0.2);  // 0.55
    EXPECT_TRUE(reveal->getRing2()->isVisible());
    advance(0.15);  // 0.7
    EXPECT_GT(lastBall->getOpacity(), 0);
    advance(1);
    EXPECT_EQ(reveal->getRing1()->getParent(), nullptr) << "the rings remove themselves";
    EXPECT_FLOAT_EQ(lastBall->getScale(), 0);
    // The ball ends on the activated cell, shrunk to nothing.
    EXPECT_EQ(lastBall->getPosition(), cell(0)->getPosition());
}

TEST_F(BoostCardTest, SharedAnimationsGoWithACardAndComeBackOnTheNextUse) {
    // Two cards are needed, since the second one must rebuild what the cleanup takes away.
    ASSERT_NE(startRound(2), nullptr);
    engine::RefPtr<MagicBoost> bomb = MagicBoostBomb::create();
    engine::RefPtr<MagicBoost> diamond = MagicBoostDiamond::create();
    ASSERT_TRUE(card(0)->addMagicBoost(bomb, false));
    ASSERT_TRUE(card(0)->addMagicBoost(diamond, false));
    // In cell(a, b) the second number is the card, so both activations here are on card 0 and the
    // later ones on card 1.
    card(0)->delayedMagicBoostActivation(cell(0, 0));
    card(0)->delayedMagicBoostActivation(cell(1, 0));
    // These checks show that the animations were cached, so their absence later is due to the
    // cleanup.
    EXPECT_TRUE(animations()->animationByName("ExplosionMain"));
    EXPECT_TRUE(animations()->animationByName("ExplosionSecondary"));
    EXPECT_TRUE(animations()->animationByName(CollectionAnimation::kRingName));
    // A card goes: the shared animations go with it.
    MagicBoost::cleanupAnimation();
    EXPECT_FALSE(animations()->animationByName("ExplosionMain"));
    EXPECT_FALSE(animations()->animationByName(CollectionAnimation::kRingName));
    // The bomb's own flag must fall together with the cache entries; the two have to agree for the
    // next activation to build them again.
    EXPECT_FALSE(MagicBoostBomb::isAnimationLoaded());
    // The next activation on the other card builds them again.
    ASSERT_TRUE(card(1)->addMagicBoost(bomb, false));
    ASSERT_TRUE(card(1)->addMagicBoost(diamond, false));
    // Nothing is loaded by hand here: the activations alone must bring the shared animations back.
    card(1)->delayedMagicBoostActivation(cell(0, 1));
    card(1)->delayedMagicBoostActivation(cell(1, 1));
    EXPECT_TRUE(animations()->animationByName("ExplosionMain"));
    EXPECT_TRUE(animations()->animationByName(CollectionAnimation::kRingName));
    EXPECT_TRUE(BingoDaub::isDaubAnimationBuilt());
}

}  // namespace
