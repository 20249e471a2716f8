#include "Web/WebFrame.h"
#include "Web/testing/WebFrameTesting.h"

#include <cstring>
#include <utility>

#include "App/HttpUtils.h"
#include "App/LoginManager.h"
#include "Web/WebSettings.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/RefPtr.h"
#include "engine/Singleton.h"

namespace webframe {

namespace {

// The re-login rule's state: whether a login it started waits for its reply. Reset with the
// process's life (engine::Lifecycle::shutdown).
struct ReloginState {
    bool loginOutstanding = false;
};
engine::Singleton<ReloginState> gRelogin("webframe::ReloginRule");

SendHook& sendHook() {
    static SendHook hook;
    return hook;
}

// The caller record as a request keeps it: retained by the request (its user object), and
// holding the caller's target, so a request that goes without a reply lets both go.
class CallerHolder : public engine::Object {
public:
    CallerRecord record;
    engine::RefPtr<engine::Object> target;
    engine::RefPtr<engine::Object> kept;  // user data that travels with the record
};

}  // namespace

std::string baseUrl(bool secure) { return (secure ? "https://" : "http://") + kWebServerHost.get(); }

std::string actionUrl(bool secure, const char* controller, const char* action) {
    std::string url = baseUrl(secure);
    url += '/';
    url += controller ? controller : "";
    url += '/';
    url += action ? action : "";
    return url;
}

void sendRequest(engine::HttpRequest* request) {
    if (!request) return;
    // Takes over the caller's reference (newRequest's `new`); the client keeps its own.
    const auto owned = engine::RefPtr<engine::HttpRequest>::adopt(request);
    if (sendHook()) {
        sendHook()(owned.get());
        return;
    }
    engine::HttpClient::getInstance()->send(owned);
}

void setSendHookForTesting(SendHook hook) { sendHook() = std::move(hook); }

void storeCallerRecord(engine::HttpRequest* request, const CallerRecord& record) {
    if (!request) return;
    // Replaces an earlier record: nobody will hear the earlier caller.
    auto holder = engine::RefPtr<CallerHolder>::adopt(new CallerHolder());
    holder->record = record;
    holder->target = record.target;
    request->setUserObject(holder);
}

bool takeCallerRecord(engine::HttpRequest* request, CallerRecord& out) {
    out = CallerRecord();
    if (!request) return false;
    engine::RefPtr<CallerHolder> holder = dynamic_cast<CallerHolder*>(request->getUserObject());
    if (!holder) return false;
    request->setUserObject(nullptr);
    out = holder->record;
    if (holder->target) holder->target.detach()->autorelease();  // alive to the end of the frame
    if (holder->kept) holder->kept.detach()->autorelease();
    return true;
}

void keepWithRequest(engine::HttpRequest* request, engine::Object* object) {
    if (!request || !object) return;
    engine::RefPtr<CallerHolder> holder = dynamic_cast<CallerHolder*>(request->getUserObject());
    if (!holder) {
        holder = engine::RefPtr<CallerHolder>::adopt(new CallerHolder());
        request->setUserObject(holder);
    }
    holder->kept = object;
}

int readReply(engine::HttpResponse* response, const char* controllerName, json_t*& json, CallerRecord& record) {
    json = nullptr;
    record = CallerRecord();
    if (!response) return -1;
    int status = HttpUtils::parseStatus(response);
    // Success takes a whole transfer answered with HTTP 200: an error page that carries a
    // status-0 envelope is still a failure.
    if (status == 0 && !response->isSucceed()) status = -1;

    engine::HttpRequest* request = response->getHttpRequest();
    const char* tag = request ? request->getTag() : "";
    if (ReloginRule::isLoginAction(controllerName, tag)) {
        ReloginRule::loginAnswered();
    } else if (status == 2 || response->getResponseCode() == 401) {
        ReloginRule::loginInvalid();
    }
    json = HttpUtils::parseResponse(response);
    takeCallerRecord(request, record);
    return status;
}

int readReply(engine::HttpResponse* response, const char* controllerName, json_t*& json, engine::Object*& target,
              WebHandler& handler, void*& userData, ProcessFunction* processFunction) {
    CallerRecord record;
    int status = readReply(response, controllerName, json, record);
    target = record.target;
    handler = record.handler;
    userData = record.userData;
    if (processFunction) *processFunction = record.process;
    return status;
}

bool ReloginRule::isLoginAction(const char* controller, const char* action) {
    if (!controller || !action || std::strcmp(controller, "account") != 0) return false;
    return std::strcmp(action, "login") == 0 || std::strcmp(action, "relogin") == 0 ||
           std::strcmp(action, "create") == 0;
}

bool ReloginRule::loginInvalid() {
    ReloginState* state = gRelogin.get();
    if (state->loginOutstanding) return false;
    state->loginOutstanding = true;
    LoginManager::getInstance()->login(nullptr, 0, nullptr, false);
    return true;
}

void ReloginRule::loginAnswered() { gRelogin.get()->loginOutstanding = false; }

bool ReloginRule::isLoginOutstanding() { return gRelogin.get()->loginOutstanding; }

}  // namespace webframe
