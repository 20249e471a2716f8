#pragma once

#include <cstdint>
#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

// One task of the day's challenge, and (as the singleton) the holder of the batch of task
// increments not yet sent. A task is complete when its current and target counts are both above
// 0 and the current count has reached the target.
class DailyChallengeTask : public engine::Object {
public:
    enum _TaskID : int {
        None = -1,
        InviteFriend = 0,
        WinBingo,
        WinTrophy,
        ClaimDailyBonus,
        LevelUp,
        GetCollectibles,
        UseMagicBoosts,
        BuySpins,
        BuyMagicBoosts,
        BuyRubies,
        BuyComboPack,
        BuySales,
    };
    static constexpr int kNumTasks = 12;

    // An empty task (kind -1), autoreleased.
    static DailyChallengeTask* create();
    // A task of the kind with the counts and the kind's texts, autoreleased; null for a kind
    // outside 0 to 11.
    static DailyChallengeTask* create(int kind, int targetCount, int currCount);
    bool initWithInfo(int kind, int targetCount, int currCount);

    // The batch holder, created on first use with an empty batch.
    static DailyChallengeTask* getInstance();

    virtual int getTaskID() const { return taskID_; }
    virtual void setTaskID(int id) { taskID_ = id; }
    virtual std::string getTitle() const { return title_; }
    virtual void setTitle(const std::string& text) { title_ = text; }
    virtual std::string getIconPath() const { return iconPath_; }
    virtual void setIconPath(const std::string& text) { iconPath_ = text; }
    virtual std::string getAnalyticsLabel() const { return analyticsLabel_; }
    virtual void setAnalyticsLabel(const std::string& text) { analyticsLabel_ = text; }
    virtual std::string getCountLabel() const { return countLabel_; }
    virtual void setCountLabel(const std::string& text) { countLabel_ = text; }
    virtual int getTargetCount() const { return targetCount_; }
    virtual void setTargetCount(int count) { targetCount_ = count; }
    virtual int getCurrCount() const { return currCount_; }
    virtual void setCurrCount(int count) { currCount_ = count; }

    bool getIsCompleted() const;

    // Reports of a task's progress; all dropped while daily challenges are off, for a quantity
    // below 1, a kind outside 0 to 11 or a kind already complete in the cached challenge.
    // At once (the increment goes to the backend).
    static void incrementTask(_TaskID task, int count);
    // Into the batch (sent by incrementTasks).
    static void addTaskToBatch(_TaskID task, int count);
    // Sends the batch and empties it (daily challenges on and the batch not empty).
    static void incrementTasks();

    static bool isTaskCompleted(int kind);
    static int numCountFromTarget(int kind);
    static void incrementLocalCachedTask(int kind, int count);
    // The cached challenge's task of that kind, or null.
    static DailyChallengeTask* getTaskFromID(int kind);

    // The batch (kind -> engine integer); null in every task but the holder.
    engine::Dictionary* getPendingIncrements() const { return pendingIncrements_; }

private:
    DailyChallengeTask() = default;
    static bool reportAccepted(int kind, int count);

    int taskID_ = None;
    std::string title_;
    std::string iconPath_;
    std::string analyticsLabel_;
    std::string countLabel_;
    int targetCount_ = 0;
    int currCount_ = 0;
    engine::RefPtr<engine::Dictionary> pendingIncrements_;
};

// The day's challenge as the backend sends it: its end (seconds since the epoch), the claimed and
// completed flags, the rewards (null when none) and the tasks by kind (null when none). The
// record holds both containers.
class DailyChallengeInfo : public engine::Object {
public:
    // One reward of the challenge.
    class Reward : public engine::Object {
    public:
        static Reward* create(int32_t rewardType, int32_t amount);
        int32_t rewardType = 0;
        int32_t amount = 0;

    private:
        Reward() = default;
    };

    static DailyChallengeInfo* create();

    virtual int64_t getEndTime() const { return endTime; }
    virtual bool getClaimed() const { return claimed; }
    virtual bool getCompleted() const { return completed; }
    int getNumTasks() const;
    int getNumTaskCompleted() const;

    int64_t endTime = 0;
    bool claimed = false;
    bool completed = false;
    engine::RefPtr<engine::Array> rewards;
    engine::RefPtr<engine::Dictionary> tasks;

private:
    DailyChallengeInfo() = default;
};
