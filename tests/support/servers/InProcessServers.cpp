/*
 * Starts a realtime server and a web backend inside the test process, over one shared player
 * store, and points the client's global settings at them. start() fills in missing configuration,
 * opens the realtime server, then the backend, and sets the client up last. Tests then call
 * settle() between frames. stop() undoes this and also runs on a failed start, on a second start
 * and on destruction, so settings do not leak into the next test.
 */
#include "InProcessServers.h"

#include "ExitGames/Photon.h"
#include "HostBackend.h"
#include "HostFrames.h"
#include "HostRealtime.h"
#include "Network/ConnectivityCheck.h"
#include "Network/LoadBalancing/RealtimeSettings.h"
#include "Web/WebSettings.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Object.h"
#include "engine/Singleton.h"
#include "servers/Crypto.h"
#include "servers/realtime/AccountVerifier.h"
#include "testsupport/TempDir.h"

namespace servertest {

bool servedAsTheHostServes(ServersOptions& options, const std::string& servedDir, const std::string& caBundlePath,
                           uint64_t seed, std::string* error) {
    options.realtime = true;
    options.rounds = host::roundSettingsFromRoomTable();
    // The seed goes in after the assignment above, which replaces the whole settings object.
    options.rounds->seed = seed;
    engine::AutoreleasePool::current()->drain();
    engine::Lifecycle::shutdown();
    options.realtimeConfig.applicationId = ExitGames::LoadBalancing::RealtimeSettings::getApplicationID().toUtf8();
    // Cleared first, so a second call with the same options does not list the rooms twice. The
    // room types then follow the rounds' rooms one for one.
    options.realtimeConfig.rooms.clear();
    for (const servers::rt::RoundRoom& room : options.rounds->rooms)
        options.realtimeConfig.rooms.push_back(servers::rt::RoomType{room.level, 20});
    std::string reason;
    // On failure the options are left half filled: realtime and its rounds are set, the backend is
    // not selected. Don't start servers from them then.
    if (!host::prepareBackendFixtures(engine::EngineFileUtils::getInstance()->getAssetsRoot(),
                                      BINGO_BACKEND_FIXTURES_DIR, servedDir, reason)) {
        if (error) *error = reason;
        return false;
    }
    options.backend = true;
    options.backendConfig.fixturesDir = servedDir;
    options.backendConfig.caBundlePath = caBundlePath;
    return true;
}

// The store is made here and not touched by stop(), so players stay through a restart of the
// servers.
InProcessServers::InProcessServers() : store_(std::make_shared<servers::PlayerStore>()) {}

InProcessServers::~InProcessServers() { stop(); }

bool InProcessServers::start(const ServersOptions& options, std::string* error) {
    stop();  // a second start replaces the servers of the first
    options_ = options;
    std::string reason;
    if (options_.realtime) {
        servers::rt::RealtimeConfig config = options_.realtimeConfig;
        if (config.applicationId.empty()) config.applicationId = kApplicationId;
        // Written back because pointClient() takes the application id from options_, and it must
        // be the one the server uses, the default included.
        options_.realtimeConfig = config;
        realtime_ = std::make_unique<servers::rt::RealtimeServer>(config, servers::rt::playerStoreVerifier(store_));
        // The module factory is set before the server opens, so that rounds are in place before a
        // client can join.
        if (options_.rounds) realtime_->setRoomModuleFactory(servers::rt::bingoRoundModules(store_, *options_.rounds));
        if (!realtime_->open()) reason = "the realtime server does not open: " + realtime_->lastError();
    }
    // A realtime failure skips the backend, so reason keeps the first error.
    if (reason.empty() && options_.backend) {
        servers::backend::BackendConfig config = options_.backendConfig;
        if (config.webApiSecret.empty()) config.webApiSecret = servers::randomHex(16);
        if (config.caBundlePath.empty()) {
            folder_ = std::make_unique<testsupport::TempDir>("servers");
            config.caBundlePath = folder_->file("gd_bundle.crt");
        }
        // Set last: it replaces any store the caller's configuration names, so that both servers
        // see the same players.
        config.store = store_;
        // Secret and path may have been made just above, so the final values are kept for the
        // accessors and for pointClient().
        webApiSecret_ = config.webApiSecret;
        caBundlePath_ = config.caBundlePath;
        backend_ = std::make_unique<servers::backend::BackendServer>(config);
        if (!backend_->start()) reason = "the web backend does not start: " + backend_->lastError();
    }
    if (!reason.empty()) {
        // Takes down what did start, such as a realtime server already open when the backend
        // fails.
        stop();
        if (error) *error = reason;
        return false;
    }
    if (options_.pointClient) pointClient();
    return true;
}

void InProcessServers::stop() {
    // Client settings are reset only if pointClient() changed them, so a stop() without it leaves
    // a test's own settings alone.
    if (pointed_) {
        ExitGames::Photon::PeerSettings::setPinnedServerKey(L"");
        ExitGames::LoadBalancing::RealtimeSettings::reset();
        ConnectivityCheck::setResolver({});
        kWebServerHost.reset();
        kWebApiSecret.reset();
        pointed_ = false;
    }
    if (realtime_) realtime_->stop();
    realtime_.reset();
    if (backend_) backend_->stop();
    backend_.reset();
}

void InProcessServers::pointClient() {
    namespace LB = ExitGames::LoadBalancing;
    pointed_ = true;
    // Removes a scripted transport that an earlier test may have installed; the client has to use
    // real sockets here.
    ExitGames::Photon::PhotonPeer::setTransportFactory({});
    if (realtime_) {
        LB::RealtimeSettings::setApplicationID(
            ExitGames::Common::JString(options_.realtimeConfig.applicationId.c_str()));
        LB::RealtimeSettings::setMasterServerAddress(ExitGames::Common::JString(realtime_->masterAddress().c_str()));
        ExitGames::Photon::PeerSettings::setPinnedServerKey(
            ExitGames::Common::JString(realtime_->identityPublicKeyHex().c_str()));
    }
    if (backend_) {
        kWebServerHost.set(backend_->hostAndPort());
        kWebApiSecret.set(webApiSecret_);
        engine::HttpClient::getInstance()->setSSLCAFile(caBundlePath_);
        // Back to the default lookup, since a real backend is there to be reached.
        ConnectivityCheck::setResolver({});
    } else {
        ConnectivityCheck::setResolver([](const std::string&) { return true; });
    }
}

void InProcessServers::settle(const ConnectivityCheck* connectivity) {
    host::FrameWaits waits;
    // Left unset without a backend, so the frame does not wait for web requests that nobody here
    // answers.
    if (backend_) waits.http = engine::HttpClient::getInstance();
    waits.connectivity = connectivity;
    // A server with its own thread is not stepped here too, or two threads would drive it at once.
    if (realtime_ && !realtime_->running()) waits.realtime = realtime_.get();
    host::settleFrame(waits);
}

// False without a realtime server or when its thread does not start. Once it runs, settle() stops
// stepping it.
bool InProcessServers::runOnItsOwnThread() { return realtime_ && realtime_->start(); }

}  // namespace servertest
