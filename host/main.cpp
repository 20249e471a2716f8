// bingo-host: the main job. Starts the web backend and the realtime server in-process on loopback,
// the app's Java side in an embedded VM when a JDK is present, creates the application as the
// Java side's surface-created call does, then runs frames (the Java side's main-thread queue,
// then the engine's main loop) on the system clock, optionally sped up, printing what a player
// or developer follows. It ends with one summary line and exits 0 once the lobby shows with the
// player logged in, the data ready and the realtime client in the lobby; otherwise non-zero
// with the reason.
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "App/GameManager.h"
#include "App/SceneUtils.h"
#include "Data/User.h"
#include "HostBackend.h"
#include "HostJava.h"
#include "HostOptions.h"
#include "HostRealtime.h"
#include "HostWatch.h"
#include "Lobby/LobbyScene.h"
#include "Network/BingoGameRoom.h"
#include "engine/Engine.h"
#include "engine/Singleton.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

// What the run is waiting for; "" once the game is where a first launch must get to.
std::string missingForLobby() {
    if (!dynamic_cast<LobbyScene*>(SceneUtils::getCurrentRunningSceneLayer())) return "the lobby does not show";
    if (User::getCurrentUser()->getID() == 0) return "the player is not logged in";
    if (!GameManager::getInstance()->isDataReady()) return "the player's data is not ready";
    if (BingoGameNetwork::BingoGameRoom::getInstance()->getState() != BingoGameNetwork::BingoGameRoom::kGameInLobby)
        return "the realtime client is not in the lobby";
    return "";
}

bool makeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST; }

