// bingo-host: the main job. Starts the web backend and the realtime server in-process on loopback,
// the app's Java side in an embedded VM when a JDK is present, creates the application as the
// Java side's surface-created call does, then runs frames (the Java side's main-thread queue,
// then the engine's main loop) on a fixed-step game clock, and a scripted player plays a round
// from the lobby. Before game time moves on, every outstanding web reply is in and the realtime
// server has answered what reached it, so one seed plays one road and prints one transcript
// (stdout; the set-up's ports and folders go to stderr). It ends with one summary line and exits
// 0 once the road is done; otherwise non-zero with where it stopped.
//
// main is four steps: set-up (folders, servers, Java side), frames (until the road is done, has
// stopped, or the game time is over), the verdict (the summary line and the exit code) and
// tear-down (the game's singletons, the servers, a fresh folder).
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "App/GameManager.h"
#include "App/RandomUtils.h"
#include "App/SceneUtils.h"
#include "Data/LevelsData.h"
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

// What set-up makes and tear-down undoes.
struct Run {
    host::HostOptions options;
    std::string root;  // the app's folders (and with --data the servers' players)
    bool freshFolders = false;
    std::string filesDir, cacheDir, servedDir;
    std::shared_ptr<servers::PlayerStore> players;
    std::unique_ptr<servers::rt::RealtimeServer> realtime;
    std::unique_ptr<servers::backend::BackendServer> backend;
    host::HostJava java;
    std::unique_ptr<host::HostPlayer> player;
};

// Where the frames stopped.
struct Road {
    uint64_t frames = 0, framesToLobby = 0;
    double secondsToLobby = 0;
    std::string missing = "not started";
    bool done = false;
};

// A failure of the set-up that the servers or the folders caused: the summary line and exit code 1.
int setUpFailed(const std::string& why) {
    std::printf("bingo-host: summary: FAILED: %s\n", why.c_str());
    return 1;
}

// The folders, the servers and the Java side. 0 when the run can start, else the exit code.
int setUp(Run& run) {
    const host::HostOptions& options = run.options;
    std::string error;
    host::PlayerChoices choices;
    choices.cards = options.cards;
    choices.bet = options.bet;
    choices.takeExtraBalls = options.takeExtraBalls;
    run.player = std::make_unique<host::HostPlayer>(choices, stdout);

    // The app's folders: kept in --data DIR, else fresh for this run.
    run.root = options.dataDir;
    run.freshFolders = run.root.empty();
    if (run.freshFolders) {
        char pattern[] = "/tmp/bingo-host-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::fprintf(stderr, "bingo-host: cannot make a folder under /tmp\n");
            run.freshFolders = false;
            return 2;
        }
        run.root = pattern;
    } else if (!makeFolder(run.root)) {
        std::fprintf(stderr, "bingo-host: cannot make %s\n", run.root.c_str());
        return 2;
    }
    run.filesDir = run.root + "/files";
    run.cacheDir = run.root + "/cache";
    run.servedDir = run.root + "/served";
    if (!makeFolder(run.filesDir) || !makeFolder(run.cacheDir) || !makeFolder(run.servedDir)) {
        std::fprintf(stderr, "bingo-host: cannot make the folders under %s\n", run.root.c_str());
        return 2;
    }
    // The servers: one player store behind the backend's accounts and the realtime logins.
    run.players = std::make_shared<servers::PlayerStore>();
    // Kept folders keep the servers' players too, so the next run logs in with the stored account.
    if (!run.freshFolders && !run.players->open(run.root + "/players.json", &error))
        return setUpFailed("the player store in " + run.root + " does not open (" + error + ")");
    // The level table the account's level must be in (what reading it made goes again with the
    // realtime server's set-up).
    if (options.level > 0 && options.level > LevelsData::getNumLevels()) {
        std::fprintf(stderr, "bingo-host: --level %d is above the level table's %d levels (see --help)\n",
                     options.level, LevelsData::getNumLevels());
        return 2;
    }
    host::RealtimeRunOptions realtime;
    realtime.seed = options.seed;
    realtime.ownThread = false;
    realtime.bingosPerRound = options.bingos;
    host::HostPlayer* player = run.player.get();
    realtime.onRoundPaid = [player](const std::string& userId, const servers::rt::RoundGrant& grant) {
        if (userId == std::to_string(User::getCurrentUser()->getID())) player->roundPaid(grant);
    };
    run.realtime = host::startRealtimeServer(run.players, error, realtime);
    if (!run.realtime) return setUpFailed("no realtime server (" + error + ")");
    realtimeServer = run.realtime.get();
    GameManager::setRoundSleeper(sleepRound);
    std::fprintf(stderr, "bingo-host: realtime server at %s\n", run.realtime->masterAddress().c_str());
    std::printf("bingo-host: realtime server in-process, rounds in every room of the room table, seed %u\n",
                options.seed);

    engine::EngineFileUtils* files = engine::EngineFileUtils::getInstance();
    files->setWriteablePathOverride(run.filesDir + "/");
    files->setCachePathOverride(run.cacheDir + "/");
    std::fprintf(stderr, "bingo-host: writable folder %s/, cache %s/%s\n", run.filesDir.c_str(), run.cacheDir.c_str(),
                 run.freshFolders ? " (fresh)" : "");
    if (!host::prepareBackendFixtures(files->getAssetsRoot(), BINGO_BACKEND_FIXTURES_DIR, run.servedDir, error))
        return setUpFailed(error);
    host::BackendRunOptions backend;
    backend.newPlayerLevel = options.level;
    run.backend = host::startBackend(run.players, run.servedDir, run.filesDir + "/gd_bundle.crt", error, backend);
    if (!run.backend) return setUpFailed("no web backend (" + error + ")");
    std::fprintf(stderr, "bingo-host: web backend at %s\n", run.backend->baseUrl().c_str());
    std::printf("bingo-host: web backend in-process, configuration files one version above the shipped ones%s\n",
                options.level > 0 ? (", new accounts at level " + std::to_string(options.level)).c_str() : "");

    if (options.noJvm)
        std::printf("bingo-host: no Java side (--no-jvm): the bridges keep their unreachable defaults\n");
    else if (run.java.start(run.filesDir, run.cacheDir, error))
        std::printf("bingo-host: Java side running in the embedded VM\n");
    else
        std::printf("bingo-host: no Java side (%s): the bridges keep their unreachable defaults\n", error.c_str());
    return 0;
}

