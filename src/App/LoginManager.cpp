/*
 * Runs the login as a chain of asynchronous steps: login sends a request or starts account
 * creation, and the replies meet in onLoginComplete. creation_ goes from Idle through
 * AskingAdvertisingId to Sent and back, and the steps check it so that a second "create" cannot
 * start while one is under way. Success switches the user first and then starts the work that
 * needs the new account's id; failure queues a dialog whose button calls login again. Link and
 * upload replies are recorded in the current User and saved to its file, so later logins can skip
 * what is done.
 */
#include "App/LoginManager.h"

#include <cstdio>
#include <string>

#include "App/AppLog.h"
#include "App/FileLog.h"
#include "App/SceneUtils.h"
#include "App/UpdateManager.h"
#include "Data/ABTest.h"
#include "Data/User.h"
#include "Network/BingoGameRoom.h"
#include "Platform/PlatformPlayer.h"
#include "Platform/android/Appsflyer.h"
#include "Platform/android/GoogleSignIn.h"
#include "Platform/android/PlatformSettings.h"
#include "Social/FacebookController.h"
#include "UI/DialogBox.h"
#include "UI/HudLabel.h"
#include "Web/UserWebController.h"
#include "engine/Array.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Singleton.h"
#include "engine/Values.h"

namespace {

engine::Singleton<LoginManager> gLoginManager("LoginManager");

const char* const kConnecting = "Connecting∙∙∙";
const char* const kConnectionError = "Connection error or\nInternet unavailable.\nPlease try again later.";
constexpr size_t kMaxErrorMessage = 255;

User* player() { return User::getCurrentUser(); }

bool isSet(const char* text) { return text && *text; }

// The attribution id the campaign upload carries: null when the bridge has none (an empty answer
// or no Java side), so the upload leaves the field out. Valid until the end of the frame.
const char* attributionId() {
    engine::String* uid = Appsflyer::getAppsFlyerUID();
    return uid ? uid->getCString() : nullptr;
}

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

}  // namespace

LoginManager* LoginManager::getInstance() {
    return gLoginManager.getOrMake([] { return new LoginManager(); });
}

// Observing begins with construction, so a platform sign-in posted before the first getInstance
// call does not reach this class.
LoginManager::LoginManager() {
    engine::NotificationCenter::getInstance()->addObserver(
        this, static_cast<engine::NotificationHandler>(&LoginManager::platformPlayerLoggedIn),
        GoogleSignIn::kPlatformPlayerLoginNotification, nullptr);
}

// The observer and the timers both refer to this object, so both must go before it does. The
// scheduler is touched only if a timer was ever set.
LoginManager::~LoginManager() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    if (usedScheduler_) scheduler()->unscheduleAllForTarget(this);
}

// An id of 0 marks a player without an account; login and the campaign upload rely on the same
// rule.
bool LoginManager::isLoggedIn() const { return User::getCurrentUser()->getID() != 0; }

// --- Log in

void LoginManager::login(engine::Scene* scene, int64_t id, const char* passCode, bool fbLink) {
    ++loginCalls_;
    if (!scene) scene = engine::Director::getInstance()->getRunningScene();
    // The notice is optional: with no scene, an empty scene or a first child that is not a Layer,
    // the login goes on without it.
    if (scene && scene->getChildrenCount() > 0) {
        if (auto* first = dynamic_cast<engine::Layer*>(scene->getChildren()->objectAtIndex(0)))
            HudLabel::showGlobalLabelByTag(kConnecting, first, getNoticeTag(), 0, kNoticeZOrder);
    }

    User* user = player();
    // Both parts are needed: an id without a pass code falls through to the stored account.
    if (id != 0 && passCode) {
        // A login that names another account with fblink comes from the load-other-account dialog.
        WebHandler handler = fbLink ? WebHandler(&LoginManager::onOtherAccountLoginComplete)
                                    : WebHandler(&LoginManager::onLoginComplete);
        AccountWebController::Relogin(static_cast<uint64_t>(id), passCode, 0, true, fbLink, this, handler);
    } else if (user->getID() != 0) {
        AccountWebController::Relogin(user->getID(), user->getPassCode().c_str(), user->getDeviceID(),
                                      !user->getHasPurchaseSync(), false, this, &LoginManager::onLoginComplete);
    } else {
        // No account yet: the notice stays up until account creation has been answered.
        startAccountCreation();
    }
}

