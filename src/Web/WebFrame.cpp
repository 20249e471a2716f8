#include "Web/WebFrame.h"

#include <cstring>

#include "App/HttpUtils.h"
#include "App/LoginManager.h"
#include "Web/WebSettings.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"

namespace webframe {

namespace {

bool loginOutstanding = false;

}  // namespace

std::string baseUrl(bool secure) {
    return (secure ? "https://" : "http://") + kWebServerHost.get();
}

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
    engine::HttpClient::getInstance()->send(request);
    request->release();
}

void storeCallerRecord(engine::HttpRequest* request, const CallerRecord& record) {
    if (!request) return;
    CallerRecord earlier;  // replaced before sending: nobody will hear the earlier caller
    takeCallerRecord(request, earlier);
    auto* stored = new CallerRecord(record);
    if (stored->target) stored->target->retain();
    request->setUserData(stored);
}

bool takeCallerRecord(engine::HttpRequest* request, CallerRecord& out) {
    out = CallerRecord();
    if (!request || !request->getUserData()) return false;
    auto* record = static_cast<CallerRecord*>(request->getUserData());
    request->setUserData(nullptr);
    out = *record;
    delete record;
    if (out.target) out.target->autorelease();
    return true;
}

int readReply(engine::HttpResponse* response, const char* controllerName, json_t*& json,
              CallerRecord& record) {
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

int readReply(engine::HttpResponse* response, const char* controllerName, json_t*& json,
              engine::Object*& target, WebHandler& handler, void*& userData,
              ProcessFunction* processFunction) {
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
    if (loginOutstanding) return false;
    loginOutstanding = true;
    LoginManager::getInstance()->login(nullptr, 0, nullptr, false);
    return true;
}

void ReloginRule::loginAnswered() { loginOutstanding = false; }

bool ReloginRule::isLoginOutstanding() { return loginOutstanding; }

}  // namespace webframe
