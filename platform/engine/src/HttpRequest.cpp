/*
 * Stores what an HTTP exchange needs: the body bytes, and one callback target with a handler of
 * either kind. Installing one kind of handler clears the other, so at most one is set at a time.
 */
#include "engine/HttpRequest.h"
#include "engine/standin/Create.h"

namespace engine {

HttpRequest::~HttpRequest() = default;

HttpRequest* HttpRequest::create() { return createAutoreleased(new HttpRequest(), true); }

void HttpRequest::setRequestData(const char* data, size_t length) {
    // A null pointer or a zero length empties the body.
    if (data && length > 0)
        data_.assign(data, data + length);
    else
        data_.clear();
}

void HttpRequest::setTarget(Object* target) { target_ = target; }

void HttpRequest::setResponseCallback(Object* target, HttpHandler handler) {
    setTarget(target);
    handler_ = handler;
    legacyHandler_ = nullptr;
}

void HttpRequest::setResponseCallback(Object* target, CallFuncNDHandler handler) {
    setTarget(target);
    handler_ = nullptr;
    legacyHandler_ = handler;
}

HttpResponse::HttpResponse(HttpRequest* request) : request_(request) {}

HttpResponse::~HttpResponse() = default;

}  // namespace engine
