// The collection reveal and the action boosts on a round's card, on the manual clock.
#include <algorithm>
#include <string>
#include <vector>

#include "BingoGame/BingoDaub.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/CollectionAnimation.h"
#include "BingoGame/CollectionConfig.h"
#include "BingoGame/MagicBoostActions.h"
#include "BingoGame/MagicBoostCollection.h"
#include "BoostCardSupport.h"
#include "UI/AnimationHelper.h"
#include "engine/AnimationCache.h"
#include "engine/BitmapLabel.h"
#include "engine/Singleton.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTesting.h"

namespace {

using boosttest::advance;
using boosttest::BoostCardTest;

// Fetched anew on each call instead of kept in a variable, because one test below ends the
// engine's life and starts another halfway through.
engine::AnimationCache* animations() { return engine::AnimationCache::getInstance(); }

TEST_F(BoostCardTest, TheRevealPlaysItsSoundRingsAndBallsOnTime) {
    ASSERT_NE(startRound(), nullptr);
    engine::RefPtr<MagicBoost> diamond = MagicBoostDiamond::create();
    ASSERT_TRUE(card()->addMagicBoost(diamond, false));
    // Held by a RefPtr so that it can still be asked for its reveal after the activation, whatever
    // the card then does with the slot.
    engine::RefPtr<MagicBoostCollectionBase> placed = dynamic_cast<MagicBoostCollectionBase*>(slot(0));
    card()->delayedMagicBoostActivation(cell(0));
    engine::RefPtr<CollectionAnimation> reveal = placed->getCollectionAnimation();
    ASSERT_NE(reveal.get(), nullptr);
    // Sets count from zero, so index 4 is the fifth one, whose later start the opacity checks
    // below rely on.
    SnowBallSmall* lastBall = reveal->getSnowBallSet(4)->getBall(2);
    advance(0.15);
    EXPECT_EQ(effectsPlayed("Audio/Effects/itemReveal"), 0);
    EXPECT_FALSE(reveal->getRing1()->isVisible());
    advance(0.1);  // 0.25
    EXPECT_EQ(effectsPlayed("Audio/Effects/itemReveal"), 1);
    EXPECT_TRUE(reveal->getCenterGlow()->isVisible());
    advance(0.1);  // 0.35
    EXPECT_TRUE(reveal->getRing1()->isVisible());
    EXPECT_FALSE(reveal->getRing2()->isVisible());
    EXPECT_EQ(lastBall->getOpacity(), 0) << "the fifth set leaves at 0.6 s";
    advance(0.2);  // 0.55
    EXPECT_TRUE(reveal->getRing2()->isVisible());
    advance(0.15);  // 0.7
    EXPECT_GT(lastBall->getOpacity(), 0);
    // Brings the total to 1.7 s. The ring is still reached through the reveal after it has left
    // the node tree, so a null parent shows that it is gone.
    advance(1);
    EXPECT_EQ(reveal->getRing1()->getParent(), nullptr) << "the rings remove themselves";
    EXPECT_FLOAT_EQ(lastBall->getScale(), 0);
    // The ball ends on the cell itself with a scale of 0: it shrinks away at the place where the
    // boost was.
    EXPECT_EQ(lastBall->getPosition(), cell(0)->getPosition());
}

TEST_F(BoostCardTest, SharedAnimationsGoWithACardAndComeBackOnTheNextUse) {
    // Two cards are needed: the first one's animations are cleaned up, and the second must then
    // work without them.
    ASSERT_NE(startRound(2), nullptr);
    engine::RefPtr<MagicBoost> bomb = MagicBoostBomb::create();
    engine::RefPtr<MagicBoost> diamond = MagicBoostDiamond::create();
    ASSERT_TRUE(card(0)->addMagicBoost(bomb, false));
    ASSERT_TRUE(card(0)->addMagicBoost(diamond, false));
    // The cell index comes first and the card index second: cell(1, 0) is the second cell of card
    // 0, where the Diamond landed after the Bomb took cell 0.
    card(0)->delayedMagicBoostActivation(cell(0, 0));
    card(0)->delayedMagicBoostActivation(cell(1, 0));
    EXPECT_TRUE(animations()->animationByName("ExplosionMain"));
    EXPECT_TRUE(animations()->animationByName("ExplosionSecondary"));
    EXPECT_TRUE(animations()->animationByName(CollectionAnimation::kRingName));
    // A card goes: the shared animations go with it.
    MagicBoost::cleanupAnimation();
    EXPECT_FALSE(animations()->animationByName("ExplosionMain"));
    EXPECT_FALSE(animations()->animationByName(CollectionAnimation::kRingName));
    // The loaded flag has to drop together with the cache entries. If it stayed up, the Bomb would
    // report an animation that the cache no longer holds.
    EXPECT_FALSE(MagicBoostBomb::isAnimationLoaded());
    // The next activation on the other card builds them again.
    ASSERT_TRUE(card(1)->addMagicBoost(bomb, false));
    ASSERT_TRUE(card(1)->addMagicBoost(diamond, false));
    card(1)->delayedMagicBoostActivation(cell(0, 1));
    card(1)->delayedMagicBoostActivation(cell(1, 1));
    EXPECT_TRUE(animations()->animationByName("ExplosionMain"));
    EXPECT_TRUE(animations()->animationByName(CollectionAnimation::kRingName));
    // Activating a boost daubs its cell, so the daub's own animation must exist by now too.
    EXPECT_TRUE(BingoDaub::isDaubAnimationBuilt());
}

// The round's shared animations, the collection tables and the effects' helper belong to one life
// of the engine: a restart in the same process builds them again instead of finding them built.
TEST_F(BoostCardTest, TheSharedAnimationsAndCollectionTablesGoWithTheLife) {
    MagicBoostBomb::initAnimation();
    CollectionAnimation::initAnimation();
    BingoDaub::initDaubAnimation();
    // Table 2 is reset and then given one rare entry at index 5, so that the first life leaves
    // something behind that the second must not find.
    CollectionConfig::resetCollectionConfig(2);
    _CollectionConfigStruct rare;
    rare.tier = kTierRare;
    CollectionConfig::setCollectionConfig(2, 5, rare);
    // Called only for its effect: the helper has to exist before the list of live objects is read
    // below.
    AnimationHelper::getInstance();
    // These four assertions fix the state before the restart. Without them the checks after it
    // would also pass if nothing had been built in the first place.
    ASSERT_TRUE(MagicBoostBomb::isAnimationLoaded());
    ASSERT_TRUE(CollectionAnimation::isAnimationBuilt());
    ASSERT_TRUE(BingoDaub::isDaubAnimationBuilt());
    ASSERT_EQ(CollectionConfig::checkCollectibleTier(2, 5), kTierRare);

    const std::vector<std::string> live = engine::Lifecycle::live();
    for (const char* name : {"AnimationHelper", "CollectionConfig"})
        EXPECT_EQ(std::count(live.begin(), live.end(), name), 1) << name << " is torn down with the life";

    // The order matters: the old life ends first, then a new window is set up, and everything
    // below runs in the second life.
    engine::testing::endLife();
    engine::testing::setUpWindow(480, 320);
    EXPECT_FALSE(MagicBoostBomb::isAnimationLoaded());
    EXPECT_FALSE(CollectionAnimation::isAnimationBuilt());
    EXPECT_FALSE(BingoDaub::isDaubAnimationBuilt());
    // Starts at -1 so that the 0 expected below can only come from getCollections, which must
    // write the count even when it returns no table.
    int count = -1;
    EXPECT_EQ(CollectionConfig::getCollections(2, count), nullptr) << "no table before the room table fills one";
    EXPECT_EQ(count, 0);
    MagicBoostBomb::initAnimation();
    CollectionAnimation::initAnimation();
    EXPECT_NE(animations()->animationByName("ExplosionMain"), nullptr) << "built again in the new life";
    EXPECT_NE(animations()->animationByName(CollectionAnimation::kRingName), nullptr);
}

// --- Action boosts

// The sprites of the card's batch of that sheet image, shown or not.
int spritesIn(BingoCard* c, const char* sheet) {
    // A card without a batch for that sheet counts as zero sprites, so callers can compare with 0
    // without caring whether the batch was ever made.
    engine::SpriteBatchNode* batch = c->getMagicBoostAnimationBatchNode(sheet);
    return batch ? static_cast<int>(batch->getChildren()->count()) : 0;
}

TEST_F(BoostCardTest, ABombInACornerDaubsItsTwoNeighboursAndSkipsAConfirmedOne) {
    ASSERT_NE(startRound(), nullptr);
    engine::RefPtr<MagicBoost> bomb = MagicBoostBomb::create();
    ASSERT_TRUE(card()->addMagicBoost(bomb, false));  // cell 0
    card()->daub(cell(1));                            // an unconfirmed daub on a neighbour
    // Read after the plain daub on cell 1, so the gain of 3 expected below belongs to the Bomb
    // alone: one each for cells 0, 1 and 5.
    const int xp = round->getGameResult()->getNumXP();
    card()->delayedMagicBoostActivation(cell(0));
    // Every neighbour's delay is 0.6 s plus 0, 0.1 or 0.2 s (the draws answer 0 here).
    EXPECT_TRUE(confirmed(0));
    EXPECT_TRUE(confirmed(1)) << "the unconfirmed daub is replaced by a confirmed one";
    EXPECT_TRUE(confirmed(5));
    // Rows are five cells wide, so 1 and 5 touch cell 0 by a side, while 6 lies diagonally and is
    // left out.
    EXPECT_FALSE(confirmed(6));
    EXPECT_EQ(round->getGameResult()->getNumXP(), xp + 3);
    // The state runs ahead of the picture: the cell already counts as confirmed, but its daub
    // stays hidden until the explosion has covered it.
    EXPECT_FALSE(card()->getDaubOnCell(cell(5))->isVisible());
    EXPECT_EQ(spritesIn(card(), MagicBoostBomb::kMainTexture), 1);
    EXPECT_EQ(spritesIn(card(), MagicBoostBomb::kSecondaryTexture), 2);
    advance(0.25);
    EXPECT_EQ(effectsPlayed("Audio/Effects/bomb"), 1);
    // Two neighbours explode here, yet the count rises by one only.
    advance(0.3);  // 0.55: the neighbours' explosions
    EXPECT_EQ(effectsPlayed("Audio/Effects/bomb"), 2);
    advance(0.1);  // 0.65: their daubs show
    EXPECT_TRUE(card()->getDaubOnCell(cell(5))->isVisible());
    advance(1.5);
    EXPECT_EQ(spritesIn(card(), MagicBoostBomb::kMainTexture), 0) << "the explosions remove themselves";
    EXPECT_EQ(spritesIn(card(), MagicBoostBomb::kSecondaryTexture), 0);
    EXPECT_EQ(bomb->getParent(), nullptr);

    // Away from the edges, with one neighbour confirmed already: three explosions.
    engine::RefPtr<MagicBoost> second = MagicBoostBomb::create();
    // The free cells number 3 + 6 + 12 = 21. Counted from zero they run 2, 3, 4, 6, 7, 8, which is
    // how answer 5 reaches cell 8.
    script({{21, 5}});  // free: 2..4, 6..11, 13..24; draw 5 is cell 8
    ASSERT_TRUE(card()->addMagicBoost(second, false));
    // Starts the count after the draw that chose the cell, so that only the draws for the delays
    // are in it.
    countDraws();
    ASSERT_NE(slot(8), nullptr);
    // Confirms the cell above the Bomb beforehand; it is the neighbour that must get no explosion.
    card()->daubFromBoost(cell(3), 0);
    card()->delayedMagicBoostActivation(cell(8));
    for (int i : {3, 7, 9, 13}) EXPECT_TRUE(confirmed(i)) << i;
    EXPECT_EQ(spritesIn(card(), MagicBoostBomb::kSecondaryTexture), 3);
    // Four draws against three explosions: the delay is drawn for the confirmed neighbour as well.
    // Code that skipped that draw would shift every later scripted answer.
    EXPECT_EQ(drawCount, 4) << "one delay drawn per neighbour";
}

TEST_F(BoostCardTest, BombsSetEachOtherOff) {
    ASSERT_NE(startRound(), nullptr);
    engine::RefPtr<MagicBoost> bomb = MagicBoostBomb::create();
    ASSERT_TRUE(card()->addMagicBoost(bomb, false));  // cell 0
    // One Bomb object is passed twice and fills two cells, so a placed boost has to be read
    // through slot() and not through the object passed in.
    ASSERT_TRUE(card()->addMagicBoost(bomb, false));  // cell 1
    card()->delayedMagicBoostActivation(cell(0));
    // A plain neighbour is confirmed at once, but one that holds a Bomb waits for its own
    // explosion, which then reaches its neighbours 2 and 6.
    EXPECT_FALSE(confirmed(1)) << "the neighbour's Bomb goes off 0.6 s later";
    EXPECT_NE(slot(1), nullptr);
    advance(0.55);
    EXPECT_FALSE(confirmed(1));
    advance(0.1);
    EXPECT_TRUE(confirmed(1));
    EXPECT_EQ(slot(1), nullptr);
    EXPECT_TRUE(confirmed(2));
    EXPECT_TRUE(confirmed(6));
}

TEST_F(BoostCardTest, ElectricsComeInPairsAndDaubEachOther) {
    ASSERT_NE(startRound(), nullptr);
    engine::RefPtr<MagicBoost> electric = MagicBoostElectric::create();
    // A single add fills two cells, so tests that count cells must allow for the partner.
    ASSERT_TRUE(card()->addMagicBoost(electric, false));
    EXPECT_EQ(boostCells(), (std::vector<int>{0, 1})) << "a partner in the next free cell";
    EXPECT_FALSE(slot(0)->isVisible()) << "only the loop shows";
    engine::RefPtr<MagicBoostElectric> first = dynamic_cast<MagicBoostElectric*>(slot(0));
    ASSERT_NE(first.get(), nullptr);
    ASSERT_NE(first->getLoopSprite(), nullptr);
    // Keeps the loop sprite alive past its removal, so that its parent can still be read at the
    // end.
    engine::RefPtr<engine::Sprite> loop = first->getLoopSprite();
    // A third Electric finds two and brings no partner.
    ASSERT_TRUE(card()->addMagicBoost(electric, false));
    EXPECT_EQ(boostCells(), (std::vector<int>{0, 1, 2}));

    // The number is called first so that the player's daub is a confirmed one, which is what sets
    // the Electric off.
    callNumber(numberOf(0));
    card()->daub(cell(0));
    EXPECT_TRUE(confirmed(0));
    EXPECT_FALSE(confirmed(1));
    EXPECT_EQ(effectsPlayed("Audio/Effects/electric"), 1);
    advance(0.25);
    EXPECT_TRUE(confirmed(1)) << "the next Electric 0.2 s later";
    EXPECT_FALSE(confirmed(2)) << "and the one after 0.1 s more";
    // The total is now 0.35 s, just past the third Electric's moment at 0.2 + 0.1 = 0.3 s.
    advance(0.1);
    EXPECT_TRUE(confirmed(2));
    // Three Electrics have gone off by now, but the sound has played only twice.
    EXPECT_EQ(effectsPlayed("Audio/Effects/electric"), 2);
    EXPECT_EQ(loop->getParent(), nullptr) << "the loop leaves with its Electric";
    EXPECT_EQ(first->getLoopSprite(), nullptr);
}

TEST_F(BoostCardTest, AFreeDaubDaubsItsCellByItselfNumberCalledOrNot) {
    ASSERT_NE(startRound(), nullptr);
    engine::RefPtr<MagicBoost> free = MagicBoostFreeDaub::create();
    ASSERT_TRUE(card()->addMagicBoost(free, false));
    EXPECT_EQ(slot(0)->getOpacity(), 255);
    // Nothing activates this boost from outside: it goes off by itself between 0.25 and 0.35 s
    // after being placed.
    advance(0.25);
    EXPECT_FALSE(confirmed(0));
    advance(0.1);
    EXPECT_TRUE(confirmed(0)) << "number 1 was never called";
    EXPECT_EQ(slot(0), nullptr);
    EXPECT_EQ(xpTexts(), 1);
}

TEST_F(BoostCardTest, AnInstantWinDaubsAndMarksTheCard) {
    ASSERT_NE(startRound(), nullptr);
    engine::RefPtr<MagicBoost> win = MagicBoostInstantWin::create();
    ASSERT_TRUE(card()->addMagicBoost(win, false));
    auto* placed = dynamic_cast<MagicBoostInstantWin*>(slot(0));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getOverlay()->getParent(), card()->getBoostBatch()) << "its overlay beside it";
    card()->delayedMagicBoostActivation(cell(0));
    EXPECT_TRUE(confirmed(0));
    EXPECT_TRUE(card()->getBingoByInstantWin());
    // A card whose cell cannot be daubed claims nothing.
    engine::RefPtr<MagicBoost> again = MagicBoostInstantWin::create();
    engine::RefPtr<MagicBoost> copy = again->createNewBoost();
    // Cleared by hand, since the first win set it; otherwise the last check could not tell a new
    // claim from the old one.
    card()->setBingoByInstantWin(false);
    // Cell 0 is confirmed already, so the daub fails, and the mark must depend on that daub.
    copy->activate(cell(0));
    EXPECT_FALSE(card()->getBingoByInstantWin());
}

