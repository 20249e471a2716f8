#include "Shop/AdManager.h"
#include "engine/Singleton.h"

namespace {
engine::Singleton<AdManager> gAdManager("AdManager");
}  // namespace

AdManager* AdManager::getInstance() {
    return gAdManager.getOrMake([] { return new AdManager(); });
}
