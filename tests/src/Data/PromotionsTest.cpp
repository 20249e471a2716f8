// The promotions of the game configuration: what each reading fills, the stop rules of the
// boost-pack offer, and the live tests with the windows they open in the player's record, on a
// manual clock and a fixed random source.
#include "Data/PromoConfigs.h"

#include <gtest/gtest.h>
#include <jansson.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "App/RandomUtils.h"
#include "App/testing/RandomUtilsTesting.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "DataTestSupport.h"
#include "Platform/AppStoreInterface.h"
#include "Shop/PurchaseManager.h"
#include "engine/Array.h"
#include "engine/Clock.h"
#include "engine/NotificationCenter.h"

namespace {

using datatest::dataFile;
using datatest::DataTest;

// Both values are in seconds. kNow leaves about 349 million seconds below INT32_MAX, so the int
// casts in these tests lose nothing, even for an end moved 400 days ahead.
constexpr int64_t kNow = 1798000000;
constexpr int64_t kDay = 86400;

std::string element(const std::string& key, const std::string& value) {
    return "<" + key + ">" + value + "</" + key + ">";
}
// A literal 0 also picks this overload, because an integer conversion is preferred to building a
// string from a null pointer. A fraction would be cut to a whole number here, so fractional values
// are passed as strings.
std::string element(const std::string& key, int64_t value) { return element(key, std::to_string(value)); }
// A subtree. The data file reads an element with a single child node as text, so the children
// are set apart with new lines, as a hand-written file would have them.
std::string tree(const std::string& key, const std::string& body) {
    return "<" + key + ">\n" + body + "\n</" + key + ">";
}

// Every file built here carries the same version, so reload() also relies on updateFromServer()
// accepting a version equal to the one already read.
std::string configFile(const std::string& body) { return dataFile("<fileVersion>20.3</fileVersion>" + body); }

// Puts the offers on a clock that moves only when a test moves it, and supplies the ways to load a
// configuration, bring the prices in, fix the random draws and detect a save. Asking an offer
// whether it is live can open a window and write the player's record, so the order of calls within
// a test matters.
class PromotionsTest : public DataTest {
protected:
    // The clock goes in after the base set-up and before any load, because the new player's window
    // is worked out from the current time while the file is read.
    void SetUp() override {
        DataTest::SetUp();
        clock = engine::ManualClock::install(kNow);
    }
    // The random source goes first because the one installed by fixDraws() holds a pointer to this
    // fixture and must not outlive it. The clock is taken out before the base class clears up.
    void TearDown() override {
        setRandSourceForTests(nullptr);
        engine::Clock::set(nullptr);
        DataTest::TearDown();
    }

    // The file must be stored before the instance is asked for. A test that needs a second file in
    // the same run calls forgetTables() first, or uses reload() to update the instance it already
    // has.
    GameConfigs* load(const std::string& body) {
        storeFile("GameConfigs.xml", configFile(body));
        return GameConfigs::getInstance();
    }
    // Updates the existing instance, so pointers and references into it taken before the call can
    // be used to compare old and new values. A failed assertion here returns from this helper
    // only, and the calling test goes on.
    void reload(const std::string& body) {
        ASSERT_TRUE(GameConfigs::getInstance()->updateFromServer(configFile(body)));
    }

    // The store's prices arrive (one product is enough).
    static void pricesArrive() {
        engine::Array* items = engine::Array::create();
        items->addObject(AppStoreItem::create("sku.one", "One", "$0.99", 0.99f, "USD"));
        PurchaseManager::getInstance()->queryStoreItemsCompleted(items, 0, "");
        // Offers 1 and 2 and the daily bonus offer are refused until this is true, so a failure
        // here would otherwise show up as puzzling refusals later in the test.
        ASSERT_TRUE(PurchaseManager::getInstance()->hasInitializedPricing());
    }

    // Every draw answers `value` (0 draws the least, INT_MAX the most) and is counted.
    void fixDraws(int value) {
        // The count restarts with each call, so a test sees only the draws made since it last
        // fixed the source.
        draws = 0;
        setRandSourceForTests([this, value] {
            ++draws;
            return value;
        });
    }

    // Whether the player was saved since the marker was set: the marker is written to the
    // settings store unflushed, so it reaches the file only with a save.
    void setSaveMarker() { UserData::getInstance()->setIntForKey("PromoSaveMarker", ++marker); }
    // Each marker is a new number, so a save made for an earlier one cannot be mistaken for a new
    // one. With marker 1 already in the file and marker 2 just set, the search for 2 fails until
    // the next save writes it.
    bool savedSinceMarker() const {
        return storedText("UserDefault.xml").find(element("PromoSaveMarker", marker)) != std::string::npos;
    }

