#pragma once

// Analytics events through the static methods of the Java class
// com.quenbrix.bingo.lib.EventLogging. Every call ends quietly when Java cannot be reached;
// nothing is queued or retried. Main thread.
class EventLogging {
public:
    static constexpr const char* kJavaClass = "com/quenbrix/bingo/lib/EventLogging";

    enum _EventType {
        CrossPromo_Tesmir_Install = 0,
        CrossPromo_Tesmir_Uninstall,
        Gameplay_StartGame,
        Gameplay_CompleteGame,
        Gameplay_WinGame,
        Currency_RubyBought,
        Currency_RubyRewarded,
        Currency_RubyConsumedTotal,
        Currency_RubyConsumedCash,
        Currency_RubyBalance,
        Currency_DiamondBought,
        Currency_DiamondRewarded,
        Currency_DiamondConsumedTotal,
        Currency_DiamondConsumedCash,
        Currency_DiamondBalance,
        Currency_CoinBought,
        Currency_CoinRewarded,
        Currency_CoinConsumedTotal,
        Currency_CoinConsumedCash,
        Currency_CoinBalance,
        Currency_BoostBought,
        Currency_BoostRewarded,
        Currency_BoostConsumedTotal,
        Currency_BoostConsumedCash,
        Currency_BoostBalance,
        DailyChallenge_TaskComplete,
        DailyChallenge_ChallengeComplete,
        VideoAd_Prompt,
        VideoAd_ButtonClick,
        VideoAd_IconClick,
        VideoAd_Show,
        VideoAd_AdClick,
        VideoAd_Finish,
        VideoAd_NoDiamondVideoNotLoad,
    };

    enum _CrossAppStatus { CrossApp_Regular = 0, CrossApp_TesmirInstalled, CrossApp_TesmirUninstalled };

    // Kinds 2 to 33: logGoogleEvent(category, action, label, value); other kinds nothing.
    static void logEvent(int type, const char* label, int value);
    // Currency kinds 5 to 24 with an amount above 0: keeps the player's bought totals and sends
    // the event with its custom metric (a consumption paid from bought currency first sends the
    // "(Cash)" event of the part paid from it).
    static void logCurrencyEvent(int type, int amount, const char* label);
    static void logGoogleEvent(const char* category, const char* action, const char* label, int value);
    static void logGoogleEventWithCustomMetrics(const char* category, const char* action, const char* label,
                                                int metricIndex, int metricValue);
    // The five-text event: the cross-promotion name for kinds 0 and 1, the category and action
    // for kinds 2 to 33.
    static void logEvent(int type);
    // 0 "Regular", 1 "Tesmir_Installed", 2 "Tesmir_Uninstalled" (with the install or uninstall
    // event for 1 and 2); above 2 nothing.
    static void setCrossAppStatus(int status);
    static void setGoogleCustomDimension(int index, const char* value);
    static void setUserLevel(int level);
    static void trackUserLevelUpgradeDuration(int seconds);
    static void setRoomID(int roomID);
    static void clearRoomID();
    static void logGameCompletion(int roomID, int cards, int bingos, int topBingos, int boostsUsed, int betMultiplier);

    // The category and action texts of a kind (null outside 2..33).
    static const char* categoryOf(int type);
    static const char* actionOf(int type);
};
