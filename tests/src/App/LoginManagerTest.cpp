// The login manager: account creation on a first run (with and without a platform player, with no
// Java side), the relogin forms, the error dialog and its "Reconnect", the Facebook link and the
// load-other-account dialog, the platform player link and its ignore rule, attribution and the
// advertising id uploads.
#include <memory>
#include <string>
#include <vector>

#include "App/FileLog.h"
#include "App/LoginManager.h"
#include "LoginTestSupport.h"
#include "Platform/FacebookImplementation.h"
#include "Platform/PlatformPlayer.h"
#include "Platform/android/GoogleSignIn.h"
#include "Social/FacebookController.h"
#include "Social/testing/FacebookControllerTesting.h"
#include "engine/Array.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/Values.h"

namespace logintest {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts the notifications of one name.
class Heard : public engine::Object {
public:
    // The registration lasts as long as the object, so a Heard declared inside a loop body starts
    // from zero on each pass and counts only what is posted during that pass.
    explicit Heard(const char* name) : name_(name) {
        engine::NotificationCenter::getInstance()->addObserver(
            this, static_cast<engine::NotificationHandler>(&Heard::onNotification), name_, nullptr);
    }
    ~Heard() override { engine::NotificationCenter::getInstance()->removeAllObservers(this); }
    void onNotification(engine::Object*) { ++count; }
    int count = 0;

private:
    std::string name_;
};

// A Facebook bridge whose login the test answers.
class FakeFacebook : public FacebookImplementation {
public:
    bool active() override { return false; }
    // Stores the callback and reports nothing, so the login stays open until the test calls
    // answer(). There is room for one callback: a second login before the answer would replace the
    // first.
    void login(LoginCallback callback, void* userData) override {
        ++logins;
        pending = callback;
        pendingData = userData;
    }
    void logout() override {}
    std::string accesstoken() override { return token; }
    std::string getFacebookID() override { return id; }
    // The graph, dialog and permission requests never call their callbacks, so a flow that waits
    // for one of them would not finish on this bridge.
    void requestGraphAPI(const char*, const char*, engine::Dictionary*, GraphCallback, void*) override {}
    void presentRequestDialog(const _GameRequestContent&, DialogCallback, void*) override {}
    bool isPermissionGranted(const char*) override { return false; }
    engine::Array* grantedPermissions() override { return nullptr; }
    void requestNewReadPermissions(engine::Array*, PermissionCallback, void*) override {}
    // Records the id it is handed, which lets a test check which account was passed on after a
    // login, such as "77" after account 77 is created.
    void setUserID(const char* userID) override { eventUserId = userID; }
    std::string getUserID() override { return eventUserId; }

    // Plays the end of the Facebook login. The callback is cleared before it is called, so that
    // one which starts another login leaves its new callback in place, and a second answer without
    // a new login does nothing.
    void answer(bool success, const char* message) {
        LoginCallback callback = pending;
        pending = nullptr;
        if (callback) callback(success, message, pendingData);
    }

    int logins = 0;
    LoginCallback pending = nullptr;
    void* pendingData = nullptr;
    // The identity and token the link request must carry; they reappear in its body as fb_id=fb-10
    // and fb_token=tok-10.
    std::string id = "fb-10";
    std::string token = "tok-10";
    std::string eventUserId;
};

// Drives the real manager from both ends. A test calls it or posts a sign-in, reads the request
// that was kept in memory, answers it, and then checks the user, the notice and the dialogs.
// Requests pile up during a test unless it clears them, so the counts are totals since the start
// of that test.
class LoginManagerTest : public LoginTestBase {
protected:
    void SetUp() override {
        LoginTestBase::SetUp();
        auto bridge = std::make_unique<FakeFacebook>();
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty. The
        // controller owns the bridge from then on, and the tests use this pointer to steer it.
        facebook = bridge.get();
        FacebookControllerTesting::create(std::move(bridge));
        // Fetched here so that the manager exists before the test body runs; some tests post a
        // sign-in without calling the manager first.
        manager = LoginManager::getInstance();
    }
    // The label is shared by the whole program, so a visible label is not enough: its tag must
    // also be the one this manager gave its own notice.
    bool noticeShowing() const {
        return HudLabel::isGlobalLabelShowing() && HudLabel::getGlobalLabelTag() == manager->getNoticeTag();
    }
    // Takes the route of a real sign-in, through the notification center and not by a call to the
    // manager. A null player stands for a sign-in that ended without one.
    static void signIn(PlatformPlayer* player) {
        engine::NotificationCenter::getInstance()->postNotification(GoogleSignIn::kPlatformPlayerLoginNotification,
                                                                    player);
    }

