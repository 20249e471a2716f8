/*
 * Turns events from the realtime room, the notification centre and the platform into scene
 * changes, requests and sounds, all through one shared manager. The constructor subscribes to the
 * room and the notifications, and the destructor undoes both. The ping loop and the two disconnect
 * loops drive the same NetworkLogic::run, and the exiting_ and disconnectingLobby_ flags tell
 * onDisconnect which losses were asked for. Push settings leave as requests whose accepted answers
 * are saved with the player. Starting a sound first passes the active flag and the player's
 * switches.
 */
#include "App/GameManager.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "App/AppLog.h"
#include "App/GameNodeLoaders.h"
#include "App/HttpUtils.h"
#include "App/LoginManager.h"
#include "App/SceneUtils.h"
#include "App/UpdateManager.h"
#include "Data/GameConfigs.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Lobby/LobbyScene.h"
#include "Network/BingoGameRoom.h"
#include "Network/NetworkLogic.h"
#include "Platform/android/Appsflyer.h"
#include "Platform/android/EventLogging.h"
#include "Platform/android/PlatformSettings.h"
#include "Shop/AdManager.h"
#include "UI/DialogBox.h"
#include "UI/HudLabel.h"
#include "Web/NotificationWebController.h"
#include "Web/WebFrame.h"
#include "engine/AudioEngine.h"
#include "engine/ClickSound.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/LayoutReader.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Singleton.h"

namespace {

const char* const kCABundleName = "gd_bundle.crt";
const char* const kLoginTokenRenewed = "BingoNotification_LoginTokenRenewed";
const char* const kConfigUpdate = "BingoNotification_ConfigUpdate";

std::string soundFile(const std::string& name) { return name + ".ogg"; }

void realSleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
// The wait between service rounds, held in a pointer so that exitGame and disconnectLobby can run
// on another clock. It starts as realSleep, and setRoundSleeper falls back to that when given
// null.
void (*roundSleeper)(int ms) = realSleep;

engine::Singleton<GameManager> gManager("GameManager");

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

long loginNoticeTag() { return LoginManager::getInstance()->getNoticeTag(); }

bool playerLoggedIn() { return LoginManager::getInstance()->isLoggedIn(); }

void requestUpdateInfo(bool sync) { UpdateManager::getInstance()->requestUpdateInfo(sync); }

// The lobby at the room the player played last.
engine::Scene* lobbyAtLastRoom() {
    return LobbyScene::loadScene(true, RoomsData::getRoomOrderByID(User::getCurrentUser()->getLastPlayRooomID()));
}

}  // namespace

GameManager* GameManager::getInstance() {
    // The lambda is the set-up that follows construction. It stores the library before calling
    // loadGameLoaderLibs, which registers on the member and takes no argument. The click player
    // looks the manager up at each click and goes through playEffect, so clicks are silent while
    // the game is inactive or effects are off.
    return gManager.get([](GameManager* manager) {
        // Menus and control buttons click through the game's own effect rules.
        engine::ClickSound::setPlayer(
            [] { GameManager::getInstance()->playEffect("Audio/Effects/buttonPress", false); });
        manager->nodeLoaderLibrary_ = engine::NodeLoaderLibrary::newDefaultLibrary();
        manager->loadGameLoaderLibs();
    });
}

GameManager::GameManager() {
    // What it uses to the end is built first, so a shutdown tears it down after the manager.
    engine::Director::getInstance();
    BingoGameNetwork::BingoGameRoom* room = BingoGameNetwork::BingoGameRoom::getInstance();
    room->registerForCallback(this);
    room->setApplicationInfo(ExitGames::Common::JString(PlatformSettings::ApplicationName()),
                             ExitGames::Common::JString(PlatformSettings::ApplicationVersion()),
                             ExitGames::Common::JString(PlatformSettings::OSName()));
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->addObserver(this, engine::handler(&GameManager::loginRenewed), kLoginTokenRenewed, nullptr);
    center->addObserver(this, engine::handler(&GameManager::gameConfigUpdated), kConfigUpdate, nullptr);
    // The web client's settings, before the start-up sends its first request: the CA bundle, and
    // the app's user agent, which the client asks the platform settings for at each transfer.
    setupCACertificates();
    PlatformSettings::installHttpUserAgent();
}

