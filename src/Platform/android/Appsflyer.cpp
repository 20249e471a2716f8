/*
 * Forwards attribution and push requests to static Java methods, one short-lived JavaCall per
 * request. Texts going to Java are made through that call, so it is tested first; texts coming
 * back end as null or "" when Java cannot be reached.
 */
#include "Platform/android/Appsflyer.h"

#include <string>

#include "Platform/android/JavaCall.h"
#include "engine/Values.h"

void Appsflyer::trackEvent(const char* name) {
    if (!name) return;
    JavaCall call(kJavaClass, "trackEvent", "(Ljava/lang/String;)V");
    if (call) call.callVoid({jarg(call.str(name))});
}

void Appsflyer::trackEvent(const char* name, engine::Dictionary* values) {
    (void)name;
    (void)values;
}

engine::String* Appsflyer::getAppsFlyerUID() {
    std::string id;
    JavaCall call(kJavaClass, "getAppsFlyerUID", "()Ljava/lang/String;");
    // An empty id counts as no id, so callers have one case to test: null.
    if (!call.callString(id) || id.empty()) return nullptr;
    return engine::String::create(id);
}

void Appsflyer::setCustomerID(const char* id) {
    if (!id) return;
    JavaCall call(kJavaClass, "setCustomerID", "(Ljava/lang/String;)V");
    if (call) call.callVoid({jarg(call.str(id))});
}

namespace {

// The push service's texts are asked at each call; each getter keeps its last answer for the
// caller (main thread only).
const char* askPushText(const char* method, std::string& kept) {
    JavaCall call(OneSignalPush::kJavaClass, method, "()Ljava/lang/String;");
    // Clears the previous answer on failure, so an old id is not returned as a current one.
    if (!call.callString(kept)) kept.clear();
    return kept.c_str();
}

// One string per getter: a pointer from getUserId stays valid across getPushToken, but not across
// the next getUserId.
std::string gUserId;
std::string gPushToken;

}  // namespace

const char* OneSignalPush::getUserId() { return askPushText("getUserId", gUserId); }

const char* OneSignalPush::getPushToken() { return askPushText("getPushToken", gPushToken); }

void OneSignalPush::IdsAvailable(IdsAvailableCallback callback) {
    if (!callback) return;
    // Copies, so the callback may call the getters again without changing the texts it was handed.
    std::string userId = getUserId();
    std::string token = getPushToken();
    callback(userId.c_str(), token.c_str());
}
