// The player's synchronisation with the servers ("gamedata", the login reply's keys, the daily
// bonuses, account switch and logout), its friend lists and profile picture, the A/B tests and
// the two reply parsers the synchronisation uses.
#include <gtest/gtest.h>

#include <jansson.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "BingoGame/CollectionManager.h"
#include "BingoGame/MagicBoost.h"
#include "Data/ABTest.h"
#include "Data/CredentialStore.h"
#include "Data/User.h"
#include "Data/UserSettings.h"
#include "Data/testing/UserTesting.h"
#include "DataTestSupport.h"
#include "Lobby/DailyChallengeInfo.h"
#include "Network/NetworkLogic.h"
#include "Shop/AdManager.h"
#include "Web/AccountWebController.h"
#include "Web/DailyChallengeWebController.h"
#include "Web/SocialWebController.h"
#include "engine/Clock.h"
#include "engine/HttpClient.h"
#include "engine/NotificationCenter.h"
#include "engine/Values.h"

namespace {

// 1 March 2024, 00:00:00 UTC.
constexpr int64_t kNow = 1709251200;

// A parsed JSON document, freed with the holder.
class Json {
public:
    // Text that does not parse leaves value_ null and records a test failure, but the test goes on
    // with a null document.
    explicit Json(const std::string& text) {
        json_error_t error;
        value_ = json_loads(text.c_str(), JSON_DECODE_ANY, &error);
        EXPECT_NE(value_, nullptr) << text << ": " << error.text;
    }
    // The holder owns the one reference json_loads returned. Jansson accepts null here, which
    // covers text that failed to parse. Copying is deleted because two holders would release the
    // same reference twice.
    ~Json() { json_decref(value_); }
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;
    // Lets a temporary be passed straight to a parser. The document dies at the end of that full
    // expression, so the pointer must not be kept for a later statement.
    operator json_t*() const { return value_; }  // NOLINT

private:
    json_t* value_ = nullptr;
};

// Counts a notification and keeps the integer it carried.
class Listener : public engine::Object {
public:
    // A null sender is given, so the filter is the notification's name. Create the listener after
    // the preparing setters, or their notifications may be counted too.
    explicit Listener(const char* name) {
        engine::NotificationCenter::getInstance()->addObserver(this, engine::handler(&Listener::heard), name, nullptr);
    }
    // Listeners live on the test's stack, so they must leave the centre before they die, or a
    // later post would call a dead object.
    ~Listener() override { engine::NotificationCenter::getInstance()->removeAllObservers(this); }
    // last becomes -1 when the notification carries no object or one that is not an Integer, so a
    // real 0 stays distinguishable from no value.
    void heard(engine::Object* object) {
        ++count;
        auto* value = dynamic_cast<engine::Integer*>(object);
        last = value ? value->getValue() : -1;
    }
    int count = 0;
    int last = -1;
};

class UserSyncTest : public datatest::DataTest {
protected:
    // The clock is set before a test first asks for the player, so times derived from now are
    // exact: an interval of 600 gives kNow + 600.
    void SetUp() override {
        DataTest::SetUp();
        clock = engine::ManualClock::install(kNow);
        useOwnAssets();  // no shipped first-run values: the fields start at their defaults
    }
    // The player goes before the base cleans up, and the manual clock is taken away last, so both
    // steps still run on the fixed time.
    void TearDown() override {
        UserTesting::purge();
        DataTest::TearDown();
        engine::Clock::set(nullptr);
    }
    static User* user() { return User::getCurrentUser(); }
    static UserData* data() { return UserData::getInstance(); }
    // Stands for a new start of the game: first the player is dropped, then the tables, so the
    // next user() reads everything from storage. Pointers taken from the old player must not be
    // used afterwards.
    static void restart() {
        UserTesting::purge();
        forgetTables();
    }
    // A reply as the account server would give it. The creation date is the same for every
    // account, and SwitchUser checks for that number.
    static AccountWebController::AccountInfo* account(uint64_t id, const char* pass, const char* name, int device) {
        auto* info = AccountWebController::AccountInfo::create();
        info->id = id;
        info->pass = pass;
        info->displayName = name;
        info->device = device;
        info->dateCreated = 1600000000;
        return info;
    }

