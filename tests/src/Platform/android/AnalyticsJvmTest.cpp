// Analytics, attribution, push and Google sign-in against the Java side stand-in.
#include <jansson.h>

#include <algorithm>
#include <string>
#include <vector>

#include "App/LoginManager.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "JavaSideFixture.h"
#include "Platform/PlatformPlayer.h"
#include "Platform/android/Appsflyer.h"
#include "Platform/android/EventLogging.h"
#include "Platform/android/GoogleSignIn.h"
#include "Platform/android/WrapperUtils.h"
#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/NotificationCenter.h"
#include "engine/Values.h"

namespace {

// Each test calls a native wrapper and compares the text of the Java calls it made with an
// expected list. takeCalls() hands over the calls recorded so far and starts a new record, so it
// also serves to discard the noise of a setup step. script() sets what the Java side will answer,
// and drain() delivers the answers that do not arrive within the call itself.
class AnalyticsJvmTest : public javaside::JavaSideTest {};

// The shared start of a recorded metrics call. The parenthesis stays open, so each use has to
// append the action, label, metric index and value, and close it.
const std::string kMetrics = "EventLogging.logGoogleEventWithCustomMetrics(\"Virtual Currency\", ";

// Spending coins is reported in two parts: the share covered by bought coins, then the whole
// amount. With 30 bought and 100 spent the cash event says 30, the total event says 100 and no
// bought coins remain. With 250 bought the cash event says 100 and 150 remain.
TEST_F(AnalyticsJvmTest, CurrencyEventsKeepTheBoughtTotals) {
    User* user = User::getCurrentUser();
    takeCalls();  // what making the player asked of the Java side
    struct Row {
        const char* name;
        int bought;  // coin total before
        int type;
        int amount;
        // The expected calls in order; an empty list means that the event must not reach Java.
        std::vector<std::string> calls;
        int after;
    } rows[] = {
        {"consumed with 30 bought",
         30,
         EventLogging::Currency_CoinConsumedTotal,
         100,
         {kMetrics + "\"Coin Consumed (Cash)\", \"shop\", 0, 30)",
          kMetrics + "\"Coin Consumed (Total)\", \"shop\", 13, 100)"},
         0},
        {"consumed with 0 bought",
         0,
         EventLogging::Currency_CoinConsumedTotal,
         100,
         {kMetrics + "\"Coin Consumed (Total)\", \"shop\", 13, 100)"},
         0},
        {"consumed less than bought",
         250,
         EventLogging::Currency_CoinConsumedTotal,
         100,
         {kMetrics + "\"Coin Consumed (Cash)\", \"shop\", 0, 100)",
          kMetrics + "\"Coin Consumed (Total)\", \"shop\", 13, 100)"},
         150},
        {"bought", 5, EventLogging::Currency_CoinBought, 20, {kMetrics + "\"Coin Bought\", \"shop\", 11, 20)"}, 25},
        {"rewarded",
         5,
         EventLogging::Currency_CoinRewarded,
         20,
         {kMetrics + "\"Coin Rewarded\", \"shop\", 12, 20)"},
         5},
        {"balance", 5, EventLogging::Currency_CoinBalance, 20, {kMetrics + "\"Coin Balance\", \"shop\", 0, 20)"}, 5},
        {"amount 0", 5, EventLogging::Currency_CoinBought, 0, {}, 5},
        {"not a currency kind", 5, EventLogging::VideoAd_Show, 20, {}, 5},
    };
    for (const Row& row : rows) {
        // All rows share one player, so the total is moved to the row's start by the difference.
        // The third row leaves 150, for example, and the fourth wants 5, so -145 is added.
        user->addCoinBought(row.bought - user->getCoinBought());
        // Tries to take an empty total below zero; the row still expects no cash event and a total
        // of 0 afterwards.
        if (row.bought == 0) user->addCoinBought(-1);
        EventLogging::logCurrencyEvent(row.type, row.amount, "shop");
        EXPECT_EQ(takeCalls(), row.calls) << row.name;
        EXPECT_EQ(user->getCoinBought(), row.after) << row.name;
    }
    struct Metric {
        int type;
        // The metric index expected as the third argument after the action, that is, behind the
        // label.
        int index;
    } metrics[] = {{EventLogging::Currency_RubyBought, 5},         {EventLogging::Currency_RubyRewarded, 6},
                   {EventLogging::Currency_DiamondBought, 8},      {EventLogging::Currency_DiamondConsumedTotal, 10},
                   {EventLogging::Currency_BoostBought, 14},       {EventLogging::Currency_BoostConsumedTotal, 16},
                   {EventLogging::Currency_DiamondConsumedCash, 0}};
    for (const Metric& m : metrics) {
        // A null label must pass through as a Java null, which the record shows as a bare null
        // without quotes.
        EventLogging::logCurrencyEvent(m.type, 1, nullptr);
        std::vector<std::string> calls = takeCalls();
        ASSERT_FALSE(calls.empty());
        // Only the last call is checked, because a consumption may log its cash share before the
        // total. For the first entry the text sought is ", null, 5, 1)".
        EXPECT_NE(calls.back().find(", null, " + std::to_string(m.index) + ", 1)"), std::string::npos) << calls.back();
    }
    // The table buys one diamond and one boost before it consumes one of each, so both bought
    // totals are expected at 0. Reordering its entries could change that.
    EXPECT_EQ(UserData::getInstance()->getIntForKey("TrackDiamondBought"), 0);
    EXPECT_EQ(user->getBoostBought(), 0);
}

// The status doubles as the index into the expected lists. 1 and 2 send an event besides the
// status, and 3 stands for a value outside the known range, which must call nothing.
TEST_F(AnalyticsJvmTest, CrossAppStatus) {
    const std::vector<std::vector<std::string>> expected = {
        {"EventLogging.setCrossAppStatus(\"Regular\")"},
        {"EventLogging.setCrossAppStatus(\"Tesmir_Installed\")",
         "EventLogging.logEvent(\"FBEvent_CrossPromo_Tesmir_Install\", null, null, null, null)"},
        {"EventLogging.setCrossAppStatus(\"Tesmir_Uninstalled\")",
         "EventLogging.logEvent(\"FBEvent_CrossPromo_Tesmir_Uninstall\", null, null, null, null)"},
        {},
    };
    for (int status = 0; status <= 3; ++status) {
        EventLogging::setCrossAppStatus(status);
        EXPECT_EQ(takeCalls(), expected[status]) << status;
    }
}

// Each row pairs one wrapper call with the exact Java calls it may cause. Rows with an empty list
// check that unsupported kinds, a null event name and an event with a values dictionary stop on
// the native side.
TEST_F(AnalyticsJvmTest, EveryEventCallReachesItsJavaMethod) {
    struct Row {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> calls;
    };
    const std::vector<Row> rows = {
        {"logEvent kind 27",
         [] { EventLogging::logEvent(EventLogging::VideoAd_Prompt, "lobby", 3); },
         {"EventLogging.logGoogleEvent(\"Video Ad\", \"Prompt\", \"lobby\", 3)"}},
        {"logEvent kind 1", [] { EventLogging::logEvent(1, "x", 1); }, {}},
        {"logEvent kind 34", [] { EventLogging::logEvent(34, "x", 1); }, {}},
        {"five-text event",
         [] { EventLogging::logEvent(EventLogging::Gameplay_WinGame); },
         {"EventLogging.logEvent(null, null, \"Gameplay\", \"Win Game\", null)"}},
        {"dimension",
         [] { EventLogging::setGoogleCustomDimension(2, "B"); },
         {"EventLogging.setGoogleCustomDimension(2, \"B\")"}},
        {"level", [] { EventLogging::setUserLevel(7); }, {"EventLogging.setUserLevel(7)"}},
        {"duration",
         [] { EventLogging::trackUserLevelUpgradeDuration(3600); },
         {"EventLogging.trackUserLevelUpgradeDuration(3600)"}},
        {"room", [] { EventLogging::setRoomID(4); }, {"EventLogging.setRoomID(4)"}},
        {"clear room", [] { EventLogging::clearRoomID(); }, {"EventLogging.clearRoomID()"}},
        {"completion",
         [] { EventLogging::logGameCompletion(1, 2, 3, 4, 5, 6); },
         {"EventLogging.logGameCompletion(1, 2, 3, 4, 5, 6)"}},
        {"attribution",
         [] { Appsflyer::trackEvent("fv_app_activate"); },
         {"AppsFlyer.trackEvent(\"fv_app_activate\")"}},
        {"attribution null", [] { Appsflyer::trackEvent(nullptr); }, {}},
        {"attribution with values", [] { Appsflyer::trackEvent("x", engine::Dictionary::create()); }, {}},
        {"customer", [] { Appsflyer::setCustomerID("9"); }, {"AppsFlyer.setCustomerID(\"9\")"}},
        {"uid",
         [] {
             // The wrapper can return null, so the test substitutes an empty text; a missing id
             // then fails the comparison instead of being dereferenced.
             engine::String* uid = Appsflyer::getAppsFlyerUID();
             EXPECT_STREQ(uid ? uid->getCString() : "", "af-0001");
         },
         {"AppsFlyer.getAppsFlyerUID()"}},
    };
    for (const Row& row : rows) {
        row.run();
        EXPECT_EQ(takeCalls(), row.calls) << row.name;
    }
    // An empty id from Java is reported as null, not as an empty string, so callers have one case
    // to test for.
    script("AppsFlyer.getAppsFlyerUID", "");
    EXPECT_EQ(Appsflyer::getAppsFlyerUID(), nullptr);
}

TEST_F(AnalyticsJvmTest, CampaignDataReachesTheLoginManager) {
    script("appsflyer.media", "facebook_ads");
    // A campaign that Java gives as null must end up as an empty string in the login manager.
    script("appsflyer.campaign", nullptr);
    Appsflyer::trackEvent("fv_app_activate");
    // The campaign data comes back as a separate answer to the tracked event, so it has to be
    // delivered before the login manager is read.
    drain();
    EXPECT_EQ(LoginManager::getInstance()->getAppsflyerMediaSource(), "facebook_ads");
    EXPECT_EQ(LoginManager::getInstance()->getAppsflyerCampaign(), "");
}

TEST_F(AnalyticsJvmTest, PushIdsAnswerBeforeReturning) {
    // The callback is a plain function pointer, so the lambda cannot capture anything and its
    // results go into static variables.
    static std::string user, token;
    static int calls = 0;
    script("OneSignalPush.getPushToken", "");
    OneSignalPush::IdsAvailable([](const char* u, const char* t) {
        ++calls;
        user = u;
        token = t;
    });
    // There is no drain() before this check: the callback must have run by the time IdsAvailable
    // returns.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(user, "os-user-1");
    EXPECT_EQ(token, "");
    // A null callback has to be tolerated. The record read next covers both requests and holds two
    // Java calls in all.
    OneSignalPush::IdsAvailable(nullptr);
    EXPECT_EQ(takeCalls().size(), 2u);
}

// Derives from engine::Object so that it can be registered as an observer. It copies what it needs
// from the player during the notification, so the test does not depend on how long the player
// lives. A login without a player leaves the earlier id, name and flag in place.
struct LoginObserver : engine::Object {
    int calls = 0;
    bool hadPlayer = false;
    std::string id, name;
    bool signedIn = false;
    void onLogin(engine::Object* object) {
        ++calls;
        // The cast gives null both for a null object and for an object of another type, so either
        // counts as a login without a player.
        auto* player = dynamic_cast<PlatformPlayer*>(object);
        hadPlayer = player != nullptr;
        if (player) {
            id = player->getPlayerID();
            name = player->getPlayerName();
            signedIn = player->isSignedIn();
        }
    }
};

// The player's game data logs what it gained, under the reply's label; a level change sends its
// attribution milestone.
TEST_F(AnalyticsJvmTest, GameDataGainsAndLevelMilestones) {
    User* user = User::getCurrentUser();
    user->setCoins(100);
    takeCalls();
    // Repeats the player's current level and XP so that only the coins differ. The caller owns the
    // returned reference and must release it with json_decref.
    auto gamedata = [user](int coins) {
        json_t* data = json_pack("{s:i, s:i, s:i}", "level", user->getLevel(), "xp", user->getXP(), "coin", coins);
        return data;
    };
    // From 100 to 250 coins is a gain of 150, and that difference is logged rather than the new
    // balance.
    json_t* data = gamedata(250);
    user->overwriteGameData(data, "rating");
    json_decref(data);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{kMetrics + "\"Coin Rewarded\", \"rating\", 12, 150)"});
    data = gamedata(100);
    user->overwriteGameData(data, "rating");
    json_decref(data);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{}) << "a loss logs nothing";
    // This is a gain of 300, so the missing label alone must be what suppresses the event.
    data = gamedata(400);
    user->overwriteGameData(data, nullptr);
    json_decref(data);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{}) << "no label, no events";

    // Sets a known starting level; the calls it causes are dropped so that they cannot satisfy the
    // checks below.
    user->setLevel(2);
    takeCalls();
    user->setLevel(3);
    std::vector<std::string> calls = takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "AppsFlyer.trackEvent(\"fv_level3_achieved\")"), calls.end())
        << ::testing::PrintToString(calls);
    // The jump from 3 to 5 passes level 4 without stopping there, and the milestone for level 4 is
    // still expected.
    user->setLevel(5);
    calls = takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "AppsFlyer.trackEvent(\"fv_level4_achieved\")"), calls.end())
        << ::testing::PrintToString(calls);
}