    // Shared with the installed clock, so setting the wall time here changes what the offers read
    // as now.
    std::shared_ptr<engine::ManualClock> clock;
    // Raised only by the source that fixDraws() installs, so it says nothing about draws made from
    // the ordinary random source.
    int draws = 0;
    // Raised before use, so the first marker written is 1.
    int marker = 0;
};

// --- Offer keys ---

std::string firstPromoKeys(int n, int discount, int period, int level, int quantity) {
    // With n = 1 the keys read First_Promo_1_Period and so on. The SKUs carry the number as well,
    // so values swapped between offers 1 and 2 would be noticed.
    const std::string stem = "First_Promo_" + std::to_string(n) + "_";
    return element(stem + "Discount_Android", discount) + element(stem + "Period", period) +
           element(stem + "Level", level) + element(stem + "Quantity_Android", quantity) +
           element(stem + "SKU_Android", "sku." + std::to_string(n)) +
           element(stem + "Discount_SKU_Android", "sku." + std::to_string(n) + ".off");
}

std::string thirdPromoKeys(int discount, int period, int level, int minDay, int maxDay) {
    // Offer 3 has no quantity or SKU keys. It has a range of days instead, from which the gap
    // before it may open again is drawn.
    return element("First_Promo_3_Discount_Android", discount) + element("First_Promo_3_Period", period) +
           element("First_Promo_3_Level", level) + element("First_Promo_3_Repeat_Min_Day", minDay) +
           element("First_Promo_3_Repeat_Max_Day", maxDay);
}

std::string regularSale(int discount, int64_t start, int64_t end) {
    // These keys stand at the top level of the file, not in a subtree. Start and end are absolute
    // times in seconds, whereas the other sale is given a duration in minutes.
    return element("Promo_Discount", discount) + element("Promo_StartTime", start) + element("Promo_EndTime", end);
}

std::string newUserSale(int discount, int duration, const std::string& extra = "") {
    // The duration is in minutes from the start, so 90 gives a window of 5400 seconds. The extra
    // elements go inside the same subtree.
    return tree("NewUserPromo", element("discount", discount) + element("duration", duration) + extra);
}

std::string dailyBonusKeys(int discount, int period, int quantity, int repeatDay) {
    // The period is in minutes and the repeat interval in days, so 60 and 7 mean an hour's window
    // that may open again seven days after it ended.
    return tree("SuperDailyBonusPromo", element("Discount", discount) + element("Period", period) +
                                            element("Quantity", quantity) + element("Repeat_Day", repeatDay) +
                                            element("SKU", "bonus") + element("Discount_SKU", "bonus.off"));
}

std::string pack(int special, int regular, const std::string& discountSku, int discount = 50) {
    // An empty discount SKU leaves the element out altogether instead of writing an empty one. The
    // banner is made from the discount, so the default of 50 gives "50% OFF".
    return element("Special_Boost_Quantity", special) + element("Regular_Boost_Quantity", regular) +
           element("Discount", discount) + element("BannerStr", std::to_string(discount) + "% OFF") +
           element("SKU", "pack") + (discountSku.empty() ? "" : element("Discount_SKU", discountSku));
}
std::string packs(const std::string& userType, const std::string& gold = pack(10, 20, "gold.off"),
                  const std::string& silver = pack(5, 10, "silver.off")) {
    // The element name is the user type itself, which is later the key the packs are found under.
    // The default packs are sound, so a test replaces only the one it wants to break.
    return tree(userType, tree("GoldPack", gold) + tree("SilverPack", silver));
}
std::string boostPromo(const std::string& promos, int promoID = 1, int64_t start = kNow - kDay,
                       int64_t end = kNow + kDay, int minLevel = 5) {
    // The promoID here names the current promotion. The promotions in the body carry ids of their
    // own, and the two need not agree. The defaults give a window from a day before kNow to a day
    // after it.
    return tree("Boost_Promo", element("StartTime", start) + element("EndTime", end) + element("MinLevel", minLevel) +
                                   element("PromoID", promoID) + tree("Promos", promos));
}

std::string crossPromo(const std::string& extra) {
    // The app id and the poster are left out on purpose. A caller adds them through extra, and
    // without the app id the promotion is not valid.
    return tree("CrossPromo", element("popup_percent", 20) + element("maxlevel", 60) + element("level", 10) +
                                  element("usertype", 1) + element("maxlevel2", 100) + element("level2", 30) +
                                  element("usertype2", 3) + element("appname", "Tesmir") +
                                  element("url_android", "https://store/tesmir") + element("title", "Try Tesmir!") +
                                  extra);
}

// --- Reading ---

TEST_F(PromotionsTest, EveryKeyOfEveryOfferIsRead) {
    // Both player values are set before the load because reading uses them: the creation time
    // gives the new player's window its start, and the flag switches the cross promotion on.
    User::getCurrentUser()->setDateCreated(int(kNow - 600));
    User::getCurrentUser()->setTesmirCrossPromoEnabled(true);
    GameConfigs* configs = load(
        regularSale(30, kNow - 100, kNow + 100) + element("Promo_Layout", 2) + element("Promo_Poster", "sale.png") +
        element("Promo_Pos1X", "1.5") + element("Promo_Pos1Y", 2) + element("Promo_Pos2X", 3) +
        element("Promo_Pos2Y", 4) + element("Promo_Pos3X", 5) + element("Promo_Pos3Y", "6.25") +
        element("Promo_Purchase_Layout", 3) + element("Promo_Purchase_Title", "Big Sale") +
        element("Promo_Purchase_Img1", "l.png") + element("Promo_Purchase_Img2", "r.png") +
        newUserSale(45, 90,
                    element("poster", "new.png") + element("poster_layout", 1) +
                        tree("pos1", element("x", 10) + element("y", 11)) +
                        tree("pos3", element("x", 30) + element("y", "31.5")) + element("purchase_layout", 2) +
                        element("title", "Welcome") + element("left_img", "nl.png") + element("right_img", "nr.png")) +
        firstPromoKeys(1, 50, 1440, 3, 120) + firstPromoKeys(2, 60, 720, 8, 300) + thirdPromoKeys(40, 360, 12, 3, 7) +
        dailyBonusKeys(70, 60, 200, 7) +
        crossPromo(element("appid_android", "com.quenbrix.tesmir") +
                   tree("poster", element("url", "cross.png") + element("xpos", 7) + element("ypos", "8.5"))) +
        boostPromo(tree("promo1", element("id", 1) + packs("A") + packs("B", pack(12, 24, "gold.b.off", 60)))));

    const PromoInfo& sale = configs->promoInfo;
    EXPECT_EQ(sale.discount, 30);
    EXPECT_EQ(sale.startTime, kNow - 100);
    EXPECT_EQ(sale.endTime, kNow + 100);
    EXPECT_EQ(sale.layout, 2);
    EXPECT_EQ(sale.poster, "sale.png");
    // The fractions used in this test, such as 1.5 and 6.25, have exact binary forms, and they
    // show that coordinates are not read as whole numbers.
    EXPECT_FLOAT_EQ(sale.pos1.x, 1.5f);
    EXPECT_FLOAT_EQ(sale.pos1.y, 2);
    EXPECT_FLOAT_EQ(sale.pos2.x, 3);
    EXPECT_FLOAT_EQ(sale.pos2.y, 4);
    EXPECT_FLOAT_EQ(sale.pos3.x, 5);
    EXPECT_FLOAT_EQ(sale.pos3.y, 6.25f);
    EXPECT_EQ(sale.purchaseLayout, 3);
    EXPECT_EQ(sale.purchaseTitle, "Big Sale");
    EXPECT_EQ(sale.purchaseImg1, "l.png");
    EXPECT_EQ(sale.purchaseImg2, "r.png");
    EXPECT_EQ(sale.promoType, "regular");

    const PromoInfo& fresh = configs->newUserPromoInfo;
    EXPECT_EQ(fresh.discount, 45);
    EXPECT_EQ(fresh.startTime, kNow - 600);
    // The 90 minutes count from the creation time, not from the reading: the window runs from kNow
    // - 600 to kNow + 4800.
    EXPECT_EQ(fresh.endTime, kNow - 600 + 90 * 60);
    EXPECT_EQ(fresh.layout, 1);
    EXPECT_EQ(fresh.poster, "new.png");
    EXPECT_FLOAT_EQ(fresh.pos1.x, 10);
    EXPECT_FLOAT_EQ(fresh.pos1.y, 11);
    EXPECT_FLOAT_EQ(fresh.pos2.x, 0) << "no \"pos2\": the point stays";
    EXPECT_FLOAT_EQ(fresh.pos3.y, 31.5f);
    EXPECT_EQ(fresh.purchaseLayout, 2);
    EXPECT_EQ(fresh.purchaseTitle, "Welcome");
    EXPECT_EQ(fresh.purchaseImg1, "nl.png");
    EXPECT_EQ(fresh.purchaseImg2, "nr.png");
    EXPECT_EQ(fresh.promoType, "new_user");

    // One body checks both offers, and the address of the offer decides which set of expected
    // values applies. The values differ in every field, so a key read into the wrong offer fails.
    for (const FirstPromoType1* offer : {&configs->firstPromo1, &configs->firstPromo2}) {
        SCOPED_TRACE(offer->promoID);
        const bool first = offer == &configs->firstPromo1;
        EXPECT_EQ(offer->promoID, first ? kFirstPromo1 : kFirstPromo2);
        EXPECT_EQ(offer->discount, first ? 50 : 60);
        EXPECT_EQ(offer->period, first ? 1440 : 720);
        EXPECT_EQ(offer->level, first ? 3 : 8);
        EXPECT_EQ(offer->quantity, first ? 120 : 300);
        EXPECT_EQ(offer->sku, first ? "sku.1" : "sku.2");
        EXPECT_EQ(offer->discountSku, first ? "sku.1.off" : "sku.2.off");
    }
    const FirstPromoType2& third = configs->firstPromo3;
    EXPECT_EQ(third.promoID, kFirstPromo3);
    EXPECT_EQ(third.discount, 40);
    EXPECT_EQ(third.period, 360);
    EXPECT_EQ(third.level, 12);
    EXPECT_EQ(third.repeatMinDay, 3);
    EXPECT_EQ(third.repeatMaxDay, 7);

    const DailyBonusPromo& bonus = configs->dailyBonusPromo;
    EXPECT_EQ(bonus.discount, 70);
    EXPECT_EQ(bonus.period, 60);
    EXPECT_EQ(bonus.quantity, 200);
    EXPECT_EQ(bonus.repeatDay, 7);
    EXPECT_EQ(bonus.sku, "bonus");
    EXPECT_EQ(bonus.discountSku, "bonus.off");

    const CrossPromo& cross = configs->crossPromo;
    EXPECT_TRUE(cross.enabled) << "the player's flag";
    EXPECT_EQ(cross.popupPercent, 20);
    EXPECT_EQ(cross.maxLevel, 60);
    EXPECT_EQ(cross.level, 10);
    EXPECT_EQ(cross.userType, 1);
    EXPECT_EQ(cross.maxLevel2, 100);
    EXPECT_EQ(cross.level2, 30);
    EXPECT_EQ(cross.userType2, 3);
    EXPECT_EQ(cross.appName, "Tesmir");
    EXPECT_EQ(cross.appID, "com.quenbrix.tesmir");
    EXPECT_EQ(cross.url, "https://store/tesmir");
    EXPECT_EQ(cross.title, "Try Tesmir!");
    EXPECT_EQ(cross.posterUrl, "cross.png");
    EXPECT_FLOAT_EQ(cross.posterPos.x, 7);
    EXPECT_FLOAT_EQ(cross.posterPos.y, 8.5f);
    EXPECT_TRUE(cross.valid());

    const BoostPromosConfig& boost = configs->boostPromosConfig;
    EXPECT_EQ(boost.getStartTime(), kNow - kDay);
    EXPECT_EQ(boost.getEndTime(), kNow + kDay);
    EXPECT_EQ(boost.getMinLevel(), 5);
    EXPECT_EQ(boost.getPromoID(), kBoostPromo1);
    ASSERT_NE(boost.getPromos(), nullptr);
    ASSERT_EQ(boost.getPromos()->count(), 1u);
    // The key is the integer id inside the promotion, not the element name "promo1". The cast
    // gives null both for a missing entry and for one of another type, so the assertion below
    // covers both.
    auto* promo = dynamic_cast<BoostPromo*>(boost.getPromos()->objectForKey(1));
    ASSERT_NE(promo, nullptr);
    EXPECT_EQ(promo->getPromoID(), kBoostPromo1);
    ASSERT_EQ(promo->getPromosByUserType()->count(), 2u);
    // User types are keyed by their element name. Only B's gold pack differs from the defaults, so
    // packs mixed up between user types or between gold and silver would show.
    auto* b = dynamic_cast<BoostPromoPacks*>(promo->getPromosByUserType()->objectForKey("B"));
    ASSERT_NE(b, nullptr);
    BoostPromoPack* gold = b->getGoldPack();
    EXPECT_EQ(gold->getSpecialBoostQuantity(), 12);
    EXPECT_EQ(gold->getRegularBoostQuantity(), 24);
    EXPECT_EQ(gold->getDiscount(), 60);
    EXPECT_EQ(gold->getBannerStr(), "60% OFF");
    EXPECT_EQ(gold->getSKU(), "pack");
    EXPECT_EQ(gold->getDiscountSKU(), "gold.b.off");
    EXPECT_EQ(b->getSilverPack()->getDiscountSKU(), "silver.off");
}

TEST_F(PromotionsTest, AFileWithoutPromotionsSwitchesEveryOfferOff) {
    // Prices, flag, cross promotion and pack name are all set in the player's favour, so that the
    // lack of configuration is what switches the offers off.
    pricesArrive();
    User::getCurrentUser()->setSuperDailyBonusShowPromo(true);
    User::getCurrentUser()->setTesmirCrossPromoEnabled(true);
    User::getCurrentUser()->setBoostPromoPack("A");
    GameConfigs* configs = load("");
    EXPECT_EQ(configs->promoInfo.promoType, "regular");
    EXPECT_EQ(configs->newUserPromoInfo.promoType, "new_user");
    EXPECT_FALSE(configs->crossPromo.enabled) << "no \"CrossPromo\": off whatever the flag";
    // With no value read, both user types stand at 2, not at 0.
    EXPECT_EQ(configs->crossPromo.userType, 2);
    EXPECT_EQ(configs->crossPromo.userType2, 2);
    // A file that never had the subtree leaves no dictionary at all, whereas a header that fails
    // its test leaves an empty one. Code that walks the promotions has to allow for null.
    EXPECT_EQ(configs->boostPromosConfig.getPromos(), nullptr);
    EXPECT_EQ(configs->getValidPromotion(), nullptr);
    EXPECT_FALSE(configs->firstPromo1.Valid());
    EXPECT_FALSE(configs->firstPromo2.Valid());
    EXPECT_FALSE(configs->firstPromo3.Valid());
    EXPECT_FALSE(configs->dailyBonusPromo.Valid());
    EXPECT_FALSE(configs->boostPromosConfig.Valid());
    EXPECT_FALSE(configs->crossPromo.valid());
    // Valid() writes an end time when it opens a window, so a zero here shows that the refused
    // offers left the player's record alone.
    EXPECT_EQ(User::getCurrentUser()->getFirstPromoEndTime(kFirstPromo1), 0);
    EXPECT_EQ(User::getCurrentUser()->getDailyBonusPromoEndTime(), 0);
}

// The start is the smaller of creation time and now, which keeps a creation time in the future
// from delaying the sale. Created at kNow + 3600 the window starts at kNow. With a creation time
// of 0 it runs from 0 to 86400, and is therefore long over.
TEST_F(PromotionsTest, NewPlayerSaleStartsAtCreationOrNowWhicheverIsEarlier) {
    struct Case {
        const char* what;
        int64_t created;
        int64_t start;
    };
    for (const Case& c : std::vector<Case>{
             {"created a day ago", kNow - kDay, kNow - kDay},
             {"created now", kNow, kNow},
             {"created in an hour", kNow + 3600, kNow},
             {"no creation time", 0, 0},
         }) {
        SCOPED_TRACE(c.what);
        forgetTables();
        // Set before the load, because the window is computed during reading and a later change of
        // the creation time would not show in it.
        User::getCurrentUser()->setDateCreated(int(c.created));
        PromoInfo& fresh = load(newUserSale(50, 1440))->newUserPromoInfo;
        EXPECT_EQ(fresh.startTime, c.start);
        EXPECT_EQ(fresh.endTime, c.start + 1440 * 60);
    }
}

TEST_F(PromotionsTest, WithoutNewUserPromoOnlyTheDiscountGoes) {
    GameConfigs* configs =
        load(newUserSale(50, 60, element("poster", "new.png") + tree("pos1", element("x", 4) + element("y", 5))));
    // Copied before the reload, since the update changes the same object and a reference would
    // compare the new value with itself.
    const int64_t end = configs->newUserPromoInfo.endTime;
    reload("");
    const PromoInfo& fresh = configs->newUserPromoInfo;
    EXPECT_EQ(fresh.discount, 0);
    EXPECT_EQ(fresh.poster, "new.png");
    EXPECT_FLOAT_EQ(fresh.pos1.y, 5);
    EXPECT_EQ(fresh.endTime, end);
    EXPECT_EQ(fresh.promoType, "new_user");
}

// Unlike the new player's sale, whose discount drops to 0 when its subtree goes, this offer keeps
// even its discount. Leaving the dictionary out of an update therefore does not clear the offer.
TEST_F(PromotionsTest, SuperDailyBonusOfferKeepsItsValuesWhenTheDictionaryGoes) {
    GameConfigs* configs = load(dailyBonusKeys(70, 60, 200, 7));
    reload("");
    EXPECT_EQ(configs->dailyBonusPromo.discount, 70);
    EXPECT_EQ(configs->dailyBonusPromo.repeatDay, 7);
    EXPECT_EQ(configs->dailyBonusPromo.discountSku, "bonus.off");
}

// Two rules meet here. A poster absent from an update keeps its old address and place, while an
// absent app id is emptied, and an empty app id makes the promotion invalid even though the
// player's flag is on.
TEST_F(PromotionsTest, CrossPromoWithoutPosterKeepsThePosterAndWithoutAppIdIsNeverValid) {
    User::getCurrentUser()->setTesmirCrossPromoEnabled(true);
    GameConfigs* configs =
        load(crossPromo(element("appid_android", "com.quenbrix.tesmir") +
                        tree("poster", element("url", "cross.png") + element("xpos", 7) + element("ypos", 9))));
    EXPECT_TRUE(configs->crossPromo.valid());

    reload(crossPromo(""));
    const CrossPromo& cross = configs->crossPromo;
    EXPECT_EQ(cross.posterUrl, "cross.png");
    EXPECT_FLOAT_EQ(cross.posterPos.x, 7);
    EXPECT_FLOAT_EQ(cross.posterPos.y, 9);
    EXPECT_TRUE(cross.enabled);
    EXPECT_EQ(cross.appID, "");
    EXPECT_FALSE(cross.valid());

    // The app id is given again below, so the player's flag is the only thing left that can make
    // the promotion invalid.
    User::getCurrentUser()->setTesmirCrossPromoEnabled(false);
    reload(crossPromo(element("appid_android", "com.quenbrix.tesmir")));
    EXPECT_FALSE(configs->crossPromo.enabled) << "the flag is taken at every reading";
    EXPECT_FALSE(configs->crossPromo.valid());
}

// --- "Boost_Promo" ---

// The ids of the stored promotions, in the dictionary's order.
std::vector<int64_t> storedPromoIds(const BoostPromosConfig& config) {
    std::vector<int64_t> ids;
    // No dictionary and an empty one give the same empty list. A test that must tell them apart
    // looks at getPromos() itself.
    if (!config.getPromos()) return ids;
    for (const engine::DictElement& entry : *config.getPromos()) ids.push_back(entry.getIntKey());
    return ids;
}

// Reading keeps the promotions before a fault and drops the faulty one with everything after it.
// An entry directly under Promos that is empty or plain text is no fault and is passed over, but
// plain text in the place of a user type is one.
TEST_F(PromotionsTest, BoostPromoStopsAtTheFirstFaultAndKeepsWhatCameBefore) {
    // The sound promotions have ids 1 and 3 and stand around the faulty one. Stored ids of 1 alone
    // prove that reading stopped, since merely skipping the faulty entry would have left 1 and 3.
    const std::string one = tree("promo1", element("id", 1) + packs("A"));
    const std::string three = tree("promo3", element("id", 3) + packs("A"));
    struct Case {
        const char* what;
        std::string file;
        std::vector<int64_t> stored;
    };
    for (const Case& c : std::vector<Case>{
             {"two sound promotions", boostPromo(one + three), {1, 3}},
             {"a promotion without id", boostPromo(one + tree("x", packs("A")) + three), {1}},
             {"an id of 0", boostPromo(one + tree("x", element("id", 0) + packs("A")) + three), {1}},
             {"a special quantity of 0",
              boostPromo(one + tree("x", element("id", 2) + packs("A", pack(0, 20, "g"))) + three),
              {1}},
             {"a silver regular quantity of 0",
              boostPromo(one + tree("x", element("id", 2) + packs("A", pack(1, 1, "g"), pack(1, 0, "s"))) + three),
              {1}},
             {"an empty discount SKU",
              boostPromo(one + tree("x", element("id", 2) + packs("A", pack(1, 1, ""))) + three),
              {1}},
             {"no silver pack",
              boostPromo(
                  one +
                  tree("x", element("id", 2) + tree("A", tree("GoldPack", pack(1, 1, "g")) + element("Other", 1))) +
                  three),
              {1}},
             {"a user type that is not a dictionary",
              boostPromo(one + tree("x", element("id", 2) + element("A", "text")) + three),
              {1}},
             {"the first promotion at fault", boostPromo(tree("x", packs("A")) + one), {}},
             {"an empty or textual entry is skipped",
              boostPromo(one + element("empty", "") + element("text", "words") + three),
              {1, 3}},
             {"a later promotion of the same id replaces it",
              boostPromo(one + tree("again", element("id", 1) + packs("Z"))),
              {1}},
         }) {
        SCOPED_TRACE(c.what);
        // Without this the second case would be judged on the instance built for the first.
        forgetTables();
        const BoostPromosConfig& config = load(c.file)->boostPromosConfig;
        EXPECT_EQ(storedPromoIds(config), c.stored);
    }

    // The replacement is the later promotion.
    forgetTables();
    // The table above sees only ids, and an id of 1 would look the same whichever promotion was
    // kept. The user types tell them apart: Z belongs to the later one and A to the earlier.
    const BoostPromosConfig& config =
        load(boostPromo(one + tree("again", element("id", 1) + packs("Z"))))->boostPromosConfig;
    auto* promo = static_cast<BoostPromo*>(config.getPromos()->objectForKey(1));
    EXPECT_NE(promo->getPromosByUserType()->objectForKey("Z"), nullptr);
    EXPECT_EQ(promo->getPromosByUserType()->objectForKey("A"), nullptr);
}

// A single header number of 0 is enough to keep every promotion out, however sound the body is.
// The promotions are then an empty dictionary, so none left from an earlier file could be offered
// under the new header.
TEST_F(PromotionsTest, BoostPromoHeaderBelowOneReadsTheHeaderOnly) {
    const std::string promos = tree("promo1", element("id", 1) + packs("A"));
    struct Case {
        const char* what;
        std::string file;
    };
    for (const Case& c : std::vector<Case>{
             {"promotion id 0", boostPromo(promos, 0)},
             {"start 0", boostPromo(promos, 1, 0)},
             {"end 0", boostPromo(promos, 1, kNow, 0)},
             {"minimum level 0", boostPromo(promos, 1, kNow, kNow + 1, 0)},
             {"no promotions", tree("Boost_Promo", element("StartTime", 1) + element("EndTime", 2) +
                                                       element("MinLevel", 1) + element("PromoID", 1))},
         }) {
        SCOPED_TRACE(c.what);
        forgetTables();
        const BoostPromosConfig& config = load(c.file)->boostPromosConfig;
        ASSERT_NE(config.getPromos(), nullptr) << "a new empty dictionary";
        EXPECT_EQ(config.getPromos()->count(), 0u);
    }
    forgetTables();
    // The start is 1 and the end is 0, so the header fails because of its end, yet the start has
    // already been stored. A refused header is thus not rolled back.
    EXPECT_EQ(load(boostPromo(promos, 1, 1, 0))->boostPromosConfig.getStartTime(), 1)
        << "the header is read before the test";
}

TEST_F(PromotionsTest, WithoutBoostPromoTheEarlierPromotionsStay) {
    GameConfigs* configs = load(boostPromo(tree("promo1", element("id", 1) + packs("A"))));
    // The counted reference keeps the first dictionary alive. Without it, a replacement could be
    // allocated at the freed address and the comparison of pointers below would pass wrongly.
    engine::RefPtr<engine::Dictionary> before = configs->boostPromosConfig.getPromos();
    reload("");
    EXPECT_EQ(configs->boostPromosConfig.getPromos(), before.get());
    EXPECT_EQ(configs->boostPromosConfig.getPromoID(), kBoostPromo1);
}

TEST_F(PromotionsTest, LoadBoostPromoPackFillsThePackAndTellsWhetherItIsSound) {
    // Either argument may be null and the answer is then false, so a caller can pass on a failed
    // lookup without testing it first.
    GameConfigs* configs = load("");
    EXPECT_FALSE(configs->loadBoostPromoPack(nullptr, engine::Dictionary::create()));
    EXPECT_FALSE(configs->loadBoostPromoPack(BoostPromoPack::create(), nullptr));
}

// --- Boost-pack offer test ---

class BoostPromoValidTest : public PromotionsTest {
protected:
    // The player meets every condition of the default offer: level 10 against a minimum of 5, and
    // a pack name that exists as a user type in both default promotions. Each test then takes one
    // condition away.
    void SetUp() override {
        PromotionsTest::SetUp();
        User::getCurrentUser()->setLevel(10);
        User::getCurrentUser()->setBoostPromoPack("A");
    }
    const BoostPromosConfig& loadBoost(int promoID = 1, int64_t start = kNow - kDay, int64_t end = kNow + kDay,
                                       int minLevel = 5, const std::string& promos = "") {
        // The earlier tables are dropped on each call, so a reference returned by one call should
        // not be used after the next. An empty promos string stands for the two default promotions
        // with ids 1 and 2.
        forgetTables();
        return load(boostPromo(promos.empty() ? tree("p1", element("id", 1) + packs("A")) +
                                                    tree("p2", element("id", 2) + packs("A"))
                                              : promos,
                               promoID, start, end, minLevel))
            ->boostPromosConfig;
    }
};

TEST_F(BoostPromoValidTest, LiveForPromotionOneOnly) {
    EXPECT_TRUE(loadBoost().Valid());
    // Promotion 2 is read and has packs for this player, so its refusal below comes from the
    // promotion id itself: the offer is live for id 1 only.
    const BoostPromosConfig& second = loadBoost(2);
    ASSERT_EQ(storedPromoIds(second), (std::vector<int64_t>{1, 2})) << "promotion 2 loads";
    EXPECT_NE(second.getPacksForPlayer(), nullptr);
    EXPECT_FALSE(second.Valid());
}

TEST_F(BoostPromoValidTest, EachFailingTestAloneMakesItFalse) {
    struct Case {
        const char* what;
        // Applied to the player after the configuration is loaded, which shows that Valid() looks
        // at the player's record when it is called and not when the file is read.
        std::function<void()> change;
        int promoID;
        int64_t start;
        int64_t end;
        int minLevel;
        std::string promos;
    };
    const int64_t d = kDay;
    User* user = User::getCurrentUser();
    // The window includes its start and excludes its end: a start at kNow + 1 and an end at kNow
    // both fail, while the check after the loop passes with kNow to kNow + 1. The minimum level is
    // included too, so 4 fails and 5 passes.
    for (const Case& c : std::vector<Case>{
             {"no pack name", [user] { user->setBoostPromoPack(""); }, 1, kNow - d, kNow + d, 5, ""},
             {"a pack name of no user type", [user] { user->setBoostPromoPack("C"); }, 1, kNow - d, kNow + d, 5, ""},
             {"a level below the minimum", [user] { user->setLevel(4); }, 1, kNow - d, kNow + d, 5, ""},
             {"a start after now", [] {}, 1, kNow + 1, kNow + d, 5, ""},
             {"an end at now", [] {}, 1, kNow - d, kNow, 5, ""},
             {"no promotion of the current id", [] {}, 3, kNow - d, kNow + d, 5, ""},
             {"the current promotion without user types", [] {}, 1, kNow - d, kNow + d, 5,
              tree("p1", element("id", 1) + element("name", "x"))},
         }) {
        SCOPED_TRACE(c.what);
        // Level and pack name are put back on every pass, because the change made by one case
        // stays in the player's record and would spoil the next.
        user->setLevel(10);
        user->setBoostPromoPack("A");
        const BoostPromosConfig& config = loadBoost(c.promoID, c.start, c.end, c.minLevel, c.promos);
        c.change();
        EXPECT_FALSE(config.Valid());
    }
    user->setLevel(5);
    user->setBoostPromoPack("A");
    EXPECT_TRUE(loadBoost(1, kNow, kNow + 1, 5).Valid()) << "start at now, at the minimum level";
}

// --- First-purchase offers 1 and 2 ---

class FirstPromoTest : public PromotionsTest {
protected:
    void SetUp() override {
        PromotionsTest::SetUp();
        // Level 10 is enough for offer 1 (level 3) and offer 2 (level 8) but not for offer 3
        // (level 12), so the tests of offer 3 raise it.
        User::getCurrentUser()->setLevel(10);
        configs = load(firstPromoKeys(1, 50, 1440, 3, 120) + firstPromoKeys(2, 60, 720, 8, 300) +
                       thirdPromoKeys(40, 360, 12, 3, 7));
    }
    GameConfigs* configs = nullptr;
};

TEST_F(FirstPromoTest, FirstQualifyingTestOpensTheWindowOnceAndSaves) {
    pricesArrive();
    User* user = User::getCurrentUser();
    // The order matters: opening offer 2 records it as the last one offered, and offer 1 is
    // refused from then on.
    for (const FirstPromoType1* offer : {&configs->firstPromo1, &configs->firstPromo2}) {
        SCOPED_TRACE(offer->promoID);
        // The previous pass left the clock 400 days past the end of its offer, so it is set back
        // before the next one opens.
        clock->setWallTime(kNow);
        // Set to true beforehand so that the reset to false made by the opening can be seen.
        user->setFirstPromoShown(offer->promoID, true);
        setSaveMarker();
        ASSERT_TRUE(offer->Valid());
        // The period is in minutes: offer 1 ends at kNow + 86400 and offer 2 at kNow + 43200.
        const int end = int(kNow + int64_t(offer->period) * 60);
        EXPECT_EQ(user->getFirstPromoEndTime(offer->promoID), end);
        EXPECT_FALSE(user->getFirstPromoShown(offer->promoID));
        EXPECT_EQ(user->getLastFirstPromoID(), offer->promoID);
        EXPECT_TRUE(savedSinceMarker());
        const std::string key = "FirstPromo" + std::to_string(offer->promoID) + "EndTime";
        EXPECT_NE(storedText("UserDefault.xml").find(element(key, end)), std::string::npos);

        // Inside the window: true, nothing written.
        user->setFirstPromoShown(offer->promoID, true);
        setSaveMarker();
        clock->setWallTime(end - 1);
        EXPECT_TRUE(offer->Valid());
        EXPECT_EQ(user->getFirstPromoEndTime(offer->promoID), end);
        EXPECT_TRUE(user->getFirstPromoShown(offer->promoID));
        EXPECT_FALSE(savedSinceMarker());

        // After the end: off for good.
        for (int64_t later : {int64_t(end), end + kDay, end + 400 * kDay}) {
            clock->setWallTime(later);
            EXPECT_FALSE(offer->Valid()) << later - end;
        }
        EXPECT_EQ(user->getFirstPromoEndTime(offer->promoID), end);
    }
}

TEST_F(FirstPromoTest, EachFailingTestAloneMakesItFalseAndWritesNothing) {
    User* user = User::getCurrentUser();
    setSaveMarker();
    // Neither offer may open before the store's prices are known, and the refusal must not use up
    // its one window. Hence the checks that the end is still 0 and nothing was saved.
    EXPECT_FALSE(configs->firstPromo1.Valid()) << "no prices yet";
    EXPECT_FALSE(configs->firstPromo2.Valid()) << "no prices yet";
    EXPECT_EQ(user->getFirstPromoEndTime(kFirstPromo1), 0);
    EXPECT_FALSE(savedSinceMarker());
    pricesArrive();

    struct Case {
        const char* what;
        // A case changes either the player or the copy of the offer it is handed, so one table
        // covers both the player's conditions and the offer's own figures.
        std::function<void(FirstPromoType1&)> change;
    };
    for (const Case& c : std::vector<Case>{
             {"purchased", [user](FirstPromoType1&) { user->setHasPurchased(true); }},
             {"below the level", [user](FirstPromoType1&) { user->setLevel(2); }},
             {"a later offer was made", [user](FirstPromoType1&) { user->setLastFirstPromoID(kFirstPromo2); }},
             {"an id whose end is -1", [](FirstPromoType1& o) { o.promoID = _FirstPromoID(4); }},
             {"discount 0", [](FirstPromoType1& o) { o.discount = 0; }},
             {"period 0", [](FirstPromoType1& o) { o.period = 0; }},
             {"level 0", [](FirstPromoType1& o) { o.level = 0; }},
             {"quantity 0", [](FirstPromoType1& o) { o.quantity = 0; }},
             {"id 0", [](FirstPromoType1& o) { o.promoID = kFirstPromoNone; }},
         }) {
        SCOPED_TRACE(c.what);
        // The player's values are restored on each pass, since the changes to the player outlast
        // the case that made them.
        user->setLevel(10);
        user->setHasPurchased(false);
        user->setLastFirstPromoID(kFirstPromoNone);
        // A copy, so that zeroed figures stay out of the configuration, whose own offer 1 has to
        // open at the end of this test.
        FirstPromoType1 offer = configs->firstPromo1;
        c.change(offer);
        setSaveMarker();
        EXPECT_FALSE(offer.Valid());
        EXPECT_EQ(user->getFirstPromoEndTime(kFirstPromo1), 0);
        EXPECT_FALSE(savedSinceMarker());
    }
    // The counter-check: with the player restored and the prices in, the untouched offer opens.
    // The refusals above were therefore due to their single change and not to something in the
    // set-up.
    user->setLevel(10);
    user->setHasPurchased(false);
    user->setLastFirstPromoID(kFirstPromoNone);
    EXPECT_TRUE(configs->firstPromo1.Valid()) << "and with every test passed it opens";
}

// An offer may open as long as its id is not below the last one offered. Offer 1 passes while the
// record says 1. Once offer 2 has opened the record says 2, and offer 1 is refused although its
// own window of 1440 minutes is still running.
TEST_F(FirstPromoTest, AnOfferAtOrAfterTheLastOfferedOneStillOpens) {
    pricesArrive();
    User::getCurrentUser()->setLastFirstPromoID(kFirstPromo1);
    EXPECT_TRUE(configs->firstPromo1.Valid());
    EXPECT_TRUE(configs->firstPromo2.Valid());
    EXPECT_EQ(User::getCurrentUser()->getLastFirstPromoID(), kFirstPromo2);
    EXPECT_TRUE(configs->firstPromo2.Valid());
    EXPECT_FALSE(configs->firstPromo1.Valid()) << "offer 2 has been made since";
}

TEST_F(FirstPromoTest, AnAbsurdPeriodSaturatesTheEnd) {
    pricesArrive();
    FirstPromoType1 offer = configs->firstPromo1;
    // INT_MAX minutes are about 129 billion seconds, far more than the 32-bit end time in the
    // player's record can hold. A wrapped sum could lie in the past and close the offer as soon as
    // it opened.
    offer.period = INT_MAX;
    EXPECT_TRUE(offer.Valid());
    EXPECT_EQ(User::getCurrentUser()->getFirstPromoEndTime(kFirstPromo1), INT32_MAX);
    EXPECT_TRUE(offer.Valid()) << "an end that did not wrap is still ahead";

    struct Case {
        int64_t from;
        int64_t minutes;
        int end;
    };
    // The rows go to each side of the limit. INT32_MAX - 100 plus 120 seconds is 20 too many and
    // is cut to the limit, while INT32_MAX - 120 lands exactly on it. Negative minutes are taken
    // as they are, so 100 minus 600 gives -500, and the lower limit is held in the same way.
    for (const Case& c : std::vector<Case>{
             {kNow, 60, int(kNow + 3600)},
             {kNow, int64_t(INT_MAX), INT32_MAX},
             {INT32_MAX - 100, 2, INT32_MAX},
             {INT32_MAX - 120, 2, INT32_MAX},
             {int64_t(INT32_MAX) + 5, 0, INT32_MAX},
             {100, -10, -500},
             {0, int64_t(INT_MIN), INT32_MIN},
         }) {
        EXPECT_EQ(saturatedWindowEnd(c.from, c.minutes), c.end) << c.from << " + " << c.minutes;
    }
}

// --- First-purchase offer 3 ---

TEST_F(FirstPromoTest, OfferThreeNeedsNoPricesAndReopensOnlyAfterItsDrawnGap) {
    User* user = User::getCurrentUser();
    // The lowest level that offer 3 accepts. The prices are deliberately not brought in, as this
    // offer has to open without them.
    user->setLevel(12);
    const FirstPromoType2& offer = configs->firstPromo3;
    struct Case {
        const char* what;
        int draw;
        int64_t gapDays;
    };
    // The configured gap is 3 to 7 days. The least draw gives 3 days, or 259200 seconds, and the
    // greatest gives 7 days, or 604800 seconds, both counted from the end of the last window.
    for (const Case& c : std::vector<Case>{
             {"the least draw", 0, 3},
             {"the greatest draw", INT_MAX, 7},
         }) {
        SCOPED_TRACE(c.what);
        // An end of 0 means that the offer has not been opened yet, so the second case starts
        // afresh. The last offered id is still 3 from the first case, which does not hold offer 3
        // back.
        user->setFirstPromoEndTime(kFirstPromo3, 0);
        clock->setWallTime(kNow);
        fixDraws(c.draw);
        ASSERT_TRUE(offer.Valid());
        // The gap is drawn even on the first opening, where there is no earlier window to wait
        // for. The order of draws from a seeded source therefore depends on how often the offer is
        // tested.
        EXPECT_EQ(draws, 1 + 0) << "a draw on every test";
        const int end = int(kNow + 360 * 60);
        EXPECT_EQ(user->getFirstPromoEndTime(kFirstPromo3), end);
        EXPECT_EQ(user->getLastFirstPromoID(), kFirstPromo3);

        clock->setWallTime(end - 1);
        EXPECT_TRUE(offer.Valid());
        clock->setWallTime(end);
        EXPECT_FALSE(offer.Valid());
        // One second short of the gap the offer is still refused, and the check after it shows
        // that the stored end has not moved.
        clock->setWallTime(end + c.gapDays * kDay - 1);
        EXPECT_FALSE(offer.Valid());
        EXPECT_EQ(user->getFirstPromoEndTime(kFirstPromo3), end);
        // Four calls were made, so at least four draws. The gap is not stored, so with an ordinary
        // random source each call compares against its own gap, and past the minimum the offer
        // opens on the first call whose draw is short enough.
        EXPECT_GE(draws, 4) << "drawn anew on each call";

        // At exactly the end plus the gap the offer opens again. The new window is counted from
        // this call, so it ends 21600 seconds later, and the new end is saved.
        clock->setWallTime(end + c.gapDays * kDay);
        setSaveMarker();
        EXPECT_TRUE(offer.Valid());
        EXPECT_EQ(user->getFirstPromoEndTime(kFirstPromo3), int(end + c.gapDays * kDay + 360 * 60));
        EXPECT_TRUE(savedSinceMarker());
    }
}

TEST_F(FirstPromoTest, OfferThreeGapDrawsCoverTheMinimumToTheMaximum) {
    // A fixed seed makes the 400 draws of each case repeatable. With five possible gaps, missing
    // one of them in 400 even draws is practically impossible.
    randseed(20261228);
    struct Case {
        int minDay;
        int maxDay;
        std::vector<int64_t> seen;
        // Whether the range leaves anything to chance. If the maximum equals the minimum or lies
        // below it, the minimum is the answer and no random number is used up.
        bool draws;
    };
    for (const Case& c : std::vector<Case>{
             {3, 7, {3, 4, 5, 6, 7}, true},
             {0, 1, {0, 1}, true},
             {4, 4, {4}, false},
             {9, 2, {9}, false},
         }) {
        SCOPED_TRACE(std::to_string(c.minDay) + ".." + std::to_string(c.maxDay));
        FirstPromoType2 offer;
        offer.repeatMinDay = c.minDay;
        offer.repeatMaxDay = c.maxDay;
        // Installed only to count draws. The first two cases need the ordinary source, as a fixed
        // one would give them the same gap every time.
        if (!c.draws) fixDraws(0);
        std::vector<int64_t> seen;
        for (int i = 0; i < 400; ++i) {
            const int64_t gap = offer.drawRepeatGapDays();
            if (std::find(seen.begin(), seen.end(), gap) == seen.end()) seen.push_back(gap);
        }
        // The gaps were collected in the order they first came up, so they are sorted before the
        // comparison with the expected list.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, c.seen);
        if (!c.draws) {
            EXPECT_EQ(draws, 0);
            setRandSourceForTests(nullptr);
        }
    }
}

TEST_F(FirstPromoTest, OfferThreeFailingTests) {
    struct Case {
        const char* what;
        std::function<void(FirstPromoType2&)> change;
    };
    User* user = User::getCurrentUser();
    for (const Case& c : std::vector<Case>{
             {"purchased", [user](FirstPromoType2&) { user->setHasPurchased(true); }},
             {"below the level", [user](FirstPromoType2&) { user->setLevel(11); }},
             {"an id whose end is -1", [](FirstPromoType2& o) { o.promoID = _FirstPromoID(7); }},
             {"discount 0", [](FirstPromoType2& o) { o.discount = 0; }},
             {"period 0", [](FirstPromoType2& o) { o.period = 0; }},
             {"level 0", [](FirstPromoType2& o) { o.level = 0; }},
         }) {
        SCOPED_TRACE(c.what);
        user->setLevel(12);
        user->setHasPurchased(false);
        // Copied so that a case can change the offer without touching the configuration. The
        // player's level and purchase flag are put back above for the same reason.
        FirstPromoType2 offer = configs->firstPromo3;
        c.change(offer);
        EXPECT_FALSE(offer.Valid());
        EXPECT_EQ(user->getFirstPromoEndTime(kFirstPromo3), 0);
        // No case opens the offer, so the last offered id keeps its first value throughout. A
        // refused offer must not record itself there, or it would shut out offers with lower ids.
        EXPECT_EQ(user->getLastFirstPromoID(), kFirstPromoNone);
    }
}

// --- Super daily bonus offer ---

TEST_F(PromotionsTest, DailyBonusOfferFollowsThePlayersFlagAndRepeatDays) {
    User* user = User::getCurrentUser();
    const DailyBonusPromo& offer = load(dailyBonusKeys(70, 60, 200, 7))->dailyBonusPromo;
    // The prices are in before the first check, so the refusal that follows can be put down to the
    // player's flag.
    pricesArrive();

    EXPECT_FALSE(offer.Valid()) << "flag off";
    EXPECT_EQ(user->getDailyBonusPromoEndTime(), 0);

    user->setSuperDailyBonusShowPromo(true);
    setSaveMarker();
    ASSERT_TRUE(offer.Valid());
    // A period of 60 minutes makes the window 3600 seconds long.
    const int end = int(kNow + 3600);
    EXPECT_EQ(user->getDailyBonusPromoEndTime(), end);
    EXPECT_TRUE(savedSinceMarker());

    struct Step {
        int64_t at;
        bool live;
        int end;
    };
    // The steps share one record and must run in this order. The seven days count from the end of
    // the window, not from its start. At end + 7 days the offer opens again at once, which moves
    // the stored end to that moment plus 3600 seconds.
    for (const Step& s : std::vector<Step>{
             {end - 1, true, end},
             {end, false, end},
             {end + 7 * kDay - 1, false, end},
             {end + 7 * kDay, true, int(end + 7 * kDay + 3600)},
         }) {
        clock->setWallTime(s.at);
        EXPECT_EQ(offer.Valid(), s.live) << s.at - end;
        EXPECT_EQ(user->getDailyBonusPromoEndTime(), s.end) << s.at - end;
    }

    // The clock still stands at the start of the second window, so the flag is all that changed.
    // It is asked on every test, and switching it off hides the offer even while its window runs.
    user->setSuperDailyBonusShowPromo(false);
    EXPECT_FALSE(offer.Valid()) << "flag off again, inside the new window";
}

TEST_F(PromotionsTest, DailyBonusOfferNeedsPricesAndEveryFigure) {
    User::getCurrentUser()->setSuperDailyBonusShowPromo(true);
    // A reference to the configuration's own offer, not a copy, so each figure set to 0 below has
    // to be put back before the next one is tried.
    DailyBonusPromo& offer = load(dailyBonusKeys(70, 60, 200, 7))->dailyBonusPromo;
    EXPECT_FALSE(offer.Valid()) << "no prices yet";
    pricesArrive();
    // The pointers to members let one body clear each figure in turn. Only one is 0 at a time, so
    // each is shown to be needed by itself.
    for (int DailyBonusPromo::*field :
         {&DailyBonusPromo::discount, &DailyBonusPromo::period, &DailyBonusPromo::quantity}) {
        const int kept = offer.*field;
        offer.*field = 0;
        EXPECT_FALSE(offer.Valid());
        offer.*field = kept;
    }
    EXPECT_EQ(User::getCurrentUser()->getDailyBonusPromoEndTime(), 0);
    // With every figure restored the offer opens, so the refusals above neither used it up nor
    // came from something else.
    EXPECT_TRUE(offer.Valid());
}

// --- Sales ---

class SaleTest : public PromotionsTest {
protected:
    // Level 20 and known prices let all three first-purchase offers open, and a creation time an
    // hour ago puts the player inside a new-player sale of a day. A test of the sales alone marks
    // the player as having purchased, which takes the offers out.
    void SetUp() override {
        PromotionsTest::SetUp();
        User::getCurrentUser()->setLevel(20);
        User::getCurrentUser()->setDateCreated(int(kNow - 3600));
        pricesArrive();
    }
    std::string offers() const {
        return firstPromoKeys(1, 50, 1440, 3, 120) + firstPromoKeys(2, 60, 720, 8, 300) +
               thirdPromoKeys(40, 360, 12, 3, 7);
    }
};

TEST_F(SaleTest, SaleAsksOffersThreeTwoOneFirstAndGivesWayToALiveOne) {
    GameConfigs* configs = load(offers() + regularSale(30, kNow - 10, kNow + 10));
    User* user = User::getCurrentUser();
    // Asking the sale is not a plain query: it asks the offers in the order 3, 2, 1, and an offer
    // that qualifies opens its window during the call. Offer 3 does so here, and the live offer
    // makes the sale false.
    EXPECT_FALSE(configs->promoInfo.Valid());
    EXPECT_NE(user->getFirstPromoEndTime(kFirstPromo3), 0) << "offer 3 asked first, and opened";
    EXPECT_EQ(user->getFirstPromoEndTime(kFirstPromo2), 0) << "the asking stopped there";
    EXPECT_EQ(user->getFirstPromoEndTime(kFirstPromo1), 0);
    EXPECT_EQ(configs->getValidPromotion(), nullptr) << "inside the sale's window";

    // A player who has purchased sees no offer: the window alone decides.
    user->setHasPurchased(true);
    EXPECT_EQ(configs->getValidPromotion(), &configs->promoInfo);
}

TEST_F(SaleTest, OfferTwoLiveHidesEverySale) {
    User::getCurrentUser()->setLevel(9);  // below offer 3
    GameConfigs* configs = load(offers() + regularSale(30, kNow - 10, kNow + 10) + newUserSale(50, 1440));
    // Offer 3 refuses at level 9, so offer 2 is asked next and opens. It hides both the regular
    // and the new player's sale, and offer 1 is not reached.
    EXPECT_EQ(configs->getValidPromotion(), nullptr);
    EXPECT_NE(User::getCurrentUser()->getFirstPromoEndTime(kFirstPromo2), 0);
    EXPECT_EQ(User::getCurrentUser()->getFirstPromoEndTime(kFirstPromo1), 0);
}

TEST_F(SaleTest, RegularSaleWindowThenNewPlayerSale) {
    // Takes the three offers out of play, so that the windows and discounts alone decide.
    User::getCurrentUser()->setHasPurchased(true);
    struct Case {
        const char* what;
        std::string file;
        bool regular;
        // Whether the new player's sale is live by itself, even when the regular sale is the one
        // returned. The first row has both live and expects the regular one.
        bool newUser;
    };
    const std::string fresh = newUserSale(50, 1440);
    // The player was created at kNow - 3600, so 1440 minutes keep the new player's sale open until
    // kNow + 82800, while 30 minutes ended it at kNow - 1800. The regular window includes its
    // start and excludes its end, and a start of 0 counts as not set.
    for (const Case& c : std::vector<Case>{
             {"inside the regular window", regularSale(30, kNow, kNow + 1) + fresh, true, true},
             {"at the regular end", regularSale(30, kNow - 9, kNow) + fresh, false, true},
             {"before the regular start", regularSale(30, kNow + 1, kNow + 9) + fresh, false, true},
             {"a regular start of 0", regularSale(30, 0, kNow + 9) + fresh, false, true},
             {"a regular discount of 0", regularSale(0, kNow - 9, kNow + 9) + fresh, false, true},
             {"the new-player sale over", regularSale(0, 0, 0) + newUserSale(50, 30), false, false},
             {"no new-player sale", regularSale(0, 0, 0), false, false},
         }) {
        SCOPED_TRACE(c.what);
        forgetTables();
        GameConfigs* configs = load(c.file);
        PromoInfo* expected = c.regular ? &configs->promoInfo : c.newUser ? &configs->newUserPromoInfo : nullptr;
        EXPECT_EQ(configs->getValidPromotion(), expected);
        EXPECT_EQ(configs->newUserPromoInfo.Valid(), c.newUser);
    }
}

TEST_F(SaleTest, UserLoginRecomputesTheNewPlayerWindow) {
    GameConfigs* configs = load(newUserSale(50, 1440) + regularSale(30, kNow - 9, kNow + 9));
    EXPECT_EQ(configs->newUserPromoInfo.startTime, kNow - 3600);

    // Two days back, with a sale that lasts one day, puts its end a day before now.
    User::getCurrentUser()->setDateCreated(int(kNow - 2 * kDay));
    // The login notification alone moves the window, without another reading of the file. This
    // matters because the creation time may change after the configuration was loaded.
    engine::NotificationCenter::getInstance()->postNotification("BingoNotification_UserLogin");
    EXPECT_EQ(configs->newUserPromoInfo.startTime, kNow - 2 * kDay);
    EXPECT_EQ(configs->newUserPromoInfo.endTime, kNow - 2 * kDay + 1440 * 60);
    EXPECT_FALSE(configs->newUserPromoInfo.Valid()) << "the new player's sale is over";
    // The login recomputes the new player's window and leaves the regular sale as it was read.
    EXPECT_EQ(configs->promoInfo.discount, 30);

    // The rule used in reading applies here too: a creation time in the future is replaced by now.
    User::getCurrentUser()->setDateCreated(int(kNow + kDay));
    engine::NotificationCenter::getInstance()->postNotification("BingoNotification_UserLogin");
    EXPECT_EQ(configs->newUserPromoInfo.startTime, kNow);
}

// --- The login synchronisation's flag ---

TEST_F(PromotionsTest, SyncFlagReachesTheCrossPromotionAtOnce) {
    // Loaded once, with the flag still off. The changes below therefore reach the promotion
    // directly from the player's record and not through a new reading.
    GameConfigs* configs = load(crossPromo(element("appid_android", "com.quenbrix.tesmir")));
    ASSERT_FALSE(configs->crossPromo.enabled);
    struct Step {
        const char* reply;
        bool enabled;
    };
    // Each step starts from the flag the one before it left. A reply without the key changes
    // nothing, so the second step stays on. The last step follows one that is on, so it shows that
    // the text "true" is not taken for the JSON value true but switches the promotion off.
    for (const Step& step : std::vector<Step>{
             {R"({"tesmircrosspromo": true})", true},
             {R"({"purchase": true})", true},
             {R"({"tesmircrosspromo": false})", false},
             {R"({"tesmircrosspromo": true})", true},
             {R"({"tesmircrosspromo": "true"})", false},
         }) {
        SCOPED_TRACE(step.reply);
        json_t* reply = json_loads(step.reply, 0, nullptr);
        ASSERT_NE(reply, nullptr);
        User::getCurrentUser()->userInfoSyncWithServer(reply);
        // json_loads() hands over a reference that the caller must release.
        json_decref(reply);
        EXPECT_EQ(User::getCurrentUser()->getTesmirCrossPromoEnabled(), step.enabled);
        EXPECT_EQ(configs->crossPromo.enabled, step.enabled);
        EXPECT_EQ(configs->crossPromo.valid(), step.enabled);
    }
}

// --- The shipped file ---

class ShippedPromotionsTest : public PromotionsTest {};

TEST_F(ShippedPromotionsTest, EveryOfferIsFilledAndLoads) {
    User::getCurrentUser()->setTesmirCrossPromoEnabled(true);
    GameConfigs* configs = GameConfigs::getInstance();

    const PromoInfo& sale = configs->promoInfo;
    // The shipped figures are checked against limits instead of exact values, so they can be tuned
    // without changing the test, while a field left empty or at 0 still fails.
    EXPECT_GE(sale.discount, 1);
    EXPECT_GE(sale.startTime, 1);
    EXPECT_LT(sale.startTime, sale.endTime);
    EXPECT_FALSE(sale.poster.empty());
    EXPECT_FALSE(sale.purchaseTitle.empty());
    const PromoInfo& fresh = configs->newUserPromoInfo;
    EXPECT_GE(fresh.discount, 1);
    EXPECT_LT(fresh.startTime, fresh.endTime);

    for (const FirstPromoType1* offer : {&configs->firstPromo1, &configs->firstPromo2}) {
        EXPECT_GE(offer->discount, 1);
        EXPECT_GE(offer->period, 1);
        EXPECT_GE(offer->level, 1);
        EXPECT_GE(offer->quantity, 1);
        EXPECT_FALSE(offer->sku.empty());
        EXPECT_FALSE(offer->discountSku.empty());
    }
    // The levels have to rise from offer 1 to offer 3. The sales ask the highest offer first, and
    // an opened offer shuts out those with lower ids, so an offer 2 within reach at offer 1's
    // level could keep offer 1 from ever opening.
    EXPECT_LT(configs->firstPromo1.level, configs->firstPromo2.level);
    const FirstPromoType2& third = configs->firstPromo3;
    EXPECT_GE(third.discount, 1);
    EXPECT_GE(third.period, 1);
    EXPECT_GT(third.level, configs->firstPromo2.level);
    EXPECT_GE(third.repeatMinDay, 1);
    // With a maximum below the minimum the gap would silently be the minimum every time.
    EXPECT_GE(third.repeatMaxDay, third.repeatMinDay);

    const DailyBonusPromo& bonus = configs->dailyBonusPromo;
    for (int value : {bonus.discount, bonus.period, bonus.quantity, bonus.repeatDay}) EXPECT_GE(value, 1);
    EXPECT_FALSE(bonus.discountSku.empty());

    EXPECT_TRUE(configs->crossPromo.valid());
    EXPECT_FALSE(configs->crossPromo.url.empty());
    EXPECT_FALSE(configs->crossPromo.posterUrl.empty());

    const BoostPromosConfig& boost = configs->boostPromosConfig;
    // The boost-pack offer is live for this id only, so a shipped file with another current
    // promotion would never show it.
    EXPECT_EQ(boost.getPromoID(), kBoostPromo1);
    EXPECT_LT(boost.getStartTime(), boost.getEndTime());
    ASSERT_NE(boost.getPromos(), nullptr);
    auto* promo = dynamic_cast<BoostPromo*>(boost.getPromos()->objectForKey(1));
    ASSERT_NE(promo, nullptr);
    ASSERT_GE(promo->getPromosByUserType()->count(), 1u);
    for (const engine::DictElement& entry : *promo->getPromosByUserType()) {
        SCOPED_TRACE(entry.getStrKey());
        auto* packs = static_cast<BoostPromoPacks*>(entry.getObject());
        // These are the values whose absence stops the reading of promotions, together with the
        // banner text. The gold pack must also hold more regular boosts than the silver one.
        for (BoostPromoPack* p : {packs->getGoldPack(), packs->getSilverPack()}) {
            EXPECT_GE(p->getSpecialBoostQuantity(), 1);
            EXPECT_GE(p->getRegularBoostQuantity(), 1);
            EXPECT_FALSE(p->getDiscountSKU().empty());
            EXPECT_FALSE(p->getBannerStr().empty());
        }
        EXPECT_GT(packs->getGoldPack()->getRegularBoostQuantity(), packs->getSilverPack()->getRegularBoostQuantity());
    }

    // Inside the shipped windows a qualified player is offered the boost packs and the sale.
    User* user = User::getCurrentUser();
    // The player is placed exactly at the minimum level, and the pack name is taken from the first
    // user type in the file, so the test does not depend on which user types are shipped.
    user->setLevel(boost.getMinLevel());
    user->setBoostPromoPack(promo->getPromosByUserType()->begin()->getStrKey());
    // Without this a first-purchase offer could open and hide the sale.
    user->setHasPurchased(true);
    // The later of the two starts is the first moment at which both windows can be open. The
    // assertion below then needs it to come before the earlier of the two ends.
    clock->setWallTime(std::max(boost.getStartTime(), sale.startTime));
    ASSERT_LT(clock->wallSeconds(), std::min(boost.getEndTime(), sale.endTime))
        << "the shipped sale and boost windows overlap";
    EXPECT_TRUE(boost.Valid());
    EXPECT_EQ(configs->getValidPromotion(), &configs->promoInfo);
}

}  // namespace