    LoginManager* manager = nullptr;
    FakeFacebook* facebook = nullptr;
};

// --- A first run

TEST_F(LoginManagerTest, AFirstRunCreatesOneAccountWithWhatThePlatformGives) {
    struct Row {
        const char* name;
        bool signInAnswers;       // the start-up sign-in posts its notification
        bool signedIn;            // ... with a signed-in player
        const char* advertising;  // the Java side's advertising id (null: no answer at all)
        // Text that must occur in the create body, written as it is after URL encoding: the @ of
        // the address becomes %40.
        std::vector<std::string> fields;
        // Bare field names that must not occur. The check adds the "=", so "playerid" is searched
        // for as "playerid=".
        std::vector<std::string> absent;
    } rows[] = {
        {"signed-in platform player",
         true,
         true,
         "ad-1",
         {"playerid=ann%40example.com", "playername=Ann", "advertiseid=ad-1"},
         {}},
        {"no platform player", true, false, "ad-2", {"advertiseid=ad-2"}, {"playerid", "playername"}},
        {"no Java side", false, false, nullptr, {"secret="}, {"playerid", "advertiseid"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one manager, one user and one request list. Clearing the list makes the
        // counts start at zero for the row, and logging out removes the account the previous row
        // created; with an account still stored, login would send a relogin instead of a create.
        sent.clear();
        User::getCurrentUser()->logoutUser();
        Heard renewed("BingoNotification_LoginTokenRenewed");
        manager->login(scene, 0, nullptr, false);
        EXPECT_TRUE(noticeShowing());
        // The notice goes on the scene's first child, the fixture's layer, and not on the scene
        // itself.
        EXPECT_EQ(HudLabel::sharedLabel()->getParent(), layer);
        EXPECT_EQ(HudLabel::sharedLabel()->getZOrderShown(), 100);
        // Posted while the creation still waits for the advertising id, so a signed-in player can
        // travel in the create request itself.
        if (row.signInAnswers) signIn(row.signedIn ? PlatformPlayer::create("ann@example.com", "Ann", true) : nullptr);
        manager->login(nullptr, 0, nullptr, false);  // a second login joins the creation
        EXPECT_EQ(countTo("/account/create"), 0u) << "nothing goes before the advertising id";
        if (row.advertising)
            LoginManager::accountCreationWithAdvertisingID(row.advertising);
        else
            advance(LoginManager::kAdvertisingIdWaitSeconds + 0.1f);
        ASSERT_EQ(countTo("/account/create"), 1u);
        LoginManager::accountCreationWithAdvertisingID("late");  // after the timeout: dropped
        // Lets more frames run, so that a wait still active after the answer would have the chance
        // to send a second create.
        advance(6);
        EXPECT_EQ(countTo("/account/create"), 1u);
        const std::string body = bodyTo("/account/create");
        for (const std::string& field : row.fields) EXPECT_TRUE(contains(body, field)) << body;
        // A value that is unknown is left out of the body altogether, not sent as an empty field.
        for (const std::string& field : row.absent) EXPECT_FALSE(contains(body, field + "=")) << body;
        EXPECT_TRUE(noticeShowing()) << "the notice stays until the account is answered";

        answer("/account/create", loginReply(77, "pw-77"));
        User* user = User::getCurrentUser();
        EXPECT_EQ(user->getID(), 77u);
        EXPECT_EQ(user->getPassCode(), "pw-77");
        EXPECT_TRUE(manager->isLoggedIn());
        EXPECT_FALSE(manager->isCreatingAccount());
        EXPECT_EQ(renewed.count, 1);
        EXPECT_EQ(facebook->eventUserId, "77");
        // The notice is given half a second to go away after the reply; it is not expected to
        // vanish in the same call.
        advance(0.5);
        EXPECT_FALSE(noticeShowing());
        // A player who signed in before the create was sent is already part of it, so no separate
        // link request may follow.
        EXPECT_EQ(countTo("/account/linkplayerid"), 0u);
    }
    // Three rows with two login calls each give 6: the calls that only joined a running creation
    // are counted too, and logging out does not reset the number.
    EXPECT_EQ(manager->getLoginCallCount(), 6);
    // value_or turns an unreadable log into empty text, so the expectation fails in the ordinary
    // way when there is no log to search.
    EXPECT_NE(FileLog::getInstance()->readLogFromFile().value_or("").find("Bingo logged in (77)"), std::string::npos);
}

// The player arrives too late for the create request. The manager has to hold on to it and link it
// once the reply has supplied the account id, 77, that the link request needs.
TEST_F(LoginManagerTest, APlatformPlayerAfterTheCreateWentIsLinkedToTheNewAccount) {
    manager->login(nullptr, 0, nullptr, false);
    LoginManager::accountCreationWithAdvertisingID("ad-1");
    ASSERT_EQ(countTo("/account/create"), 1u);
    signIn(PlatformPlayer::create("ann@example.com", "Ann", true));
    EXPECT_EQ(countTo("/account/create"), 1u) << "never a second create";
    EXPECT_FALSE(contains(bodyTo("/account/create"), "playerid"));
    // Another login's reply meanwhile does not end the creation.
    manager->login(nullptr, 9, "other", false);
    // This fails the login for account 9 while the create is still unanswered. Only the create's
    // own reply may end the creation, otherwise a later login could start a second account.
    answer("/account/relogin", R"({"status":1})");
    EXPECT_TRUE(manager->isCreatingAccount());

    answer("/account/create", loginReply(77, "pw"));
    EXPECT_FALSE(manager->isCreatingAccount());
    ASSERT_EQ(countTo("/account/linkplayerid"), 1u);
    EXPECT_EQ(bodyTo("/account/linkplayerid"), "id=77&playerid=ann%40example.com&playername=Ann");
    answer("/account/linkplayerid", R"({"status":0,"response":{"playerid":"ann@example.com"}})");
    EXPECT_EQ(User::getCurrentUser()->getPlatformPlayerID(), "ann@example.com");
}

// No account exists after a failed create, so "Reconnect" has to go through the whole creation
// again, including the wait for the advertising id.
TEST_F(LoginManagerTest, AFailedCreateShowsTheDialogAndReconnectCreatesAgain) {
    manager->login(nullptr, 0, nullptr, false);
    advance(LoginManager::kAdvertisingIdWaitSeconds + 0.1f);
    answer("/account/create", R"({"status":1})");
    EXPECT_FALSE(noticeShowing());
    // The dialog is not looked for straight after the reply: it is put on the layer in the frames
    // that follow.
    advance(0.1f);
    DialogBox* dialog = dialogTagged(LoginManager::kErrorDialogTag);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getMessage(), "Connection error or\nInternet unavailable.\nPlease try again later.");
    EXPECT_EQ(dialog->getButtonTitle(), "Reconnect");
    // A close button of zero size leaves nothing to tap, so "Reconnect" is the button that
    // remains.
    EXPECT_EQ(dialog->getCloseButton()->getSize(), engine::Size(0, 0));
    EXPECT_EQ(dialog->getZOrder(), 100);

    tapButton(dialog->getButton());
    EXPECT_EQ(dialogTagged(LoginManager::kErrorDialogTag), nullptr);
    EXPECT_FALSE(manager->isErrorDialogPending());
    EXPECT_TRUE(manager->isCreatingAccount());
    EXPECT_TRUE(noticeShowing());
    // The plain constant is enough here, without the extra 0.1 s: the wait began with the tap, and
    // tapButton already ran 0.5 s after it.
    advance(LoginManager::kAdvertisingIdWaitSeconds);
    // The list was not cleared, so the 2 is the failed create plus the new one.
    ASSERT_EQ(countTo("/account/create"), 2u);
    answer("/account/create", loginReply(78, "pw"));
    EXPECT_EQ(User::getCurrentUser()->getID(), 78u);
}

// --- Relogin

TEST_F(LoginManagerTest, ReloginWithTheStoredAccountOrTheGivenOne) {
    struct Row {
        const char* name;
        int64_t id;
        const char* pass;
        bool fbLink;
        // The whole body, compared exactly, so an added, missing or reordered field fails the row.
        // The stored device number 3 goes only with the stored account; a given id and pass are
        // sent with device=0. An id without a pass is not usable and falls back to the stored
        // account.
        std::string body;
    } rows[] = {
        {"stored account", 0, nullptr, false, "id=5&pass=stored&device=3&timezone=&purchasesync=1"},
        {"given id and pass", 9, "given", false, "id=9&pass=given&device=0&timezone=&purchasesync=1"},
        {"given id, no pass", 9, nullptr, false, "id=5&pass=stored&device=3&timezone=&purchasesync=1"},
        {"given id and pass with fblink", 9, "given", true,
         "id=9&pass=given&device=0&timezone=&purchasesync=1&fblink=1"},
    };
    // Stored once for all rows. None of the relogins is answered, so account 5 is still the
    // current one when the next row starts.
    storeAccount(5, "stored", 3);
    for (const Row& row : rows) {
        manager->login(nullptr, row.id, row.pass, row.fbLink);
        EXPECT_EQ(bodyTo("/account/relogin"), row.body) << row.name;
    }
    EXPECT_EQ(countTo("/account/create"), 0u);

    // Once the purchases are synchronised the relogin no longer asks for them.
    User::getCurrentUser()->setHasPurchaseSync(true);
    // Same call as the first row; the only difference in the body is that purchasesync=1 is gone.
    manager->login(nullptr, 0, nullptr, false);
    EXPECT_EQ(bodyTo("/account/relogin"), "id=5&pass=stored&device=3&timezone=");
}

TEST_F(LoginManagerTest, ASuccessfulLoginRunsTheSequence) {
    storeAccount(5, "stored", 3);
    Heard userLogin("BingoNotification_UserLogin");
    Heard dataReady("BingoNotification_DataReady");
    manager->login(nullptr, 0, nullptr, false);
    // The extra text is pasted in after the "datecreated" field, inside the response object, which
    // is why it starts with a comma and has no closing brace of its own.
    answer("/account/relogin",
           loginReply(5, "stored",
                      R"(,"abtests":[{"id":4,"group":2,"cd_idx":1,"cd_value":"b","testroom":true}],)"
                      R"("gamedata":{"level":3,"coin":500})"));
    User* user = User::getCurrentUser();
    EXPECT_EQ(user->getDisplayName(), "Ann");
    // The account was stored with device 3; the reply's 2 has replaced it.
    EXPECT_EQ(user->getDeviceID(), 2);
    EXPECT_EQ(user->getCoins(), 500);
    // The user was account 5 before the reply and is account 5 after it, so no change of user is
    // announced, while the data-ready notification is still posted.
    EXPECT_EQ(userLogin.count, 0) << "the same account logged in again";
    EXPECT_EQ(dataReady.count, 1);
    EXPECT_EQ(facebook->eventUserId, "5");
    // No attribution data waits, and the advertising id and e-mails are asked of a Java side
    // that is not there: nothing more goes out.
    EXPECT_EQ(countTo("/user/updateappsflyer"), 0u);
    // The one request is the relogin itself.
    EXPECT_EQ(sent.size(), 1u);
}

// --- Failures and the error dialog

TEST_F(LoginManagerTest, TwoFailuresGiveOneDialogAndReconnectLogsInAgain) {
    storeAccount(5, "stored", 3);
    manager->login(nullptr, 0, nullptr, false);
    manager->login(nullptr, 0, nullptr, false);
    ASSERT_EQ(countTo("/account/relogin"), 2u);
    // Each request is answered by its position, because answer() reaches only the last one. The
    // two failures differ in kind: a good HTTP reply with a failing status, then an HTTP 500 with
    // no body. The second must not stack another dialog on the first.
    reply(200, R"({"status":1})", requestsTo("/account/relogin")[0]);
    reply(500, "", requestsTo("/account/relogin")[1]);
    EXPECT_TRUE(manager->isErrorDialogPending());
    advance(0.1f);
    EXPECT_EQ(popUpsTagged(LoginManager::kErrorDialogTag).size(), 1u);

    // A reply that is not a login at all (no account in it) is a failure too, and adds nothing.
    manager->login(nullptr, 0, nullptr, false);
    // The status says success but there is no response object, so success cannot be judged by the
    // status alone.
    answer("/account/relogin", R"({"status":0})");
    advance(0.1f);
    EXPECT_EQ(popUpsTagged(LoginManager::kErrorDialogTag).size(), 1u);

    tapButton(dialogTagged(LoginManager::kErrorDialogTag)->getButton());
    EXPECT_TRUE(popUpsTagged(LoginManager::kErrorDialogTag).empty());
    // Two logins at the start, the one with the empty reply, and the one made by "Reconnect" add
    // up to 4.
    EXPECT_EQ(countTo("/account/relogin"), 4u);
    EXPECT_EQ(bodyTo("/account/relogin"), "id=5&pass=stored&device=3&timezone=&purchasesync=1");
    EXPECT_EQ(User::getCurrentUser()->getID(), 5u);
}

// --- Facebook

TEST_F(LoginManagerTest, TheFacebookLinkAndItsDialogs) {
    storeAccount(5, "stored", 3);
    manager->linkFacebook();
    ASSERT_EQ(facebook->logins, 1);
    manager->linkFacebook();  // answered at once while the first is running: nothing more
    EXPECT_EQ(facebook->logins, 1);
    facebook->answer(true, nullptr);
    EXPECT_EQ(bodyTo("/account/linkaccountbyfacebook"),
              "userid=5&secret=" + std::string(kTestSecret) + "&fb_token=tok-10&fb_id=fb-10");

    // A refused link.
    answer("/account/linkaccountbyfacebook", R"({"status":1})");
    // Unlike the connection error dialog, this one is on the layer as soon as the reply has been
    // handled, so no frames are run first.
    DialogBox* error = dialogTagged(LoginManager::kFacebookDialogTag);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getMessage(), "Error linking Facebook");
    EXPECT_EQ(error->getButtonTitle(), "ok");
    // Without a delegate the "ok" tap triggers no further action; it only closes the dialog.
    EXPECT_EQ(error->getDelegate(), nullptr);
    tapButton(error->getButton());
    EXPECT_EQ(dialogTagged(LoginManager::kFacebookDialogTag), nullptr);

    // The Facebook identity already belongs to this account: no dialog.
    manager->linkFacebook();
    facebook->answer(true, nullptr);
    // The returned id, 5, equals the current user's, so there is nothing to switch to, even though
    // the reply's name and level differ from what is stored.
    answer("/account/linkaccountbyfacebook",
           R"({"status":0,"response":{"account":{"id":5,"pass":"stored","displayname":"Me","level":4}}})");
    EXPECT_EQ(dialogTagged(LoginManager::kFacebookDialogTag), nullptr);

    // A failed Facebook login sends nothing.
    const size_t before = sent.size();
    manager->linkFacebook();
    facebook->answer(false, "cancelled");
    EXPECT_EQ(sent.size(), before);

    // Another account: the two-button dialog with that account attached.
    manager->linkFacebook();
    facebook->answer(true, nullptr);
    answer("/account/linkaccountbyfacebook",
           R"({"status":0,"response":{"account":{"id":9,"pass":"other","displayname":"Bea","level":12}}})");
    DialogBox* offer = dialogTagged(LoginManager::kFacebookDialogTag);
    ASSERT_NE(offer, nullptr);
    // The name and the level come from the reply: "Bea" and 12.
    EXPECT_EQ(offer->getMessage(),
              "Do you want to load\nBea's account\nwith progress level 12?\nWarning: progress in the\n"
              "current game will be lost.");
    EXPECT_EQ(offer->getButtonTitle(), "Okay");
    EXPECT_EQ(offer->getButton2Title(), "Cancel");
    EXPECT_EQ(offer->getCloseButton()->getSize(), engine::Size(0, 0));
    EXPECT_EQ(offer->getZOrder(), 100);
    // The offered account travels with the dialog as its user object, which is where its id and
    // pass are still available when a button is tapped. The cast gives null if something else is
    // attached.
    auto* attached = dynamic_cast<AccountWebController::AccountInfo_Short*>(offer->getUserObject());
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->id, 9);

