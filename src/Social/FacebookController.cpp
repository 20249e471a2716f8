/*
 * Runs one Facebook login at a time and hands the outcome to the caller's member function. login
 * stores the target and handler, the bridge answers through a free function, and onLoginAnswered
 * clears the stored pair before it calls back. The stored target doubles as the busy flag.
 * Separately, the backend's list of invited friends is fetched and passed to the current user.
 */
#include "Social/FacebookController.h"
#include "Social/testing/FacebookControllerTesting.h"

#include <jansson.h>

#include <utility>

#include "App/AppLog.h"
#include "App/HttpUtils.h"
#include "Data/User.h"
#include "Platform/FacebookImplementation.h"
#include "Platform/android/FacebookAndroidJNI.h"
#include "Web/SocialWebController.h"
#include "engine/Singleton.h"

namespace {

engine::Singleton<FacebookController> gFacebookController("FacebookController");

// The bridge's login answer: reaches the live controller only (an answer after a shutdown finds
// none and is dropped).
void loginAnswered(bool success, const char* message, void*) {
    if (FacebookController* controller = gFacebookController.peek()) controller->onLoginAnswered(success, message);
}

}  // namespace

FacebookController* FacebookController::getInstance() {
    return gFacebookController.getOrMake(
        [] { return new FacebookController(std::unique_ptr<FacebookImplementation>(new FacebookAndroidJNI())); });
}

FacebookController* FacebookControllerTesting::create(std::unique_ptr<FacebookImplementation> bridge) {
    // The old controller has to go first: getOrMake makes one only when none exists, and the
    // test's bridge would otherwise be left unused.
    gFacebookController.destroy();
    return gFacebookController.getOrMake([&bridge] { return new FacebookController(std::move(bridge)); });
}

FacebookController::FacebookController(std::unique_ptr<FacebookImplementation> bridge) : bridge_(std::move(bridge)) {}

FacebookController::~FacebookController() = default;

void FacebookController::login(engine::Object* target, WebHandler handler) {
    if (!target || !handler) return;
    // The refusal goes to the second caller's own target and leaves the stored pair alone, so the
    // first login still gets its answer.
    if (loginTarget_) {
        handler.call<bool, const char*, const char*, const char*>(target, false, "", "", kLoginInProgress);
        return;
    }
    // Stored before the bridge is called, so that an answer given from inside bridge_->login still
    // finds its target.
    loginTarget_ = target;
    loginHandler_ = handler;
    bridge_->login(&loginAnswered, nullptr);
}

void FacebookController::onLoginAnswered(bool success, const char* message) {
    // An answer with no login pending, such as a second answer to the same login, is dropped here.
    if (!loginTarget_) return;
    // The caller may start the next login from its answer.
    engine::RefPtr<engine::Object> target = std::move(loginTarget_);
    // The handler is copied out like the target, whose local reference keeps it alive until the
    // call below returns.
    WebHandler handler = loginHandler_;
    loginHandler_ = WebHandler();
    std::string facebookId;
    std::string token;
    if (success) {
        facebookId = bridge_->getFacebookID();
        token = bridge_->accesstoken();
    }
    // A success counts only with both texts present: an id with an empty token is reported as
    // false with two empty texts and an error.
    const bool ok = success && !facebookId.empty() && !token.empty();
    if (success && !ok) AppLog::warning("FacebookController: the login gave no Facebook id or access token");
    const char* error = ok ? "" : (message && *message ? message : "Facebook login failed");
    handler.call<bool, const char*, const char*, const char*>(target.get(), ok, ok ? facebookId.c_str() : "",
                                                              ok ? token.c_str() : "", error);
}

void FacebookController::setFbEventUserId(const char* userId) { bridge_->setUserID(userId ? userId : ""); }

void FacebookController::syncServerInviteList() {
    SocialWebController::InvitedList(this, engine::handler(&FacebookController::invitedListAnswered));
}

void FacebookController::invitedListAnswered(engine::HttpClient*, engine::HttpResponse* response) {
    if (HttpUtils::parseStatus(response) != 0) return;
    json_t* reply = HttpUtils::parseResponse(response);
    json_t* list = json_object_get(reply, "invitedlist");
    // Jansson gives null for a missing key or a reply that is no object, and json_is_array is
    // false for null, so one test covers these cases.
    if (json_is_array(list)) User::getCurrentUser()->setFacebookInvitedList(list);
}
