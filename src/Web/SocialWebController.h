#pragma once

#include <jansson.h>

#include <cstdint>
#include <string>

#include "engine/Array.h"
#include "engine/Object.h"

// The backend's "social" controller. So far only the parser of the gift requests the player sent
// is here, which the player's synchronisation uses.
class SocialWebController {
public:
    // A gift request the player sent: the friend's Facebook id, name and the date (seconds since
    // the epoch).
    class Gift_RequestSent : public engine::Object {
    public:
        static Gift_RequestSent* create(const std::string& fbID, const std::string& name, int64_t date);
        std::string fbID;
        std::string name;
        int64_t date = 0;

    private:
        Gift_RequestSent() = default;
    };

    // The requests of the array "giftrequestsent" (autoreleased array): each element with string
    // "name" and "fb_id" and an integer "date" above 0, others left out; null for a missing or
    // empty array.
    static engine::Array* getGiftRequestSentList(json_t* object);
};