    std::shared_ptr<engine::ManualClock> clock;
};

// --- "gamedata"

TEST_F(UserSyncTest, GameDataTable) {
    user()->setLevel(3);
    user()->setCoins(100);
    user()->setClaimedFbLikeBonus(true);
    user()->setSpinLeft(4);
    // Registered after the setters above, so only what overwriteGameData posts is counted.
    Listener update("BingoNotification_GameDataUpdate");

    // Identical values: nothing changes and nothing is posted.
    std::string same = R"({"level":3,"xp":0,"coin":100,"diamond":0,"ruby":0,"scissors":0,"trophy":0,
        "event_trophy":0,"spinleft":4,"spin_interval":)" +
                       std::to_string(user()->getNextSpinTime() - kNow) + R"(,"fblike":1,"boost":[0,0,0,0,0,0,0,0]})";
    // The reply gives the next spin as seconds from now, so the text above turns the field back
    // into an interval. With a field of 0 that is -1709251200, and kNow plus it is 0 again: no
    // change. The return value tells whether anything changed.
    EXPECT_FALSE(user()->overwriteGameData(Json(same), nullptr));
    EXPECT_EQ(update.count, 0);

    // "fblike" 2 is not given: the flag stays; then absent reads 0 and clears it.
    EXPECT_TRUE(user()->overwriteGameData(Json(R"({"level":3,"coin":100,"fblike":2,"spinleft":4})"), nullptr));
    EXPECT_TRUE(user()->getClaimedFbLikeBonus());
    EXPECT_EQ(user()->getNextSpinTime(), kNow) << "no interval: the next spin is now";
    EXPECT_EQ(update.count, 1);
    EXPECT_EQ(update.last, 0) << "the level did not change";
    user()->overwriteGameData(Json(R"({"level":3,"coin":100,"spinleft":4})"), nullptr);
    EXPECT_FALSE(user()->getClaimedFbLikeBonus()) << "absent reads 0";

    // A level change posts 1; an absent "spinleft" leaves no spins; the values are stored and
    // flushed.
    EXPECT_TRUE(user()->overwriteGameData(
        Json(R"({"level":5,"xp":40,"coin":250,"diamond":-3,"trophy":9,"spin_interval":600})"), nullptr));
    EXPECT_EQ(update.last, 1);
    EXPECT_EQ(user()->getLevel(), 5);
    EXPECT_EQ(user()->getXP(), 40);
    EXPECT_EQ(user()->getCoins(), 250);
    EXPECT_EQ(user()->getDiamonds(), 0) << "floored";
    EXPECT_EQ(user()->getTotalTrophy(), 9);
    EXPECT_EQ(user()->getSpinLeft(), 0);
    EXPECT_EQ(user()->getNextSpinTime(), kNow + 600);
    EXPECT_NE(storedText("UserDefault.xml").find("<NumCoins>250</NumCoins>"), std::string::npos) << "flushed";

    // Neither an array nor a null document is applied; both return false, the latter even with a
    // second argument given.
    EXPECT_FALSE(user()->overwriteGameData(Json("[1,2]"), nullptr)) << "not an object";
    EXPECT_FALSE(user()->overwriteGameData(nullptr, "rating"));
}

TEST_F(UserSyncTest, BoostArraysOfEightOnly) {
    user()->setBoostCount(kMagicBoostBomb, 3);
    user()->setBoostCount(kMagicBoostCoin, 1);
    // The position in the array selects the boost: the 6 at index 5 is the bomb, the 2 at index 7
    // the free daub. Counts are replaced and not added to, so the total is 1 + 6 + 2 = 9 and
    // nothing of the earlier 3 + 1 remains.
    user()->overwriteGameData(Json(R"({"boost":[0,1,0,0,0,6,0,2]})"), nullptr);
    EXPECT_EQ(user()->getBoostCount(kMagicBoostBomb), 6);
    EXPECT_EQ(user()->getBoostCount(kMagicBoostFreeDaub), 2);
    EXPECT_EQ(user()->getTotalBoostCount(), 9);
    // A wrong length does not leave the counts alone. It clears them, so the seven 1s are not used
    // even for the first seven kinds.
    user()->overwriteGameData(Json(R"({"boost":[1,1,1,1,1,1,1]})"), nullptr);
    for (int kind = 0; kind < 8; ++kind)
        EXPECT_EQ(user()->getBoostCount(static_cast<_MagicBoostID>(kind)), 0) << "7 elements: all eight 0";
    EXPECT_EQ(user()->getTotalBoostCount(), 0);
}

