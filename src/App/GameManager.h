#pragma once

#include <cstdint>
#include <string>

#include "Network/BingoGameProtocol.h"
#include "UI/PopUpDelegate.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"
#include "engine/Singleton.h"

namespace engine {
class HttpClient;
class HttpResponse;
class NodeLoaderLibrary;
}  // namespace engine

// The game's central coordinator, reached by every screen: owns the node-loader library that
// every layout document is read with (the engine's stock loaders and the game's own, see
// App/GameNodeLoaders.h), drives the realtime client's service loop on the engine's scheduler,
// leaves and resumes the game at the background and foreground steps, answers a lost realtime
// connection with a dialog and a way back to the lobby, keeps the game-active and data-ready
// flags, wraps the audio engine, keeps the push switch and token in step with the backend and
// reports whether the cross-promoted sibling app is installed.
//
// A game-event listener of the bingo game room and an observer of "BingoNotification_
// LoginTokenRenewed" and "BingoNotification_ConfigUpdate" for its whole life. Main thread only.
class GameManager : public engine::Object, public BingoGameNetwork::BingoGameProtocol, public PopUpDelegate {
public:
    // The connection-loss dialog's tags: the server's maintenance or a login elsewhere (1043), and
    // any other loss.
    static constexpr int kDisconnectDialogTag = 0;
    static constexpr int kMaintenanceDialogTag = 1;
    static constexpr int kMaintenanceError = 1043;
    static constexpr int kDefaultPingIntervalMs = 100;
    // exitGame services the client at most this many times, sleeping kExitRoundMs after each.
    static constexpr int kExitRounds = 10;
    static constexpr int kExitRoundMs = 100;
    static constexpr int kDisconnectLobbyRounds = 10;
    static constexpr int kDisconnectLobbyRoundMs = 10;
    // The push settings go to the backend this long after a login.
    static constexpr float kPushSettingsDelaySeconds = 5;

    // Created on first use and kept until the life cycle's shutdown. The first call also makes the
    // engine's default loader library, keeps it and registers the game's loaders on it.
    static GameManager* getInstance();
    ~GameManager() override;

    // The library every layout-document load uses.
    engine::NodeLoaderLibrary* getNodeLoaderLibrary() const { return nodeLoaderLibrary_; }
    // Registers the game's loaders, in table order, on the library.
    void loadGameLoaderLibs();

    // True while the app is active; sounds and music play only then.
    virtual bool getIsGameActive() { return isGameActive_; }
    virtual void setIsGameActive(bool active) { isGameActive_ = active; }

    bool isDataReady() const { return isDataReady_; }
    // The player's data from the servers is in place: marks the purchase history as synchronised
    // when it was not, and posts "BingoNotification_DataReady".
    void setDataReady();

    // --- the realtime service loop
    // Runs pingGameServer every ping interval on the scheduler; scheduling again only changes the
    // interval.
    void scheduleNetworkPing();
    void unscheduleNetworkPing();
    // One run step of the connection logic.
    void pingGameServer(float dt = 0);
    // A new interval in ms: reschedules unless it is the current one.
    void rescheduleNetworkPing(int ms);
    int getPingInterval() const { return pingIntervalMs_; }
    // While a rewarded video covers the game: the connection logic's background thread keeps the
    // connection alive in place of the main-thread loop, and back.
    void startBackgroundPingGameServer();
    void stopBackgroundPingGameServer();

    // --- leaving and coming back
    // The background step: the data is no longer ready, the login's notice goes, the engine's
    // caches are purged, and the realtime client is disconnected, serviced here on the main thread
    // (at most kExitRounds rounds) until the disconnection is reported.
    void exitGame();
    // Disconnects and services the client for kDisconnectLobbyRounds short rounds; the disconnection
    // report that follows is swallowed.
    void disconnectLobby();
    // The foreground step: back to the lobby unless it shows, a login unless logged in, the push
    // settings.
    void resumeGame();
    bool isExiting() const { return exiting_; }
    bool isDisconnectingLobby() const { return disconnectingLobby_; }

    // --- backend and platform
    // The writable "gd_bundle.crt" becomes the HTTP client's CA file; when it is missing it is
    // written from the copy among the assets first.
    void setupCACertificates();
    // Only while logged in: sends the device's push switch when it differs from the player's and
    // asks the push bridge for the push ids.
    void updateRemoteNotificationSettings(float dt = 0);
    // The push bridge's answer (either may be null or empty).
    static void RemoteNotificationTokenQueryComplete(const char* pushId, const char* token);
    void updateTokenComplete(bool ok, const char* pushId, const char* token);
    // Tells analytics whether the cross-promoted sibling app is installed.
    static void checkCrossAppStatus();
    // Notification handlers.
    void loginRenewed(engine::Object* object);
    void gameConfigUpdated(engine::Object* object);
    // The push switch's request is out (the value it asks for), or -1.
    int pendingPushSwitch() const { return pendingPushSwitch_; }

    // Sound names come without extension; ".ogg" is appended.
    // Plays the effect while the game is active and the player's effects are on; the sound's id,
    // or 0 when nothing was played.
    virtual unsigned playEffect(const std::string& name, bool loop);
    virtual void stopEffect(unsigned soundId);
    // Looping music, while the game is active, the player's music is on and no ad is showing.
    virtual void playBackgroundMusic(const std::string& name);
    // Stops the music, keeping its data.
    virtual void stopBackgroundMusic();
    virtual void pauseBackgroundMusic();
    // Resumes under the same conditions as playBackgroundMusic, when no music is playing.
    virtual void resumeBackgroundMusic();

    // --- BingoGameNetwork::BingoGameProtocol
    void onNetworkPingSpeedAdjust(int ms) override { rescheduleNetworkPing(ms); }
    void onDisconnect(int lastError) override;
    void connectLobbyReturn(int) override { exiting_ = false; }
    void connectGameReturn(int) override { exiting_ = false; }
    void onEvent_UserGameDataReload() override;

    // --- PopUpDelegate: the connection-loss dialog's "Reconnect"
    void buttonPressed(PopUpLayer* popUp) override;

    // What waits between the service rounds of exitGame and disconnectLobby (the argument is in
    // ms): a real sleep unless a host or test on its own clock plugs in its wait (null restores
    // the sleep).
    static void setRoundSleeper(void (*sleeper)(int ms));

protected:
    GameManager();
    friend class engine::Singleton<GameManager>;

private:
    bool musicAllowed();
    void sendPushSwitch(bool enabled);
    void pushSwitchAnswered(engine::HttpClient* client, engine::HttpResponse* response);

    engine::RefPtr<engine::NodeLoaderLibrary> nodeLoaderLibrary_;
    bool isGameActive_ = false;
    int pingIntervalMs_ = kDefaultPingIntervalMs;
    bool exiting_ = false;
    bool isDataReady_ = false;
    bool disconnectingLobby_ = false;
    int pendingPushSwitch_ = -1;
};