// The Android stop and start in the middle of the run.
void restart(Run& run, host::HostWatch& watch) {
    std::printf("bingo-host: the app goes to the background and comes back\n");
    run.java.pause();
    run.java.stop();
    watch.look();
    run.java.start();
    run.java.resume();
    settle();
}

// Frames of the fixed step until the road is done or has stopped, a signal came or the game time
// is over; the player starts once the first launch is in the lobby.
Road runFrames(Run& run, host::HostWatch& watch) {
    const host::HostOptions& options = run.options;
    host::HostPlayer& player = *run.player;
    Road road;
    const auto realStart = std::chrono::steady_clock::now();
    const int64_t start = gameClock->monotonicMicros();
    std::printf("bingo-host: surface %d x %d, frames of 1/60 s on the game clock\n", options.width, options.height);
    run.java.surfaceCreated(options.width, options.height);
    watch.attach();

    engine::Director* director = engine::Director::getInstance();
    const double interval = director->getAnimationInterval();
    bool restarted = options.restartAfter <= 0;
    settle();
    while (!stopRequested) {
        run.java.drain();
        director->mainLoop();
        ++road.frames;
        for (const std::string& call : run.java.takeCalls()) std::printf("java: %s\n", call.c_str());
        watch.look();
        const double gameSeconds = static_cast<double>(gameClock->monotonicMicros() - start) / 1e6;

        const std::string now = player.started() ? "" : missingForLobby();
        if (now.empty() && !road.missing.empty()) {
            std::fprintf(stderr, "bingo-host: logged in as player %llu\n",
                         static_cast<unsigned long long>(User::getCurrentUser()->getID()));
            std::printf("bingo-host: in the lobby, logged in, data ready, realtime in the lobby (frame %llu, %.2f s)\n",
                        static_cast<unsigned long long>(road.frames), gameSeconds);
            if (road.framesToLobby == 0) {
                road.framesToLobby = road.frames;
                road.secondsToLobby = gameSeconds;
            }
        }
        road.missing = now;
        if (road.missing.empty() && restarted) {
            if (options.lobbyOnly) {
                road.done = true;
                break;
            }
            if (!player.started()) player.start(gameSeconds);
        }
        if (player.started()) {
            player.frame(gameSeconds);
            if (player.done()) {
                road.done = true;
                break;
            }
            if (player.failed()) {
                road.missing = player.stalledAt();
                break;
            }
        }
        if (!restarted && gameSeconds >= options.restartAfter) {
            restart(run, watch);
            restarted = true;
            road.missing = "restarted";
        }
        if (options.seconds > 0 && gameSeconds >= options.seconds) {
            if (player.started()) road.missing = "out of game time (--seconds) in " + player.stageText();
            break;
        }
        settle();
        gameClock->advance(interval);
        if (options.speed > 0) {
            const auto next =
                realStart + std::chrono::duration<double>(static_cast<double>(road.frames) * interval / options.speed);
            std::this_thread::sleep_until(next);
        }
    }
    return road;
}

