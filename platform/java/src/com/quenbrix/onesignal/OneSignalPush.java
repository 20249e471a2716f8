package com.quenbrix.onesignal;

import com.quenbrix.standin.CallLog;
import com.quenbrix.standin.Script;

/** The push service's ids. */
public final class OneSignalPush {
    private static final String NAME = "OneSignalPush";

    private OneSignalPush() {}

    public static String getUserId() {
        CallLog.record(NAME + ".getUserId");
        return Script.get(NAME + ".getUserId", "os-user-1");
    }

    public static String getPushToken() {
        CallLog.record(NAME + ".getPushToken");
        return Script.get(NAME + ".getPushToken", "os-token-1");
    }
}
