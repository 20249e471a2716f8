#pragma once

#include <jansson.h>

#include <cstdint>
#include <string>

#include "UI/PopUpDelegate.h"
#include "engine/HttpRequest.h"
#include "engine/Object.h"

namespace engine {
class HttpClient;
class HttpResponse;
class Layer;
}  // namespace engine

// Asks the web backend for the start-up information and keeps the three server-side data files
// current. The reply may announce an app update (prompted at once over the lobby, or kept
// pending until the lobby has loaded), carries the player's data for synchronisation, sets the
// realtime transport of the next launch ("Network_Protocol_TCP") and announces the versions of
// "GameConfigs.xml", "LevelData.xml" and "RoomData.xml"; a newer file is downloaded whole and
// replaces the local one. An A/B test of the login can point the game configuration and room
// table downloads at a test group's variant.
//
// Notices: "Connecting∙∙∙" for the start-up request under getNoticeTag(), "Loading∙∙∙" for a
// download under getNoticeTag() + 1, 2 or 3. Every request is a GET sent through the web frame's
// sender (the engine's HTTP client). Main thread only.
class UpdateManager : public engine::Object, public PopUpDelegate {
public:
    static constexpr int kNoticeZOrder = 50;
    static constexpr const char* kDefaultUpdateMessage = "A new version is available!\nPlease update.";

    // The manager, created on first use, torn down by engine::Lifecycle::shutdown.
    static UpdateManager* getInstance();

    // The start-up information request; sync asks the backend for the player's data too.
    void requestUpdateInfo(bool sync);
    void onUpdateInfoCompleted(engine::HttpClient* sender, engine::HttpResponse* response);
    // Starts the download of every announced file newer than the local one.
    void checkForConfigUpdate(json_t* reply);
    void getLatestGameConfigFromServer();
    void getLatestLevelConfigFromServer();
    void getLatestRoomConfigFromServer();
    void onConfigUpdateCompleted(engine::HttpClient* sender, engine::HttpResponse* response);
    // The login's A/B tests: keep the ids and download that file's variant at once.
    void updateGameConfigABTestSettings(int testId, int groupId);
    void updateRoomConfigABTestSettings(int testId, int groupId);

    // Shows the update pop-up on the layer (nothing without one); clears the pending prompt.
    void showUpdatePrompt(engine::Layer* layer);
    // The prompt's "ok": closes it and opens the update URL.
    void buttonPressed(PopUpLayer* popUp) override;

    // The one way the manager sends: a GET of url with the tag (null: none), answered to handler.
    void sendHttpRequest(const std::string& url, const char* tag, engine::HttpHandler handler);

    // The rating prompt's thresholds from the configuration ("RatePrompt2_Day" 5, "RatePrompt2_Use"
    // 20, "RatePrompt2_RemindDay" 2, "RatePrompt2_Event" 10): at start-up and after every new
    // game configuration.
    static void configureRatingPrompt();

    // The URLs as sent.
    std::string updateInfoUrl(bool sync) const;
    std::string gameConfigUrl() const;
    std::string levelConfigUrl() const;
    std::string roomConfigUrl() const;

    long getNoticeTag() const { return reinterpret_cast<long>(this); }
    bool isUpdatePromptPending() const { return updatePromptPending_; }
    bool isUpdateRequired() const { return updateRequired_; }
    const std::string& getUpdateURL() const { return updateUrl_; }
    const std::string& getUpdateMessage() const { return updateMessage_; }
    const std::string& getLatestAppVersion() const { return latestAppVersion_; }
    int getABTestId() const { return abTestId_; }
    int getABGroupId() const { return abGroupId_; }

private:
    UpdateManager() = default;
    ~UpdateManager() override = default;

    bool hasABTestGroup() const { return abTestId_ != 0 && abGroupId_ != 0; }
    void startDownload(const std::string& url, const char* tag, int file);

    std::string updateUrl_;
    std::string updateMessage_;
    std::string latestAppVersion_;
    bool updatePromptPending_ = false;
    bool updateRequired_ = false;
    int32_t abTestId_ = 0;
    int32_t abGroupId_ = 0;
};
