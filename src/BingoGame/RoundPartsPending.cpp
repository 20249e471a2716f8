// The round's operations whose own parts are still to come: each logs once that it is missing and
// does nothing, so the round plays without them. Whoever builds one of these in its own file takes
// its definition out of this one.
#include <set>
#include <string>

#include "engine/Singleton.h"

#include "App/AppLog.h"

#include "BingoGame/BingoCard.h"
#include "BingoGame/InGameScene.h"

namespace {

void pending(const char* what) {
    static std::set<std::string> noted;
    if (noted.empty()) engine::Lifecycle::atShutdown("round parts pending", [] { noted.clear(); });
    if (noted.insert(what).second) AppLog::warning("%s is not built yet", what);
}

}  // namespace

// The card's claim, celebration, boosts and gifts.

// The ball clock.

// Claims, other winners and the round's end.

// The tutorial round.
void InGameScene::nextTutorialStep() { pending("InGameScene::nextTutorialStep"); }
void InGameScene::animateRoomInDone() {}
