#pragma once

#include <jansson.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Array;
class Dictionary;
}  // namespace engine

// The Facebook services the Facebook controller uses, whatever the platform. Requests that take
// time answer through their callback with the user data the caller gave; a request the platform
// cannot make never answers.
class FacebookImplementation {
public:
    using LoginCallback = void (*)(bool success, const char* message, void* userData);
    // The callback owns the document (null when there is none) and releases it.
    using GraphCallback = void (*)(json_t* result, const char* error, void* userData);
    using DialogCallback = void (*)(bool sent, const char* requestID, engine::Array* recipients, const char* error,
                                    void* userData);
    using PermissionCallback = void (*)(const char* error, void* userData);

    // The content of a game request (an invitation or a gift).
    struct _GameRequestContent {
        const char* title = nullptr;
        const char* message = nullptr;        // required
        std::vector<std::string> recipients;  // Facebook user ids
        // 1 send, 2 ask for, 3 turn; any other value sends no action.
        int32_t actionType = 0;
        const char* objectID = nullptr;
        const char* data = nullptr;
    };

    virtual ~FacebookImplementation() = default;
    virtual bool active() = 0;
    virtual void login(LoginCallback callback, void* userData) = 0;
    virtual void logout() = 0;
    virtual std::string accesstoken() = 0;
    virtual std::string getFacebookID() = 0;
    // parameters: an engine dictionary of engine strings, or null.
    virtual void requestGraphAPI(const char* path, const char* method, engine::Dictionary* parameters,
                                 GraphCallback callback, void* userData) = 0;
    virtual void presentRequestDialog(const _GameRequestContent& content, DialogCallback callback, void* userData) = 0;
    virtual bool isPermissionGranted(const char* permission) = 0;
    // The granted permissions, or null when the platform does not tell.
    virtual engine::Array* grantedPermissions() = 0;
    // permissions: an engine array of engine strings.
    virtual void requestNewReadPermissions(engine::Array* permissions, PermissionCallback callback, void* userData) = 0;
    virtual void setUserID(const char* userID) = 0;
    virtual std::string getUserID() = 0;
};