    // "Cancel" closes it and loads nothing.
    tapButton(offer->getButton2());
    EXPECT_EQ(dialogTagged(LoginManager::kFacebookDialogTag), nullptr);
    EXPECT_EQ(countTo("/account/relogin"), 0u);
}

// The switch is made by the reply to the relogin, not by the tap. Until that reply succeeds the
// current account must keep its id, pass, nickname and device, since a failed load would otherwise
// leave the player with neither account.
TEST_F(LoginManagerTest, OkayLoadsTheOtherAccountOnlyWhenItsLoginSucceeds) {
    storeAccount(5, "stored", 3);
    User::getCurrentUser()->setNickName("Me");
    // An ASSERT inside the lambda leaves only the lambda, so after a missing dialog the test body
    // would still go on to its next check.
    auto offerOtherAccount = [this] {
        manager->linkFacebook();
        facebook->answer(true, nullptr);
        answer("/account/linkaccountbyfacebook",
               R"({"status":0,"response":{"account":{"id":9,"pass":"other","displayname":"Bea","level":12}}})");
        DialogBox* offer = dialogTagged(LoginManager::kFacebookDialogTag);
        ASSERT_NE(offer, nullptr);
        tapButton(offer->getButton());
    };

    // A failed load keeps the current account whole.
    offerOtherAccount();
    ASSERT_EQ(countTo("/account/relogin"), 1u);
    EXPECT_EQ(bodyTo("/account/relogin"), "id=9&pass=other&device=0&timezone=&purchasesync=1&fblink=1");
    // The same user object is read through this pointer to the end of the test; the switch changes
    // its contents and does not replace the object.
    User* user = User::getCurrentUser();
    EXPECT_EQ(user->getID(), 5u) << "nothing is logged out before the other login succeeds";
    answer("/account/relogin", R"({"status":1})");
    EXPECT_EQ(user->getID(), 5u);
    EXPECT_EQ(user->getPassCode(), "stored");
    EXPECT_EQ(user->getNickName(), "Me");
    EXPECT_EQ(user->getDeviceID(), 3);
    advance(0.1f);
    // "Reconnect" does not repeat the login that failed: the request carries account 5 again, not
    // 9, and has no fblink.
    tapButton(dialogTagged(LoginManager::kErrorDialogTag)->getButton());  // "Reconnect": the current account
    EXPECT_EQ(bodyTo("/account/relogin"), "id=5&pass=stored&device=3&timezone=&purchasesync=1");
    answer("/account/relogin", loginReply(5, "stored"));

    // A successful load replaces it.
    offerOtherAccount();
    answer("/account/relogin", loginReply(9, "other"));
    EXPECT_EQ(user->getID(), 9u);
    EXPECT_EQ(user->getPassCode(), "other");
    // The id of the account that was replaced is kept as the previous id.
    EXPECT_EQ(user->getPrevID(), 5u);
}

