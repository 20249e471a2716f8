#include "App/LoginManager.h"

#include "engine/Log.h"

LoginManager* LoginManager::getInstance() {
    static LoginManager* instance = new LoginManager();
    return instance;
}

void LoginManager::login(engine::Scene*, int64_t, const char*, bool) {
    ++loginCalls_;
    if (!reportedMissing_) {
        reportedMissing_ = true;
        engine::log(engine::LogLevel::Warning,
                    "LoginManager: the login is not available yet; no login request was sent");
    }
}
