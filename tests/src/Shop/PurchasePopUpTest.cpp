// The shop's entry as the round's pop-ups open it: its tab, its origin text, its closing reported to
// the opener.
#include <string>
#include <vector>

#include "RoundPopUpTestSupport.h"
#include "Shop/PurchasePopUp.h"
#include "UI/Button.h"

namespace {

using uitest::advance;
using uitest::UiTest;

class PurchasePopUpTest : public UiTest {};

TEST_F(PurchasePopUpTest, OpensOnItsTabWithTheOpenersOriginAndReportsItsClose) {
    roundpopups::Owner opener;
    // A known tab is kept as given, and the origin stays empty until the opener sets one.
    for (int tab : {1, 2, 4, 5}) {
        PurchasePopUp* shop = PurchasePopUp::create(&opener, tab);
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->getTab(), tab);
        EXPECT_EQ(shop->getOrigin(), "");
        EXPECT_EQ(shop->getDelegate(), &opener);
    }
    // There is no tab 9, so the shop falls back to the combo tab instead of failing.
    EXPECT_EQ(PurchasePopUp::create(&opener, 9)->getTab(), PurchasePopUp::kPurchaseTypeCombo);

    // This reference keeps the pop-up alive after closing takes it out of the scene, so its parent
    // can still be read at the end.
    engine::RefPtr<PurchasePopUp> shop = PurchasePopUp::create(&opener, PurchasePopUp::kPurchaseTypeRuby);
    ASSERT_NE(shop, nullptr);
    shop->setOrigin("extraball");
    EXPECT_EQ(shop->getOrigin(), "extraball");
    // The tag travels with the close report: 102 comes back as "close 102" in the opener's log.
    shop->setTag(102);
    shop->show(scene, PopUpLayer::kPopUpPriorityNormal);
    advance(0.7);
    EXPECT_EQ(shop->getPopUpPreferredSize(), engine::Size(460, 287));
    roundpopups::tapButton(shop->getCloseButton());
    advance(0.5);
    EXPECT_EQ(opener.log, std::vector<std::string>({"close 102"}));
    EXPECT_EQ(shop->getParent(), nullptr);
}

}  // namespace