// --- The platform player

TEST_F(LoginManagerTest, APlatformPlayerIsLinkedOnceAndARefusedOneIsIgnoredForGood) {
    storeAccount(5, "stored", 3);
    User* user = User::getCurrentUser();
    // Neither a player that is not signed in, nor none at all, nor one without an id is linked.
    signIn(PlatformPlayer::create("ann@example.com", "", false));
    signIn(nullptr);
    signIn(PlatformPlayer::create("", "", true));
    EXPECT_EQ(countTo("/account/linkplayerid"), 0u);

    // Refused for good: the reply's status -1 marks the id as ignored.
    signIn(PlatformPlayer::create("ann@example.com", "", true));
    ASSERT_EQ(countTo("/account/linkplayerid"), 1u);
    EXPECT_EQ(bodyTo("/account/linkplayerid"), "id=5&playerid=ann%40example.com");
    // Two statuses are in play. The outer 3 says the link failed; the inner -1, next to the player
    // id, is what makes the refusal permanent.
    answer("/account/linkplayerid", R"({"status":3,"response":{"playerid":"ann@example.com","status":-1}})");
    EXPECT_EQ(user->getPlatformPlayerID(), "");
    EXPECT_EQ(user->getPlatformPlayerID_Ignore(), "ann@example.com");
    // The same player signs in again, and the count stays at 1 because the id is on the ignore
    // list.
    signIn(PlatformPlayer::create("ann@example.com", "", true));
    EXPECT_EQ(countTo("/account/linkplayerid"), 1u);

    // Another failure leaves nothing behind; a success is kept and never linked again.
    signIn(PlatformPlayer::create("bea@example.com", "Bea", true));
    // The same outer status 3 but no inner -1, so this id is not ignored and the next sign-in with
    // it sends a new request. The ignored id stays ann's and is not overwritten.
    answer("/account/linkplayerid", R"({"status":3,"response":{"playerid":"bea@example.com"}})");
    EXPECT_EQ(user->getPlatformPlayerID_Ignore(), "ann@example.com");
    signIn(PlatformPlayer::create("bea@example.com", "Bea", true));
    answer("/account/linkplayerid", R"({"status":0,"response":{"playerid":"bea@example.com"}})");
    EXPECT_EQ(user->getPlatformPlayerID(), "bea@example.com");
    signIn(PlatformPlayer::create("cy@example.com", "", true));
    // The 3 are ann once and bea twice. The third player is not sent because the account already
    // has a linked player id.
    EXPECT_EQ(countTo("/account/linkplayerid"), 3u);
}