TEST_F(AnalyticsJvmTest, GoogleSignIn) {
    User::getCurrentUser();
    takeCalls();  // what making the player asked of the Java side
    // The test owns this reference until the release() at the end.
    auto* observer = new LoginObserver();
    engine::NotificationCenter::getInstance()->addObserver(
        observer, static_cast<engine::NotificationHandler>(&LoginObserver::onLogin),
        GoogleSignIn::kPlatformPlayerLoginNotification, nullptr);
    // The request is recorded at once, but the observer hears of the result only when drain()
    // delivers it.
    GoogleSignIn::GoogleAccountLogin();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"GoogleSignIn.GoogleAccountLogin()"});
    drain();
    EXPECT_EQ(observer->calls, 1);
    EXPECT_FALSE(observer->hadPlayer) << "no account: no player";

    // With an account the e-mail serves as the player's id, while the name stays empty.
    script("signin.email", "p@example.com");
    GoogleSignIn::GoogleAccountLogin();
    drain();
    EXPECT_EQ(observer->calls, 2);
    EXPECT_TRUE(observer->hadPlayer);
    EXPECT_EQ(observer->id, "p@example.com");
    EXPECT_EQ(observer->name, "");
    EXPECT_TRUE(observer->signedIn);

    User::getCurrentUser()->setPlatformPlayerID_Ignore("p@example.com");
    takeCalls();
    GoogleSignIn::GoogleAccountLogin();
    // The ignored id is cleared before the stored one is set, so that each of the two is shown to
    // block the sign-in by itself.
    User::getCurrentUser()->setPlatformPlayerID_Ignore("");
    User::getCurrentUser()->setPlatformPlayerID("p@example.com");
    GoogleSignIn::GoogleAccountLogin();
    EXPECT_TRUE(takeCalls().empty()) << "a stored or ignored platform player starts no sign-in";

    script("PlatformHelper.getValidAccountEmail", "v@example.com");
    GoogleSignIn::signInWithEmailOnly();
    // This path notifies the observer before it returns, so no drain() is needed.
    EXPECT_EQ(observer->calls, 3);
    EXPECT_EQ(observer->id, "v@example.com");
    EXPECT_EQ(GoogleSignIn::getLocalPlayer(), nullptr) << "no Google account e-mail";
    // Unregistering comes first, so that no later notification can reach the observer once it is
    // released.
    engine::NotificationCenter::getInstance()->removeAllObservers(observer);
    observer->release();
}

