#pragma once

#include <jansson.h>

class DailyChallengeInfo;

// The backend's "dailychallenge" controller. So far only its reply parser is here, which the
// player's synchronisation uses too.
class DailyChallengeWebController {
public:
    // The challenge of a reply's "response" object (autoreleased), or null when the object is
    // missing or has no "endtime": end time "endtime"; claimed and completed only when JSON true;
    // one reward per member of "rewards" (type = the member's key in decimal, amount = its
    // integer), kept when there is one; one task per object of "tasks" ("id", "target", "count")
    // by kind, a later one of a kind replacing the earlier, kept when there is one.
    static DailyChallengeInfo* parseDailyChallenge(json_t* response);
};
