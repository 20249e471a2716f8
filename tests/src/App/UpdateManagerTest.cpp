// The update manager: the start-up information request and its reply (the update prompt now or
// once the lobby has loaded, a required update, the synchronisation, the transport key, the
// announced versions), the three downloads with their A/B variants and notices, and what a
// download applies.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "App/LoginManager.h"
#include "App/UpdateManager.h"
#include "Data/GameConfigs.h"
#include "Data/LevelsData.h"
#include "Data/RoomsData.h"
#include "Data/UserData.h"
#include "Lobby/LobbyScene.h"
#include "LoginTestSupport.h"
#include "Platform/AppStoreInterface.h"
#include "Shop/AppRatingManager.h"
#include "Shop/PurchaseManager.h"
#include "Shop/testing/PurchaseManagerTesting.h"
#include "engine/Array.h"
#include "engine/NotificationCenter.h"
#include "engine/Values.h"
#include "testsupport/ShippedFiles.h"

namespace logintest {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using testsupport::shippedDataFileWithVersion;

// The "BingoNotification_ConfigUpdate" objects heard, in order.
class ConfigUpdates : public engine::Object {
public:
    // Registration lasts as long as the object, so a test that declares one at its start hears
    // every later post of this name.
    ConfigUpdates() {
        engine::NotificationCenter::getInstance()->addObserver(
            this, static_cast<engine::NotificationHandler>(&ConfigUpdates::onUpdate), "BingoNotification_ConfigUpdate",
            nullptr);
    }
    // The test keeps this object on the stack, so it has to leave the center before it dies; a
    // later post would otherwise reach a dead observer.
    ~ConfigUpdates() override { engine::NotificationCenter::getInstance()->removeAllObservers(this); }
    void onUpdate(engine::Object* object) {
        auto* value = dynamic_cast<engine::Integer*>(object);
        // Anything other than an Integer, null included, is recorded as -1, which cannot be
        // mistaken for the 0 and 1 the tests expect.
        heard.push_back(value ? value->getValue() : -1);
    }
    std::vector<int> heard;
};

// A store whose price queries are counted.
class CountingStore : public AppStoreInterface {
public:
    // The count lives in the fixture, because the store itself is handed over to the purchase
    // manager and the test keeps no pointer to it.
    explicit CountingStore(int* queries) : queries_(queries) {}
    // The callback is dropped, so a query stays open until the test ends it by calling
    // queryStoreItemsCompleted itself.
    void queryItems(engine::Array* skus, QueryCallback) override {
        ++*queries_;
        lastCount = skus ? skus->count() : 0;
    }
    void purchaseItem(AppStoreItem*, PurchaseCallback, const char*) override {}
    void trackPurchaseItem(PurchasedItem*) override {}
    unsigned lastCount = 0;

private:
    int* queries_;
};

class UpdateManagerTest : public LoginTestBase {
protected:
    void SetUp() override {
        LoginTestBase::SetUp();
        // The data files as a first start makes them from the shipped copies.
        GameConfigs::getInstance();
        LevelsData::getInstance();
        RoomsData::getInstance();
        updates = UpdateManager::getInstance();
        // Replaces the store, so that asking for prices only raises priceQueries.
        PurchaseManagerTesting::setStore(PurchaseManager::getInstance(),
                                         std::make_unique<CountingStore>(&priceQueries));
    }
    // Wraps raw JSON members in a reply with the accepted status 0: info of "id":5 gives
    // {"status":0,"response":{"id":5}}. The members need commas between them and none after the
    // last.
    static std::string info(const std::string& keys) { return R"({"status":0,"response":{)" + keys + "}}"; }
    // A missing request turns into "(none)", so the test fails with a readable mismatch instead of
    // dereferencing null.
    std::string urlOf(engine::HttpRequest* request) const { return request ? request->getUrl() : "(none)"; }
    // The tag alone is not enough, as the notice also has to be on screen.
    bool noticeShowing(long tag) const {
        return HudLabel::isGlobalLabelShowing() && HudLabel::getGlobalLabelTag() == tag;
    }
    // Reads the file itself, so it shows what was really written and not just the value held in
    // memory.
    std::string settingsFile() const { return dir.read("UserDefault.xml"); }