// The summary line and the exit code. What the server holds for the player is printed beside what
// the client shows; once the road is done the two must agree: the client takes the servers' word
// for every balance, so a difference fails the run.
int verdict(const Run& run, Road& road) {
    const host::HostOptions& options = run.options;
    const host::HostPlayer& player = *run.player;
    if (player.started()) {
        player.printServerPaid();
        if (const auto held = run.players->find(User::getCurrentUser()->getID())) {
            std::printf("bingo-host: the server holds: %lld coins, %lld diamonds, %lld rubies, level %lld, %lld XP\n",
                        static_cast<long long>(held->game.coin), static_cast<long long>(held->game.diamond),
                        static_cast<long long>(held->game.ruby), static_cast<long long>(held->game.level),
                        static_cast<long long>(held->game.xp));
            User* user = User::getCurrentUser();
            const bool same = user->getCoins() == held->game.coin && user->getDiamonds() == held->game.diamond &&
                              user->getRuby() == held->game.ruby && user->getLevel() == held->game.level &&
                              user->getXP() == held->game.xp;
            if (road.done && !options.lobbyOnly && !same) {
                road.done = false;
                road.missing = "the player's balances are not what the server holds";
            }
        }
    }
    if (road.done && options.lobbyOnly) {
        std::printf(
            "bingo-host: summary: OK: start-up to the lobby in %llu frames (%.2f s of game time)%s; "
            "logged in, data ready, realtime client in the lobby\n",
            static_cast<unsigned long long>(road.framesToLobby), road.secondsToLobby,
            options.restartAfter > 0 ? ", back in the lobby after a stop and start" : "");
        return 0;
    }
    if (road.done) {
        std::printf("bingo-host: summary: OK: %s\n", player.summary().c_str());
        return 0;
    }
    std::printf("bingo-host: summary: FAILED after %llu frames: %s%s%s%s\n",
                static_cast<unsigned long long>(road.frames), stopRequested ? "stopped by a signal; " : "",
                road.missing.c_str(), player.started() ? "; " : "", player.started() ? player.summary().c_str() : "");
    return 1;
}

// The stop path: every singleton torn down in reverse order of creation (the HTTP worker joined),
// before the in-process servers go; then a fresh folder is removed. Safe after a partial set-up.
void tearDown(Run& run, host::HostWatch& watch) {
    watch.detach();
    if (run.player) run.player->detach();
    GameManager::setRoundSleeper(nullptr);
    engine::AutoreleasePool::current()->drain();
    engine::Lifecycle::shutdown();
    if (run.realtime) run.realtime->stop();
    if (run.backend) run.backend->stop();
    realtimeServer = nullptr;
    if (run.freshFolders) {
        std::error_code failed;
        std::filesystem::remove_all(run.root, failed);
        if (failed)
            std::fprintf(stderr, "bingo-host: could not remove %s (%s)\n", run.root.c_str(), failed.message().c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    Run run;
    if (const int exitCode = host::parseHostOptions(argc, argv, run.options); exitCode >= 0) return exitCode;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    gameClock = engine::ManualClock::install();
    setStartupSeed(&run.options.seed);

    host::HostWatch watch;
    int exitCode = setUp(run);
    if (exitCode == 0) {
        Road road = runFrames(run, watch);
        exitCode = verdict(run, road);
    }
    tearDown(run, watch);
    return exitCode;
}