TEST_F(UserSyncTest, ReferralsOfABrandNewPlayerCountNoInvitationTask) {
    GameConfigs::getInstance()->dailychallengeEnabled = true;
    GameConfigs::getInstance()->dailychallengeLevel = 1;
    // Task 0 is the invitation task with a target of 5. The end time is 48800 seconds after kNow,
    // so the challenge is still running during the test.
    DailyChallengeInfo* challenge = DailyChallengeWebController::parseDailyChallenge(
        Json(R"({"endtime":1709300000,"tasks":[{"id":0,"target":5,"count":0}]})"));
    ASSERT_NE(challenge, nullptr);
    user()->setDailyChallenge(challenge);
    auto* task = dynamic_cast<DailyChallengeTask*>(challenge->tasks->objectForKey(0));
    ASSERT_NE(task, nullptr);

    user()->setLevel(1);
    // The joined count is taken over in any case; being brand new only keeps those referrals out
    // of the task.
    user()->overwriteGameData(Json(R"({"level":1,"referralcount":2})"), nullptr);
    EXPECT_EQ(user()->getNumFriendsJoined(), 2);
    EXPECT_EQ(task->getCurrCount(), 0) << "level 1 with no experience is brand new";

    // The joined count already stands at 2, so it is first brought back to 0. The next reply is
    // then a rise of two, which the task counts because level 2 is no longer brand new.
    user()->overwriteGameData(Json(R"({"level":2,"referralcount":0})"), nullptr);
    user()->overwriteGameData(Json(R"({"level":2,"referralcount":2})"), nullptr);
    EXPECT_EQ(task->getCurrCount(), 2);
}

// --- The synchronisation reply

TEST_F(UserSyncTest, SyncReplyMarksTheDataReadyForItsOwnKeysOnly) {
    // Runs replies through one player in turn, so each later check relies on what the earlier
    // replies left. ready.count shows which keys made the data ready, and the stored text shows
    // whether that reply was flushed.
    Listener ready("BingoNotification_DataReady");
    user()->userInfoSyncWithServer(
        Json(R"({"superbonus":{"showpromo":true,"endtime":1709300000,"claimtime":1709200000,"diamond":25}})"));
    EXPECT_TRUE(user()->getSuperDailyBonusShowPromo());
    EXPECT_EQ(user()->superDailyBonus.diamondAmount, 25);
    EXPECT_EQ(user()->superDailyBonus.endTime, 1709300000);
    EXPECT_EQ(ready.count, 0) << "the super daily bonus alone";
    EXPECT_EQ(storedText("UserDefault.xml").find("SuperBonus_Amount"), std::string::npos) << "not flushed";

    // A bonus without diamonds leaves the stored one.
    user()->parseSuperDailyBonus(Json(R"({"endtime":5,"diamond":0})"));
    EXPECT_EQ(user()->superDailyBonus.endTime, 1709300000);
    EXPECT_FALSE(user()->getSuperDailyBonusShowPromo());

    // One reply with many keys posts a single notification. Flags need a JSON true, so
    // "purchase":1 counts as false. The ad settings are split: "enable" goes to the player and the
    // frequency to AdManager. The flush also writes the super bonus left pending by the first
    // reply.
    user()->userInfoSyncWithServer(Json(R"({"fb_id":"123456","purchase":1,"boostunlock":true,"notification":false,
        "platformplayer_id":"g-7","boostpromo":{"boostpack":"packB"},"adsettings":{"enable":true,"daily_frequency":4}})"));
    EXPECT_EQ(ready.count, 1);
    EXPECT_EQ(user()->getFacebookID(), "123456");
    EXPECT_FALSE(user()->getHasPurchased()) << "only the literal true";
    EXPECT_TRUE(user()->getIsBoostUnlock());
    EXPECT_FALSE(user()->getPushNotification());
    EXPECT_EQ(user()->getPlatformPlayerID(), "g-7");
    EXPECT_EQ(user()->getBoostPromoPack(), "packB");
    EXPECT_TRUE(user()->getAdEnabled());
    EXPECT_EQ(AdManager::getInstance()->getDailyFrequency(), 4);
    EXPECT_TRUE(user()->getHasPurchaseSync()) << "data ready marks the purchase sync";
    EXPECT_NE(storedText("UserDefault.xml").find("SuperBonus_Amount"), std::string::npos) << "flushed now";

    user()->userInfoSyncWithServer(Json(R"({"fb_id":12})"));
    EXPECT_EQ(ready.count, 1) << "a number is no Facebook id";
    // A daily challenge by itself is taken over but does not make the data ready, so the count
    // stays 1. "claimed":1 is a number and reads as false.
    user()->userInfoSyncWithServer(Json(R"({"dailychallenge":{"endtime":1709300000,"claimed":1}})"));
    ASSERT_NE(user()->getDailyChallenge(), nullptr);
    EXPECT_FALSE(user()->getDailyChallenge()->getClaimed());
    EXPECT_EQ(ready.count, 1);
}

