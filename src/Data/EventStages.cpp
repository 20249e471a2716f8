#include "Data/EventStages.h"

#include "App/Create.h"
#include "Data/GameConfigs.h"

namespace {

// The stages of the configured event, or null.
const engine::Array* eventStages() { return GameConfigs::getInstance()->eventInfo.stages; }

// The lookups shared by the trophy stages and the invitation stages; `threshold` is the score at
// which a stage is completed. Stages are expected in rising order and are not sorted.

// The number of the first stage whose threshold is above the score; the list's count when none
// is (or when the walk meets an entry of another kind); 0 without a list.
template <class S>
int stageNumber(const engine::Array* stages, int S::*threshold, int score) {
    if (!stages) return 0;
    int number = 1;
    for (engine::Object* object : *stages) {
        auto* stage = dynamic_cast<S*>(object);
        if (!stage) break;
        if (stage->*threshold > score) return number;
        ++number;
    }
    return int(stages->count());
}

// Stage n (1-based); null outside the list.
template <class S>
S* stageAt(const engine::Array* stages, int n) {
    if (!stages || n <= 0 || unsigned(n) > stages->count()) return nullptr;
    return dynamic_cast<S*>(stages->objectAtIndex(unsigned(n - 1)));
}

// The stage completed on the way from one score to a higher one: the stage left (only the first
// of several), or the last stage when both scores are in it and its threshold is crossed; else 0.
template <class S>
int stageCompleted(const engine::Array* stages, int S::*threshold, int last, int from, int to) {
    if (from >= to) return 0;
    S* left = stageAt<S>(stages, stageNumber(stages, threshold, from));
    S* reached = stageAt<S>(stages, stageNumber(stages, threshold, to));
    if (!left || !reached) return 0;
    if (left->stageNum != reached->stageNum) return left->stageNum;
    if (left->stageNum != last) return 0;
    S* lastStage = stageAt<S>(stages, last);
    if (lastStage && from < lastStage->*threshold && lastStage->*threshold <= to) return last;
    return 0;
}

}  // namespace

// --- EventStage ---

EventStage* EventStage::create(int stageNum) {
    auto* stage = created(new EventStage());
    stage->stageNum = stageNum;
    return stage;
}

int EventStage::getStageByTrophyCount(int count) { return stageNumber(eventStages(), &EventStage::trophy, count); }

EventStage* EventStage::getEventStageByTrophyCount(int count) {
    return stageAt<EventStage>(eventStages(), getStageByTrophyCount(count));
}

int EventStage::getStageCompleted(int from, int to) {
    return stageCompleted(eventStages(), &EventStage::trophy, GameConfigs::getNumEventStages(), from, to);
}

// --- Stage, Stages ---

Stage* Stage::create(int stageNum) {
    auto* stage = created(new Stage());
    stage->stageNum = stageNum;
    return stage;
}

Stages* Stages::create() { return created(new Stages()); }

int Stages::getStageNumByScore(int score) const { return stageNumber(this, &Stage::friends, score); }

Stage* Stages::getStageByScore(int score) const { return stageAt<Stage>(this, getStageNumByScore(score)); }

int Stages::getStageCompleted(int from, int to) const {
    return stageCompleted(this, &Stage::friends, int(count()), from, to);
}

bool Stages::hasCompletedAllStages(int score) const {
    Stage* stage = getStageByScore(score);
    return stage && stage->stageNum == int(count()) && score >= stage->friends;
}
