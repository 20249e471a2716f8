package com.quenbrix.bingo.lib;

import android.app.Activity;
import com.quenbrix.standin.CallLog;
import com.quenbrix.standin.Script;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;

/**
 * The platform services the library asks the app for. Texts, flags and answers are the desktop's
 * defaults unless Script holds "PlatformHelper.<method>" (a text, "true"/"false", or a
 * comma-separated list for the account e-mails). The folders and the package name come from the
 * system properties the host sets when it starts the VM ("bingo.filesDir", "bingo.cacheDir",
 * "bingo.package"); each is "" when not set.
 */
public final class PlatformHelper {
    private static final String NAME = "PlatformHelper";

    private PlatformHelper() {}

    public static String getFilesDirectoryPath() {
        return System.getProperty("bingo.filesDir", "");
    }

    public static String getCacheDirectoryPath() {
        return System.getProperty("bingo.cacheDir", "");
    }

    public static String getAppPackageName() {
        return System.getProperty("bingo.package", "");
    }

    private static String text(String method, String fallback) {
        CallLog.record(NAME + "." + method);
        return Script.get(NAME + "." + method, fallback);
    }

    private static boolean flag(String method, boolean fallback, Object... args) {
        CallLog.record(NAME + "." + method, args);
        return Boolean.parseBoolean(Script.get(NAME + "." + method, Boolean.toString(fallback)));
    }

    public static String getApplicationName() { return text("getApplicationName", "Bingo"); }
    public static String getApplicationVersion() { return text("getApplicationVersion", "2.5.0"); }
    public static String getDeviceName() { return text("getDeviceName", "Desktop"); }
    public static String getOSName() { return text("getOSName", "Android"); }
    public static String getOSVersion() { return text("getOSVersion", "9"); }
    public static String getPreferredLanguage() { return text("getPreferredLanguage", "en"); }
    public static String getCountryCode() { return text("getCountryCode", "US"); }
    public static String getTimeZone() { return text("getTimeZone", "UTC"); }
    public static String getUserAgentString() { return text("getUserAgentString", "BingoHost/2.5.0"); }
    public static String getAppReviewLink() { return text("getAppReviewLink", "https://127.0.0.1/review"); }
    public static String getGoogleAccountEmail() { return text("getGoogleAccountEmail", ""); }
    public static String getValidAccountEmail() { return text("getValidAccountEmail", ""); }
    public static String deviceIdentifier() { return text("deviceIdentifier", "host-0001"); }

    public static float getScreenDensity() {
        return Float.parseFloat(text("getScreenDensity", "2.0"));
    }

    public static boolean isRemoteNotificationEnabled() { return flag("isRemoteNotificationEnabled", true); }
    public static boolean shouldPromptNotification() { return flag("shouldPromptNotification", false); }
    public static boolean isAmazonDevice() { return flag("isAmazonDevice", false); }

    public static boolean isApplicationInstalled(String packageName) {
        CallLog.record(NAME + ".isApplicationInstalled", packageName);
        String[] installed = Script.list("installed", "");
        if (installed == null || packageName == null) return false;
        for (String name : installed)
            if (name.equals(packageName)) return true;
        return false;
    }

    public static boolean gotoURL(String url) { return flag("gotoURL", true, url); }

    public static void gotoApplication(String packageName) { CallLog.record(NAME + ".gotoApplication", packageName); }
    public static void copyToClipboard(String text) { CallLog.record(NAME + ".copyToClipboard", text); }
    public static void crashLog(String text) { CallLog.record(NAME + ".crashLog", text); }
    public static void sendMessage(String text) { CallLog.record(NAME + ".sendMessage", text); }
    public static void registerRemoteNotification() { CallLog.record(NAME + ".registerRemoteNotification"); }
    public static void exitApplication() { CallLog.record(NAME + ".exitApplication"); }

    public static void openEmail(String recipient, String subject, String body, String attachment) {
        CallLog.record(NAME + ".openEmail", recipient, subject, body, attachment);
    }

    /** The lowercase hexadecimal MD5 digest of the text's UTF-8 bytes. */
    public static String MD5(String text) {
        CallLog.record(NAME + ".MD5", text);
        if (text == null) return null;
        try {
            byte[] digest = MessageDigest.getInstance("MD5").digest(text.getBytes(StandardCharsets.UTF_8));
            StringBuilder hex = new StringBuilder();
            for (byte b : digest) hex.append(String.format("%02x", b & 0xff));
            return hex.toString();
        } catch (NoSuchAlgorithmException e) {
            return null;
        }
    }

    public static Activity getActivity() {
        CallLog.record(NAME + ".getActivity");
        return Activity.current();
    }

    public static void getAdvertisingID(final long callback) {
        CallLog.record(NAME + ".getAdvertisingID", CallLog.callback(callback));
        final String id = Script.get(NAME + ".getAdvertisingID", "ad-0001");
        Script.answer(NAME + ".getAdvertisingID", () -> getAdvertisingIDComplete(callback, id));
    }

    public static void getAllValidAccountEmails(final long callback) {
        CallLog.record(NAME + ".getAllValidAccountEmails", CallLog.callback(callback));
        final String[] emails = Script.list(NAME + ".getAllValidAccountEmails", "");
        Script.answer(NAME + ".getAllValidAccountEmails",
                () -> getAllValidAccountEmailsComplete(callback, emails));
    }

    // Exported by the library.
    public static native long getCurrentUserID();
    public static native int getCurrentUserLevel();
    public static native boolean isProduction();
    public static native void getAdvertisingIDComplete(long callback, String advertisingID);
    public static native void getAllValidAccountEmailsComplete(long callback, String[] emails);
}