// --- Account creation

void LoginManager::platformPlayerLoggedIn(engine::Object* object) {
    // A notification without a player gives null here. linkPlatformPlayer ignores null, and
    // account creation then goes ahead without a player id.
    auto* platformPlayer = dynamic_cast<PlatformPlayer*>(object);
    if (isLoggedIn()) {
        linkPlatformPlayer(platformPlayer);
        return;
    }
    if (creation_ == Creation::Sent) {
        // Too late for this "create": linked to the new account once it is answered.
        latePlatformPlayer_ = platformPlayer;
        return;
    }
    // While the advertising id is still awaited, this replaces the earlier player and the call
    // below does nothing, so sendCreate uses the latest one.
    pendingPlatformPlayer_ = platformPlayer;
    startAccountCreation();
}

void LoginManager::startAccountCreation() {
    if (creation_ != Creation::Idle) return;
    // The state and the timer are set before the id is asked for. An answer that came back inside
    // the call would then still be accepted and would cancel the timer.
    creation_ = Creation::AskingAdvertisingId;
    usedScheduler_ = true;
    // Without a Java side (or an answer) the "create" goes without an advertising id.
    scheduler()->scheduleOnce(engine::handler(&LoginManager::advertisingIdTimedOut), this, kAdvertisingIdWaitSeconds);
    PlatformSettings::getAdvertisingID(&LoginManager::accountCreationWithAdvertisingID);
}

// The answer and the timeout compete: the first to arrive moves creation_ to Sent through
// sendCreate, and the other then returns without effect.
void LoginManager::accountCreationWithAdvertisingID(const char* advertisingId) {
    LoginManager* manager = gLoginManager.peek();
    if (!manager || manager->creation_ != Creation::AskingAdvertisingId) return;  // late: already sent
    manager->sendCreate(advertisingId);
}

void LoginManager::advertisingIdTimedOut(float) {
    if (creation_ != Creation::AskingAdvertisingId) return;
    AppLog::warning("LoginManager: no advertising id within %.0f s; the account is created without one",
                    static_cast<double>(kAdvertisingIdWaitSeconds));
    sendCreate(nullptr);
}

// Reached from the bridge's answer or from the timeout, which passes null. Dropping the timer and
// setting Sent come before the request, so nothing can send a second one meanwhile.
void LoginManager::sendCreate(const char* advertisingId) {
    scheduler()->unschedule(engine::handler(&LoginManager::advertisingIdTimedOut), this);
    creation_ = Creation::Sent;
    std::string playerId;
    std::string playerName;
    // Without a platform player both strings stay empty and go out as "", not as null.
    if (pendingPlatformPlayer_) {
        playerId = pendingPlatformPlayer_->getPlayerID();
        playerName = pendingPlatformPlayer_->getPlayerName();
    }
    // The id and name have been copied, so the player can be let go. A sign-in from here on goes
    // to latePlatformPlayer_ instead.
    pendingPlatformPlayer_ = nullptr;
    AccountWebController::Create(playerId.c_str(), playerName.c_str(), advertisingId, this,
                                 &LoginManager::onAccountCreated);
}

// --- The login reply

void LoginManager::onOtherAccountLoginComplete(bool ok, json_t* response, AccountWebController::AccountInfo* account) {
    // The account the player chose to load replaces the current one only once its login went
    // through; a failed load leaves the current account as it was.
    if (ok && account && account->id != 0 && account->id != player()->getID()) player()->logoutUser();
    // Called on failure too, since this is what takes the notice down and queues the error dialog.
    onLoginComplete(ok, response, account);
}

