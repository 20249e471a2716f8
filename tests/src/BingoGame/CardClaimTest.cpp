// A card's BINGO press, its answer, the ten-second lock after a false claim, the blackout message
// and the celebration.
#include "RoundSceneFixture.h"

#include "engine/BitmapLabel.h"
#include "engine/ParticleSystem.h"

#include "App/SceneUtils.h"
#include "BingoGame/BingoCardCell.h"
#include "Shop/AppRatingManager.h"
#include "UI/PopUpLayer.h"

namespace roundtest {
namespace {

// The label inside the false claim's sign (a child of the card at z 20).
std::string signText(BingoCard* card) {
    // A missing child list is treated like a card without a sign. The empty string therefore means
    // that no sign is up, which the countdown test relies on at its end.
    if (!card->getChildren()) return "";
    for (engine::Object* o : *card->getChildren()) {
        auto* sign = dynamic_cast<engine::Node*>(o);
        // The z order is the only mark the sign is known by, so a change of that value in the card
        // has to be made here too.
        if (!sign || sign->getZOrder() != 20 || !sign->getChildren()) continue;
        for (engine::Object* c : *sign->getChildren())
            if (auto* label = dynamic_cast<engine::BitmapLabel*>(c)) return label->getString();
    }
    return "";
}

// The count is checked second by second because the lock and the sign end at different moments:
// the card unlocks at the tenth tick, while the sign may take up to half a second more to go.
TEST_F(RoundSceneTest, AFalseClaimLocksTheCardForTenSecondsWithACountdown) {
    enter(Round());
    BingoCard* c = card(1);
    c->callBingo(nullptr, 0);
    EXPECT_TRUE(c->getBadBingoLocked());
    EXPECT_EQ(effectsPlayed("Audio/Voice/badBingo"), 1);
    uitest::runFrames(1);
    EXPECT_EQ(signText(c), "10 sec");
    c->callBingo(nullptr, 0);
    // Asking for the number of plays also clears it. The 1 read above is not counted again, and 0
    // here means the second press made no sound.
    EXPECT_EQ(effectsPlayed("Audio/Voice/badBingo"), 0) << "a second false claim during the lock does nothing";
    // Nine ticks take the sign from 9 down to 1, with the lock still held at 1. Only the tenth,
    // after the loop, releases it.
    for (int shown = 9; shown >= 1; --shown) {
        advanceFrames(1.0);
        EXPECT_EQ(signText(c), std::to_string(shown) + " sec");
        EXPECT_TRUE(c->getBadBingoLocked());
    }
    advanceFrames(1.0);
    EXPECT_FALSE(c->getBadBingoLocked()) << "usable again after the tick that finds 0";
    advanceFrames(0.5);
    EXPECT_EQ(signText(c), "") << "the sign has gone";
    EXPECT_TRUE(buttonEnabled(1));
}

TEST_F(RoundSceneTest, InABlackoutRoundAFalseClaimExplainsTheWholeCardUnlessAllIsDaubed) {
    Round r;
    r.blackout = true;
    enter(r);
    for (int cardIndex : {0, 1}) {
        BingoCard* c = card(cardIndex);
        engine::Array* cells = c->getBingoCardCells();
        ASSERT_NE(cells, nullptr);
        // The free cell counts as daubed without a tap. The loop below skips it and daubs one
        // fewer than this number: 23 cells for the first card, 24 for the second.
        const int daubs = cardIndex == 0 ? 24 : 25;  // none of them called: all unconfirmed
        int done = 0;
        for (engine::Object* o : *cells) {
            auto* cell = static_cast<BingoCardCell*>(o);
            if (cell->getIsFree()) continue;
            if (done++ < daubs - 1) c->daub(cell);
        }
        ASSERT_EQ(__builtin_popcount(c->getDaubedMask() & BingoCard::kBlackoutMask), daubs) << cardIndex;
        c->callBingo(nullptr, 0);
        // Both cards are locked, as a full card with uncalled daubs is still a false claim. Only
        // the message depends on how many cells are daubed.
        EXPECT_TRUE(c->getBadBingoLocked());
        engine::Node* layer = SceneUtils::getCurrentRunningSceneLayer();
        auto* message =
            layer ? dynamic_cast<PopUpLayer*>(layer->getChildByTag(BingoCard::kBlackoutMessageTag)) : nullptr;
        if (cardIndex == 0) {
            ASSERT_NE(message, nullptr) << "24 daubed";
            // The message has to be closed before the second card's turn. Both cards look it up by
            // the same tag on the same layer, so one left open would be taken for the second
            // card's.
            c->buttonPressed(message);
            advanceFrames(1.0);
            EXPECT_EQ(layer->getChildByTag(BingoCard::kBlackoutMessageTag), nullptr) << "its button closes it";
        } else {
            EXPECT_EQ(message, nullptr) << "all 25 daubed, one unconfirmed: no message";
        }
    }
}

TEST_F(RoundSceneTest, AnApprovedCardCelebratesStaysDisabledAndCannotClaimThatPatternAgain) {
    Round r;
    r.elapsedMs = 15000;  // the top row is called and daubed at entry
    enter(r);
    BingoCard* c = card(0);
    ASSERT_TRUE(c->isBingoValid());
    // The count is taken before the approval, since approving removes the matched pattern from the
    // card. That removal is what keeps the same row from being claimed twice.
    const unsigned patternsBefore = c->getCardPatterns()->count();
    c->restartBingoStarAnimation();  // no bingo yet: nothing
    EXPECT_EQ(c->getChildByTag(BingoCard::kBingoStarsTag), nullptr);
    // Throws away the sounds played while entering the round, so that the count after the approval
    // covers the approval alone.
    effectsPlayed("");
    const int events = AppRatingManager::getInstance()->getSignificantEventCount();
    c->bingoApproval(true);
    EXPECT_EQ(effectsPlayed("Audio/Voice/bingo"), 1);
    EXPECT_EQ(AppRatingManager::getInstance()->getSignificantEventCount(), events + 1) << "for the rating prompt";
    EXPECT_TRUE(c->getIsBingo());
    EXPECT_FALSE(buttonEnabled(0));
    EXPECT_EQ(c->getCardPatterns()->count(), patternsBefore - 1) << "the matched row is gone";
    EXPECT_EQ(c->getMatchedEntries()->count(), 0u);
    auto* stars = dynamic_cast<engine::ParticleSystem*>(c->getChildByTag(BingoCard::kBingoStarsTag));
    ASSERT_NE(stars, nullptr);
    // Two seconds pass before the restart, and the check then uses the particle system found
    // earlier. The restart has to set that one going again rather than put another in its place.
    advanceFrames(2.0);
    c->restartBingoStarAnimation();
    EXPECT_TRUE(stars->isActive());
}

// The two presses use different cards. The first must leave no trace while the round is over, and
// card 0 keeps its called and daubed top row unclaimed for the press after the extension.
TEST_F(RoundSceneTest, APressAfterTheRoundIsOverDoesNothingAndDuringTheExtraBallsIsLocal) {
    Round r;
    r.elapsedMs = 15000;
    enter(r);
    round->setIsRoundOver(true);
    card(1)->callBingo(nullptr, 0);
    EXPECT_FALSE(card(1)->getBadBingoLocked()) << "ignored, not even a false claim";
    // The extension clears the round-over flag, without which the next press would be ignored like
    // the first. The bingo must then stand right after the press, with no bingoApproval call from
    // the test.
    round->extendGameReturn(0);
    ASSERT_FALSE(round->getIsRoundOver());
    card(0)->callBingo(nullptr, 0);
    EXPECT_TRUE(card(0)->getIsBingo()) << "extra-ball bingos are not claimed at the server";
}

}  // namespace
}  // namespace roundtest