GameManager::~GameManager() {
    // The room, the director and the notification centre were built before the manager, so
    // they are still there when a shutdown tears it down.
    BingoGameNetwork::BingoGameRoom::getInstance()->unregisterForCallback(this);
    // Drops the ping loop and a push-settings call that may still be waiting out its 5 seconds;
    // either would otherwise run on a destroyed manager.
    scheduler()->unscheduleAllForTarget(this);
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->removeObserver(this, kLoginTokenRenewed);
    center->removeObserver(this, kConfigUpdate);
}

void GameManager::loadGameLoaderLibs() { registerGameNodeLoaders(nodeLoaderLibrary_); }

void GameManager::setDataReady() {
    // Set before the notification is posted, so that an observer asking isDataReady() in its
    // handler already gets true. exitGame clears it again, and so does onDisconnect unless the
    // lobby disconnection was asked for.
    isDataReady_ = true;
    User* player = User::getCurrentUser();
    if (!player->getHasPurchaseSync()) player->setHasPurchaseSync(true);
    engine::NotificationCenter::getInstance()->postNotification("BingoNotification_DataReady");
}

// --- the realtime service loop

void GameManager::scheduleNetworkPing() {
    // The interval is converted to seconds, so the default 100 ms becomes 0.1. Integer division
    // would give 0 for an interval below one second.
    scheduler()->schedule(engine::handler(&GameManager::pingGameServer), this,
                          static_cast<float>(pingIntervalMs_) / 1000.0f, false);
}

void GameManager::unscheduleNetworkPing() {
    scheduler()->unschedule(engine::handler(&GameManager::pingGameServer), this);
}

void GameManager::pingGameServer(float) { NetworkLogic::getInstance()->run(); }

void GameManager::rescheduleNetworkPing(int ms) {
    if (ms == pingIntervalMs_) return;
    unscheduleNetworkPing();
    // Stored between the two calls because scheduleNetworkPing reads the member: a change from 100
    // to 50 schedules the loop at 0.05 seconds.
    pingIntervalMs_ = ms;
    scheduleNetworkPing();
}

void GameManager::startBackgroundPingGameServer() {
    // The main-thread loop stops before the background ping starts, and
    // stopBackgroundPingGameServer goes the other way round, so the connection is handed over from
    // one to the other.
    unscheduleNetworkPing();
    NetworkLogic::getInstance()->startBackgroundBasicPing();
}

void GameManager::stopBackgroundPingGameServer() {
    NetworkLogic::getInstance()->stopBackgroundBasicPing();
    scheduleNetworkPing();
}

// --- leaving and coming back

void GameManager::exitGame() {
    PlatformSettings::crashLog("exitGame");
    isDataReady_ = false;
    HudLabel::hideGlobalLabelByTag(loginNoticeTag(), true);
    engine::Director::getInstance()->purgeCachedData();
    // Has to be set before disconnect(): onDisconnect takes a set flag as a wanted exit and shows
    // no dialog. Clearing it there is also what ends the loop below early.
    exiting_ = true;
    NetworkLogic* logic = NetworkLogic::getInstance();
    logic->stopBackgroundBasicPing();
    scheduleNetworkPing();
    if (BingoGameNetwork::BingoGameRoom::getInstance()->disconnect()) {
        // The scheduler cannot run while this method holds the main thread, so the client is
        // serviced by hand. A report during the third round clears exiting_; that round still
        // sleeps, and a fourth does not start. With no report the waits add up to 10 times 100 ms,
        // one second.
        for (int round = 0; round < kExitRounds && exiting_; ++round) {
            logic->run();
            roundSleeper(kExitRoundMs);
        }
    }
    // Cleared also when the rounds ran out or disconnect() returned false; a leftover flag would
    // let the next real connection loss pass silently.
    exiting_ = false;
}

void GameManager::disconnectLobby() {
    if (!BingoGameNetwork::BingoGameRoom::getInstance()->disconnect()) return;
    disconnectingLobby_ = true;
    NetworkLogic* logic = NetworkLogic::getInstance();
    // Every round runs, even once the report has come in, so the waits total 10 times 10 ms, 100
    // ms. The flag is left for onDisconnect to clear, so a report that comes after the loop is
    // still swallowed.
    for (int round = 0; round < kDisconnectLobbyRounds; ++round) {
        logic->run();
        roundSleeper(kDisconnectLobbyRoundMs);
    }
}