void LoginManager::onAccountCreated(bool ok, json_t* response, AccountWebController::AccountInfo* account) {
    // This must come before the shared sequence: after a failed "create", "Reconnect" leads back
    // to startAccountCreation, which does nothing unless the state is Idle.
    creation_ = Creation::Idle;
    onLoginComplete(ok, response, account);
}

void LoginManager::onLoginComplete(bool ok, json_t* response, AccountWebController::AccountInfo* account) {
    (void)response;
    // Done before the result is looked at, so the notice goes away on failure as well.
    hideNotice();

    // A reply marked ok but without account data is treated as a failed login.
    if (!ok || !account) {
        queueError(kConnectionError);
        return;
    }

    User* user = player();
    // The switch comes first because the calls below take the id from user; until then it may be 0
    // or belong to the previous account.
    user->switchUser(account);
    ABTest* tests = ABTest::getInstance();
    // The three lookups below depend on these settings having been parsed. They share one
    // TestInfo, which is read only after a lookup has returned true.
    tests->parseABTestSettings(account->response);
    ABTest::TestInfo test;
    if (tests->getTest_ForGameConfigUpdate(test))
        UpdateManager::getInstance()->updateGameConfigABTestSettings(test.testID, test.groupID);
    if (tests->getTest_ForRoomConfigUpdate(test))
        UpdateManager::getInstance()->updateRoomConfigABTestSettings(test.testID, test.groupID);
    if (tests->getTest_ForTestRoomSettings(test)) {
        // Test 12 in group 3 gives the tag "12_3".
        const std::string tag = std::to_string(test.testID) + "_" + std::to_string(test.groupID);
        BingoGameNetwork::BingoGameRoom::getInstance()->setABTestInfo(tag.c_str());
    }
    user->userInfoSyncWithServer(account->response);

    const std::string id = std::to_string(static_cast<long long>(user->getID()));
    FacebookController::getInstance()->setFbEventUserId(id.c_str());
    // Campaign data that arrived before there was an account goes out now. If only one of the two
    // texts is known, the other is passed as null.
    if (!appsflyerMediaSource_.empty() || !appsflyerCampaign_.empty()) {
        UserWebController::UpdateAppsflyer(user->getID(), attributionId(),
                                           appsflyerMediaSource_.empty() ? nullptr : appsflyerMediaSource_.c_str(),
                                           appsflyerCampaign_.empty() ? nullptr : appsflyerCampaign_.c_str());
    }
    FileLog::log("Bingo logged in (%lld)", static_cast<long long>(user->getID()));
    engine::NotificationCenter::getInstance()->postNotification("BingoNotification_LoginTokenRenewed");
    // Asked after every successful login; the callback uploads the id only when it differs from
    // the stored one.
    PlatformSettings::getAdvertisingID(&LoginManager::getAdvertisingIDComplete);
    // The addresses are asked for again at each login until an upload has succeeded and set this
    // flag.
    if (!user->getDidUploadEmail()) PlatformSettings::getAllValidAccountEmails(&LoginManager::getValidEmailsComplete);

    // A platform player that signed in while the account was being created.
    if (latePlatformPlayer_) {
        // The local reference keeps the player alive through the link call while the member gives
        // it up.
        engine::RefPtr<PlatformPlayer> late = std::move(latePlatformPlayer_);
        linkPlatformPlayer(late.get());
    }
}

void LoginManager::hideNotice() { HudLabel::hideGlobalLabelByTag(getNoticeTag(), false); }

// --- The error dialog

void LoginManager::queueError(const char* message) {
    // While an error is waiting or its dialog is up, further errors are dropped and the first
    // message stays. The flag is cleared by "Reconnect", or when the dialog cannot be shown.
    if (errorDialogPending_) return;
    errorDialogPending_ = true;
    errorMessage_ = message ? message : "";
    usedScheduler_ = true;
    // A message of 300 bytes is cut to its first 255.
    if (errorMessage_.size() > kMaxErrorMessage) errorMessage_.resize(kMaxErrorMessage);
    scheduler()->scheduleOnce(engine::handler(&LoginManager::showErrorDelay), this, 0.01f);
}

