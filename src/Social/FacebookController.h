#pragma once

#include <memory>
#include <string>

#include "Web/WebHandler.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

class FacebookImplementation;
namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

// The game's Facebook side: owns the Facebook bridge and runs the Facebook login for its callers.
// A login answers the caller's member function (bool ok, const char* facebookId, const char*
// accessToken, const char* error): ok with the id and token of the signed-in Facebook user, or
// false with empty texts and the bridge's error. While one login is in progress a second caller is
// answered at once (false, "A Facebook login is already in progress"). The caller's target is
// retained until its answer. Main thread only.
class FacebookController : public engine::Object {
public:
    static constexpr const char* kLoginInProgress = "A Facebook login is already in progress";

    // The controller with the platform's bridge, created on first use, torn down by
    // engine::Lifecycle::shutdown.
    static FacebookController* getInstance();
    // Starts a Facebook login; handler is a member function of target taking
    // (bool, const char*, const char*, const char*).
    void login(engine::Object* target, WebHandler handler);
    bool isLoginInProgress() const { return loginTarget_ != nullptr; }

    // The game's player id for the Java side's Facebook event logging.
    void setFbEventUserId(const char* userId);

    FacebookImplementation* getBridge() const { return bridge_.get(); }

    // The bridge's answer to a login.
    void onLoginAnswered(bool success, const char* message);

    // Asks the backend for the friends the player invited ("social/invitedlist") and stores the
    // list with the player. A failed or malformed reply changes nothing.
    void syncServerInviteList();
    void invitedListAnswered(engine::HttpClient* client, engine::HttpResponse* response);

    ~FacebookController() override;

private:
    friend struct FacebookControllerTesting;  // the tests' hooks (Social/testing/FacebookControllerTesting.h)
    explicit FacebookController(std::unique_ptr<FacebookImplementation> bridge);

    std::unique_ptr<FacebookImplementation> bridge_;
    engine::RefPtr<engine::Object> loginTarget_;
    WebHandler loginHandler_;
};
