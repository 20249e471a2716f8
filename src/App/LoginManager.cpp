#include "App/LoginManager.h"

#include "App/AppLog.h"

LoginManager* LoginManager::getInstance() {
    static LoginManager* instance = new LoginManager();
    return instance;
}

void LoginManager::login(engine::Scene*, int64_t, const char*, bool) {
    ++loginCalls_;
    if (!reportedMissing_) {
        reportedMissing_ = true;
        AppLog::warning("LoginManager: the login is not available yet; no login request was sent");
    }
}
