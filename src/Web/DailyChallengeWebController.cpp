/*
 * Sends the daily challenge actions and makes each reply's challenge the player's current one. A
 * public call builds a controller and a request, adds its fields and hands both request and reply
 * step to sendAction, which registers the step with the caller before sending. The reply step
 * parses the JSON into a DailyChallengeInfo, stores it on the current user and then calls the
 * handler, so a handler that reads the user sees the new state. Increments with unusable arguments
 * are not sent; refuse answers them on the spot.
 */
#include "Web/DailyChallengeWebController.h"

#include <cstdlib>
#include <string>

#include "App/Create.h"
#include "Data/User.h"
#include "Lobby/DailyChallengeInfo.h"
#include "Web/WebReplyValues.h"
#include "engine/Dictionary.h"
#include "engine/Values.h"

// Once "endtime" is there, a bad part costs only itself: unusable rewards or tasks leave their
// field as DailyChallengeInfo::create set it, and the rest is still filled.
DailyChallengeInfo* DailyChallengeWebController::parseDailyChallenge(json_t* response) {
    if (!json_is_object(response)) return nullptr;
    json_t* endTime = json_object_get(response, "endtime");
    if (!endTime) return nullptr;
    DailyChallengeInfo* info = DailyChallengeInfo::create();
    // Presence alone makes a challenge: an "endtime" of another type, such as a string or JSON
    // null, still yields one, with end time 0.
    info->endTime = json_is_integer(endTime) ? static_cast<int64_t>(json_integer_value(endTime)) : 0;
    info->claimed = json_is_true(json_object_get(response, "claimed"));
    info->completed = json_is_true(json_object_get(response, "completed"));

    json_t* rewards = json_object_get(response, "rewards");
    if (json_is_object(rewards)) {
        engine::Array* list = engine::Array::create();
        const char* key;
        json_t* amount;
        json_object_foreach(rewards, key, amount) {
            // A member "3": 50 gives type 3 with amount 50. A key that does not start with a
            // number parses as type 0.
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
            DailyChallengeTask* task = DailyChallengeTask::create(
                webreply::intOf(element, "id"), webreply::intOf(element, "target"), webreply::intOf(element, "count"));
            // The null test has to come first, since the key is read from the task itself.
            if (task) byKind->setObject(task, task->getTaskID());
        }
        if (byKind->count() > 0) info->tasks = byKind;
    }
    return info;
}

DailyChallengeWebController* DailyChallengeWebController::create() {
    return created(new DailyChallengeWebController());
}

void DailyChallengeWebController::sendAction(engine::HttpRequest* request, ProcessFunction processFunction,
                                             engine::Object* target, WebHandler handler) {
    // The reply step must be registered before the request goes out, or the reply would find
    // nothing to run.
    registerCallback(request, processFunction, target, handler, nullptr);
    send(request);
}

// Calls the handler before the public method returns, so a caller must be ready for the answer
// inside its own call.
void DailyChallengeWebController::refuse(engine::Object* target, WebHandler handler) {
    handler.call<bool, DailyChallengeInfo*>(target, false, nullptr);
}

void DailyChallengeWebController::GetSetChallenge(engine::Object* target, WebHandler handler) {
    DailyChallengeWebController* controller = create();
    engine::HttpRequest* request = controller->newRequest("getsetchallenge", engine::HttpRequest::Type::Post, true);
    sendAction(request, process(&DailyChallengeWebController::processChallenge), target, handler);
}

void DailyChallengeWebController::ClaimRewards(engine::Object* target, WebHandler handler) {
    DailyChallengeWebController* controller = create();
    engine::HttpRequest* request = controller->newRequest("claimrewards", engine::HttpRequest::Type::Post, true);
    sendAction(request, process(&DailyChallengeWebController::processClaim), target, handler);
}

void DailyChallengeWebController::IncrementTask(int taskKind, int count, engine::Object* target, WebHandler handler) {
    if (taskKind < 0 || taskKind >= DailyChallengeTask::kNumTasks || count < 1) {
        refuse(target, handler);
        return;
    }
    DailyChallengeWebController* controller = create();
    engine::HttpRequest* request = controller->newRequest("incrementtask", engine::HttpRequest::Type::Post, true);
    addPostData(request, "taskid", std::to_string(taskKind));
    addPostData(request, "quantity", std::to_string(count));
    sendAction(request, process(&DailyChallengeWebController::processChallenge), target, handler);
}

void DailyChallengeWebController::IncrementTasks(engine::Dictionary* increments, engine::Object* target,
                                                 WebHandler handler) {
    if (!increments || increments->count() == 0) {
        refuse(target, handler);
        return;
    }
    DailyChallengeWebController* controller = create();
    engine::HttpRequest* request = controller->newRequest("incrementtasks", engine::HttpRequest::Type::Post, true);
    for (const engine::DictElement& entry : *increments) {
        auto* count = dynamic_cast<engine::Integer*>(entry.getObject());
        // An entry for kind 3 with count 2 becomes "task3" = "2". Entries whose object is not an
        // engine::Integer are left out; if that drops them all, the request still goes out,
        // without task fields.
        if (!count) continue;
        addPostData(request, ("task" + std::to_string(entry.getIntKey())).c_str(), std::to_string(count->getValue()));
    }
    sendAction(request, process(&DailyChallengeWebController::processChallenge), target, handler);
}

void DailyChallengeWebController::processClaim(int status, json_t* json, engine::Object* target, WebHandler handler,
                                               void* userData) {
    if (status == 0 && json_is_object(json)) {
        json_t* gamedata = json_object_get(json, "gamedata");
        // Applied only for status 0, and before processChallenge, because that step ends by
        // calling the handler, which should find both the game data and the challenge updated.
        if (gamedata) User::getCurrentUser()->overwriteGameData(gamedata, "dailychallenge");
    }
    processChallenge(status, json, target, handler, userData);
}

void DailyChallengeWebController::processChallenge(int status, json_t* json, engine::Object* target, WebHandler handler,
                                                   void*) {
    // The reply's challenge is the backend's current one whatever the status says.
    DailyChallengeInfo* challenge = parseDailyChallenge(json);
    // Without a challenge in the reply the player keeps the stored one.
    if (challenge) User::getCurrentUser()->setDailyChallenge(challenge);
    // The two values are independent: a good reply without "endtime" answers (true, null), and a
    // failed one that carries a challenge answers (false, challenge).
    handler.call<bool, DailyChallengeInfo*>(target, status == 0, challenge);
}
