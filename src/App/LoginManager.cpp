#include "App/LoginManager.h"

#include "App/AppLog.h"
#include "engine/Singleton.h"

namespace {
engine::Singleton<LoginManager> gLoginManager("LoginManager");
}  // namespace

LoginManager* LoginManager::getInstance() {
    return gLoginManager.getOrMake([] { return new LoginManager(); });
}

void LoginManager::login(engine::Scene*, int64_t, const char*, bool) {
    ++loginCalls_;
    if (!reportedMissing_) {
        reportedMissing_ = true;
        AppLog::warning("LoginManager: the login is not available yet; no login request was sent");
    }
}

void LoginManager::setAppsflyerCampaignInfo(const char* mediaSource, const char* campaign) {
    appsflyerMediaSource_ = mediaSource ? mediaSource : "";
    appsflyerCampaign_ = campaign ? campaign : "";
}
