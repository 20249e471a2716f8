#pragma once

#include <cstdint>
#include <string>

#include "engine/Object.h"

namespace engine {
class Scene;
}

// Logs the player in to the web backend. So far only the entry point that the web frame's
// re-login rule calls exists: it counts its calls and writes one log line saying that the
// login itself is not there yet; the busy notice, the relogin request and the reply sequence
// come with the rest of the manager.
class LoginManager : public engine::Object {
public:
    // The manager, created on first use, torn down by engine::Lifecycle::shutdown. Main thread.
    static LoginManager* getInstance();

    // Logs in: with id and pass code when both are given, else with the stored account. The
    // scene (null: the running one) carries the "Connecting∙∙∙" notice.
    void login(engine::Scene* scene, int64_t id, const char* passCode, bool fbLink);

    // The attribution service's campaign data (null texts are kept as ""); the login sends them.
    void setAppsflyerCampaignInfo(const char* mediaSource, const char* campaign);
    const std::string& getAppsflyerMediaSource() const { return appsflyerMediaSource_; }
    const std::string& getAppsflyerCampaign() const { return appsflyerCampaign_; }

    // How many times login has been called in this run.
    int getLoginCallCount() const { return loginCalls_; }

private:
    LoginManager() = default;
    ~LoginManager() override = default;

    int loginCalls_ = 0;
    std::string appsflyerMediaSource_;
    std::string appsflyerCampaign_;
    bool reportedMissing_ = false;
};
