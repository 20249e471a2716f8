#include "Web/DailyChallengeWebController.h"

#include <cstdlib>

#include "Lobby/DailyChallengeInfo.h"

namespace {

int intOf(json_t* object, const char* key) {
    json_t* value = json_object_get(object, key);
    return json_is_integer(value) ? static_cast<int>(json_integer_value(value)) : 0;
}

}  // namespace

DailyChallengeInfo* DailyChallengeWebController::parseDailyChallenge(json_t* response) {
    if (!json_is_object(response)) return nullptr;
    json_t* endTime = json_object_get(response, "endtime");
    if (!endTime) return nullptr;
    DailyChallengeInfo* info = DailyChallengeInfo::create();
    info->endTime = json_is_integer(endTime) ? static_cast<int64_t>(json_integer_value(endTime)) : 0;
    info->claimed = json_is_true(json_object_get(response, "claimed"));
    info->completed = json_is_true(json_object_get(response, "completed"));

    json_t* rewards = json_object_get(response, "rewards");
    if (json_is_object(rewards)) {
        engine::Array* list = engine::Array::create();
        const char* key;
        json_t* amount;
        json_object_foreach(rewards, key, amount) {
            int type = static_cast<int>(std::strtol(key, nullptr, 10));
            int value = json_is_integer(amount) ? static_cast<int>(json_integer_value(amount)) : 0;
            list->addObject(DailyChallengeInfo::Reward::create(type, value));
        }
        if (list->count() > 0) info->rewards = list;
    }

    json_t* tasks = json_object_get(response, "tasks");
    if (json_is_array(tasks) && json_array_size(tasks) > 0) {
        engine::Dictionary* byKind = engine::Dictionary::create();
        size_t i;
        json_t* element;
        json_array_foreach(tasks, i, element) {
            if (!json_is_object(element)) continue;
            DailyChallengeTask* task =
                DailyChallengeTask::create(intOf(element, "id"), intOf(element, "target"), intOf(element, "count"));
            if (task) byKind->setObject(task, task->getTaskID());
        }
        if (byKind->count() > 0) info->tasks = byKind;
    }
    return info;
}
