#pragma once

#include <jni.h>

#include "Platform/FacebookImplementation.h"

// The Facebook services through the static methods of the Java class
// com.quenbrix.facebook.FacebookAndroid. Each request that answers later registers its callback
// and user data in the native callback table and passes Java the entry's id and check value (two
// longs); the answer calls the callback only for an entry that is waiting, once. A missing Java
// method makes an operation do nothing (false, "" or no answer). Main thread.
class FacebookAndroidJNI : public FacebookImplementation {
public:
    static constexpr const char* kJavaClass = "com/quenbrix/facebook/FacebookAndroid";

    bool active() override;
    void login(LoginCallback callback, void* userData) override;
    void logout() override;
    std::string accesstoken() override;
    std::string getFacebookID() override;
    void requestGraphAPI(const char* path, const char* method, engine::Dictionary* parameters, GraphCallback callback,
                         void* userData) override;
    void presentRequestDialog(const _GameRequestContent& content, DialogCallback callback, void* userData) override;
    bool isPermissionGranted(const char* permission) override;
    engine::Array* grantedPermissions() override { return nullptr; }
    void requestNewReadPermissions(engine::Array* permissions, PermissionCallback callback, void* userData) override;
    void setUserID(const char* userID) override;
    std::string getUserID() override;

    // A new android.os.Bundle (a local reference) with the dictionary's text entries in order;
    // null for a null or empty dictionary or when it cannot be made.
    static jobject newBundle(JNIEnv* env, engine::Dictionary* parameters);
    // The dialog's parameters in their order: "message", "title", "data", "object_id", "action",
    // "recipients" (present ones only); an autoreleased dictionary.
    static engine::Dictionary* dialogParameters(const _GameRequestContent& content);

    // The four answers of the Java side (the exported natives call these).
    static void onLoginComplete(JNIEnv* env, jlong callback, jlong userData, bool success, jstring message);
    static void onRequestGraphAPIComplete(JNIEnv* env, jlong callback, jlong userData, jstring result, jstring error);
    static void onPresentRequestDialogComplete(JNIEnv* env, jlong callback, jlong userData, jstring requestID,
                                               jobjectArray recipients, jstring error);
    static void onRequestNewReadPermissionsComplete(JNIEnv* env, jlong callback, jlong userData, jstring error);
};
