/*
 * Tracks progress on the day's tasks in the player's cached challenge and reports it to the
 * backend. Both ways of reporting pass the same gate, reportAccepted, and then raise the cached
 * count: incrementTask sends its increment at once, while addTaskToBatch adds it to a dictionary
 * held by one shared task object until incrementTasks sends it. The gate reads the cached counts,
 * so the cache must be raised only after the gate has run. Lookups go through the current user
 * every time, and no task pointer is kept between calls.
 */
#include "Lobby/DailyChallengeInfo.h"

#include <climits>

#include "App/Create.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "Platform/android/EventLogging.h"
#include "Web/DailyChallengeWebController.h"
#include "engine/Singleton.h"
#include "engine/Values.h"

namespace {

struct TaskRow {
    const char* title;
    const char* iconPath;
    const char* analyticsLabel;
    const char* countLabel;
};

// The row's index is the task's kind, so the rows must stay in the order of _TaskID; kind 1,
// WinBingo, reads the "Win Bingo!" row.
const TaskRow kDailyChallengeTaskTable[DailyChallengeTask::kNumTasks] = {
    {"Invite Friend to Install Game!", "friendsBadge.png", "inviteFrd", "Install"},
    {"Win Bingo!", "bingoBadge.png", "winBingo", ""},
    {"Win Trophy!", "trophyBadge.png", "winTrophy", ""},
    {"Claim Daily Bonus!", "dailyBonusBadge.png", "dailybonus", ""},
    {"Level Up!", "levelUpBadge.png", "levelup", ""},
    {"Get Collectibles!", "collectibleBadge.png", "collectibles", ""},
    {"Use Magic Boosts!", "useBoostBadge.png", "useBoost", ""},
    {"Buy Spins!", "buySpinBadge.png", "buySpin", ""},
    {"Buy Magic Boosts!", "buyBoostBadge.png", "buyBoost", ""},
    {"Buy Rubies!", "buyRubyBadge.png", "buyRuby", ""},
    {"Buy Combo Pack!", "buyComboBadge.png", "buyCombo", ""},
    {"Buy Sales!", "buySaleBadge.png", "buySales", ""},
};

bool kindValid(int kind) { return kind >= 0 && kind < DailyChallengeTask::kNumTasks; }

bool challengesOn() { return GameConfigs::getInstance()->getDailychallengeEnable(); }

engine::Singleton<DailyChallengeTask> gBatch("DailyChallengeTask");

}  // namespace

// --- DailyChallengeTask

DailyChallengeTask* DailyChallengeTask::create() { return created(new DailyChallengeTask()); }

DailyChallengeTask* DailyChallengeTask::create(int kind, int targetCount, int currCount) {
    return created(new DailyChallengeTask(), &DailyChallengeTask::initWithInfo, kind, targetCount, currCount);
}

bool DailyChallengeTask::initWithInfo(int kind, int targetCount, int currCount) {
    // Checked before the table is indexed. None (-1) fails here too, and the task is left
    // unchanged.
    if (!kindValid(kind)) return false;
    const TaskRow& row = kDailyChallengeTaskTable[kind];
    taskID_ = kind;
    title_ = row.title;
    iconPath_ = row.iconPath;
    analyticsLabel_ = row.analyticsLabel;
    countLabel_ = row.countLabel;
    targetCount_ = targetCount;
    currCount_ = currCount;
    return true;
}

DailyChallengeTask* DailyChallengeTask::getInstance() {
    // Only the shared holder is given a dictionary, so code that touches the batch has to come
    // through here; in other tasks the pointer stays null.
    return gBatch.getOrMake(
        [] { return new DailyChallengeTask(); },
        [](DailyChallengeTask* holder) { holder->pendingIncrements_ = engine::Dictionary::create(); });
}

bool DailyChallengeTask::getIsCompleted() const {
    // The tests for 0 keep a task without a target from passing as done, since 0 >= 0 would hold.
    // 3 of 3 and 5 of 3 are complete, 0 of 0 is not.
    return currCount_ != 0 && targetCount_ != 0 && currCount_ >= targetCount_;
}

DailyChallengeTask* DailyChallengeTask::getTaskFromID(int kind) {
    if (!challengesOn()) return nullptr;
    DailyChallengeInfo* challenge = User::getCurrentUser()->getDailyChallenge();
    if (!challenge || !challenge->tasks) return nullptr;
    // This is the cached object itself, not a copy, so a changed count shows in the challenge at
    // once.
    return dynamic_cast<DailyChallengeTask*>(challenge->tasks->objectForKey(kind));
}

