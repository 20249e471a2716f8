#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

// One of the six stages of the trophy event: completed at `trophy` event trophies, it grants
// `rewardsNum` of the reward kind `rewardsType` and is played in room `roomID`.
class EventStage : public engine::Object {
public:
    // An autoreleased stage numbered n with everything else at its default.
    static EventStage* create(int stageNum);

    std::string rule;
    int trophy = 0;
    int rewardsType = 0;
    int rewardsNum = 0;
    int roomID = 1;
    int stageNum = 0;

    // Lookups on the configured event's stages, which rise with the stage number.
    // The number of the first stage whose threshold is above the count; the number of stages
    // when none is (a count at or above the last threshold is in the last stage).
    static int getStageByTrophyCount(int count);
    // The stage of that number; null when there is none.
    static EventStage* getEventStageByTrophyCount(int count);
    // The stage completed when the trophies rise from `from` to `to`: the stage left when the two
    // counts are in different stages (only the first of several), the last stage when both are in
    // it and its threshold is crossed, else 0.
    static int getStageCompleted(int from, int to);

private:
    EventStage() = default;
};

// One reward stage of the invitation event: completed at `friends` friends.
class Stage : public engine::Object {
public:
    static Stage* create(int stageNum);

    int friends = 0;
    int rewardsType = 0;
    int rewardsNum = 0;
    int stageNum = 0;

private:
    Stage() = default;
};

// A list of invitation stages in stage order, with the same lookups as the trophy event's stages,
// counting friends.
class Stages : public engine::Array {
public:
    static Stages* create();

    int getStageNumByScore(int score) const;
    // Null when the score's stage number is 0 or beyond the list.
    Stage* getStageByScore(int score) const;
    int getStageCompleted(int from, int to) const;
    // Whether the score is in the last stage and has reached its threshold.
    bool hasCompletedAllStages(int score) const;

private:
    Stages() = default;
};

// The invitation event: rewards by number of friends invited and by number of invited friends
// who joined (eight stages each), and the days before an invitation may be sent again. The
// record holds a reference on each list.
struct InviteEventInfo {
    engine::RefPtr<Stages> invitedStages;
    engine::RefPtr<Stages> joinedStages;
    int resendInDays = 0;
};
