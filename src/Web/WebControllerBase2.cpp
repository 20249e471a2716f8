#include "Web/WebControllerBase2.h"


engine::HttpRequest* WebControllerBase2::newRequest(const char* action,
                                                    engine::HttpRequest::Type type, bool secure) {
    auto* request = new engine::HttpRequest();
    request->setUrl(webframe::actionUrl(secure, controllerName(), action).c_str());
    request->setRequestType(type);
    request->setTag(action);
    request->setResponseCallback(this,
                                 engine::handler(&WebControllerBase2::onHttpRequestComplete));
    return request;
}

void WebControllerBase2::registerCallback(engine::HttpRequest* request,
                                          ProcessFunction processFunction,
                                          engine::Object* target, WebHandler handler,
                                          void* userData) {
    if (!request) return;
    webframe::CallerRecord record;
    record.process = processFunction;
    record.target = target;
    record.handler = handler;
    record.userData = userData;
    webframe::storeCallerRecord(request, record);
}

void WebControllerBase2::prepareHttpRequestInternalData(engine::HttpRequest* request,
                                                        ProcessFunction processFunction,
                                                        engine::Object* target,
                                                        WebHandler handler, void* userData) {
    registerCallback(request, processFunction, target, handler, userData);
}

void WebControllerBase2::send(engine::HttpRequest* request) { webframe::sendRequest(request); }

int WebControllerBase2::handleHttpResponse(engine::HttpResponse* response, json_t*& json,
                                           engine::Object*& target, WebHandler& handler,
                                           void*& userData, ProcessFunction& processFunction) {
    json = nullptr;
    target = nullptr;
    handler = WebHandler();
    userData = nullptr;
    processFunction = nullptr;
    if (!response) return -1;
    int status = webframe::readReply(response, controllerName(), json);
    webframe::CallerRecord record;
    if (webframe::takeCallerRecord(response->getHttpRequest(), record)) {
        processFunction = record.process;
        target = record.target;
        handler = record.handler;
        userData = record.userData;
    }
    return status;
}

void WebControllerBase2::onHttpRequestComplete(engine::HttpClient*,
                                               engine::HttpResponse* response) {
    if (!response) return;
    json_t* json = nullptr;
    engine::Object* target = nullptr;
    WebHandler handler;
    void* userData = nullptr;
    ProcessFunction processFunction = nullptr;
    int status = handleHttpResponse(response, json, target, handler, userData, processFunction);
    if (processFunction) (this->*processFunction)(status, json, target, handler, userData);
}