void LoginManager::showError(const char* message) { queueError(message); }

void LoginManager::showErrorDelay(float) {
    engine::Layer* layer = SceneUtils::getCurrentRunningSceneLayer();
    DialogBox* dialog = layer ? DialogBox::create(errorMessage_.c_str(), "Reconnect", this, 0) : nullptr;
    if (!dialog) {
        // Nowhere to show it: the next failure tries again rather than never showing one.
        AppLog::warning("LoginManager: the connection error dialog could not be shown");
        errorDialogPending_ = false;
        return;
    }
    dialog->setTag(kErrorDialogTag);
    dialog->show(layer, kDialogPriority);
}

void LoginManager::buttonPressed(PopUpLayer* popUp) {
    if (!popUp) return;
    // The account and the tag are read before close, because closing may release the dialog and
    // its hold on the account. The RefPtr keeps the account alive until login has used its id and
    // pass code.
    engine::RefPtr<engine::Object> attached = popUp->getUserObject();
    const int tag = popUp->getTag();
    popUp->close();
    if (tag == kErrorDialogTag) {
        // Cleared before the new attempt, so that another failure can queue its own dialog. The
        // empty arguments make login choose the stored account or account creation.
        errorDialogPending_ = false;
        login(nullptr, 0, nullptr, false);
    } else if (tag == kFacebookDialogTag) {
        // Passing true for fbLink routes the reply to onOtherAccountLoginComplete. Without an
        // attached account nothing is loaded.
        if (auto* other = dynamic_cast<AccountWebController::AccountInfo_Short*>(attached.get()))
            login(nullptr, other->id, other->pass.c_str(), true);
    }
}

// The second button only closes the dialog, so declining the offer leaves the current account in
// place.
void LoginManager::button2Pressed(PopUpLayer* popUp) {
    if (popUp) popUp->close();
}

// --- Facebook

void LoginManager::linkFacebook() { FacebookController::getInstance()->login(this, &LoginManager::onFacebookLogin); }

void LoginManager::onFacebookLogin(bool ok, const char* facebookId, const char* accessToken, const char*) {
    // A refused or cancelled Facebook login, or one without an id or token, ends quietly with no
    // link request.
    if (!ok || !isSet(facebookId) || !isSet(accessToken)) return;
    AccountWebController::LinkAccountByFacebook(player()->getID(), accessToken, facebookId, this,
                                                &LoginManager::onLinkAccountByFacebookComplete);
}

void LoginManager::onLinkAccountByFacebookComplete(bool ok, AccountWebController::AccountInfo_Short* account) {
    engine::Layer* layer = SceneUtils::getCurrentRunningSceneLayer();
    if (!layer) return;
    if (!ok) {
        // This dialog shares its tag with the offer below, but it has no delegate and carries no
        // account.
        if (DialogBox* dialog = DialogBox::create("Error linking Facebook", "ok", nullptr, 0)) {
            dialog->setTag(kFacebookDialogTag);
            dialog->show(layer, kDialogPriority);
        }
        return;
    }
    // With no account in the reply, or with the current account itself, there is nothing to load
    // and no question to ask.
    if (!account || static_cast<uint64_t>(account->id) == player()->getID()) return;
    char text[256];
    // A very long display name cannot overrun text: snprintf stops after 255 characters and the
    // terminator, so the end of the warning is what gets lost.
    std::snprintf(text, sizeof text,
                  "Do you want to load\n%s's account\nwith progress level %d?\nWarning: progress in the\n"
                  "current game will be lost.",
                  account->displayName.c_str(), account->level);
    engine::Label* label = engine::Label::create(text, "Arial", 17);
    if (!label) return;
    label->setColor(engine::Color3B::BLACK);
    DialogBox* dialog = DialogBox::createWith2Button(label, "Okay", "Cancel", this, 0, false);
    if (!dialog) return;
    dialog->setTag(kFacebookDialogTag);
    // The account travels with the dialog; buttonPressed takes it back from there when the player
    // agrees.
    dialog->setUserObject(account);
    dialog->show(layer, kDialogPriority);
}

