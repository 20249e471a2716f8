// The extra-balls offer: the countdown from the configured wait to the refusal, accepting with
// enough rubies (once), the not-enough dialog and the rubies shop, the countdown started again
// when the shop closes, and the dialog's close as a refusal.
#include <string>
#include <vector>

#include "BingoGame/ExtraBallsPopUp.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "RoundPopUpTestSupport.h"
#include "Shop/PurchasePopUp.h"
#include "UI/DialogBox.h"
#include "UI/LabelWithStroke.h"
#include "UI/Scale9Button.h"

namespace {

using engine::Point;
using roundpopups::Owner;
using roundpopups::tapButton;
using roundpopups::tapNode;
using uitest::advance;

// Puts the extra-balls offer through its outcomes and reads them from the owner's log, where
// "button 42" is a purchase and "close 42" a refusal, 42 being the tag given to the pop-up. Each
// test sets the rubies against the cost, shows the offer, then taps and moves the clock by hand.
// With a wait of ten seconds an untouched offer refuses at 11 s, so the waits are chosen to fall
// on one side or the other of that moment.
constexpr int kTag = 42;

class ExtraBallsPopUpTest : public roundpopups::RoundPopUpTest {
protected:
    void SetUp() override {
        RoundPopUpTest::SetUp();
        // Has to be set before a pop-up is shown, because the countdown starts from it. All the
        // times below rest on this ten.
        GameConfigs::getInstance()->setExtraBallWait(10);
    }
    // Shows an offer at the given cost to a player with the given rubies. The tag is set before
    // show() so that whatever the owner logs carries it.
    ExtraBallsPopUp* shown(int cost, int rubies) {
        User::getCurrentUser()->setRuby(rubies);
        ExtraBallsPopUp* popUp = ExtraBallsPopUp::create(&owner, 3, 2, cost);
        EXPECT_NE(popUp, nullptr);
        if (!popUp) return nullptr;
        popUp->setTag(kTag);
        popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
        // Holds a reference beyond the scene's, so tests can still ask the pop-up for its parent
        // after it has closed. A second call in the same test lets the first pop-up go.
        kept = popUp;
        return popUp;
    }
    static std::string shownNumber(ExtraBallsPopUp* popUp) { return popUp->getCountdownLabel()->getString(); }
    template <class T>
    static T* childTagged(engine::Node* parent, int tag) {
        return dynamic_cast<T*>(parent->getChildByTag(tag));
    }

    // Declared before the pop-up's reference: members are destroyed in reverse order, so the
    // pop-up is released while the owner it points to still exists.
    Owner owner;
    engine::RefPtr<ExtraBallsPopUp> kept;
};

TEST_F(ExtraBallsPopUpTest, TheCountdownRunsFromTheConfiguredWaitToARefusal) {
    ExtraBallsPopUp* popUp = shown(30, 100);
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->getButton()->getTitleForState(engine::ControlState::Normal), "Play with 30     ");
    EXPECT_EQ(popUp->getButton()->getPosition(), Point(0, -76));
    EXPECT_EQ(popUp->getButton()->getPreferredSize(), engine::Size(230, 50));
    EXPECT_EQ(popUp->getPopUpPreferredSize(), engine::Size(320, 240));
    EXPECT_EQ(popUp->getOpacity(), 150);
    EXPECT_EQ(shownNumber(popUp), "10");
    EXPECT_NE(popUp->getCountdownLabel()->getStroke(), nullptr);

    // Just past the first tick, while the swelling is under way. Half a second later the number is
    // back at its normal size.
    advance(1.05);
    EXPECT_EQ(shownNumber(popUp), "9");
    EXPECT_GT(popUp->getCountdownLabel()->getScale(), 1.1f) << "the number swells";
    advance(0.5);
    EXPECT_FLOAT_EQ(popUp->getCountdownLabel()->getScale(), 1);
    advance(8.5);  // 10.05 s
    EXPECT_EQ(shownNumber(popUp), "0");
    EXPECT_TRUE(owner.log.empty());
    advance(0.9);  // 10.95 s: still showing 0
    EXPECT_TRUE(owner.log.empty());
    EXPECT_EQ(popUp->getParent(), scene);
    // Reaching 0 at 10 s is not yet the refusal: the 0 stays up for a full second, and the next
    // tick closes the offer.
    advance(0.5);  // the tick at 11 s closes it
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 42"}));
    EXPECT_EQ(popUp->getParent(), nullptr);
    // More time must not bring a second refusal.
    advance(5);
    EXPECT_EQ(owner.log.size(), 1u);
}