void removeTree(const std::string& path) {
    const std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "bingo-host: could not remove %s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    host::HostOptions options;
    std::string error;
    if (!host::parseHostOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "bingo-host: %s\n%s", error.c_str(), host::hostUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(host::hostUsage(), stdout);
        return 0;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    auto clock = std::make_shared<engine::SystemClock>(options.speed);
    engine::Clock::set(clock);

    // The app's folders: kept in --data DIR, else fresh for this run.
    std::string root = options.dataDir;
    const bool freshFolders = root.empty();
    if (freshFolders) {
        char pattern[] = "/tmp/bingo-host-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::fprintf(stderr, "bingo-host: cannot make a folder under /tmp\n");
            return 2;
        }
        root = pattern;
    } else if (!makeFolder(root)) {
        std::fprintf(stderr, "bingo-host: cannot make %s\n", root.c_str());
        return 2;
    }
    const std::string filesDir = root + "/files", cacheDir = root + "/cache", servedDir = root + "/served";
    if (!makeFolder(filesDir) || !makeFolder(cacheDir) || !makeFolder(servedDir)) {
        std::fprintf(stderr, "bingo-host: cannot make the folders under %s\n", root.c_str());
        return 2;
    }
    // The servers: one player store behind the backend's accounts and the realtime logins.
    auto players = std::make_shared<servers::PlayerStore>();
    std::unique_ptr<servers::rt::RealtimeServer> realtime = host::startRealtimeServer(players, error);
    if (!realtime) {
        std::printf("bingo-host: summary: FAILED: no realtime server (%s)\n", error.c_str());
        return 1;
    }
    std::printf("bingo-host: realtime server at %s, rounds in every room of the room table\n",
                realtime->masterAddress().c_str());

    engine::EngineFileUtils* files = engine::EngineFileUtils::getInstance();
    files->setWriteablePathOverride(filesDir + "/");
    files->setCachePathOverride(cacheDir + "/");
    std::printf("bingo-host: writable folder %s/, cache %s/%s\n", filesDir.c_str(), cacheDir.c_str(),
                freshFolders ? " (fresh)" : "");
    if (!host::prepareBackendFixtures(files->getAssetsRoot(), BINGO_BACKEND_FIXTURES_DIR, servedDir, error)) {
        std::printf("bingo-host: summary: FAILED: %s\n", error.c_str());
        realtime->stop();
        return 1;
    }
    std::unique_ptr<servers::backend::BackendServer> backend =
        host::startBackend(players, servedDir, filesDir + "/gd_bundle.crt", error);
    if (!backend) {
        std::printf("bingo-host: summary: FAILED: no web backend (%s)\n", error.c_str());
        realtime->stop();
        return 1;
    }
    std::printf("bingo-host: web backend at %s, configuration files one version above the shipped ones\n",
                backend->baseUrl().c_str());

    host::HostJava java;
    if (options.noJvm)
        std::printf("bingo-host: no Java side (--no-jvm): the bridges keep their unreachable defaults\n");
    else if (java.start(filesDir, cacheDir, error))
        std::printf("bingo-host: Java side running in the embedded VM\n");
    else
        std::printf("bingo-host: no Java side (%s): the bridges keep their unreachable defaults\n", error.c_str());

    host::HostWatch watch;
    const auto realStart = std::chrono::steady_clock::now();
    const int64_t start = clock->monotonicMicros();
    std::printf("bingo-host: surface %d x %d, speed %g\n", options.width, options.height, options.speed);
    java.surfaceCreated(options.width, options.height);
    watch.attach();

    engine::Director* director = engine::Director::getInstance();
    const double interval = director->getAnimationInterval();
    uint64_t frames = 0, framesToLobby = 0;
    double secondsToLobby = 0;
    bool restarted = options.restartAfter <= 0;
    std::string missing = "not started";
    int exitCode = 1;
    while (!stopRequested) {
        java.drain();
        director->mainLoop();
        ++frames;
        for (const std::string& call : java.takeCalls()) std::printf("java: %s\n", call.c_str());
        watch.look();
        const double gameSeconds = static_cast<double>(clock->monotonicMicros() - start) / 1e6;

        const std::string now = missingForLobby();
        if (now.empty() && !missing.empty()) {
            std::printf(
                "bingo-host: in the lobby, logged in as player %llu, data ready, realtime in the lobby "
                "(frame %llu, %.2f s)\n",
                static_cast<unsigned long long>(User::getCurrentUser()->getID()),
                static_cast<unsigned long long>(frames), gameSeconds);
            if (framesToLobby == 0) {
                framesToLobby = frames;
                secondsToLobby = gameSeconds;
            }
        }
        missing = now;
        if (missing.empty() && restarted) {
            exitCode = 0;
            break;
        }
        if (!restarted && gameSeconds >= options.restartAfter) {
            std::printf("bingo-host: the app goes to the background and comes back\n");
            java.pause();
            java.stop();
            watch.look();
            java.start();
            java.resume();
            restarted = true;
            missing = "restarted";
        }
        if (options.seconds > 0 && gameSeconds >= options.seconds) break;
        const auto next =
            realStart + std::chrono::duration<double>(static_cast<double>(frames) * interval / options.speed);
        std::this_thread::sleep_until(next);
    }
    if (exitCode == 0) {
        std::printf(
            "bingo-host: summary: OK: first launch to the lobby in %llu frames (%.2f s of game time)%s; "
            "player %llu logged in, data ready, realtime client in the lobby\n",
            static_cast<unsigned long long>(framesToLobby), secondsToLobby,
            options.restartAfter > 0 ? ", back in the lobby after a stop and start" : "",
            static_cast<unsigned long long>(User::getCurrentUser()->getID()));
    } else {
        std::printf("bingo-host: summary: FAILED after %llu frames: %s%s\n", static_cast<unsigned long long>(frames),
                    stopRequested ? "stopped by a signal; " : "", missing.c_str());
    }

    // The stop path: every singleton torn down in reverse order of creation (the HTTP worker
    // joined), before the in-process servers go.
    watch.detach();
    engine::AutoreleasePool::current()->drain();
    engine::Lifecycle::shutdown();
    realtime->stop();
    backend->stop();
    if (freshFolders) removeTree(root);
    return exitCode;
}