TEST_F(UserSyncTest, LoginBonusNeedsAllThreeIntegers) {
    // The interval is text here, so the whole reply is refused. The values are checked before one
    // is stored, which is why the bonus is still 0 and not 50.
    EXPECT_FALSE(user()->updateLoginBonus(Json(R"({"bonus":50,"collection":5,"interval":"3600"})")));
    EXPECT_EQ(user()->getBonusAmount(), 0);
    EXPECT_FALSE(user()->updateLoginBonus(Json(R"({"bonus":50,"interval":3600})")));
    EXPECT_FALSE(user()->updateLoginBonus(nullptr));
    // A negative collection is still an integer, so the reply is accepted and the setter floors
    // the amount at 0. The claim time is 1709251200 + 3600 = 1709254800.
    EXPECT_TRUE(user()->updateLoginBonus(Json(R"({"bonus":50,"collection":-5,"interval":3600})")));
    EXPECT_EQ(user()->getBonusAmount(), 50);
    EXPECT_EQ(user()->getCollectionBonus(), 0);
    EXPECT_EQ(user()->getBonusNextClaimTime(), kNow + 3600);
    EXPECT_NE(storedText("UserDefault.xml").find("<BonusAmount>50</BonusAmount>"), std::string::npos);
}

TEST_F(UserSyncTest, CollectionsFromTheReplyReplaceEveryRoomsCounters) {
    // Ids and lobby positions agree in this setup, so room 2 below means the same in the reply, in
    // the getters and in the key prefix Room2_.
    storeRooms(room("a", 1, 1) + room("b", 2, 2));
    user()->setCollectionCount(1, 4);
    user()->setCollection(1, 3, 9);
    // Room 1 is not in the reply, so its 4 and 9 fall to 0. The count of room 2 is the reply's
    // "total" of 3 and not a sum of its items, which would be at least 5 + 1. The keys "12" and
    // "x" must not disturb the items next to them.
    CollectionManager::getInstance()->updateAllCollections(
        Json(R"([{"roomid":2,"total":3,"items":{"0":{"c":5},"11":{"c":1},"12":{"c":7},"x":{"c":2}}}])"));
    EXPECT_EQ(user()->getCollectionCount(1), 0);
    EXPECT_EQ(user()->getCollection(1, 3), 0);
    EXPECT_EQ(user()->getCollectionCount(2), 3);
    EXPECT_EQ(user()->getCollection(2, 0), 5);
    EXPECT_EQ(user()->getCollection(2, 11), 1);
    EXPECT_NE(storedText("UserDefault.xml").find("<Room2_collection_0>5</Room2_collection_0>"), std::string::npos);
    CollectionManager::getInstance()->updateAllCollections(Json(R"({"roomid":2})"));
    EXPECT_EQ(user()->getCollectionCount(2), 3) << "not an array: nothing";
}

// --- Account switch and logout