TEST_F(ExtraBallsPopUpTest, ExactlyEnoughRubiesBuyAtOnceAndASecondTapDoesNothing) {
    // Rubies equal to the cost are the lowest amount that buys. The test with 29 against 30 covers
    // the other side.
    ExtraBallsPopUp* popUp = shown(30, 30);
    ASSERT_NE(popUp, nullptr);
    advance(0.7);
    tapNode(popUp->getButton());
    EXPECT_EQ(owner.log, std::vector<std::string>({"button 42"})) << "told at once";
    EXPECT_TRUE(popUp->getPurchasePending());
    EXPECT_FALSE(popUp->getButton()->isEnabled());
    EXPECT_EQ(popUp->getChildByTag(ExtraBallsPopUp::kNotEnoughRubyTag), nullptr);
    // One tap before the clock moves and one after 0.1 s, since a repeated tap may come either
    // way.
    tapNode(popUp->getButton());
    advance(0.1);
    tapNode(popUp->getButton());
    // Twelve seconds outlast the whole countdown, so a tick still running after the purchase would
    // have logged a refusal.
    advance(12);
    EXPECT_EQ(owner.log, std::vector<std::string>({"button 42"})) << "no second purchase, no refusal";
    EXPECT_EQ(popUp->getParent(), nullptr);
    EXPECT_EQ(User::getCurrentUser()->getRuby(), 30) << "the owner takes the rubies, not the offer";
}

TEST_F(ExtraBallsPopUpTest, TheOwnerMayDropThePopUpWhileItIsTold) {
    // An owner that removes the offer and lets it go as it hears of the purchase.
    class Dropping : public PopUpDelegate {
    public:
        // Gives up the scene's reference and then the fixture's, all inside the pop-up's own call.
        // The pop-up is not touched after that, and the count belongs to the delegate.
        void buttonPressed(PopUpLayer* p) override {
            p->removeFromParentAndCleanup(true);
            held->reset();
            ++bought;
        }
        engine::RefPtr<ExtraBallsPopUp>* held = nullptr;
        int bought = 0;
    } dropping;
    User::getCurrentUser()->setRuby(5);
    ExtraBallsPopUp* popUp = ExtraBallsPopUp::create(&dropping, 1, 1, 5);
    ASSERT_NE(popUp, nullptr);
    kept = popUp;
    // Must be set before the tap, because buttonPressed() follows this pointer. It points at the
    // fixture's own reference, so the reset there empties kept.
    dropping.held = &kept;
    popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
    advance(0.7);
    tapNode(popUp->getButton());
    // Gives anything still scheduled for the dropped pop-up time to run. Only the delegate's count
    // is checked, as the popUp pointer may no longer be valid.
    advance(1);
    EXPECT_EQ(dropping.bought, 1);
}