    UpdateManager* updates = nullptr;
    int priceQueries = 0;
};

// --- The request

TEST_F(UpdateManagerTest, TheStartUpRequestAsksWhatTheSyncAndThePurchasesNeed) {
    User::getCurrentUser()->setDeviceID(4);
    struct Row {
        bool sync;
        bool purchaseSynced;
        const char* query;
    } rows[] = {
        {true, false, "?sync=1&device=4&purchasesync=1"},
        {true, true, "?sync=1&device=4"},
        {false, false, "?sync=0&device=4"},
    };
    // "purchasesync=1" needs both a synchronisation and purchases that are not yet synced. The
    // last row has unsynced purchases too, but without a synchronisation the parameter stays away.
    for (const Row& row : rows) {
        User::getCurrentUser()->setHasPurchaseSync(row.purchaseSynced);
        updates->requestUpdateInfo(row.sync);
        EXPECT_EQ(lastRequest(), std::string("GET https://backend.test/info/mobilestart") + row.query + " ");
        // The information request has an empty tag, while the three downloads carry "1", "2" and
        // "3".
        EXPECT_STREQ(sent.back()->getTag(), "");
    }
    EXPECT_TRUE(noticeShowing(updates->getNoticeTag()));
    EXPECT_EQ(HudLabel::getGlobalLabelString(), "Connecting∙∙∙");
    EXPECT_EQ(HudLabel::sharedLabel()->getZOrderShown(), 50);

    // A long host still gives the whole URL.
    kWebServerHost.set(std::string(300, 'h') + ".test");
    // The 300-character host alone is longer than a 256-character buffer, so a URL built in one
    // would lose its path and query.
    updates->requestUpdateInfo(false);
    EXPECT_EQ(std::string(sent.back()->getUrl()),
              "https://" + std::string(300, 'h') + ".test" + "/info/mobilestart?sync=0&device=4");
    reply(200, info(R"("network_tcp":false)"));
    // The notice is checked half a second after the reply, which leaves time for it to disappear.
    advance(0.5);
    EXPECT_FALSE(HudLabel::isGlobalLabelShowing());
}

// --- The reply

TEST_F(UpdateManagerTest, AnAnnouncedUpdateIsPromptedOverTheLobbyOrOnceItHasLoaded) {
    updates->requestUpdateInfo(false);
    reply(200, info(R"("update":true,"update_url":"https://store.test/bingo","update_msg":"Get 2.0!",)"
                    R"("appversion":"2.0")"));
    // No lobby exists yet, so the announcement is kept: the flag, the URL, the text and the
    // version wait in the manager.
    EXPECT_TRUE(updates->isUpdatePromptPending());
    EXPECT_EQ(updates->getUpdateURL(), "https://store.test/bingo");
    EXPECT_EQ(updates->getLatestAppVersion(), "2.0");

    // The lobby shows it when its document has loaded.
    engine::Scene* lobbyScene = LobbyScene::loadScene(false, -1);
    LobbyScene* lobby = LobbyScene::sharedScene();
    ASSERT_NE(lobby, nullptr);
    // Loading the lobby has already taken the pending prompt, before the scene is made the running
    // one below.
    EXPECT_FALSE(updates->isUpdatePromptPending());
    UpdatePopUp* prompt = nullptr;
    // Picks the prompt out of the lobby's other children by its type; if there were several, the
    // last would win.
    for (engine::Object* child : *lobby->getChildren())
        if (auto* popUp = dynamic_cast<UpdatePopUp*>(child)) prompt = popUp;
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getMessage(), "Get 2.0!");
    EXPECT_EQ(prompt->getButtonTitle(), "ok");
    EXPECT_EQ(prompt->getZOrder(), 151);
    // A close button with a real size marks an optional update. A required one gives it the size 0
    // by 0.
    EXPECT_NE(prompt->getCloseButton()->getSize(), engine::Size(0, 0));
    // Makes the loaded lobby the running scene, so that the next reply finds it up.
    engine::Director::getInstance()->replaceScene(lobbyScene);
    runFrames(1);

