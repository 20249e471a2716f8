#include "Data/EventStages.h"

#include "Data/GameConfigs.h"

namespace {

// The stages of the configured event, or null.
const engine::Array* eventStages() { return GameConfigs::getInstance()->eventInfo.stages; }

}  // namespace

// --- EventStage ---

EventStage* EventStage::create(int stageNum) {
    auto* stage = new EventStage();
    stage->stageNum = stageNum;
    stage->autorelease();
    return stage;
}

int EventStage::getStageByTrophyCount(int count) {
    const engine::Array* stages = eventStages();
    if (!stages) return 0;
    int number = 1;
    for (engine::Object* object : *stages) {
        auto* stage = dynamic_cast<EventStage*>(object);
        if (!stage) break;
        if (stage->trophy > count) return number;
        ++number;
    }
    return int(stages->count());
}

EventStage* EventStage::getEventStageByTrophyCount(int count) {
    return GameConfigs::getInstance()->getEventStage(getStageByTrophyCount(count));
}

int EventStage::getStageCompleted(int from, int to) {
    if (from >= to) return 0;
    EventStage* left = getEventStageByTrophyCount(from);
    EventStage* reached = getEventStageByTrophyCount(to);
    if (!left || !reached) return 0;
    if (left->stageNum != reached->stageNum) return left->stageNum;
    const int last = GameConfigs::getNumEventStages();
    if (left->stageNum != last) return 0;
    EventStage* lastStage = GameConfigs::getInstance()->getEventStage(last);
    if (lastStage && from < lastStage->trophy && lastStage->trophy <= to) return last;
    return 0;
}

// --- Stage, Stages ---

Stage* Stage::create(int stageNum) {
    auto* stage = new Stage();
    stage->stageNum = stageNum;
    stage->autorelease();
    return stage;
}

Stages* Stages::create() {
    auto* stages = new Stages();
    stages->autorelease();
    return stages;
}

int Stages::getStageNumByScore(int score) const {
    int number = 1;
    for (engine::Object* object : *this) {
        auto* stage = dynamic_cast<Stage*>(object);
        if (!stage) break;
        if (stage->friends > score) return number;
        ++number;
    }
    return int(count());
}

Stage* Stages::getStageByScore(int score) const {
    const int number = getStageNumByScore(score);
    if (number <= 0 || unsigned(number) > count()) return nullptr;
    return dynamic_cast<Stage*>(objectAtIndex(unsigned(number - 1)));
}

int Stages::getStageCompleted(int from, int to) const {
    if (from >= to) return 0;
    Stage* left = getStageByScore(from);
    Stage* reached = getStageByScore(to);
    if (!left || !reached) return 0;
    if (left->stageNum != reached->stageNum) return left->stageNum;
    const int last = int(count());
    if (left->stageNum == last && from < left->friends && left->friends <= to) return last;
    return 0;
}

bool Stages::hasCompletedAllStages(int score) const {
    Stage* stage = getStageByScore(score);
    return stage && stage->stageNum == int(count()) && score >= stage->friends;
}
