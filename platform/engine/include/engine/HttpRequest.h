#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/RefPtr.h"

namespace engine {

// One HTTP request for HttpClient. Filled on the main thread before HttpClient::send; the worker
// thread reads it during the transfer, so it is not changed after sending.
class HttpRequest : public Object {
public:
    enum class Type { Get = 0, Post = 1 };

    HttpRequest() = default;
    ~HttpRequest() override;
    // A new request handed to the autorelease pool.
    static HttpRequest* create();

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }

    void setUrl(const char* url) { url_ = url ? url : ""; }
    const char* getUrl() const { return url_.c_str(); }

    // The body of a POST, taken byte for byte (it may hold zero bytes).
    void setRequestData(const char* data, size_t length);
    const char* getRequestData() const { return data_.data(); }
    size_t getRequestDataSize() const { return data_.size(); }

    void setTag(const char* tag) { tag_ = tag ? tag : ""; }
    const char* getTag() const { return tag_.c_str(); }

    // A file to stream the body of a successful reply (status 200) into, instead of memory: the
    // bytes go to a temporary file beside it, which is renamed over it once the whole body is in
    // and on disk. On any failure (the transfer broke off, a write failed, the rename was refused)
    // the temporary file is removed and an existing file stays as it was. The response's data is
    // then empty; the body of a reply with another status stays in memory, as without a file.
    // "" (the default): the body in memory.
    void setResponseFile(const std::string& path) { responseFile_ = path; }
    const std::string& getResponseFile() const { return responseFile_; }

    // Header lines ("Name: value"), none by default.
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    // Not owned by the request.
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    // An object the request keeps (retained) until it goes away or another one is set: what a
    // caller needs back with the reply. Released with the request also when no reply comes.
    void setUserObject(Object* object) { userObject_ = object; }
    Object* getUserObject() const { return userObject_; }

    // Who hears the reply: the target is retained until the request goes away (or another target
    // is set). The handler form is called with (client, response); the legacy form with
    // (null node, response).
    void setResponseCallback(Object* target, HttpHandler handler);
    void setResponseCallback(Object* target, CallFuncNDHandler handler);
    Object* getTarget() const { return target_; }
    HttpHandler getHandler() const { return handler_; }
    CallFuncNDHandler getLegacyHandler() const { return legacyHandler_; }

private:
    void setTarget(Object* target);

    Type type_ = Type::Get;
    std::string url_;
    std::vector<char> data_;
    std::string tag_;
    std::string responseFile_;
    std::vector<std::string> headers_;
    void* userData_ = nullptr;
    RefPtr<Object> userObject_;
    RefPtr<Object> target_;
    HttpHandler handler_ = nullptr;
    CallFuncNDHandler legacyHandler_ = nullptr;
};

// The reply to one HttpRequest, made on the worker thread and handed to the request's target on
// the main thread. It keeps its request alive.
class HttpResponse : public Object {
public:
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return request_; }
    // True only when the transfer completed with HTTP status 200.
    bool isSucceed() const { return succeed_; }
    // The body received, also for a failed transfer (a 404 page, a JSON error envelope).
    std::vector<char>* getResponseData() { return &data_; }
    // The HTTP status read after the transfer; 0 when no server answered.
    int getResponseCode() const { return responseCode_; }
    // The transfer library's error text of a failed transfer ("" otherwise).
    const char* getErrorBuffer() const { return errorBuffer_.c_str(); }

    void setSucceed(bool succeed) { succeed_ = succeed; }
    void setResponseCode(int code) { responseCode_ = code; }
    void setErrorBuffer(const char* text) { errorBuffer_ = text ? text : ""; }

private:
    RefPtr<HttpRequest> request_;
    bool succeed_ = false;
    std::vector<char> data_;
    int responseCode_ = 0;
    std::string errorBuffer_;
};

}  // namespace engine
