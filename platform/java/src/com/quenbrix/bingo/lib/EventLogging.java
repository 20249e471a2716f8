package com.quenbrix.bingo.lib;

import com.quenbrix.standin.CallLog;

/** Analytics: every event is recorded in the call log. */
public final class EventLogging {
    private static final String NAME = "EventLogging";

    private EventLogging() {}

    public static void logGoogleEvent(String category, String action, String label, int value) {
        CallLog.record(NAME + ".logGoogleEvent", category, action, label, value);
    }

    public static void logGoogleEventWithCustomMetrics(String category, String action, String label,
                                                       int metricIndex, int metricValue) {
        CallLog.record(NAME + ".logGoogleEventWithCustomMetrics", category, action, label, metricIndex,
                metricValue);
    }

    public static void logEvent(String name, String a, String category, String action, String b) {
        CallLog.record(NAME + ".logEvent", name, a, category, action, b);
    }

    public static void setCrossAppStatus(String status) { CallLog.record(NAME + ".setCrossAppStatus", status); }

    public static void setGoogleCustomDimension(int index, String value) {
        CallLog.record(NAME + ".setGoogleCustomDimension", index, value);
    }

    public static void setUserLevel(int level) { CallLog.record(NAME + ".setUserLevel", level); }

    public static void trackUserLevelUpgradeDuration(int seconds) {
        CallLog.record(NAME + ".trackUserLevelUpgradeDuration", seconds);
    }

    public static void setRoomID(int roomID) { CallLog.record(NAME + ".setRoomID", roomID); }

    public static void clearRoomID() { CallLog.record(NAME + ".clearRoomID"); }

    public static void logGameCompletion(int roomID, int cards, int bingos, int topBingos, int boosts,
                                         int bet) {
        CallLog.record(NAME + ".logGameCompletion", roomID, cards, bingos, topBingos, boosts, bet);
    }
}