// --- Uploads

TEST_F(LoginManagerTest, AttributionFromBeforeTheFirstLoginGoesRightAfterIt) {
    manager->setAppsflyerCampaignInfo("facebook_ads", nullptr);
    // A call with neither a source nor a campaign must not wipe the data already waiting:
    // "facebook_ads" is still what gets uploaded after the login.
    manager->setAppsflyerCampaignInfo(nullptr, "");
    EXPECT_EQ(countTo("/user/updateappsflyer"), 0u);
    manager->login(nullptr, 0, nullptr, false);
    LoginManager::accountCreationWithAdvertisingID("ad-1");
    // Only this reply supplies the user id, 77, so the upload cannot go before it.
    answer("/account/create", loginReply(77, "pw"));
    // Without the Java side there is no attribution id: the field is left out, never sent empty.
    ASSERT_EQ(countTo("/user/updateappsflyer"), 1u);
    EXPECT_EQ(bodyTo("/user/updateappsflyer"), "userid=77&media_source=facebook_ads");

    // Once logged in, campaign data goes at once, as given.
    manager->setAppsflyerCampaignInfo("google", "spring");
    EXPECT_EQ(bodyTo("/user/updateappsflyer"), "userid=77&media_source=google&campaign=spring");
}

TEST_F(LoginManagerTest, TheAdvertisingIdAndTheEmailsAreUploadedWhenNew) {
    storeAccount(5, "stored", 3);
    User* user = User::getCurrentUser();
    user->setAdvertisingID("ad-1");
    // The id equals the one the user already has, so there is nothing to upload; a null answer is
    // ignored as well.
    LoginManager::getAdvertisingIDComplete("ad-1");
    LoginManager::getAdvertisingIDComplete(nullptr);
    EXPECT_EQ(countTo("/user/updateadvertisingid"), 0u);
    LoginManager::getAdvertisingIDComplete("ad-2");
    ASSERT_EQ(countTo("/user/updateadvertisingid"), 1u);
    answer("/user/updateadvertisingid", R"({"status":1})");
    EXPECT_EQ(user->getAdvertisingID(), "ad-1") << "kept until the upload succeeds";
    // The failed upload left "ad-1" in place, so "ad-2" still counts as new and is sent again.
    // Storing it before the reply would have blocked this retry.
    LoginManager::getAdvertisingIDComplete("ad-2");
    answer("/user/updateadvertisingid", R"({"status":0})");
    EXPECT_EQ(user->getAdvertisingID(), "ad-2");

    LoginManager::getValidEmailsComplete(nullptr);
    // An empty list is treated like no list: nothing is sent.
    LoginManager::getValidEmailsComplete(engine::Array::create());
    EXPECT_EQ(countTo("/user/uploadinfo"), 0u);
    engine::Array* emails = engine::Array::create();
    emails->addObject(engine::String::create("ann@example.com"));
    LoginManager::getValidEmailsComplete(emails);
    answer("/user/uploadinfo", R"({"status":0})");
    // The flag is checked after the upload was answered with status 0.
    EXPECT_TRUE(user->getDidUploadEmail());
}

}  // namespace
}  // namespace logintest
