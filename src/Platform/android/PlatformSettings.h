#pragma once

#include <jni.h>

namespace engine {
class Array;
class String;
}  // namespace engine

// The library's door to the device and the app around it, through the static methods of the Java
// class com.quenbrix.bingo.lib.PlatformHelper.
//
// Text answers are kept in fixed caches so that Java is asked once: a getter asks only while its
// cache is empty; the answer is cut to the cache's size less one; an empty answer or a failed
// call leaves the cache empty so the next call asks again. A cache is filled once, under its own
// lock, by whichever thread asks first (the HTTP worker and the download threads ask for the user
// agent, the background service thread for the application version), and a filled cache never
// changes again, so the returned text may be read whole from any thread for the life of the
// process. Locale and deviceIdentifier are formatted anew at each call; their text stays valid
// until the next call of the same getter.
//
// When the Java side cannot be reached (no VM, a missing class or method, a Java exception) each
// operation gives its unreachable default: "" for texts, false for booleans, 1.0 for the density,
// null for MD5 and getActivity; the asynchronous questions are never answered, and sendMessage
// still calls its callback with (false, null).
class PlatformSettings {
public:
    static constexpr const char* kJavaClass = "com/quenbrix/bingo/lib/PlatformHelper";

    using AdvertisingIDCallback = void (*)(const char* advertisingID);
    using AccountEmailsCallback = void (*)(engine::Array* emails);
    using SendMessageCallback = void (*)(bool sent, const char* result);

    // Cached texts (the longest text each keeps, in characters).
    static const char* ApplicationName();        // 9
    static const char* ApplicationVersion();     // 9
    static const char* DeviceName();             // 29
    static const char* OSName();                 // 19
    static const char* OSVersion();              // 9
    static const char* PreferredLanguage();      // 9
    static const char* CountryCode();            // 9
    static const char* TimeZone();               // 9
    static const char* UserAgentString();        // 254
    static const char* getAppReviewLink();       // 254
    static const char* getGoogleAccountEmail();  // 511
    static const char* getValidAccountEmail();   // 511

    // "%s_%s" of language and country, cut to 9 characters.
    static const char* Locale();
    // Asked at every call, cut to 19 characters.
    static const char* deviceIdentifier();

    // Asked once; 1.0 when Java cannot be reached.
    static float ScreenDensity();
    static bool isRemoteNotificationEnabled();
    static bool shouldPromptNotification();
    // Kept after the first answer; false while Java cannot be reached.
    static bool isAmazon();
    static bool isApplicationInstalled(const char* packageName);

    static bool gotoURL(const char* url);
    // As gotoURL with the URL; the source is not used.
    static bool openAppStore(const char* storeURL, const char* source);
    static void gotoApplication(const char* packageName);
    static void copyToClipboard(const char* text);
    static void crashLog(const char* text);
    // The digest as an autoreleased engine string, or null.
    static engine::String* MD5(const char* text);
    static void openEmail(const char* recipient, const char* subject, const char* body, const char* attachmentPath);
    // Opens the message composer; then callback(false, null) at once when there is a callback.
    static void sendMessage(const char* text, SendMessageCallback callback);
    static void registerRemoteNotification();
    static void exitApplication();

    // Asynchronous questions: the answer arrives later on the engine's thread through the
    // callback (never when Java cannot be reached). Nothing for a null callback.
    static void getAdvertisingID(AdvertisingIDCallback callback);
    static void getAllValidAccountEmails(AccountEmailsCallback callback);

    // The app's activity as a local reference of the calling thread, or null.
    static jobject getActivity();

    // Makes UserAgentString the engine HTTP client's user-agent provider, and asks for it once at
    // once (the cache is filled on the calling thread when the Java side answers).
    static void installHttpUserAgent();

    // Answers of the asynchronous questions (the exported natives call these).
    static void advertisingIDComplete(jlong callback, const char* advertisingID);
    static void allValidAccountEmailsComplete(jlong callback, engine::Array* emails);
};
