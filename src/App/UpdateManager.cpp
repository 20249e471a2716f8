/*
 * Asks the backend for start-up information and acts on the reply: it prompts for a new app
 * version, syncs the user, stores the transport setting and downloads newer data files.
 * requestUpdateInfo begins the chain, onUpdateInfoCompleted reads the reply, and
 * checkForConfigUpdate starts a download for each outdated file. The downloads share
 * onConfigUpdateCompleted, which tells them apart by request tag, hands the body to the data
 * object concerned and posts a notification. Each request's on-screen notice is shown and hidden
 * under the same number, built from getNoticeTag. The A/B ids are shared by the game and room
 * addresses.
 */
#include "App/UpdateManager.h"

#include <string>

#include "App/HttpUtils.h"
#include "App/SceneUtils.h"
#include "Data/DataStorage.h"
#include "Data/GameConfigs.h"
#include "Data/LevelsData.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "Lobby/LobbyScene.h"
#include "Platform/android/PlatformSettings.h"
#include "Shop/AppRatingManager.h"
#include "Shop/PurchaseManager.h"
#include "UI/DialogBox.h"
#include "UI/HudLabel.h"
#include "Web/WebFrame.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/NotificationCenter.h"
#include "engine/RefPtr.h"
#include "engine/Singleton.h"
#include "engine/Values.h"

namespace {

engine::Singleton<UpdateManager> gUpdateManager("UpdateManager");

const char* const kConnecting = "Connecting∙∙∙";
const char* const kLoading = "Loading∙∙∙";
const char* const kTransportKey = "Network_Protocol_TCP";

// The three downloads: request tag and notice offset.
constexpr int kGameConfigFile = 1;
constexpr int kLevelFile = 2;
constexpr int kRoomFile = 3;

// An announced version: a JSON integer or real; 0 for anything else.
float versionOf(json_t* reply, const char* key) {
    // json_object_get gives null for an absent key, and the type tests are false for null. A
    // missing version thus counts as 0.
    json_t* value = json_object_get(reply, key);
    if (json_is_integer(value)) return static_cast<float>(json_integer_value(value));
    if (json_is_real(value)) return static_cast<float>(json_real_value(value));
    return 0.0f;
}

std::string textOf(json_t* reply, const char* key) {
    json_t* value = json_object_get(reply, key);
    // The type is tested first because json_string_value returns null for anything but a string,
    // and a std::string cannot be built from null.
    return json_is_string(value) ? std::string(json_string_value(value)) : std::string();
}

std::string backendBase() { return webframe::baseUrl(true); }

}  // namespace

UpdateManager* UpdateManager::getInstance() {
    return gUpdateManager.getOrMake([] { return new UpdateManager(); });
}

// --- URLs (built whole: nothing is cut)

std::string UpdateManager::updateInfoUrl(bool sync) const {
    std::string url = backendBase() + "/info/mobilestart?sync=" + (sync ? "1" : "0") +
                      "&device=" + std::to_string(User::getCurrentUser()->getDeviceID());
    // Added only to a sync request, and only while the user has no purchase sync recorded. For
    // device 42 the query then reads sync=1&device=42&purchasesync=1.
    if (sync && !User::getCurrentUser()->getHasPurchaseSync()) url += "&purchasesync=1";
    return url;
}

std::string UpdateManager::gameConfigUrl() const {
    std::string url = backendBase() + "/info/gameconfig";
    // With test 3 and group 1 the path ends in /info/gameconfig/tid/3/gid/1; without a group it
    // stops at gameconfig.
    if (hasABTestGroup()) url += "/tid/" + std::to_string(abTestId_) + "/gid/" + std::to_string(abGroupId_);
    return url;
}

// Unlike the game and room addresses, this one does not depend on the A/B group.
std::string UpdateManager::levelConfigUrl() const { return backendBase() + "/info/levelconfig"; }

std::string UpdateManager::roomConfigUrl() const {
    std::string url = backendBase() + "/info/roomconfig";
    if (hasABTestGroup()) url += "/tid/" + std::to_string(abTestId_) + "/gid/" + std::to_string(abGroupId_);
    return url;
}

// --- Sending

void UpdateManager::sendHttpRequest(const std::string& url, const char* tag, engine::HttpHandler handler) {
    auto* request = new engine::HttpRequest();
    request->setUrl(url.c_str());
    request->setRequestType(engine::HttpRequest::Type::Get);
    // The start-up request goes without a tag. The downloads need one, because their common
    // handler ignores a reply that has none.
    if (tag) request->setTag(tag);
    request->setResponseCallback(this, handler);  // keeps the manager until the reply
    webframe::sendRequest(request);
}