TEST_F(AnalyticsJvmTest, WrapperUtils) {
    engine::Dictionary* values = engine::Dictionary::create();
    // "b" is added before "a" to show that the text follows insertion order, not key order.
    values->setObject(engine::String::create("1"), "b");
    // The quote inside the value checks that the text is escaped as JSON.
    values->setObject(engine::String::create("x\"y"), "a");
    char buffer[64];
    WrapperUtils::convertDictionary(values, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "{\"b\":\"1\",\"a\":\"x\\\"y\"}");
    // Six bytes hold five characters and the terminator, so the text is cut off but still ends
    // properly.
    WrapperUtils::convertDictionary(values, buffer, 6);
    EXPECT_STREQ(buffer, "{\"b\":");
    // An empty dictionary gives an empty text, not a pair of braces.
    WrapperUtils::convertDictionary(engine::Dictionary::create(), buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    // There is nothing to compare here; the call just has to return without touching the null
    // buffer.
    WrapperUtils::convertDictionary(nullptr, nullptr, 0);

    engine::Array* texts = engine::Array::create();
    texts->addObject(engine::String::create("one"));
    texts->addObject(engine::String::create("two"));
    // The first element that is not a string ends the conversion: "one" and "two" are kept, and
    // "four" behind it is dropped.
    texts->addObject(engine::Integer::create(3));
    texts->addObject(engine::String::create("four"));
    jobjectArray array = WrapperUtils::newJObjectArrayFromCCStringArray(texts);
    EXPECT_EQ(engine::JniBridge::toStringVector(env, array), (std::vector<std::string>{"one", "two"}));
    if (array) env->DeleteLocalRef(array);
    // Neither an empty nor a null array makes a Java array, so callers must be ready for null.
    EXPECT_EQ(WrapperUtils::newJObjectArrayFromCCStringArray(engine::Array::create()), nullptr);
    EXPECT_EQ(WrapperUtils::newJObjectArrayFromCCStringArray(nullptr), nullptr);
}

}  // namespace
