#pragma once

#include <jansson.h>

#include <cstdint>
#include <string>

#include "UI/PopUpDelegate.h"
#include "Web/AccountWebController.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

namespace engine {
class Array;
class Scene;
}  // namespace engine

class PlatformPlayer;

// Logs the player in to the web backend: again with the stored account (or one a caller names),
// or, on a first run, by creating an account from the platform player and the advertising id.
// Every successful login runs the same sequence (account switch, A/B tests, synchronisation,
// Facebook event id, attribution, "BingoNotification_LoginTokenRenewed", advertising id and
// e-mail uploads). The manager also links the account to the platform player and to Facebook,
// offers to load the account a Facebook login belongs to, and shows the connection-error dialog
// whose "Reconnect" logs in again.
//
// Account creation: a login without a stored account starts it itself (unless one is under way),
// as does the platform sign-in's "BingoNotification_PlatformPlayerLogin": the advertising id is
// asked of the Java side (waited for at most kAdvertisingIdWaitSeconds), then one "create" goes.
// There is never more than one "create" out; a platform player that arrives after it went is
// linked to the new account afterwards.
//
// The "Connecting∙∙∙" notice is shown and hidden under getNoticeTag() (the game manager's leave
// step hides it with the same tag). Main thread only.
class LoginManager : public engine::Object, public PopUpDelegate {
public:
    // The error dialog's tag, and the tag of both Facebook dialogs.
    static constexpr int kErrorDialogTag = 1;
    static constexpr int kFacebookDialogTag = 2;
    static constexpr int kDialogPriority = 100;
    static constexpr int kNoticeZOrder = 100;
    // How long account creation waits for the advertising id before it goes without one.
    static constexpr float kAdvertisingIdWaitSeconds = 5.0f;

    // The manager, created on first use (it then observes "BingoNotification_PlatformPlayerLogin"),
    // torn down by engine::Lifecycle::shutdown.
    static LoginManager* getInstance();

    // Logs in. The scene (null: the running one) carries the notice on its first child. With an
    // id and a pass code: that account ("fblink" when fbLink); else the stored account; else
    // account creation starts.
    void login(engine::Scene* scene, int64_t id, const char* passCode, bool fbLink);
    // The player has an account id.
    bool isLoggedIn() const;
    // Starts the Facebook login; its answer may link the account or offer another one.
    void linkFacebook();
    // The attribution service's campaign data: sent at once for a logged-in player, else kept
    // (each non-null text) for the next successful login.
    void setAppsflyerCampaignInfo(const char* mediaSource, const char* campaign);
    const std::string& getAppsflyerMediaSource() const { return appsflyerMediaSource_; }
    const std::string& getAppsflyerCampaign() const { return appsflyerCampaign_; }

    // --- Callbacks (the web replies, the bridges and the notification).
    // "BingoNotification_PlatformPlayerLogin" (a PlatformPlayer or none).
    void platformPlayerLoggedIn(engine::Object* object);
    void onLoginComplete(bool ok, json_t* response, AccountWebController::AccountInfo* account);
    void onFacebookLogin(bool ok, const char* facebookId, const char* accessToken, const char* error);
    void onLinkAccountByFacebookComplete(bool ok, AccountWebController::AccountInfo_Short* account);
    void onLinkPlayerIDComplete(bool ok, json_t* response, const char* playerId);
    void uploadAdvertisingIDComplete(bool ok, const char* advertisingId);
    void uploadValidEmailsComplete(bool ok);
    void updateDeviceIdentifierComplete(bool ok);
    // The platform settings bridge's answers.
    static void accountCreationWithAdvertisingID(const char* advertisingId);
    static void getAdvertisingIDComplete(const char* advertisingId);
    static void getValidEmailsComplete(engine::Array* emails);

    // The error dialog with a message of its own (at most 255 characters), once while pending.
    void showError(const char* message);
    // Shows the pending error dialog on the running scene's layer (scheduled by a failed login).
    void showErrorDelay(float dt = 0);

    // Tag 1: "Reconnect" logs in again. Tag 2 with an account attached: that account is loaded.
    void buttonPressed(PopUpLayer* popUp) override;
    void button2Pressed(PopUpLayer* popUp) override;

    // The tag of the login's busy notice.
    long getNoticeTag() const { return reinterpret_cast<long>(this); }
    // How many times login has been called in this run.
    int getLoginCallCount() const { return loginCalls_; }
    bool isErrorDialogPending() const { return errorDialogPending_; }
    const std::string& getErrorMessage() const { return errorMessage_; }
    // Account creation is under way (asking the advertising id, or its "create" is out).
    bool isCreatingAccount() const { return creation_ != Creation::Idle; }

private:
    enum class Creation { Idle, AskingAdvertisingId, Sent };

    LoginManager();
    ~LoginManager() override;

    // The reply of a login that loads another account (the load-other-account dialog): the
    // current account is logged out only once that login has succeeded.
    void onOtherAccountLoginComplete(bool ok, json_t* response, AccountWebController::AccountInfo* account);
    // The reply of the "create": account creation is over, then the login reply's sequence.
    void onAccountCreated(bool ok, json_t* response, AccountWebController::AccountInfo* account);
    void startAccountCreation();
    void sendCreate(const char* advertisingId);
    void advertisingIdTimedOut(float dt);
    void linkPlatformPlayer(PlatformPlayer* player);
    void queueError(const char* message);
    void hideNotice();

    int loginCalls_ = 0;
    engine::RefPtr<PlatformPlayer> pendingPlatformPlayer_;
    // A platform player that signed in while the "create" was out: linked once it is answered.
    engine::RefPtr<PlatformPlayer> latePlatformPlayer_;
    std::string appsflyerMediaSource_;
    std::string appsflyerCampaign_;
    Creation creation_ = Creation::Idle;
    bool errorDialogPending_ = false;
    bool usedScheduler_ = false;  // timers to drop when the manager goes
    std::string errorMessage_;
};
