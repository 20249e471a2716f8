package com.quenbrix.appsflyer;

import com.quenbrix.standin.CallLog;
import com.quenbrix.standin.Script;

/**
 * Attribution. After the first tracked event, when Script holds "appsflyer.media" or
 * "appsflyer.campaign", the campaign data comes back once through nativeUpdateAppsflyerInfo.
 */
public final class AppsFlyer {
    private static final String NAME = "AppsFlyer";
    private static boolean reported = false;

    private AppsFlyer() {}

    public static void trackEvent(String name) {
        CallLog.record(NAME + ".trackEvent", name);
        boolean report;
        synchronized (AppsFlyer.class) {
            report = !reported && (Script.has("appsflyer.media") || Script.has("appsflyer.campaign"));
            if (report) reported = true;
        }
        if (!report) return;
        final String media = Script.get("appsflyer.media", null);
        final String campaign = Script.get("appsflyer.campaign", null);
        Script.answer(NAME + ".trackEvent", () -> nativeUpdateAppsflyerInfo(media, campaign));
    }

    public static String getAppsFlyerUID() {
        CallLog.record(NAME + ".getAppsFlyerUID");
        return Script.get(NAME + ".getAppsFlyerUID", "af-0001");
    }

    public static void setCustomerID(String id) { CallLog.record(NAME + ".setCustomerID", id); }

    public static native void nativeUpdateAppsflyerInfo(String mediaSource, String campaign);
}
