#pragma once

#include <jansson.h>

#include "Web/WebControllerBase2.h"

class DailyChallengeInfo;
namespace engine {
class Dictionary;
}

// The backend's "dailychallenge" controller (second frame, all POST). Every reply step runs once
// the request was sent, with or without a caller: the reply's challenge becomes the player's.
// The caller's handler is (bool ok, DailyChallengeInfo* challenge or null).
class DailyChallengeWebController : public WebControllerBase2 {
public:
    const char* controllerName() const override { return "dailychallenge"; }

    // "getsetchallenge" and "claimrewards", no fields.
    static void GetSetChallenge(engine::Object* target, WebHandler handler);
    static void ClaimRewards(engine::Object* target, WebHandler handler);
    // "incrementtask": "taskid", "quantity". A kind outside 0 to 11 or a count below 1 sends
    // nothing and answers (false, null) at once.
    static void IncrementTask(int taskKind, int count, engine::Object* target, WebHandler handler);
    // "incrementtasks": one field "task<kind>" = count per entry (integer keys, engine::Integer
    // counts) in the dictionary's order. A null or empty dictionary sends nothing and answers
    // (false, null) at once.
    static void IncrementTasks(engine::Dictionary* increments, engine::Object* target, WebHandler handler);

    // The challenge of a reply's "response" object (autoreleased), or null when the object is
    // missing or has no "endtime": end time "endtime"; claimed and completed only when JSON true;
    // one reward per member of "rewards" (type = the member's key in decimal, amount = its
    // integer), kept when there is one; one task per object of "tasks" ("id", "target", "count")
    // by kind, a later one of a kind replacing the earlier, kept when there is one.
    static DailyChallengeInfo* parseDailyChallenge(json_t* response);

    // The reply steps: a claim first applies the reply's "gamedata" ("dailychallenge"); then the
    // reply's challenge, whatever the status, becomes the player's when there is one.
    void processChallenge(int status, json_t* json, engine::Object* target, WebHandler handler, void* userData);
    void processClaim(int status, json_t* json, engine::Object* target, WebHandler handler, void* userData);

private:
    DailyChallengeWebController() = default;
    static DailyChallengeWebController* create();
    static void sendAction(engine::HttpRequest* request, ProcessFunction process, engine::Object* target,
                           WebHandler handler);
    static void refuse(engine::Object* target, WebHandler handler);
};
