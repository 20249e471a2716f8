#include "Shop/AdManager.h"

#include <algorithm>

#include <jansson.h>

#include "App/AppLog.h"
#include "Data/User.h"
#include "engine/Singleton.h"

namespace {
engine::Singleton<AdManager> gAdManager("AdManager");
}  // namespace

AdManager* AdManager::getInstance() {
    return gAdManager.getOrMake([] { return new AdManager(); });
}

void AdManager::showRewardVideo(const char* placement, const char*) {
    AppLog::info("AdManager: no rewarded video to show for %s", placement ? placement : "(none)");
}

void AdManager::registerDelegate(RewardVideoAdDelegate* delegate) {
    if (!delegate || std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end()) return;
    delegates_.push_back(delegate);
}

void AdManager::removeDelegate(RewardVideoAdDelegate* delegate) {
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), delegate), delegates_.end());
}

void AdManager::clearRewardVideoSessionShownCount() { User::getCurrentUser()->setAdSessionShownCount(0); }

void AdManager::updateAdSettings(json_t* settings) {
    if (!json_is_object(settings)) return;
    User::getCurrentUser()->setAdEnabled(json_is_true(json_object_get(settings, "enable")));
    json_t* value = json_object_get(settings, "daily_frequency");
    if (json_is_integer(value)) dailyFrequency_ = static_cast<int>(json_integer_value(value));
    value = json_object_get(settings, "session_frequency");
    if (json_is_integer(value)) sessionFrequency_ = static_cast<int>(json_integer_value(value));
    value = json_object_get(settings, "old_purchases");
    if (json_is_number(value)) oldPurchases_ = json_number_value(value);
    value = json_object_get(settings, "disable_networks");
    if (json_is_array(value)) {
        disabledNetworks_.clear();
        size_t i;
        json_t* network;
        json_array_foreach(value, i, network) {
            if (json_is_string(network)) disabledNetworks_.emplace_back(json_string_value(network));
        }
    }
}

void AdManager::setSegment_ABTestGroup(const std::string& group) {
    segmentABTestGroup_ = group;
    passSegmentsToProvider();
}

void AdManager::setSegment_UserLevel(int level) {
    if (level <= 0) return;
    segmentUserLevel_ = level;
    passSegmentsToProvider();
}
