/*
 * Counts launches and returns to the foreground as uses, and significant events apart from them,
 * straight in the settings store. The manager holds no copy of the counts, so the getters read
 * what the store has at that moment.
 */
#include "Shop/AppRatingManager.h"

#include "App/TimeUtils.h"
#include "Data/UserData.h"
#include "engine/Singleton.h"

namespace {
engine::Singleton<AppRatingManager> gAppRatingManager("AppRatingManager");
}  // namespace

AppRatingManager* AppRatingManager::getInstance() {
    return gAppRatingManager.getOrMake([] { return new AppRatingManager(); });
}

void AppRatingManager::appLaunched() { countUse(); }

void AppRatingManager::appEnteredForeground() { countUse(); }

int AppRatingManager::getUseCount() const { return UserData::getInstance()->getIntForKey(kUseCountKey); }

int AppRatingManager::getSignificantEventCount() const { return UserData::getInstance()->getIntForKey(kEventCountKey); }

int64_t AppRatingManager::getFirstUseTime() const { return UserData::getInstance()->getLongForKey(kFirstUseTimeKey); }

void AppRatingManager::countUse() {
    UserData* store = UserData::getInstance();
    // A stored 0 stands for no first use yet, so later uses leave the first stamp alone.
    if (store->getLongForKey(kFirstUseTimeKey) == 0)
        store->setLongForKey(kFirstUseTimeKey, static_cast<int64_t>(TimeUtils::getCurrTimeInSec()));
    store->addIntForKey(kUseCountKey, 1);
}

void AppRatingManager::countSignificantEvent() { UserData::getInstance()->addIntForKey(kEventCountKey, 1); }
