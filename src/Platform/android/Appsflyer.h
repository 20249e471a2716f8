#pragma once

namespace engine {
class Dictionary;
class String;
}  // namespace engine

// The attribution service through the static methods of the Java class
// com.quenbrix.appsflyer.AppsFlyer; its campaign data comes back through the native
// nativeUpdateAppsflyerInfo, which hands it to the login manager. Main thread.
class Appsflyer {
public:
    static constexpr const char* kJavaClass = "com/quenbrix/appsflyer/AppsFlyer";

    // Nothing for a null name.
    static void trackEvent(const char* name);
    // Does nothing: no event with values is sent.
    static void trackEvent(const char* name, engine::Dictionary* values);
    // The service's device id as an autoreleased engine string; null when empty or unreachable.
    static engine::String* getAppsFlyerUID();
    // Nothing for null.
    static void setCustomerID(const char* id);
};

// The push service through the static methods of the Java class
// com.quenbrix.onesignal.OneSignalPush. Main thread.
class OneSignalPush {
public:
    static constexpr const char* kJavaClass = "com/quenbrix/onesignal/OneSignalPush";

    using IdsAvailableCallback = void (*)(const char* userID, const char* pushToken);

    // "" when unreachable.
    static const char* getUserId();
    static const char* getPushToken();
    // Asks both values and calls the callback with them before returning (either may be "");
    // nothing for a null callback.
    static void IdsAvailable(IdsAvailableCallback callback);
};