    // With the lobby up, the next announcement shows at once, with the default text.
    updates->requestUpdateInfo(true);
    // This reply has no "update_msg", so the prompt repeats the text stored from the first reply.
    reply(200, info(R"("update":true,"update_req":false)"));
    EXPECT_FALSE(updates->isUpdatePromptPending());
    int prompts = 0;
    std::string text;
    for (engine::Object* child : *lobby->getChildren()) {
        if (auto* popUp = dynamic_cast<UpdatePopUp*>(child)) {
            ++prompts;
            text = popUp->getMessage();
        }
    }
    // The first prompt was never closed, so it is still a child of the lobby next to the new one.
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(text, "Get 2.0!") << "the kept message";
}

// The reply also holds coins for the right player, a transport change and versions far above the
// present ones. Each would have a visible effect if it were handled, so the unchanged values prove
// that a required update ends the handling early.
TEST_F(UpdateManagerTest, ARequiredUpdateStopsTheRestAndHasNoCloseButton) {
    storeAccount(5, "stored", 3);
    // Starts as true, so that the reply's false would be noticed if it were applied.
    UserData::getInstance()->setBoolForKey("Network_Protocol_TCP", true);
    updates->requestUpdateInfo(true);
    reply(200, info(R"("update":true,"update_req":true,"update_url":"https://store.test/bingo","id":5,)"
                    R"("gamedata":{"coin":999},"network_tcp":false,"gameconfigs":99,"levelconfigs":99)"));
    EXPECT_EQ(User::getCurrentUser()->getCoins(), 1000) << "no synchronisation";
    EXPECT_TRUE(UserData::getInstance()->getBoolForKey("Network_Protocol_TCP")) << "no transport change";
    EXPECT_EQ(countTo("/info/gameconfig"), 0u);
    EXPECT_EQ(countTo("/info/levelconfig"), 0u);
    ASSERT_TRUE(updates->isUpdatePromptPending());
    EXPECT_TRUE(updates->isUpdateRequired());

    // Showing the prompt uses up the announcement: the pending and the required flag are both
    // cleared, and the pop-up becomes a child of the given layer.
    updates->showUpdatePrompt(layer);
    EXPECT_FALSE(updates->isUpdatePromptPending());
    EXPECT_FALSE(updates->isUpdateRequired());
    UpdatePopUp* prompt = nullptr;
    for (engine::Object* child : *layer->getChildren())
        if (auto* popUp = dynamic_cast<UpdatePopUp*>(child)) prompt = popUp;
    ASSERT_NE(prompt, nullptr);
    // The reply brought no "update_msg", so the default text is used.
    EXPECT_EQ(prompt->getMessage(), UpdateManager::kDefaultUpdateMessage);
    // A button of size 0 by 0 leaves nothing to tap, so "ok" is the only button the player can
    // use.
    EXPECT_EQ(prompt->getCloseButton()->getSize(), engine::Size(0, 0));
    // Tapping "ok" takes the pop-up off its parent, which may hold the last reference. This one
    // keeps it alive for the getParent check.
    engine::RefPtr<UpdatePopUp> keep(prompt);
    tapButton(prompt->getButton());
    EXPECT_EQ(prompt->getParent(), nullptr) << "\"ok\" closes it (and opens the update URL)";
}