// --- The start-up information

void UpdateManager::requestUpdateInfo(bool sync) {
    sendHttpRequest(updateInfoUrl(sync), nullptr, engine::handler(&UpdateManager::onUpdateInfoCompleted));
    // With no running scene layer the request still goes out, just without a notice.
    if (engine::Layer* layer = SceneUtils::getCurrentRunningSceneLayer())
        HudLabel::showGlobalLabelByTag(kConnecting, layer, getNoticeTag(), 0, kNoticeZOrder);
}

void UpdateManager::onUpdateInfoCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    json_t* reply = nullptr;
    // reply stays null unless the transfer succeeded and the status is 0. Every other case then
    // skips the object test below and goes straight to hiding the notice.
    if (response && response->isSucceed() && HttpUtils::parseStatus(response) == 0)
        reply = HttpUtils::parseResponse(response);
    if (json_is_object(reply)) {
        const bool required = json_is_true(json_object_get(reply, "update_req"));
        if (json_is_true(json_object_get(reply, "update"))) {
            // Each text is replaced only when the reply holds a string for it, so an absent one
            // keeps its earlier value.
            if (json_is_string(json_object_get(reply, "update_url"))) updateUrl_ = textOf(reply, "update_url");
            if (json_is_string(json_object_get(reply, "update_msg"))) updateMessage_ = textOf(reply, "update_msg");
            if (json_is_string(json_object_get(reply, "appversion"))) latestAppVersion_ = textOf(reply, "appversion");
            // Must be set before the prompt is shown, since showUpdatePrompt reads it and then
            // clears it.
            updateRequired_ = required;
            // Without a lobby the prompt is put off: the texts and both flags stay stored until
            // showUpdatePrompt runs with a layer.
            if (LobbyScene* lobby = LobbyScene::sharedScene())
                showUpdatePrompt(lobby);
            else
                updatePromptPending_ = true;
        }
        // A required update holds back the user sync, the transport setting and the downloads. The
        // flag is read separately from "update", so it does this even when that is not true.
        if (!required) {
            User* user = User::getCurrentUser();
            json_t* id = json_object_get(reply, "id");
            // The user data is applied only when the reply's id equals the current user's non-zero
            // id, so a reply about another account changes nothing.
            if (json_is_integer(id) && user->getID() != 0 &&
                static_cast<uint64_t>(json_integer_value(id)) == user->getID())
                user->userInfoSyncWithServer(reply);
            const bool tcp = json_is_true(json_object_get(reply, "network_tcp"));
            UserData* store = UserData::getInstance();
            // Storage is written and flushed only when the setting differs from the stored one.
            if (tcp != store->getBoolForKey(kTransportKey, UserData::kGlobal, false)) {
                store->setBoolForKey(kTransportKey, tcp);
                store->flush();
            }
            checkForConfigUpdate(reply);
        }
    }
    // Reached on success and failure alike, so the notice does not outlast the request.
    HudLabel::hideGlobalLabelByTag(getNoticeTag(), false);
}

void UpdateManager::checkForConfigUpdate(json_t* reply) {
    // The comparisons are strict and independent: an equal version starts nothing, and one reply
    // can start up to three downloads.
    if (versionOf(reply, "gameconfigs") > GameConfigs::getInstance()->getCurrentDataFileVersion())
        getLatestGameConfigFromServer();
    if (versionOf(reply, "levelconfigs") > LevelsData::getInstance()->getCurrentDataFileVersion())
        getLatestLevelConfigFromServer();
    if (versionOf(reply, "roomconfigs") > RoomsData::getInstance()->getCurrentDataFileVersion())
        getLatestRoomConfigFromServer();
}

// --- Downloads

void UpdateManager::startDownload(const std::string& url, const char* tag, int file) {
    // tag and file must stand for the same number. The tag comes back with the reply and selects
    // the notice to hide, so a mismatch would leave the shown notice in place.
    sendHttpRequest(url, tag, engine::handler(&UpdateManager::onConfigUpdateCompleted));
    if (engine::Layer* layer = SceneUtils::getCurrentRunningSceneLayer())
        HudLabel::showGlobalLabelByTag(kLoading, layer, getNoticeTag() + file, 0, kNoticeZOrder);
}

void UpdateManager::getLatestGameConfigFromServer() { startDownload(gameConfigUrl(), "1", kGameConfigFile); }

