#pragma once

#include <jansson.h>

#include <type_traits>

#include "Web/WebFrame.h"
#include "Web/WebHandler.h"
#include "Web/WebRequestFields.h"
#include "engine/HttpRequest.h"
#include "engine/Object.h"

namespace engine {
class HttpClient;
}

// The second web frame (the daily-challenge controller's): each request carries, besides the
// caller, the controller's own reply step (its process function), and the frame sets the
// request's method and answers every reply itself.
//
//   HttpRequest* request = newRequest("getsetchallenge", HttpRequest::Type::Post, true);
//   registerCallback(request, process(&DailyChallengeWebController::processChallenge), target,
//                    handler, nullptr);
//   send(request);
//
// The re-login rule of webframe::ReloginRule applies to its replies as to the first frame's.
class WebControllerBase2 : public engine::Object, public WebRequestFields {
public:
    using ProcessFunction = webframe::ProcessFunction;

    // The backend controller's name.
    virtual const char* controllerName() const = 0;

    // A subclass's process function, (status, json, target, handler, user data), as the frame
    // keeps it.
    template <class C>
    static ProcessFunction process(void (C::*function)(int, json_t*, engine::Object*, WebHandler, void*)) {
        static_assert(std::is_base_of<WebControllerBase2, C>::value, "process functions live on the controller");
        return static_cast<ProcessFunction>(function);
    }

    // A new request (reference count 1, the caller's) for the action's URL ("https://" + host
    // when secure), of the given type, answered to this controller's onHttpRequestComplete (the
    // request retains the controller) and tagged with the action.
    engine::HttpRequest* newRequest(const char* action, engine::HttpRequest::Type type, bool secure);

    // Keeps the process function, the caller (retained when present), its handler and the user
    // data with the request until the reply. Stores a record whenever the request is given, also
    // without a target.
    static void registerCallback(engine::HttpRequest* request, ProcessFunction processFunction, engine::Object* target,
                                 WebHandler handler, void* userData);
    static void prepareHttpRequestInternalData(engine::HttpRequest* request, ProcessFunction processFunction,
                                               engine::Object* target, WebHandler handler, void* userData);

    // Hands the request to the HTTP client and releases the caller's reference. Nothing for null.
    static void send(engine::HttpRequest* request);

    // As WebControllerBase::handleHttpResponse, also handing back the process function.
    int handleHttpResponse(engine::HttpResponse* response, json_t*& json, engine::Object*& target, WebHandler& handler,
                           void*& userData, ProcessFunction& processFunction);

    // Reads the reply and runs the record's process function with (status, json, target,
    // handler, user data). Nothing for a null response.
    void onHttpRequestComplete(engine::HttpClient* client, engine::HttpResponse* response);
};
