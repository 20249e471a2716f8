#include "Lobby/EventStages.h"

EventStages* EventStages::createStages(int) { return nullptr; }

void EventStages::animateAddTrophy(int, float) {}

void EventStages::setupStages(int trophies) { trophies_ = trophies; }