TEST_F(UpdateManagerTest, TheReplySynchronisesThePlayerOfItsId) {
    storeAccount(5, "stored", 3);
    updates->requestUpdateInfo(true);
    reply(200, info(R"("id":6,"gamedata":{"coin":100})"));
    // The reply names player 6 while player 5 is signed in, so the 1000 coins stay. The next reply
    // has the matching id and sets 100.
    EXPECT_EQ(User::getCurrentUser()->getCoins(), 1000) << "another player's data";
    updates->requestUpdateInfo(true);
    reply(200, info(R"("id":5,"gamedata":{"coin":100})"));
    EXPECT_EQ(User::getCurrentUser()->getCoins(), 100);

    // A failed or refused reply changes nothing and only hides the notice.
    updates->requestUpdateInfo(true);
    // Three ways to fail: a status other than 0, an HTTP error around an otherwise good body, and
    // a body that cannot be parsed. The first two offer 300 coins to the right player, so wrongly
    // accepting either would show in the total.
    reply(200, R"({"status":2,"response":{"id":5,"gamedata":{"coin":300}}})");
    updates->requestUpdateInfo(true);
    reply(500, info(R"("id":5,"gamedata":{"coin":300})"));
    updates->requestUpdateInfo(true);
    reply(200, "not json");
    EXPECT_EQ(User::getCurrentUser()->getCoins(), 100);
    EXPECT_EQ(LoginManager::getInstance()->getLoginCallCount(), 0) << "a feature's own request starts no login";
    advance(0.5);
    EXPECT_FALSE(HudLabel::isGlobalLabelShowing());
}

TEST_F(UpdateManagerTest, TheTransportKeyIsWrittenOnlyWhenItChanges) {
    // Only the JSON boolean true counts as true; a missing key and the string "true" both read as
    // false. That is why the last row turns a stored true into false and writes it.
    struct Row {
        const char* name;
        bool stored;
        const char* value;  // the reply's "network_tcp" member, "" for none
        bool after;
        bool written;
    } rows[] = {
        {"absent while false", false, "", false, false},
        {"false while false", false, R"("network_tcp":false,)", false, false},
        {"a string while false", false, R"("network_tcp":"true",)", false, false},
        {"true while false", false, R"("network_tcp":true,)", true, true},
        {"true while true", true, R"("network_tcp":true,)", true, false},
        {"absent while true", true, "", false, true},
    };
    for (const Row& row : rows) {
        UserData* store = UserData::getInstance();
        store->setBoolForKey("Network_Protocol_TCP", row.stored);
        // The starting value has to be on disk before the file is read, or the comparison below
        // would take this write for one made by the reply.
        store->flush();
        const std::string before = settingsFile();
        updates->requestUpdateInfo(false);
        // Each non-empty value ends with a comma, so one more member must follow. Version 0 is
        // below the present one and starts no download.
        reply(200, info(std::string(row.value) + R"("gameconfigs":0)"));
        EXPECT_EQ(UserData::getInstance()->getBoolForKey("Network_Protocol_TCP"), row.after) << row.name;
        EXPECT_EQ(settingsFile() != before, row.written) << row.name;
        if (row.written) {
            EXPECT_TRUE(
                contains(settingsFile(), row.after ? "<Network_Protocol_TCP>true" : "<Network_Protocol_TCP>false"))
                << row.name;
        }
    }
}

TEST_F(UpdateManagerTest, OnlyNewerAnnouncedVersionsAreDownloaded) {
    // The rows below are chosen around these shipped versions, so the test stops here if the files
    // have others.
    ASSERT_FLOAT_EQ(GameConfigs::getInstance()->getCurrentDataFileVersion(), 20.3f);
    ASSERT_FLOAT_EQ(LevelsData::getInstance()->getCurrentDataFileVersion(), 2.2f);
    ASSERT_FLOAT_EQ(RoomsData::getInstance()->getCurrentDataFileVersion(), 8.8f);
    // The "equal" row guards the precision of the comparison. As a float 20.3 is about 20.2999992,
    // slightly below the double 20.3, so comparing the one with the other would start a needless
    // download. Strings, booleans and null do not count as versions.
    struct Row {
        const char* name;
        const char* versions;
        std::vector<std::string> downloads;
    } rows[] = {
        {"equal", R"("gameconfigs":20.3,"levelconfigs":2.2,"roomconfigs":8.8)", {}},
        {"smaller", R"("gameconfigs":20,"levelconfigs":1,"roomconfigs":8.7)", {}},
        {"20.4 against 20.3", R"("gameconfigs":20.4,"levelconfigs":2.2,"roomconfigs":8.8)", {"1 /info/gameconfig"}},
        {"all newer",
         R"("gameconfigs":21,"levelconfigs":2.3,"roomconfigs":9)",
         {"1 /info/gameconfig", "2 /info/levelconfig", "3 /info/roomconfig"}},
        {"not numbers", R"("gameconfigs":"21","levelconfigs":true,"roomconfigs":null)", {}},
    };
    for (const Row& row : rows) {
        // With the list emptied, sent[0] is the information request and everything after it is a
        // download, in the order it was started.
        sent.clear();
        updates->requestUpdateInfo(false);
        reply(200, info(row.versions));
        std::vector<std::string> downloads;
        for (size_t i = 1; i < sent.size(); ++i) {
            const std::string url = sent[i]->getUrl();
            // Joins the tag and the path without the host, for example "1 /info/gameconfig".
            downloads.push_back(std::string(sent[i]->getTag()) + " " + url.substr(url.find("/info/")));
        }
        EXPECT_EQ(downloads, row.downloads) << row.name;
    }
    // Each download has its own notice.
    EXPECT_TRUE(noticeShowing(updates->getNoticeTag() + 1));
    EXPECT_EQ(HudLabel::getGlobalLabelString(), "Loading∙∙∙");
    EXPECT_EQ(HudLabel::getGlobalQueueCount(), 2u);
}

