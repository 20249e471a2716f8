package com.quenbrix.facebook;

import android.os.Bundle;
import com.quenbrix.standin.CallLog;
import com.quenbrix.standin.Script;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * Facebook over a scripted Graph store. Script keys: "facebook.login" (a failure text: the login
 * fails with it), "facebook.dialog" = "cancel", "facebook.me" (JSON of "/me"),
 * "facebook.friends" ("id:name,..."), "facebook.invitable" ("token:name,..."),
 * "facebook.apprequests" ("id:data:fromId:fromName:createdUnixSeconds,..."). Lists honour
 * "limit"; a "fields" parameter asking for "picture.width(n)" adds each entry's picture address;
 * app requests carry "created_time" in Unix seconds when "date_format" is "U" (ISO text
 * otherwise); a "POST" to "" with "batch" answers each "relative_url" "<id>?fields=id,name". Callback and
 * user-data values go back exactly as they came; a callback of 0 is never answered.
 */
public final class FacebookAndroid {
    private static final String NAME = "FacebookAndroid";
    private static boolean loggedIn = false;
    private static String userId = "";
    private static int requests = 0;
    private static final Set<String> granted = new HashSet<>(Arrays.asList("user_friends"));
    private static final Set<String> deleted = new HashSet<>();

    private FacebookAndroid() {}

    public static synchronized boolean active() {
        CallLog.record(NAME + ".active");
        return loggedIn;
    }

    public static void login(final long callback, final long userData) {
        CallLog.record(NAME + ".login", CallLog.callback(callback), CallLog.check(userData));
        final String failure = Script.get("facebook.login", null);
        synchronized (FacebookAndroid.class) {
            loggedIn = failure == null;
        }
        if (callback == 0) return;
        Script.answer(NAME + ".login", () -> onLoginComplete(callback, userData, failure == null, failure));
    }

    public static synchronized void logout() {
        CallLog.record(NAME + ".logout");
        loggedIn = false;
    }

    public static String accesstoken() {
        CallLog.record(NAME + ".accesstoken");
        return Script.get("facebook.token", "fbtoken-1");
    }

    public static String getFacebookID() {
        CallLog.record(NAME + ".getFacebookID");
        return Script.get("facebook.id", "100001");
    }

    public static synchronized void setUserID(String id) {
        CallLog.record(NAME + ".setUserID", id);
        userId = id;
    }

    public static synchronized String getUserID() {
        CallLog.record(NAME + ".getUserID");
        return userId;
    }

    public static synchronized boolean isPermissionGranted(String permission) {
        CallLog.record(NAME + ".isPermissionGranted", permission);
        return granted.contains(permission);
    }

    public static void requestNewReadPermissions(final long callback, final long userData,
                                                 String[] permissions) {
        CallLog.record(NAME + ".requestNewReadPermissions", CallLog.callback(callback), CallLog.check(userData),
                permissions);
        synchronized (FacebookAndroid.class) {
            if (permissions != null) granted.addAll(Arrays.asList(permissions));
        }
        if (callback == 0) return;
        Script.answer(NAME + ".requestNewReadPermissions",
                () -> onRequestNewReadPermissionsComplete(callback, userData, null));
    }

    public static void requestGraphAPI(final long callback, String path, String method,
                                       Bundle parameters, final long userData) {
        CallLog.record(NAME + ".requestGraphAPI", CallLog.callback(callback), path, method, parameters,
                CallLog.check(userData));
        final String[] answer = graph(path, method, parameters);
        if (callback == 0) return;
        Script.answer(NAME + ".requestGraphAPI",
                () -> onRequestGraphAPIComplete(callback, userData, answer[0], answer[1]));
    }

    public static void presentRequestDialog(final long callback, final long userData, Bundle parameters) {
        CallLog.record(NAME + ".presentRequestDialog", CallLog.callback(callback), CallLog.check(userData),
                parameters);
        if (callback == 0) return;
        if ("cancel".equals(Script.get("facebook.dialog", null))) {
            Script.answer(NAME + ".presentRequestDialog",
                    () -> onPresentRequestDialogComplete(callback, userData, null, null, "cancelled"));
            return;
        }
        String joined = parameters == null ? null : parameters.getString("recipients");
        final String[] recipients = joined == null ? null : joined.split(",", -1);
        final String id;
        synchronized (FacebookAndroid.class) {
            id = "req-" + (++requests);
        }
        Script.answer(NAME + ".presentRequestDialog",
                () -> onPresentRequestDialogComplete(callback, userData, id, recipients, null));
    }

    private static String quote(String text) {
        return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
    }

    private static int limit(Bundle parameters) {
        String value = parameters == null ? null : parameters.getString("limit");
        try {
            return value == null ? Integer.MAX_VALUE : Integer.parseInt(value);
        } catch (NumberFormatException e) {
            return Integer.MAX_VALUE;
        }
    }