TEST_F(BoostCardTest, DoublePayoutsShowTheirFactorAndCount) {
    ASSERT_NE(startRound(), nullptr);
    // Searches the round's direct children by text, because two payouts can have their labels on
    // screen together.
    auto factorShown = [this](const std::string& text) {
        for (engine::Object* o : *round->getChildren())
            if (auto* label = dynamic_cast<engine::BitmapLabel*>(o))
                if (label->getString() == text) return true;
        return false;
    };
    engine::RefPtr<MagicBoost> payout = MagicBoostDoublePayout::create();
    // A payout belongs to the round and not to a cell, so it must work with a null one.
    payout->activate(nullptr);
    EXPECT_TRUE(factorShown("X2"));
    EXPECT_TRUE(factorShown("Double\nPayout"));
    EXPECT_EQ(round->getGameResult()->getNumDoublePayout(), 1);
    engine::RefPtr<MagicBoost> second = MagicBoostDoublePayout::create();
    second->activate(nullptr);
    // The factor is the number of payouts plus one: one gives X2, and two give X3 rather than X4.
    EXPECT_TRUE(factorShown("X3"));
    EXPECT_EQ(round->getGameResult()->getNumDoublePayout(), 2);
    advance(1.6);
    EXPECT_FALSE(factorShown("X2")) << "the labels remove themselves";
    EXPECT_FALSE(factorShown("X3"));
}