TEST_F(UpdateManagerTest, ALoginsABTestDownloadsTheGroupsVariantsAtOnce) {
    storeAccount(5, "stored", 3);
    LoginManager::getInstance()->login(nullptr, 0, nullptr, false);
    answer("/account/relogin",
           loginReply(5, "stored",
                      R"(,"abtests":[{"id":7,"group":2,"cd_idx":1,"cd_value":"b","gameconfig":true},)"
                      R"({"id":8,"group":3,"cd_idx":2,"cd_value":"c","roomconfig":true}])"));
    // The first test's download must have gone out with its own ids, before the second test
    // replaced them with 8 and 3.
    ASSERT_EQ(countTo("/info/gameconfig/tid/8/gid/3"), 0u);
    EXPECT_EQ(urlOf(lastTo("/info/gameconfig/tid/7/gid/2")), "https://backend.test/info/gameconfig/tid/7/gid/2");
    // The room test's ids are the last ones given: they stay for every later download.
    EXPECT_EQ(urlOf(lastTo("/info/roomconfig/tid/8/gid/3")), "https://backend.test/info/roomconfig/tid/8/gid/3");
    updates->getLatestGameConfigFromServer();
    updates->getLatestLevelConfigFromServer();
    // The game and room downloads share one pair of ids, so the game download now asks for 8 and
    // 3, although its own test gave 7 and 2. The level download has no variant in its URL.
    EXPECT_EQ(urlOf(lastTo("/info/gameconfig/tid/8/gid/3")), "https://backend.test/info/gameconfig/tid/8/gid/3");
    EXPECT_EQ(urlOf(lastTo("/info/levelconfig")), "https://backend.test/info/levelconfig");

    // With a zero id there is no variant.
    updates->updateGameConfigABTestSettings(9, 0);
    // Changing the settings starts the download by itself. The group 0 is enough to drop the whole
    // variant part, even though the test id is 9.
    EXPECT_EQ(urlOf(sent.back().get()), "https://backend.test/info/gameconfig");
}

// --- Downloads