TEST_F(UserSyncTest, SwitchUser) {
    Listener login("BingoNotification_UserLogin");
    // A null account and one with id 0 are both ignored: no login is posted and the id stays 0.
    user()->switchUser(nullptr);
    user()->switchUser(account(0, "p", "n", 1));
    EXPECT_EQ(user()->getID(), 0u);

    // The reply's one name fills both the nickname and the display name. The network client's
    // login data follows in the same call, with the account id and the device number as text.
    user()->switchUser(account(101, "pass-101", "Ann", 4));
    EXPECT_EQ(login.count, 1) << "0 to an account";
    EXPECT_EQ(user()->getID(), 101u);
    EXPECT_EQ(user()->getNickName(), "Ann");
    EXPECT_EQ(user()->getDisplayName(), "Ann");
    EXPECT_EQ(user()->getPassCode(), "pass-101");
    EXPECT_EQ(user()->getDeviceID(), 4);
    EXPECT_EQ(user()->getDateCreated(), 1600000000);
    EXPECT_EQ(user()->getPrevID(), 0u);
    const auto& logindata = NetworkLogic::getInstance()->getClient().getLoginData();
    EXPECT_EQ(logindata.getLoginUser(), ExitGames::Common::JString("101"));
    EXPECT_EQ(logindata.getLoginPassword(), ExitGames::Common::JString("pass-101"));
    EXPECT_EQ(logindata.getDeviceID(), ExitGames::Common::JString("4"));

    // The same id still takes over the new pass and name. That is why the first row of the table
    // below expects "Ann B" as the previous nickname.
    user()->switchUser(account(101, "pass-101b", "Ann B", 4));
    EXPECT_EQ(login.count, 1) << "the same id posts nothing";
    EXPECT_EQ(user()->getPrevID(), 0u) << "and keeps the previous-account fields";

    // The outgoing account's Facebook id from its Graph picture address.
    struct {
        const char* thumbnail;
        const char* prevFacebookID;
    } cases[] = {
        {"https://graph.facebook.com/4455667788/picture?type=large", "4455667788"},
        {"https://graph.facebook.com/4455667788", ""},
        {"http://example.com/picture/graph.facebook.com/99", "99"},
    };
    uint64_t next = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thumbnail);
        // Both values are set again for each row because every switch clears them, as the last two
        // checks of the loop confirm.
        user()->setThumbnailUrl(c.thumbnail);
        user()->setCrossAppInstalled(true);
        // Read before the switch, since afterwards it is the previous id. The rows go 101 to 200,
        // 200 to 201 and 201 to 202, so only the first leaves an account named other than "Bo".
        uint64_t old = user()->getID();
        user()->switchUser(account(next++, "p", "Bo", 4));
        EXPECT_EQ(user()->getPrevID(), old);
        EXPECT_EQ(user()->getPrevNickName(), old == 101u ? "Ann B" : "Bo");
        EXPECT_EQ(user()->getPrevFacebookID(), c.prevFacebookID);
        EXPECT_FALSE(user()->getCrossAppInstalled());
        EXPECT_EQ(user()->getThumbnailUrl(), "");
    }
}

TEST_F(UserSyncTest, LogoutThenAnotherAccountInheritsNothingOfTheOld) {
    user()->switchUser(account(101, "pass-101", "Ann", 4));
    // Fills each of the three friend lists, the Facebook id and the game data, so that the empty
    // results after the logout mean something was removed. The ASSERT below makes sure that the
    // invited list really got its entry.
    user()->userInfoSyncWithServer(Json(R"({"fb_id":"5566778899","invited":[{"name":"A","date":"2020-01-02 03:04:05"}],
        "giftsent":[{"name":"G","date":1578009600}],"giftrequestsent":[{"name":"R","fb_id":"77","date":1578009600}],
        "gamedata":{"level":7,"coin":500}})"));
    user()->setPush_DeviceToken("token");
    ASSERT_EQ(user()->getFacebookInvitedList()->count(), 1u);
    // One line in the tab-separated cookie file format. The stream is a temporary and closes at
    // the end of the statement, so the text is on disk before logoutUser runs.
    std::ofstream(engine::HttpClient::cookieFilePath()) << "bingo.example\tFALSE\t/\tTRUE\t0\tsession\tabc\n";

    user()->logoutUser();
    EXPECT_EQ(user()->getID(), 0u);
    EXPECT_EQ(user()->getPrevID(), 101u);
    EXPECT_EQ(user()->getNickName(), "");
    EXPECT_EQ(user()->getPassCode(), "");
    EXPECT_EQ(user()->getDeviceID(), 0);
    EXPECT_EQ(user()->getPush_DeviceToken(), "");
    EXPECT_EQ(user()->getFacebookID(), "") << "the Facebook id goes with the account";
    EXPECT_EQ(user()->getFacebookInvitedList()->count(), 0u);
    EXPECT_EQ(user()->getFacebookGiftSentList()->count(), 0u);
    EXPECT_EQ(user()->getFacebookGiftRequestSentList()->count(), 0u);
    EXPECT_EQ(user()->getLevel(), 7) << "the level stays";
    EXPECT_EQ(user()->getCoins(), 500) << "the currencies stay";
    EXPECT_EQ(storedText("cookiejar.txt"), "") << "cookies cleared";
    // The client's login data is reset as well, or the next connection would still sign in as 101.
    // The device number becomes the text "0" and not an empty string.
    const auto& logindata = NetworkLogic::getInstance()->getClient().getLoginData();
    EXPECT_EQ(logindata.getLoginUser(), ExitGames::Common::JString(""));
    EXPECT_EQ(logindata.getDeviceID(), ExitGames::Common::JString("0"));

    user()->switchUser(account(202, "pass-202", "Bo", 6));
    // The checks so far could be met by clearing memory alone. After the restart the lists are
    // read from storage, so anything the logout had left there would show up under account 202.
    restart();
    EXPECT_EQ(user()->getID(), 202u);
    EXPECT_EQ(user()->getFacebookID(), "");
    EXPECT_EQ(user()->getFacebookInvitedList()->count(), 0u) << "nothing stored of the old lists";
    EXPECT_EQ(user()->getFacebookGiftSentList()->count(), 0u);
    EXPECT_EQ(user()->getFacebookGiftRequestSentList()->count(), 0u);
    EXPECT_EQ(user()->getPassCode(), "pass-202");
}

