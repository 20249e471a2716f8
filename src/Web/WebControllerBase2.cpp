/*
 * Sends requests that each carry the member function that will handle their reply, so no lookup by
 * tag is needed. registerCallback stores that function beside the caller, and
 * onHttpRequestComplete takes both out and runs it.
 */
#include "Web/WebControllerBase2.h"

engine::HttpRequest* WebControllerBase2::newRequest(const char* action, engine::HttpRequest::Type type, bool secure) {
    auto* request = new engine::HttpRequest();
    request->setUrl(webframe::actionUrl(secure, controllerName(), action).c_str());
    request->setRequestType(type);
    request->setTag(action);
    request->setResponseCallback(this, engine::handler(&WebControllerBase2::onHttpRequestComplete));
    return request;
}

void WebControllerBase2::registerCallback(engine::HttpRequest* request, ProcessFunction processFunction,
                                          engine::Object* target, WebHandler handler, void* userData) {
    if (!request) return;
    // Unlike the first frame, a missing target or handler does not stop the record: the process
    // function still runs, with null in their place.
    webframe::CallerRecord record;
    record.process = processFunction;
    record.target = target;
    record.handler = handler;
    record.userData = userData;
    webframe::storeCallerRecord(request, record);
}

void WebControllerBase2::prepareHttpRequestInternalData(engine::HttpRequest* request, ProcessFunction processFunction,
                                                        engine::Object* target, WebHandler handler, void* userData) {
    registerCallback(request, processFunction, target, handler, userData);
}

void WebControllerBase2::send(engine::HttpRequest* request) { webframe::sendRequest(request); }

int WebControllerBase2::handleHttpResponse(engine::HttpResponse* response, json_t*& json, engine::Object*& target,
                                           WebHandler& handler, void*& userData, ProcessFunction& processFunction) {
    return webframe::readReply(response, controllerName(), json, target, handler, userData, &processFunction);
}

void WebControllerBase2::onHttpRequestComplete(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response) return;
    json_t* json = nullptr;
    webframe::CallerRecord record;
    int status = webframe::readReply(response, controllerName(), json, record);
    // The function runs on the controller that made the request, so it must belong to that
    // object's class or a base of it. A request without a record leaves it null, and the reply
    // ends here. Failed replies reach it too, with a status other than 0.
    if (record.process) (this->*record.process)(status, json, record.target, record.handler, record.userData);
}