    /** {result JSON, error} for a Graph request. */
    private static synchronized String[] graph(String path, String method, Bundle parameters) {
        if (path == null) return new String[] {null, "unknown path"};
        if ("DELETE".equals(method) && path.startsWith("/") && path.length() > 1) {
            deleted.add(path.substring(1));
            return new String[] {"{\"success\":true}", null};
        }
        if ("POST".equals(method) && path.isEmpty() && parameters != null
                && parameters.getString("batch") != null)
            return new String[] {batch(parameters.getString("batch")), null};
        switch (path) {
            case "/me":
                return new String[] {Script.get("facebook.me",
                        "{\"id\":" + quote(Script.get("facebook.id", "100001")) + ",\"name\":\"Desktop Player\"}"),
                        null};
            case "/me/friends":
                return new String[] {list(Script.list("facebook.friends", ""), "id", parameters), null};
            case "/me/invitable_friends":
                return new String[] {list(Script.list("facebook.invitable", ""), "id", parameters), null};
            case "/me/apprequests":
                return new String[] {appRequests(parameters), null};
            default:
                return new String[] {null, "unknown path"};
        }
    }

    /** The picture size asked in "fields" ("picture.width(n)..."), or -1 when none is asked. */
    private static int pictureSize(Bundle parameters) {
        String fields = parameters == null ? null : parameters.getString("fields");
        if (fields == null) return -1;
        int at = fields.indexOf("picture.width(");
        if (at < 0) return fields.contains("picture") ? 50 : -1;
        int start = at + "picture.width(".length();
        int end = fields.indexOf(')', start);
        try {
            return Integer.parseInt(fields.substring(start, end));
        } catch (RuntimeException e) {
            return 50;
        }
    }

    private static String list(String[] entries, String idName, Bundle parameters) {
        int limit = limit(parameters);
        int picture = pictureSize(parameters);
        StringBuilder out = new StringBuilder("{\"data\":[");
        int n = 0;
        for (String entry : entries == null ? new String[0] : entries) {
            if (n >= limit) break;
            String[] parts = entry.split(":", 2);
            if (n++ > 0) out.append(',');
            out.append("{\"").append(idName).append("\":").append(quote(parts[0]))
                    .append(",\"name\":").append(quote(parts.length > 1 ? parts[1] : ""));
            if (picture > 0)
                out.append(",\"picture\":{\"data\":{\"url\":")
                        .append(quote("https://127.0.0.1/picture/" + parts[0] + "?size=" + picture)).append("}}");
            out.append('}');
        }
        return out.append("]}").toString();
    }

    /** Answers each "relative_url" of a batch ("<id>?fields=id,name") with that id and its name. */
    private static String batch(String requests) {
        List<String> answers = new ArrayList<>();
        int at = 0;
        while ((at = requests.indexOf("\"relative_url\"", at)) >= 0) {
            int open = requests.indexOf('"', requests.indexOf(':', at) + 1);
            int close = requests.indexOf('"', open + 1);
            if (open < 0 || close < 0) break;
            String url = requests.substring(open + 1, close);
            String id = url.contains("?") ? url.substring(0, url.indexOf('?')) : url;
            String name = "";
            for (String entry : Script.list("facebook.friends", "")) {
                String[] parts = entry.split(":", 2);
                if (parts[0].equals(id)) name = parts.length > 1 ? parts[1] : "";
            }
            String body = "{\"id\":" + quote(id) + ",\"name\":" + quote(name) + "}";
            answers.add("{\"code\":200,\"body\":" + quote(body) + "}");
            at = close;
        }
        return "[" + String.join(",", answers) + "]";
    }

    private static String appRequests(Bundle parameters) {
        boolean unix = parameters != null && "U".equals(parameters.getString("date_format"));
        List<String> items = new ArrayList<>();
        for (String entry : Script.list("facebook.apprequests", "")) {
            String[] p = entry.split(":", -1);
            if (p.length < 5 || deleted.contains(p[0])) continue;
            items.add("{\"id\":" + quote(p[0]) + ",\"data\":" + quote(p[1]) + ",\"from\":{\"id\":"
                    + quote(p[2]) + ",\"name\":" + quote(p[3]) + "},\"created_time\":"
                    + (unix ? p[4] : quote(isoTime(Long.parseLong(p[4])))) + "}");
        }
        return "{\"data\":[" + String.join(",", items) + "]}";
    }

    private static String isoTime(long seconds) {
        java.text.SimpleDateFormat format = new java.text.SimpleDateFormat("yyyy-MM-dd'T'HH:mm:ssZ", java.util.Locale.ROOT);
        format.setTimeZone(java.util.TimeZone.getTimeZone("UTC"));
        return format.format(new java.util.Date(seconds * 1000));
    }

    public static native void onLoginComplete(long callback, long userData, boolean success, String message);
    public static native void onRequestGraphAPIComplete(long callback, long userData, String result, String error);
    public static native void onPresentRequestDialogComplete(long callback, long userData, String requestId,
                                                             String[] recipients, String error);
    public static native void onRequestNewReadPermissionsComplete(long callback, long userData, String error);
}