TEST_F(BoostCardTest, AnInstantWinClaimsThroughTheExtraBallsPathOrTheServer) {
    ASSERT_NE(startRound(2), nullptr);
    engine::RefPtr<MagicBoost> win = MagicBoostInstantWin::create();
    // During the extra balls the win is recorded without a claim at the server.
    round->setInExtraBallsState(true);
    ASSERT_TRUE(card(0)->addMagicBoost(win, false));
    card(0)->delayedMagicBoostActivation(cell(0, 0));
    EXPECT_TRUE(card(0)->getIsBingo());
    // Otherwise the claim goes to the server (here the room is not connected: it is not sent,
    // and the card is not won).
    round->setInExtraBallsState(false);
    ASSERT_TRUE(card(1)->addMagicBoost(win, false));
    // The capture has to exist before the activation, because the failed claim is logged during
    // that call.
    engine::LogCapture log;
    card(1)->delayedMagicBoostActivation(cell(0, 1));
    // The card is marked although the claim was not sent, so this mark alone does not mean a won
    // card; getIsBingo tells that.
    EXPECT_TRUE(card(1)->getBingoByInstantWin());
    const int id = card(1)->getCardID();
    EXPECT_TRUE(log.contains("the claim of card " + std::to_string(id) + " could not be sent"));
    EXPECT_FALSE(card(1)->getIsBingo());
}

}  // namespace
