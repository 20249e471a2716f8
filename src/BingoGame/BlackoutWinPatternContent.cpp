/*
 * Clears the announcement's children on destruction and declines every member binding its layout
 * loader offers.
 */
#include "BingoGame/BlackoutWinPatternContent.h"

BlackoutWinPatternContent::~BlackoutWinPatternContent() { removeAllChildrenWithCleanup(true); }

bool BlackoutWinPatternContent::onAssignMember(engine::Object*, const char*, engine::Node*) { return false; }

void BlackoutWinPatternContent::onNodeLoaded(engine::Node*, engine::NodeLoader*) {}
