#pragma once

#include <jni.h>

class PlatformPlayer;

// Google sign-in through the Java class com.quenbrix.google.GoogleSignIn. Its answer, and the
// e-mail-only sign-in, post "BingoNotification_PlatformPlayerLogin" with the signed-in player, or
// with no object when there is no account. Main thread.
class GoogleSignIn {
public:
    static constexpr const char* kJavaClass = "com/quenbrix/google/GoogleSignIn";
    static constexpr const char* kPlatformPlayerLoginNotification = "BingoNotification_PlatformPlayerLogin";

    // Starts a sign-in only while the player has neither a platform player id nor an ignored one.
    static void GoogleAccountLogin();
    // Posts the notification with a player of the device's valid account e-mail.
    static void signInWithEmailOnly();
    // An autoreleased player of the device's Google account e-mail, or null when there is none.
    static PlatformPlayer* getLocalPlayer();

    // The Java side's answer (the exported native calls this).
    static void accountLoginCallback(JNIEnv* env, jstring email);
};