void UpdateManager::getLatestLevelConfigFromServer() { startDownload(levelConfigUrl(), "2", kLevelFile); }

void UpdateManager::getLatestRoomConfigFromServer() { startDownload(roomConfigUrl(), "3", kRoomFile); }

void UpdateManager::updateGameConfigABTestSettings(int testId, int groupId) {
    // The ids are stored before the request because gameConfigUrl reads them. They also apply to
    // later room downloads.
    abTestId_ = testId;
    abGroupId_ = groupId;
    getLatestGameConfigFromServer();
}

void UpdateManager::updateRoomConfigABTestSettings(int testId, int groupId) {
    // These are the same two members the game settings use, so later game downloads follow this
    // test and group as well.
    abTestId_ = testId;
    abGroupId_ = groupId;
    getLatestRoomConfigFromServer();
}

void UpdateManager::onConfigUpdateCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    engine::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    const char* tag = request ? request->getTag() : "";
    // Without a tag the file cannot be told. A null response also ends here, which is why response
    // is used below without another check.
    if (!tag || !*tag) return;
    const char kind = tag[0];
    long noticeTag = getNoticeTag();
    if (kind == '1') noticeTag += kGameConfigFile;
    if (kind == '2') noticeTag += kLevelFile;
    if (kind == '3') noticeTag += kRoomFile;
    // A failed transfer only removes its notice; no notification is posted.
    if (!response->isSucceed()) {
        HudLabel::hideGlobalLabelByTag(noticeTag, false);
        return;
    }

    const std::vector<char>* data = response->getResponseData();
    const std::string body(data->begin(), data->end());
    // A body that cannot be taken keeps the old file; nothing follows from it.
    bool applied = false;
    if (kind == '3') {
        applied = RoomsData::getInstance()->updateFromServer(body);
    } else if (kind == '2') {
        applied = LevelsData::getInstance()->updateFromServer(body);
        // Run only after a new level file was taken; a refused body leaves the user's card limit
        // alone.
        if (applied) User::getCurrentUser()->updateNumCardLimit();
    } else if (kind == '1') {
        applied = GameConfigs::getInstance()->updateFromServer(body);
        if (applied) {
            // Pricing and the rating prompt are set up again once the new game configuration is in
            // place; configureRatingPrompt reads its values from that file.
            PurchaseManager::getInstance()->initializePricing();
            configureRatingPrompt();
        }
    }
    // Posted for a refused body too, with 0 instead of 1, so observers can tell the outcomes
    // apart.
    engine::NotificationCenter::getInstance()->postNotification("BingoNotification_ConfigUpdate",
                                                                engine::Integer::create(applied ? 1 : 0));
    HudLabel::hideGlobalLabelByTag(noticeTag, false);
}

// --- The update prompt

void UpdateManager::showUpdatePrompt(engine::Layer* layer) {
    // Returning before the flags are cleared keeps a pending prompt pending.
    if (!layer) return;
    const std::string text = updateMessage_.empty() ? kDefaultUpdateMessage : updateMessage_;
    UpdatePopUp* popUp = UpdatePopUp::create(text.c_str(), "ok", this, updateRequired_ ? 0.0f : 1.0f);
    if (popUp) popUp->show(layer, PopUpLayer::kPopUpPriorityUpdate);
    // Both flags are reset only after updateRequired_ has been used to create the pop-up, and the
    // next announcement sets them afresh.
    updatePromptPending_ = false;
    updateRequired_ = false;
}

void UpdateManager::buttonPressed(PopUpLayer* popUp) {
    if (popUp) popUp->close();
    // With no address received the button just closes the pop-up.
    if (!updateUrl_.empty()) PlatformSettings::gotoURL(updateUrl_.c_str());
}

// --- The rating prompt's settings

void UpdateManager::configureRatingPrompt() {
    DataStorage* file = GameConfigs::getInstance()->getDataFile();
    auto value = [file](const char* key, int fallback) {
        // Without a data file each setting takes its fallback: 5 days, 20 uses, 2 days before
        // reminding and 10 events.
        return file ? file->getIntegerForKey(key, fallback) : fallback;
    };
    AppRatingManager* rating = AppRatingManager::getInstance();
    rating->setDaysUntilPrompt(value("RatePrompt2_Day", 5));
    rating->setUsesUntilPrompt(value("RatePrompt2_Use", 20));
    rating->setTimeBeforeReminding(value("RatePrompt2_RemindDay", 2));
    rating->setSignificantEventsUntilPrompt(value("RatePrompt2_Event", 10));
}