TEST_F(UpdateManagerTest, ADownloadAppliesItsFileAndItsFollowUps) {
    // Listens through the whole test, so the expected list grows with each download: 1 for a file
    // that was applied, 0 for one that was refused.
    ConfigUpdates posted;
    // A failed transfer hides its notice and posts nothing.
    updates->getLatestGameConfigFromServer();
    EXPECT_TRUE(noticeShowing(updates->getNoticeTag() + 1));
    reply(404, "");
    EXPECT_TRUE(posted.heard.empty());
    advance(0.5);
    EXPECT_FALSE(HudLabel::isGlobalLabelShowing());

    // A body that is not a data file keeps the old one and runs no follow-up.
    updates->getLatestGameConfigFromServer();
    // The closing dataRoot tag is missing. Version 21 would be newer, but the body is refused as a
    // whole, and unlike the failed transfer this posts a 0.
    reply(200, "<dataRoot><fileVersion>21</fileVersion>");
    EXPECT_EQ(posted.heard, std::vector<int>{0});
    EXPECT_FLOAT_EQ(GameConfigs::getInstance()->getCurrentDataFileVersion(), 20.3f);
    EXPECT_EQ(priceQueries, 0);

    // A new configuration: the prices are asked again and the rating settings read again.
    updates->getLatestGameConfigFromServer();
    // Takes the shipped file with a raised version and one changed setting, so the new values can
    // only come from this download.
    reply(200, shippedDataFileWithVersion("GameConfigs.xml", "20.3", "20.4", "<RatePrompt2_Day>5</RatePrompt2_Day>",
                                          "<RatePrompt2_Day>9</RatePrompt2_Day>"));
    EXPECT_EQ(posted.heard, (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(GameConfigs::getInstance()->getCurrentDataFileVersion(), 20.4f);
    EXPECT_EQ(priceQueries, 1);
    EXPECT_EQ(AppRatingManager::getInstance()->getDaysUntilPrompt(), 9);
    // Only the day count was changed in the file; the number of uses has to come through the
    // second reading as it was.
    EXPECT_EQ(AppRatingManager::getInstance()->getUsesUntilPrompt(), 20);

    // A new level table: the card limit follows it.
    User* user = User::getCurrentUser();
    // Level 3 is the entry the download changes. The limit must go from 3 to 4 without the level
    // being set again.
    user->setLevel(3);
    ASSERT_EQ(user->getCardLimit(), 3);
    updates->getLatestLevelConfigFromServer();
    reply(200, shippedDataFileWithVersion("LevelData.xml", "2.2", "2.3", "<Level3_cardLimit>3</Level3_cardLimit>",
                                          "<Level3_cardLimit>4</Level3_cardLimit>"));
    EXPECT_EQ(posted.heard, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(user->getCardLimit(), 4);
    updates->getLatestLevelConfigFromServer();
    reply(200, "garbage");
    EXPECT_EQ(posted.heard, (std::vector<int>{0, 1, 1, 0}));
    // The refused body leaves the limit of the last good download, 4, and does not fall back to
    // the shipped 3.
    EXPECT_EQ(user->getCardLimit(), 4);

    // A new room table.
    updates->getLatestRoomConfigFromServer();
    reply(200, shippedDataFileWithVersion("RoomData.xml", "8.8", "8.9"));
    EXPECT_EQ(posted.heard, (std::vector<int>{0, 1, 1, 0, 1}));
    EXPECT_FLOAT_EQ(RoomsData::getInstance()->getCurrentDataFileVersion(), 8.9f);
    advance(0.5);
    EXPECT_FALSE(HudLabel::isGlobalLabelShowing());
}

TEST_F(UpdateManagerTest, PricingAsksForEveryCashSkuOnceAtATime) {
    engine::Array* skus = PurchaseManager::cashSkus();
    std::vector<std::string> texts;
    for (engine::Object* object : *skus) texts.push_back(static_cast<engine::String*>(object)->getString());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "com.quenbrix.bingo.ruby.pile"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "com.quenbrix.bingo.firstpromo1.discount"), texts.end());
    // Compares each pair once, so a SKU listed twice fails the test.
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) EXPECT_NE(texts[i], texts[j]);
    engine::Array* list = GameConfigs::getInstance()->skuList;
    ASSERT_NE(list, nullptr);
    // Every SKU of the configuration must be among those asked for, or it would be left without a
    // price from the store.
    for (engine::Object* object : *list)
        EXPECT_NE(std::find(texts.begin(), texts.end(), static_cast<engine::String*>(object)->getString()),
                  texts.end());

    PurchaseManager* purchases = PurchaseManager::getInstance();
    purchases->initializePricing();
    purchases->initializePricing();
    EXPECT_EQ(priceQueries, 1) << "one query at a time";
    // Ends the open query by hand, as the counting store never answers. A failure without items is
    // enough to allow the next query.
    purchases->queryStoreItemsCompleted(nullptr, 3, "offline");
    purchases->initializePricing();
    EXPECT_EQ(priceQueries, 2);
}

}  // namespace
}  // namespace logintest
