#pragma once

#include <cstdint>

#include "engine/Object.h"

// The rating prompt's bookkeeping: the thresholds the configuration sets (days since the first
// use, uses, days before reminding, significant events) and the counts they are compared with.
// The uses (launches and returns to the foreground), the significant events and the first use's
// time are kept in the settings store ("AppRating_UseCount", "AppRating_EventCount",
// "AppRating_FirstUseTime"). Main thread only.
class AppRatingManager : public engine::Object {
public:
    static constexpr const char* kUseCountKey = "AppRating_UseCount";
    static constexpr const char* kEventCountKey = "AppRating_EventCount";
    static constexpr const char* kFirstUseTimeKey = "AppRating_FirstUseTime";

    // Created on first use, torn down by engine::Lifecycle::shutdown.
    static AppRatingManager* getInstance();

    void setDaysUntilPrompt(int days) { daysUntilPrompt_ = days; }
    void setUsesUntilPrompt(int uses) { usesUntilPrompt_ = uses; }
    void setTimeBeforeReminding(int days) { timeBeforeReminding_ = days; }
    void setSignificantEventsUntilPrompt(int events) { significantEventsUntilPrompt_ = events; }
    int getDaysUntilPrompt() const { return daysUntilPrompt_; }
    int getUsesUntilPrompt() const { return usesUntilPrompt_; }
    int getTimeBeforeReminding() const { return timeBeforeReminding_; }
    int getSignificantEventsUntilPrompt() const { return significantEventsUntilPrompt_; }

    // A launch and a return to the foreground: one use each (the first use also stamps its time).
    void appLaunched();
    void appEnteredForeground();

    int getUseCount() const;
    int getSignificantEventCount() const;
    // Seconds since the epoch of the first counted use; 0 before it.
    int64_t getFirstUseTime() const;
    // Adds one to the significant events (what a significant event of the game counts).
    void countSignificantEvent();
    // A significant event of the game (an approved bingo): one more towards the prompt.
    void userDidSignificantEvent() { countSignificantEvent(); }

protected:
    AppRatingManager() = default;

private:
    void countUse();

    int daysUntilPrompt_ = 5;
    int usesUntilPrompt_ = 20;
    int timeBeforeReminding_ = 2;
    int significantEventsUntilPrompt_ = 10;
};
