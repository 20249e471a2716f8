// bingo-host: the main job. Starts the web backend and the realtime server in-process on loopback,
// the app's Java side in an embedded VM when a JDK is present, creates the application as the
// Java side's surface-created call does, then runs frames (the Java side's main-thread queue,
// then the engine's main loop) on a fixed-step game clock, and a scripted player plays a round
// from the lobby. Before game time moves on, every outstanding web reply is in and the realtime
// server has answered what reached it, so one seed plays one road and prints one transcript
// (stdout; the set-up's ports and folders go to stderr). It ends with one summary line and exits
// 0 once the road is done; otherwise non-zero with where it stopped.
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "App/GameManager.h"
#include "App/RandomUtils.h"
#include "App/SceneUtils.h"
#include "Data/User.h"
#include "HostBackend.h"
#include "HostFrames.h"
#include "HostJava.h"
#include "HostOptions.h"
#include "HostPlayer.h"
#include "HostRealtime.h"
#include "HostWatch.h"
#include "Lobby/LobbyScene.h"
#include "Network/BingoGameRoom.h"
#include "engine/Engine.h"
#include "engine/Singleton.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

// The game clock and the server the frames wait for.
std::shared_ptr<engine::ManualClock> gameClock;
servers::rt::RealtimeServer* realtimeServer = nullptr;

void settle() { host::settleFrame(*realtimeServer); }