// --- The platform player

void LoginManager::linkPlatformPlayer(PlatformPlayer* platformPlayer) {
    User* user = player();
    // An account that already has a platform player keeps it; a different one signing in later is
    // not linked.
    if (!platformPlayer || !platformPlayer->isSignedIn() || !user->getPlatformPlayerID().empty()) return;
    const std::string& id = platformPlayer->getPlayerID();
    // The second test skips a player the backend has already refused for this account, as recorded
    // by onLinkPlayerIDComplete.
    if (id.empty() || id == user->getPlatformPlayerID_Ignore()) return;
    AccountWebController::LinkPlayerID(user->getID(), id.c_str(), platformPlayer->getPlayerName().c_str(), this,
                                       &LoginManager::onLinkPlayerIDComplete);
}

void LoginManager::onLinkPlayerIDComplete(bool ok, json_t* response, const char* playerId) {
    if (!isSet(playerId)) return;
    User* user = player();
    if (ok) {
        user->setPlatformPlayerID(playerId);
        user->saveFile();
        return;
    }
    // The backend refuses this platform player for good: it is never offered again.
    json_t* status = json_object_get(response, "status");
    // Jansson's lookup returns null for a null response, and null is not an integer. A failure
    // without status -1, such as a lost connection, therefore records nothing and a later sign-in
    // can try again.
    if (json_is_integer(status) && json_integer_value(status) == -1) {
        user->setPlatformPlayerID_Ignore(playerId);
        user->saveFile();
    }
}

// --- Uploads

void LoginManager::setAppsflyerCampaignInfo(const char* mediaSource, const char* campaign) {
    if (isLoggedIn()) {
        UserWebController::UpdateAppsflyer(player()->getID(), attributionId(), mediaSource, campaign);
        return;
    }
    // A null argument leaves the earlier text alone, so the two values may arrive in separate
    // calls.
    if (mediaSource) appsflyerMediaSource_ = mediaSource;
    if (campaign) appsflyerCampaign_ = campaign;
}

void LoginManager::getAdvertisingIDComplete(const char* advertisingId) {
    LoginManager* manager = gLoginManager.peek();
    // An id equal to the stored one ends here, which spares an upload at every login.
    if (!manager || !advertisingId || player()->getAdvertisingID() == advertisingId) return;
    UserWebController::UpdateAdvertisingId(player()->getID(), advertisingId, manager,
                                           &LoginManager::uploadAdvertisingIDComplete);
}

void LoginManager::uploadAdvertisingIDComplete(bool ok, const char* advertisingId) {
    if (!ok || !advertisingId) return;
    // Stored only after a successful upload. After a failure the old id remains, so the comparison
    // at the next login differs and the upload is tried again.
    player()->setAdvertisingID(advertisingId);
    player()->saveFile();
}

void LoginManager::getValidEmailsComplete(engine::Array* emails) {
    LoginManager* manager = gLoginManager.peek();
    // An empty list uploads nothing and leaves the flag unset, so the next login asks again.
    if (!manager || !emails || emails->count() == 0) return;
    UserWebController::UploadInfo(player()->getID(), emails, manager, &LoginManager::uploadValidEmailsComplete);
}

void LoginManager::uploadValidEmailsComplete(bool ok) {
    if (!ok) return;
    // Stops onLoginComplete from asking for the addresses again.
    player()->setDidUploadEmail(true);
    player()->saveFile();
}

void LoginManager::updateDeviceIdentifierComplete(bool ok) {
    // A failure leaves the stored flag as it was; only success is written to the user file.
    if (!ok) return;
    player()->setDidUploadDeviceID(true);
    player()->saveFile();
}