bool DailyChallengeTask::isTaskCompleted(int kind) {
    if (kind == None) return false;
    DailyChallengeTask* task = getTaskFromID(kind);
    return task && task->getIsCompleted();
}

int DailyChallengeTask::numCountFromTarget(int kind) {
    if (kind == None) return 0;
    DailyChallengeTask* task = getTaskFromID(kind);
    // 0 stands both for a finished task and for one that is not in the cache.
    if (!task || task->getIsCompleted()) return 0;
    return task->getTargetCount() - task->getCurrCount();
}

void DailyChallengeTask::incrementLocalCachedTask(int kind, int count) {
    if (kind == None || count < 1) return;
    if (DailyChallengeTask* task = getTaskFromID(kind)) {
        // Added in 64 bits and capped, so a huge quantity stops at INT_MAX instead of overflowing
        // into a negative count.
        long long sum = static_cast<long long>(task->getCurrCount()) + count;
        task->setCurrCount(sum > INT_MAX ? INT_MAX : static_cast<int>(sum));
    }
}

bool DailyChallengeTask::reportAccepted(int kind, int count) {
    if (!challengesOn()) return false;
    if (count < 1 || !kindValid(kind) || isTaskCompleted(kind)) return false;
    // Compares with what was missing before this report, which is why callers raise the cache
    // afterwards. For a cached task at 2 of 5, a report of 3 logs the completion and a report of 2
    // does not.
    if (count >= numCountFromTarget(kind))
        EventLogging::logEvent(EventLogging::DailyChallenge_TaskComplete, kDailyChallengeTaskTable[kind].analyticsLabel,
                               0);
    return true;
}

void DailyChallengeTask::incrementTask(_TaskID task, int count) {
    if (!reportAccepted(task, count)) return;
    incrementLocalCachedTask(task, count);
    DailyChallengeWebController::IncrementTask(task, count, nullptr, nullptr);
}

void DailyChallengeTask::addTaskToBatch(_TaskID task, int count) {
    if (!reportAccepted(task, count)) return;
    engine::Dictionary* batch = getInstance()->pendingIncrements_;
    // The batch keeps one total for each kind, so the earlier quantity is read and added: reports
    // of 2 and then 3 leave a single entry of 5.
    auto* old = dynamic_cast<engine::Integer*>(batch->objectForKey(static_cast<int>(task)));
    long long sum = static_cast<long long>(old ? old->getValue() : 0) + count;
    batch->setObject(engine::Integer::create(sum > INT_MAX ? INT_MAX : static_cast<int>(sum)), static_cast<int>(task));
    // The cache rises now rather than when the batch is sent, so a kind that this report completes
    // is refused from the next report on.
    incrementLocalCachedTask(task, count);
}

void DailyChallengeTask::incrementTasks() {
    // Leaves the batch as it is, so increments gathered earlier stay in it while challenges are
    // off.
    if (!challengesOn()) return;
    engine::Dictionary* batch = getInstance()->pendingIncrements_;
    if (batch->count() == 0) return;
    DailyChallengeWebController::IncrementTasks(batch, nullptr, nullptr);
    // Emptied without looking at the outcome of the send, so the next call starts from nothing and
    // does not repeat these increments.
    batch->removeAllObjects();
}

// --- DailyChallengeInfo

DailyChallengeInfo::Reward* DailyChallengeInfo::Reward::create(int32_t rewardType, int32_t amount) {
    auto* reward = created(new Reward());
    reward->rewardType = rewardType;
    reward->amount = amount;
    return reward;
}

DailyChallengeInfo* DailyChallengeInfo::create() { return created(new DailyChallengeInfo()); }

int DailyChallengeInfo::getNumTasks() const { return tasks ? static_cast<int>(tasks->count()) : 0; }

// Counted afresh from the tasks on each call; the completed flag plays no part, and entries that
// are not tasks are skipped.
int DailyChallengeInfo::getNumTaskCompleted() const {
    if (!tasks) return 0;
    int done = 0;
    for (const auto& element : *tasks) {
        auto* task = dynamic_cast<DailyChallengeTask*>(element.getObject());
        if (task && task->getIsCompleted()) ++done;
    }
    return done;
}