TEST_F(ExtraBallsPopUpTest, OneRubyShortOpensTheDialogThenTheShopAndClosingTheShopRestartsTheCountdown) {
    ExtraBallsPopUp* popUp = shown(30, 29);
    ASSERT_NE(popUp, nullptr);
    advance(3.2);  // showing 7
    tapNode(popUp->getButton());
    auto* dialog = childTagged<DialogBox>(popUp, ExtraBallsPopUp::kNotEnoughRubyTag);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getMessage(), "Not enough\nruby!");
    EXPECT_EQ(dialog->getButtonTitle(), "Get Ruby");
    EXPECT_EQ(dialog->getZOrder(), 100);
    EXPECT_TRUE(owner.log.empty());

    advance(0.7);
    tapNode(dialog->getButton());
    advance(0.5);
    EXPECT_EQ(popUp->getChildByTag(ExtraBallsPopUp::kNotEnoughRubyTag), nullptr) << "closed without a word";
    auto* shop = childTagged<PurchasePopUp>(popUp, ExtraBallsPopUp::kShopTag);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getTab(), PurchasePopUp::kPurchaseTypeRuby);
    EXPECT_EQ(shop->getOrigin(), "extraball");
    EXPECT_EQ(shop->getZOrder(), 100);

    // The countdown runs out while the shop is open, without closing the offer.
    advance(10);
    // With the 3.2 s before the dialog, more than 14 s have passed, beyond the 11 s at which an
    // untouched offer refuses.
    EXPECT_EQ(popUp->getCountdown(), 0);
    EXPECT_TRUE(owner.log.empty());
    EXPECT_EQ(popUp->getParent(), scene);

    advance(0.5);
    tapButton(shop->getCloseButton());
    advance(0.4);  // the shop's close, then the first tick 0.001 s later
    EXPECT_EQ(popUp->getChildByTag(ExtraBallsPopUp::kShopTag), nullptr);
    EXPECT_FALSE(popUp->getPurchasePending());
    // The countdown restarts at 10 and its first tick follows almost at once, so 9 shows right
    // away, whereas a new offer holds its 10 for a second. Nine more seconds therefore reach 0,
    // and the tick after that refuses.
    EXPECT_EQ(popUp->getCountdown(), 9) << "started again at the configured wait";
    EXPECT_EQ(shownNumber(popUp), "9");
    advance(9);
    EXPECT_EQ(shownNumber(popUp), "0");
    EXPECT_TRUE(owner.log.empty());
    advance(1.5);
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 42"}));

    // Pressing again after the shop: with enough rubies now, a purchase.
    owner.log.clear();
    ExtraBallsPopUp* again = shown(30, 29);
    advance(0.7);
    tapNode(again->getButton());
    advance(0.7);
    tapNode(childTagged<DialogBox>(again, ExtraBallsPopUp::kNotEnoughRubyTag)->getButton());
    advance(0.7);
    // Raising the rubies while the shop is open stands for a purchase made there. After the shop
    // closes, the offer's button must work again and compare the cost with the new amount.
    User::getCurrentUser()->setRuby(30);
    tapButton(childTagged<PurchasePopUp>(again, ExtraBallsPopUp::kShopTag)->getCloseButton());
    advance(0.5);
    tapNode(again->getButton());
    EXPECT_EQ(owner.log, std::vector<std::string>({"button 42"}));
}

TEST_F(ExtraBallsPopUpTest, ClosingTheDialogIsARefusal) {
    ExtraBallsPopUp* popUp = shown(30, 0);
    ASSERT_NE(popUp, nullptr);
    advance(0.7);
    tapNode(popUp->getButton());
    auto* dialog = childTagged<DialogBox>(popUp, ExtraBallsPopUp::kNotEnoughRubyTag);
    ASSERT_NE(dialog, nullptr);
    advance(0.7);
    tapButton(dialog->getCloseButton());
    advance(0.4);
    // The refusal comes between 0.4 and 0.8 s after the tap, far too early to be the countdown's,
    // so it must come from the dialog's close.
    EXPECT_TRUE(owner.log.empty()) << "the dialog closes first";
    advance(0.4);
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 42"}));
    EXPECT_EQ(popUp->getParent(), nullptr);
}

TEST_F(ExtraBallsPopUpTest, TheCloseButtonIsARefusal) {
    ExtraBallsPopUp* popUp = shown(30, 100);
    ASSERT_NE(popUp, nullptr);
    advance(0.7);
    tapButton(popUp->getCloseButton());
    advance(0.5);
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 42"}));
    // The fixture still holds the pop-up, so a countdown left running would have time to log a
    // second refusal here.
    advance(12);
    EXPECT_EQ(owner.log.size(), 1u) << "the countdown went with the pop-up";
}

}  // namespace