// --- Friend lists

TEST_F(UserSyncTest, InvitedListNumbersTheFriendsWithAValidDate) {
    // A stored entry is name^seconds^index, joined by semicolons, and dates are read as UTC: 2
    // January 2020 at 03:04:05 is 1577934245. 30 February does not exist, so B is dropped without
    // using a number and C gets index 1.
    user()->setFacebookInvitedList(Json(R"([{"name":"A","date":"2020-01-02 03:04:05"},
        {"name":"B","date":"2020-02-30 00:00:00"},{"name":"C","date":"2020-01-03 00:00:00"}])"));
    EXPECT_EQ(data()->getStringForKey("FBInvitedList"), "A^1577934245^0;C^1578009600^1");
    auto* c = dynamic_cast<FBInviteInfo*>(user()->getFacebookInvitedList()->objectForKey("C"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->inviteTime, 1578009600);
    EXPECT_EQ(c->index, 1);
    EXPECT_EQ(user()->getFacebookInvitedList()->objectForKey("B"), nullptr);
    EXPECT_NE(storedText("UserDefault.xml").find("A^1577934245^0;C^1578009600^1"), std::string::npos) << "flushed";

    // A nameless first element uses index 0.
    user()->setFacebookInvitedList(Json(R"([{"date":"2020-01-02 03:04:05"},
        {"name":"B","date":"bad"},{"name":"C","date":"2020-01-03 00:00:00"}])"));
    EXPECT_EQ(data()->getStringForKey("FBInvitedList"), "C^1578009600^1");

    // A number date stops the update: the stored list is left, this run keeps what it read.
    user()->setFacebookInvitedList(Json(R"([{"name":"D","date":"2021-01-01 00:00:00"},{"name":"E","date":1}])"));
    EXPECT_EQ(data()->getStringForKey("FBInvitedList"), "C^1578009600^1");
    EXPECT_NE(user()->getFacebookInvitedList()->objectForKey("D"), nullptr);
    user()->setFacebookInvitedList(nullptr);
    EXPECT_NE(user()->getFacebookInvitedList()->objectForKey("D"), nullptr) << "null: nothing";
}

TEST_F(UserSyncTest, StoredListsDropTheirBadPieces) {
    data()->setStringForKey("FBInvitedList", "A^100^0;;B^200;C^0^1;^5^2;D^4102444800000^3^extra;E^x^1;");
    data()->setStringForKey("FBGiftSentList", "G^300;H^0;I;J^-4;K^400^9");
    // Asked for only after the strings are stored, so the player reads them through the list
    // parsers.
    User* player = user();
    engine::Dictionary* invited = player->getFacebookInvitedList();
    EXPECT_EQ(invited->count(), 2u);
    auto* a = dynamic_cast<FBInviteInfo*>(invited->objectForKey("A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->inviteTime, 100);
    auto* d = dynamic_cast<FBInviteInfo*>(invited->objectForKey("D"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->inviteTime, 4102444800000) << "times past 32 bits read back whole";
    EXPECT_EQ(d->index, 3);
    // The pointer stays the same between calls, so the stored text is not parsed anew for each
    // one.
    EXPECT_EQ(player->getFacebookInvitedList(), invited) << "the same dictionary every time";

    engine::Dictionary* gifts = player->getFacebookGiftSentList();
    EXPECT_EQ(gifts->count(), 2u);
    // Gift lists keep the time as a String, while the invited list holds FBInviteInfo objects, so
    // a cast to the wrong type gives null here.
    auto* k = dynamic_cast<engine::String*>(gifts->objectForKey("K"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->getString(), "400");
}

TEST_F(UserSyncTest, GiftListsStoreTheirDates) {
    // The element without a name is skipped and the rest still counts. G's time needs more than 32
    // bits and has to come through whole.
    user()->setFacebookGiftSentList(Json(R"([{"name":"G","date":4102444800000},{"date":5},{"name":"H","date":300}])"));
    EXPECT_EQ(data()->getStringForKey("FBGiftSentList"), "G^4102444800000;H^300");
    // X is valid, but the zero date behind it ends the update before the string is written, so the
    // earlier list stays stored.
    user()->setFacebookGiftSentList(Json(R"([{"name":"X","date":7},{"name":"Y","date":0}])"));
    EXPECT_EQ(data()->getStringForKey("FBGiftSentList"), "G^4102444800000;H^300") << "a zero date stops it";

    // This parser drops bad elements one by one and goes on: S because its Facebook id is a
    // number, T because its date is 0. U comes after both and is still kept, which leaves two.
    engine::Array* requests = SocialWebController::getGiftRequestSentList(
        Json(R"({"giftrequestsent":[{"name":"R","fb_id":"77","date":1578009600},{"name":"S","fb_id":7,"date":5},
        {"name":"T","fb_id":"88","date":0},{"name":"U","fb_id":"99","date":12}]})"));
    ASSERT_NE(requests, nullptr);
    ASSERT_EQ(requests->count(), 2u);
    user()->setFacebookGiftRequestSentList(requests);
    EXPECT_EQ(data()->getStringForKey("FBGiftRequestSentList"), "R^1578009600;U^12");
    auto* r = dynamic_cast<engine::String*>(user()->getFacebookGiftRequestSentList()->objectForKey("R"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getString(), "1578009600");
    // An empty or absent list gives null and not an empty array, so callers must check before they
    // count.
    EXPECT_EQ(SocialWebController::getGiftRequestSentList(Json(R"({"giftrequestsent":[]})")), nullptr);
    EXPECT_EQ(SocialWebController::getGiftRequestSentList(Json(R"({})")), nullptr);
}

TEST_F(UserSyncTest, ProfilePictureAddress) {
    // One base ends in a slash and the other does not, matching how each address is put together
    // below.
    kFacebookGraphPictureBase.set("https://graph.example/");
    kBackendPictureBase.set("http://pictures.example");
    // The length of the id decides: ten digits go to the backend's picture address, eleven to the
    // Graph one, and without an id the address is that of the stock avatar.
    user()->setFacebookID("1234567890");
    EXPECT_EQ(user()->getProfilePicURL(), "http://pictures.example/user/facebookprofilepic/fbid/1234567890");
    user()->setFacebookID("12345678901");
    EXPECT_EQ(user()->getProfilePicURL(), "https://graph.example/12345678901/picture");
    user()->setFacebookID("");
    std::string avatar = user()->getProfilePicURL();
    EXPECT_EQ(avatar, std::string(GameConfigs::getInstance()->getWebImagePath()) + "misc/avatar.jpg");
    // The bases outlive this test, so they are put back. The checks above are EXPECTs, so a
    // failure does not skip this.
    kFacebookGraphPictureBase.reset();
    kBackendPictureBase.reset();
}

// --- A/B tests

TEST_F(UserSyncTest, ABTestsOfTheFirstLoginGovern) {
    ABTest* tests = ABTest::getInstance();
    // "abtests" must be an array. An object in its place, or no such key, adds no test, and an
    // unknown test id answers with group 0.
    tests->parseABTestSettings(Json(R"({"abtests":{"id":1}})"));
    tests->parseABTestSettings(Json(R"({})"));
    EXPECT_TRUE(tests->tests().empty());
    EXPECT_FALSE(tests->isTestNewBoostProbability());
    EXPECT_EQ(tests->getGroupID(1), 0);

    // Group 0 drops test 3 and the missing "cd_value" drops test 4, so three remain. Test 5 is
    // kept but has no flags, since 1 and "true" are not the JSON true. The game config thus falls
    // to test 1, the first with that flag, and the room config to test 6, because test 1 lacks it.
    tests->parseABTestSettings(Json(R"({"abtests":[
        {"id":3,"group":0,"cd_idx":2,"cd_value":"skip-group"},
        {"id":4,"group":1,"cd_idx":2},
        {"id":5,"group":2,"cd_idx":2,"cd_value":"flags","gameconfig":1,"roomconfig":"true"},
        {"id":1,"group":7,"cd_idx":3,"cd_value":"first","gameconfig":true,"testroom":true},
        {"id":6,"group":8,"cd_idx":3,"cd_value":"second","gameconfig":true,"roomconfig":true}]})"));
    EXPECT_EQ(tests->tests().size(), 3u);
    EXPECT_FALSE(tests->isTestActive(3));
    EXPECT_FALSE(tests->isTestActive(4));
    ABTest::TestInfo info;
    // info is filled by each lookup and used again for the next. The ASSERTs keep a failed lookup
    // from being judged by the values of the one before.
    ASSERT_TRUE(tests->getTest_ForGameConfigUpdate(info));
    EXPECT_EQ(info.testID, 1) << "the first with the flag";
    ASSERT_TRUE(tests->getTest_ForRoomConfigUpdate(info));
    EXPECT_EQ(info.testID, 6) << "a string \"true\" is no flag";
    ASSERT_TRUE(tests->getTest_ForTestRoomSettings(info));
    EXPECT_EQ(info.groupID, 7);
    EXPECT_TRUE(tests->isTestNewBoostProbability());
    EXPECT_EQ(AdManager::getInstance()->getSegmentABTestGroup(), "second");

    // A second login in the run adds its tests behind the first one's.
    tests->parseABTestSettings(
        Json(R"({"abtests":[{"id":1,"group":9,"cd_idx":3,"cd_value":"later","gameconfig":true}]})"));
    EXPECT_EQ(tests->getGroupID(1), 7);
    ASSERT_TRUE(tests->getTest_ForGameConfigUpdate(info));
    EXPECT_EQ(info.groupID, 7);
    EXPECT_EQ(AdManager::getInstance()->getSegmentABTestGroup(), "later") << "the segment follows the last reply";
}

// --- The daily-challenge parser

TEST_F(UserSyncTest, DailyChallengeReplies) {
    EXPECT_EQ(DailyChallengeWebController::parseDailyChallenge(nullptr), nullptr);
    // The end time is what makes a reply a challenge: without it the result is null, while an end
    // time with empty or absent lists is enough.
    EXPECT_EQ(DailyChallengeWebController::parseDailyChallenge(Json(R"({"claimed":true})")), nullptr);
    // A reward's key is its type and the value its amount, so "2":50 is 50 of type 2. Tasks are
    // kept by kind: the finished 3 of 3 for kind 1 is replaced by the later 1 of 4, so no task
    // counts as completed. The text "x" among the tasks is skipped.
    DailyChallengeInfo* info = DailyChallengeWebController::parseDailyChallenge(
        Json(R"({"endtime":4102444800000,"claimed":true,"completed":1,"rewards":{"2":50,"13":1},
        "tasks":[{"id":1,"target":3,"count":3},{"id":12,"target":1,"count":0},"x",{"id":1,"target":4,"count":1}]})"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getEndTime(), 4102444800000);
    EXPECT_TRUE(info->getClaimed());
    EXPECT_FALSE(info->getCompleted());
    ASSERT_NE(info->rewards, nullptr);
    ASSERT_EQ(info->rewards->count(), 2u);
    auto* first = dynamic_cast<DailyChallengeInfo::Reward*>(info->rewards->objectAtIndex(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->rewardType, 2);
    EXPECT_EQ(first->amount, 50);
    EXPECT_EQ(info->getNumTasks(), 1) << "kind 12 dropped, the later kind 1 replaces the earlier";
    EXPECT_EQ(info->getNumTaskCompleted(), 0);

    // Empty containers leave both members null and not empty, so code that walks them has to check
    // first. getNumTasks does so and answers 0.
    DailyChallengeInfo* bare =
        DailyChallengeWebController::parseDailyChallenge(Json(R"({"endtime":1,"rewards":{},"tasks":[]})"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->rewards, nullptr);
    EXPECT_EQ(bare->tasks, nullptr);
    EXPECT_EQ(bare->getNumTasks(), 0);

    // The arguments are the kind, the target and the current count. A kind outside the known ones
    // gives null, the reason why kind 12 vanished from the reply above.
    DailyChallengeTask* invite = DailyChallengeTask::create(0, 5, 0);
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(invite->getTitle(), "Invite Friend to Install Game!");
    EXPECT_EQ(invite->getCountLabel(), "Install");
    EXPECT_EQ(DailyChallengeTask::create(12, 1, 0), nullptr);
    // A count of 4 has passed a target of 0, so comparing the two alone would call the task
    // complete.
    EXPECT_FALSE(DailyChallengeTask::create(1, 0, 4)->getIsCompleted()) << "target 0 is never complete";
}

}  // namespace
