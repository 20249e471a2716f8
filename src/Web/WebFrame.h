#pragma once

#include <jansson.h>

#include <functional>
#include <string>

#include "Web/WebHandler.h"

namespace engine {
class HttpRequest;
class Object;
class HttpResponse;
}  // namespace engine

class WebControllerBase2;

// What the two web frames (WebControllerBase and WebControllerBase2) share besides their request
// fields (WebRequestFields): the URL of an action, the caller record that travels in a request's
// user-data slot, and the reading of a reply with the re-login rule. Main thread only.
namespace webframe {

// A controller's reply step: (status, the "response" object or null, the caller's target, its
// handler, the action's user data).
using ProcessFunction = void (WebControllerBase2::*)(int status, json_t* json, engine::Object* target,
                                                     WebHandler handler, void* userData);

// "https://" + the web server host (or "http://" when not secure).
std::string baseUrl(bool secure);
// base + "/" + controller + "/" + action, at whatever length they have.
std::string actionUrl(bool secure, const char* controller, const char* action);

// Hands the request to the HTTP client and releases the caller's reference. Nothing for null.
void sendRequest(engine::HttpRequest* request);
// Who hears a request's reply, kept by the request (a retained holder in its user-object slot)
// from sending to the reply.
struct CallerRecord {
    ProcessFunction process = nullptr;
    engine::Object* target = nullptr;  // retained by the holder while the request keeps it
    WebHandler handler;
    void* userData = nullptr;
};
// Stores a new record (the target retained when present) in place of any earlier one.
void storeCallerRecord(engine::HttpRequest* request, const CallerRecord& record);
// Moves the record out of the request (which keeps none after) into out, handing the target's
// reference to the autorelease pool so it lives to the end of the frame. False when the slot
// held none.
bool takeCallerRecord(engine::HttpRequest* request, CallerRecord& out);
// Keeps object (retained) with the request's caller record, for user data that the reply hands
// back: a request that goes without a reply lets it go with the record, and taking the record
// hands it to the autorelease pool, so it lives to the end of the reply's frame. Call it after
// the record is stored; nothing for a null request or object.
void keepWithRequest(engine::HttpRequest* request, engine::Object* object);

// Reads a controller's reply: the envelope's status (-1 for a body that is not one, and never 0
// unless the transfer also succeeded with HTTP 200), the re-login rule on the way, the "response"
// object, and the caller record taken out of the request (see takeCallerRecord; empty when there
// was none). A null response gives -1 and nothing else.
int readReply(engine::HttpResponse* response, const char* controllerName, json_t*& json, CallerRecord& record);
// The same with the record's parts handed out one by one (the frames' handleHttpResponse); the
// process function only when asked for.
int readReply(engine::HttpResponse* response, const char* controllerName, json_t*& json, engine::Object*& target,
              WebHandler& handler, void*& userData, ProcessFunction* processFunction = nullptr);

// The re-login rule: a reply of status 2, or of HTTP status 401, means the backend no longer
// knows the login, and a new login with the stored account starts. The request is not repeated
// and the reply still goes to its caller. The account controller's own login replies never
// start one (a refused login would otherwise log in again for ever), and while a login started
// here is waiting for its reply, further such replies join it instead of starting another. That
// login's own reply comes back through the account controller, whose login replies end it.
class ReloginRule {
public:
    // The account controller's "login", "relogin" and "create".
    static bool isLoginAction(const char* controller, const char* action);
    // A reply said the login is invalid: starts the login unless one is outstanding. True when a
    // login was started.
    static bool loginInvalid();
    // A login reply (any outcome) has been read: the outstanding login, if any, is over.
    static void loginAnswered();
    static bool isLoginOutstanding();
};

}  // namespace webframe
