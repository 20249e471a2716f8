#pragma once

#include <jansson.h>

#include <string>
#include <utility>

#include "Web/WebHandler.h"
#include "Web/WebRequestFields.h"
#include "engine/HttpRequest.h"
#include "engine/Object.h"

namespace engine {
class HttpClient;
}

// The frame of the web API controllers: one controller object per request, named after the
// backend controller it talks to ("https://" + host + "/" + controllerName() + "/" + action).
//
// Sending an action (main thread):
//   1. create the controller (autoreleased);
//   2. newActionRequest(action, type): the request answers to this controller's
//      onHttpRequestComplete and carries the action as its tag;
//   3. prepareHttpRequestInternalData with the caller's target, handler and user data;
//   4. addPostData (WebRequestFields) for the form fields in the action's order;
//   5. send.
// The reply reaches processReply with the caller record taken out of the request; the caller's
// target was retained from sending to the reply (and lives to the end of that frame), so a
// caller that let go of it meanwhile is still answered. Every reply starts the re-login rule of
// webframe::ReloginRule when it says the login is no longer valid.
class WebControllerBase : public engine::Object, public WebRequestFields {
public:
    // The backend controller's name ("account", "bonus", ...).
    virtual const char* controllerName() const = 0;

    // "https://" + host when secure, else "http://" + host.
    static std::string getServerBaseURL(bool secure);

    // A new request (reference count 1, the caller's) for the URL of the action. Type, tag and
    // response target are left to the caller.
    engine::HttpRequest* newRequest(const char* action, bool secure);

    // Keeps the caller (target retained), its handler and the action's user data with the
    // request until the reply. Stores nothing unless request, target and handler are all given;
    // the reply then calls nobody back.
    static void prepareHttpRequestInternalData(engine::HttpRequest* request, engine::Object* target, WebHandler handler,
                                               void* userData);

    // Reads a reply: clears the outs, then status (-1 without an envelope, never 0 for a failed
    // transfer or an HTTP status other than 200), the re-login rule, json = the "response"
    // object (valid to the end of the frame), and the caller record (its target autoreleased).
    int handleHttpResponse(engine::HttpResponse* response, json_t*& json, engine::Object*& target, WebHandler& handler,
                           void*& userData);

    // The reply of a request made by newActionRequest: handleHttpResponse, then processReply.
    // Nothing for a null response.
    void onHttpRequestComplete(engine::HttpClient* client, engine::HttpResponse* response);

protected:
    // One reply as the controller's reply step sees it.
    struct Reply {
        int status = -1;
        engine::HttpResponse* response = nullptr;
        json_t* json = nullptr;
        engine::Object* target = nullptr;
        WebHandler handler;
        void* userData = nullptr;

        // ok = (status == 0): what every callback gets first.
        bool ok() const { return status == 0; }
        bool hasCaller() const { return target && handler; }
        // Calls the caller's handler with exactly these argument types; false when there is no
        // caller (or its handler takes other arguments).
        template <class... Args, class... Given>
        bool answer(Given&&... args) const {
            return handler.call<Args...>(target, std::forward<Given>(args)...);
        }
    };

    // The request of one action (secure), answered to onHttpRequestComplete, with the action as
    // its tag.
    engine::HttpRequest* newActionRequest(const char* action, engine::HttpRequest::Type type);
    // A fire-and-forget action: type and tag only, so its reply is read by nobody (and starts no
    // login).
    engine::HttpRequest* newFireAndForgetRequest(const char* action, engine::HttpRequest::Type type);
    // Hands the request to the HTTP client and releases the caller's reference.
    static void send(engine::HttpRequest* request);

    // The controller's reply step for the action in tag; a tag it does not know does nothing.
    virtual void processReply(const std::string& tag, const Reply& reply) {
        (void)tag;
        (void)reply;
    }
};
