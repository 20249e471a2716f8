#pragma once

#include <cstdint>
#include <string>

#include "engine/Array.h"
#include "engine/RefPtr.h"

// The mini event: one room, a title, a story and a reward kind for a time window (seconds since
// the epoch).
struct SimpleEventInfo {
    int64_t startTime = 0;
    int64_t endTime = 0;
    int roomID = 1;
    std::string title;
    std::string story;
    int rewardType = 0;
};

// The trophy event as the game configuration holds it: a time window, its texts, and six stages
// (EventStage; the record holds a reference on the list) with trophy thresholds, rewards and rooms.
struct EventInfo {
    // Types 3 (speed bingo) and 4 (blackout rounds) change the rounds; 1 and 2 do not.
    static constexpr int kSpeedEvent = 3;
    static constexpr int kBlackoutEvent = 4;
    // The tag of an event the client can show.
    static constexpr const char* kDownloadableTag = "Downloadable";

    int64_t startTime = 0;
    int64_t endTime = 0;
    int type = 0;
    std::string tag;
    std::string poster;
    std::string story1;
    std::string story2;
    std::string title;
    engine::RefPtr<engine::Array> stages;
    int rewardExpireDays = 0;
    std::string bronzeJackpot;
    int unlockRoomID = 1;
    int trophyRankRequirement = 5;

    // Whether the event is live, tested in this order: every stage (up to the first missing one)
    // plays in a room of the room table; 1 <= start <= now < end; the unlock room exists; the
    // tag is "Downloadable"; the type is 1 to 4. Reads the room table and the clock only.
    bool Valid() const;
};
