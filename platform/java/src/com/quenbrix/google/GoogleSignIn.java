package com.quenbrix.google;

import com.quenbrix.standin.CallLog;
import com.quenbrix.standin.Script;

/** Google sign-in: answers each sign-in once with the scripted "signin.email" ("" = no account). */
public final class GoogleSignIn {
    private GoogleSignIn() {}

    public static void GoogleAccountLogin() {
        CallLog.record("GoogleSignIn.GoogleAccountLogin");
        final String email = Script.get("signin.email", "");
        Script.answer("GoogleSignIn.GoogleAccountLogin", () -> GoogleAccountLoginCallback(email));
    }

    public static native void GoogleAccountLoginCallback(String email);
}