void GameManager::resumeGame() {
    PlatformSettings::crashLog("resumeGame");
    // The cast gives null for another scene's layer and also when there is no layer at all, so
    // both lead to a fresh lobby. A lobby already on screen is kept.
    if (!dynamic_cast<LobbyScene*>(SceneUtils::getCurrentRunningSceneLayer()))
        engine::Director::getInstance()->replaceScene(LobbyScene::loadScene(false, -1));
    if (!playerLoggedIn()) LoginManager::getInstance()->login(nullptr, 0, nullptr, false);
    updateRemoteNotificationSettings();
}

void GameManager::onDisconnect(int lastError) {
    // Tested first and left before isDataReady_ is touched: a lobby disconnection that was asked
    // for keeps the player's data ready. The flag covers one report only.
    if (disconnectingLobby_) {
        disconnectingLobby_ = false;
        return;
    }
    isDataReady_ = false;
    if (exiting_) {
        exiting_ = false;
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* running = director->getRunningScene();
    // The dialog needs a layer to sit on. With no scene, or a scene without children, there is
    // none, so the lobby opens straight away without asking the player.
    if (!running) {
        director->runWithScene(lobbyAtLastRoom());
        return;
    }
    if (running->getChildrenCount() == 0) {
        director->replaceScene(lobbyAtLastRoom());
        return;
    }
    auto* layer = dynamic_cast<engine::Layer*>(running->getChildren()->objectAtIndex(0));
    if (!layer) return;
    // Error 1043 picks the maintenance text and tag 1; any other code gets the connection-lost
    // text and tag 0. Both dialogs have this manager as delegate, so Reconnect arrives in
    // buttonPressed either way.
    const bool maintenance = lastError == kMaintenanceError;
    DialogBox* dialog =
        DialogBox::create(maintenance ? "Server maintenance or\nyou have connected\nfrom another device."
                                      : "Connection Lost\nAny unfinished game\nhas been refunded.",
                          "Reconnect", this, 0);
    if (!dialog) return;
    dialog->setTag(maintenance ? kMaintenanceDialogTag : kDisconnectDialogTag);
    dialog->show(layer, PopUpLayer::kPopUpPriorityHigh);
}

void GameManager::buttonPressed(PopUpLayer*) {
    engine::Director::getInstance()->replaceScene(lobbyAtLastRoom());
    requestUpdateInfo(true);
}

void GameManager::onEvent_UserGameDataReload() { requestUpdateInfo(true); }

// --- backend and platform

void GameManager::setupCACertificates() {
    const std::string path = engine::EngineFileUtils::getInstance()->getWriteablePath() + kCABundleName;
    engine::HttpClient* http = engine::HttpClient::getInstance();
    if (std::ifstream(path).is_open()) {
        http->setSSLCAFile(path);
        return;
    }
    std::string bundle;
    if (!engine::EngineFileUtils::getInstance()->readInto(kCABundleName, bundle)) {
        AppLog::warning("GameManager: no %s among the assets; no CA file is set", kCABundleName);
        return;
    }
    // Written under a temporary name and renamed into place: a torn bundle never stays to break
    // every TLS connection of the next run.
    if (!engine::EngineFileUtils::getInstance()->writeStringToFile(bundle + "\n", path)) {
        AppLog::error("GameManager: %s could not be written; no CA file is set", kCABundleName);
        return;
    }
    http->setSSLCAFile(path);
}

void GameManager::updateRemoteNotificationSettings(float) {
    if (!playerLoggedIn()) return;
    const bool enabled = PlatformSettings::isRemoteNotificationEnabled();
    // pushSwitchAnswered stores a value only once the backend took it, so after a failure the
    // difference remains and the next call here sends again. The ids are asked for each time; an
    // unchanged pair is dropped when the answer comes.
    if (enabled != User::getCurrentUser()->getPushNotification()) sendPushSwitch(enabled);
    OneSignalPush::IdsAvailable(&GameManager::RemoteNotificationTokenQueryComplete);
}

void GameManager::sendPushSwitch(bool enabled) {
    // One request at a time for a value; the switch is stored when the backend took it.
    if (pendingPushSwitch_ == (enabled ? 1 : 0)) return;
    char url[256];
    std::snprintf(url, sizeof url, "%s/info/notificationupdate?enabled=%d", webframe::baseUrl(true).c_str(),
                  enabled ? 1 : 0);
    auto* request = new engine::HttpRequest();
    request->setUrl(url);
    request->setRequestType(engine::HttpRequest::Type::Post);
    request->setRequestData("", 0);
    request->setTag(enabled ? "1" : "0");
    request->setResponseCallback(this, engine::handler(&GameManager::pushSwitchAnswered));
    pendingPushSwitch_ = enabled ? 1 : 0;
    webframe::sendRequest(request);
}

void GameManager::pushSwitchAnswered(engine::HttpClient*, engine::HttpResponse* response) {
    const bool enabled = std::string(response->getHttpRequest()->getTag()) == "1";
    // The answer to an older request must not clear a newer one: if on was sent and then off, the
    // member is 0 and the answer to on leaves it. Clearing comes before the status check, so a
    // failed request can be repeated.
    if (pendingPushSwitch_ == (enabled ? 1 : 0)) pendingPushSwitch_ = -1;
    // parseStatus gives 0 only for an HTTP 200 whose envelope says 0.
    if (HttpUtils::parseStatus(response) != 0) {
        AppLog::warning("GameManager: the backend did not take the push switch (HTTP %d); it is sent again later",
                        response->getResponseCode());
        return;
    }
    User* player = User::getCurrentUser();
    player->setPushNotification(enabled);
    player->saveFile();
}

void GameManager::RemoteNotificationTokenQueryComplete(const char* pushId, const char* token) {
    if (!pushId || !*pushId || !token || !*token) return;
    User* player = User::getCurrentUser();
    if (player->getPush_OneSignalID() == pushId && player->getPush_DeviceToken() == token) return;
    NotificationWebController::UpdateToken(pushId, token, getInstance(), &GameManager::updateTokenComplete);
}

void GameManager::updateTokenComplete(bool ok, const char* pushId, const char* token) {
    // On failure the old pair stays stored, so the push bridge's next answer still differs and is
    // sent again. A null part leaves its stored value as it was.
    if (!ok) return;
    User* player = User::getCurrentUser();
    if (pushId) player->setPush_OneSignalID(pushId);
    if (token) player->setPush_DeviceToken(token);
    player->saveFile();
}

void GameManager::checkCrossAppStatus() {
    const std::string& appId = GameConfigs::getInstance()->crossPromo.appID;
    if (appId.empty()) return;
    User* player = User::getCurrentUser();
    if (PlatformSettings::isApplicationInstalled(appId.c_str())) {
        // Status 1 means installed now. The player's flag is set here and not cleared, so after
        // the app is removed the other branch reports 2, and 0 for a player with whom it was not
        // seen installed.
        EventLogging::setCrossAppStatus(1);
        player->setCrossAppInstalled(true);
        player->saveFile();
    } else {
        EventLogging::setCrossAppStatus(player->getCrossAppInstalled() ? 2 : 0);
    }
}

void GameManager::loginRenewed(engine::Object*) {
    scheduler()->scheduleOnce(engine::handler(&GameManager::updateRemoteNotificationSettings), this,
                              kPushSettingsDelaySeconds);
    checkCrossAppStatus();
}

void GameManager::gameConfigUpdated(engine::Object*) { checkCrossAppStatus(); }

void GameManager::setRoundSleeper(void (*sleeper)(int ms)) { roundSleeper = sleeper ? sleeper : realSleep; }

// --- audio

unsigned GameManager::playEffect(const std::string& name, bool loop) {
    if (!getIsGameActive() || User::getCurrentUser()->getEffectsOff()) return 0;
    return engine::AudioEngine::getInstance()->playEffect(soundFile(name).c_str(), loop);
}

void GameManager::stopEffect(unsigned soundId) { engine::AudioEngine::getInstance()->stopEffect(soundId); }

// Shared by playing and resuming, so the two follow one rule. Pausing and stopping skip it, since
// music has to be silenced in any state.
bool GameManager::musicAllowed() {
    return getIsGameActive() && !User::getCurrentUser()->getMusicOff() && !AdManager::getInstance()->isAdShowing();
}

void GameManager::playBackgroundMusic(const std::string& name) {
    if (!musicAllowed()) return;
    engine::AudioEngine::getInstance()->playBackgroundMusic(soundFile(name).c_str(), true);
}

void GameManager::stopBackgroundMusic() { engine::AudioEngine::getInstance()->stopBackgroundMusic(false); }

void GameManager::pauseBackgroundMusic() {
    auto* audio = engine::AudioEngine::getInstance();
    if (audio->isBackgroundMusicPlaying()) audio->pauseBackgroundMusic();
}

void GameManager::resumeBackgroundMusic() {
    if (!musicAllowed()) return;
    auto* audio = engine::AudioEngine::getInstance();
    if (!audio->isBackgroundMusicPlaying()) audio->resumeBackgroundMusic();
}