// The game manager's waits between its service rounds (leaving a room, the lobby) on game time.
void sleepRound(int ms) {
    settle();
    gameClock->advance(ms / 1000.0);
}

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

    gameClock = engine::ManualClock::install();
    setStartupSeed(&options.seed);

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
    // Kept folders keep the servers' players too, so the next run logs in with the stored account.
    if (!freshFolders && !players->open(root + "/players.json", &error)) {
        std::printf("bingo-host: summary: FAILED: the player store in %s does not open (%s)\n", root.c_str(),
                    error.c_str());
        return 1;
    }
    host::RealtimeRunOptions run;
    run.seed = options.seed;
    run.ownThread = false;
    std::unique_ptr<servers::rt::RealtimeServer> realtime = host::startRealtimeServer(players, error, run);
    if (!realtime) {
        std::printf("bingo-host: summary: FAILED: no realtime server (%s)\n", error.c_str());
        return 1;
    }
    realtimeServer = realtime.get();
    GameManager::setRoundSleeperForTesting(sleepRound);
    std::fprintf(stderr, "bingo-host: realtime server at %s\n", realtime->masterAddress().c_str());
    std::printf("bingo-host: realtime server in-process, rounds in every room of the room table, seed %u\n",
                options.seed);

    engine::EngineFileUtils* files = engine::EngineFileUtils::getInstance();
    files->setWriteablePathOverride(filesDir + "/");
    files->setCachePathOverride(cacheDir + "/");
    std::fprintf(stderr, "bingo-host: writable folder %s/, cache %s/%s\n", filesDir.c_str(), cacheDir.c_str(),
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
    std::fprintf(stderr, "bingo-host: web backend at %s\n", backend->baseUrl().c_str());
    std::printf("bingo-host: web backend in-process, configuration files one version above the shipped ones\n");

    host::HostJava java;
    if (options.noJvm)
        std::printf("bingo-host: no Java side (--no-jvm): the bridges keep their unreachable defaults\n");
    else if (java.start(filesDir, cacheDir, error))
        std::printf("bingo-host: Java side running in the embedded VM\n");
    else
        std::printf("bingo-host: no Java side (%s): the bridges keep their unreachable defaults\n", error.c_str());

    host::HostWatch watch;
    host::PlayerChoices choices;
    choices.cards = options.cards;
    choices.bet = options.bet;
    choices.takeExtraBalls = options.takeExtraBalls;
    host::HostPlayer player(choices, stdout);
    const auto realStart = std::chrono::steady_clock::now();
    const int64_t start = gameClock->monotonicMicros();
    std::printf("bingo-host: surface %d x %d, frames of 1/60 s on the game clock\n", options.width, options.height);
    java.surfaceCreated(options.width, options.height);
    watch.attach();

    engine::Director* director = engine::Director::getInstance();
    const double interval = director->getAnimationInterval();
    uint64_t frames = 0, framesToLobby = 0;
    double secondsToLobby = 0;
    bool restarted = options.restartAfter <= 0;
    std::string missing = "not started";
    int exitCode = 1;
    settle();
    while (!stopRequested) {
        java.drain();
        director->mainLoop();
        ++frames;
        for (const std::string& call : java.takeCalls()) std::printf("java: %s\n", call.c_str());
        watch.look();
        const double gameSeconds = static_cast<double>(gameClock->monotonicMicros() - start) / 1e6;

        const std::string now = player.started() ? "" : missingForLobby();
        if (now.empty() && !missing.empty()) {
            std::fprintf(stderr, "bingo-host: logged in as player %llu\n",
                         static_cast<unsigned long long>(User::getCurrentUser()->getID()));
            std::printf("bingo-host: in the lobby, logged in, data ready, realtime in the lobby (frame %llu, %.2f s)\n",
                        static_cast<unsigned long long>(frames), gameSeconds);
            if (framesToLobby == 0) {
                framesToLobby = frames;
                secondsToLobby = gameSeconds;
            }
        }
        missing = now;
        if (missing.empty() && restarted) {
            if (options.lobbyOnly) {
                exitCode = 0;
                break;
            }
            if (!player.started()) player.start(gameSeconds);
        }
        if (player.started()) {
            player.frame(gameSeconds);
            if (player.done()) {
                exitCode = 0;
                break;
            }
            if (player.failed()) {
                missing = player.stalledAt();
                break;
            }
        }
        if (!restarted && gameSeconds >= options.restartAfter) {
            std::printf("bingo-host: the app goes to the background and comes back\n");
            java.pause();
            java.stop();
            watch.look();
            java.start();
            java.resume();
            settle();
            restarted = true;
            missing = "restarted";
        }
        if (options.seconds > 0 && gameSeconds >= options.seconds) {
            if (player.started()) missing = "out of game time (--seconds) in " + player.stageText();
            break;
        }
        settle();
        gameClock->advance(interval);
        if (options.speed > 0) {
            const auto next =
                realStart + std::chrono::duration<double>(static_cast<double>(frames) * interval / options.speed);
            std::this_thread::sleep_until(next);
        }
    }
    // What the server holds for the player, beside what the client shows. Once the road is done the
    // two must agree: the client takes the servers' word for every balance, so a difference fails
    // the run.
    if (player.started())
        if (const auto held = players->find(User::getCurrentUser()->getID())) {
            std::printf("bingo-host: the server holds: %lld coins, %lld diamonds, %lld rubies, level %lld, %lld XP\n",
                        static_cast<long long>(held->game.coin), static_cast<long long>(held->game.diamond),
                        static_cast<long long>(held->game.ruby), static_cast<long long>(held->game.level),
                        static_cast<long long>(held->game.xp));
            User* user = User::getCurrentUser();
            const bool same = user->getCoins() == held->game.coin && user->getDiamonds() == held->game.diamond &&
                              user->getRuby() == held->game.ruby && user->getLevel() == held->game.level &&
                              user->getXP() == held->game.xp;
            if (exitCode == 0 && !options.lobbyOnly && !same) {
                exitCode = 1;
                missing = "the player's balances are not what the server holds";
            }
        }
    if (exitCode == 0 && options.lobbyOnly) {
        std::printf(
            "bingo-host: summary: OK: start-up to the lobby in %llu frames (%.2f s of game time)%s; "
            "logged in, data ready, realtime client in the lobby\n",
            static_cast<unsigned long long>(framesToLobby), secondsToLobby,
            options.restartAfter > 0 ? ", back in the lobby after a stop and start" : "");
    } else if (exitCode == 0) {
        std::printf("bingo-host: summary: OK: %s\n", player.summary().c_str());
    } else {
        std::printf("bingo-host: summary: FAILED after %llu frames: %s%s%s%s\n",
                    static_cast<unsigned long long>(frames), stopRequested ? "stopped by a signal; " : "",
                    missing.c_str(), player.started() ? "; " : "", player.started() ? player.summary().c_str() : "");
    }

    // The stop path: every singleton torn down in reverse order of creation (the HTTP worker
    // joined), before the in-process servers go.
    watch.detach();
    player.detach();
    GameManager::setRoundSleeperForTesting(nullptr);
    engine::AutoreleasePool::current()->drain();
    engine::Lifecycle::shutdown();
    realtime->stop();
    backend->stop();
    if (freshFolders) removeTree(root);
    return exitCode;
}
