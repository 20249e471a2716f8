/*
 * Takes an action from request to reply for the controllers derived from it. What a reply needs
 * travels on the request, as its tag and caller record, and comes back through
 * onHttpRequestComplete, which unpacks it into a Reply for the subclass's processReply.
 */
#include "Web/WebControllerBase.h"

#include "Web/WebFrame.h"

std::string WebControllerBase::getServerBaseURL(bool secure) { return webframe::baseUrl(secure); }

engine::HttpRequest* WebControllerBase::newRequest(const char* action, bool secure) {
    auto* request = new engine::HttpRequest();
    request->setUrl(webframe::actionUrl(secure, controllerName(), action).c_str());
    return request;
}

void WebControllerBase::prepareHttpRequestInternalData(engine::HttpRequest* request, engine::Object* target,
                                                       WebHandler handler, void* userData) {
    if (!request || !target || !handler) return;
    webframe::CallerRecord record;
    record.target = target;
    record.handler = handler;
    record.userData = userData;
    webframe::storeCallerRecord(request, record);
}

int WebControllerBase::handleHttpResponse(engine::HttpResponse* response, json_t*& json, engine::Object*& target,
                                          WebHandler& handler, void*& userData) {
    return webframe::readReply(response, controllerName(), json, target, handler, userData);
}

void WebControllerBase::onHttpRequestComplete(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response) return;
    Reply reply;
    reply.response = response;
    // Reading takes the caller record out of the request, so it can be done once per reply; a
    // second read would find no caller.
    reply.status = handleHttpResponse(response, reply.json, reply.target, reply.handler, reply.userData);
    engine::HttpRequest* request = response->getHttpRequest();
    // Runs for failed transfers and for replies without a caller as well, so a subclass must check
    // the status and the pointers it uses.
    processReply(request ? request->getTag() : "", reply);
}

engine::HttpRequest* WebControllerBase::newActionRequest(const char* action, engine::HttpRequest::Type type) {
    engine::HttpRequest* request = newFireAndForgetRequest(action, type);
    // Without this callback the reply would never reach processReply.
    request->setResponseCallback(this, engine::handler(&WebControllerBase::onHttpRequestComplete));
    return request;
}

engine::HttpRequest* WebControllerBase::newFireAndForgetRequest(const char* action, engine::HttpRequest::Type type) {
    engine::HttpRequest* request = newRequest(action, true);
    request->setRequestType(type);
    request->setTag(action);
    return request;
}

void WebControllerBase::send(engine::HttpRequest* request) { webframe::sendRequest(request); }
