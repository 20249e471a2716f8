// Start-up to the lobby: from the surface-created call (nativeInit) to the lobby showing with the
// player logged in and the realtime client in the lobby, on a fresh writable folder (a first
// launch: account creation, configuration downloads), against the web backend and the realtime
// server in-process on loopback, without the Java side. The frames run on the manual clock at
// 1/60 s each, as fast as the machine goes; the wall time and the frame count of each launch are
// kept, and the counters give min, median and max over the launches. "reached" is the share of
// launches that got all the way (a launch gives up after kMaxFrames frames).
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "App/SceneUtils.h"
#include "Data/User.h"
#include "HostBackend.h"
#include "HostRealtime.h"
#include "Lobby/LobbyScene.h"
#include "Network/BingoGameRoom.h"
#include "Platform/android/RendererNatives.h"
#include "engine/Engine.h"
#include "engine/HttpClient.h"
#include "engine/Singleton.h"

namespace {

constexpr int kMaxFrames = 3000;
constexpr int kLaunches = 5;

void removeTree(const std::string& folder) {
    ::nftw(
        folder.c_str(), [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

bool inLobbyLoggedInAndConnected() {
    return dynamic_cast<LobbyScene*>(SceneUtils::getCurrentRunningSceneLayer()) &&
           User::getCurrentUser()->getID() != 0 &&
           BingoGameNetwork::BingoGameRoom::getInstance()->getState() == BingoGameNetwork::BingoGameRoom::kGameInLobby;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_FirstLaunchToTheLobby(benchmark::State& state) {
    std::vector<double> wallMs, frames;
    int reached = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto clock = engine::ManualClock::install();
        char pattern[] = "/tmp/startup-bench-XXXXXX";
        const std::string root = ::mkdtemp(pattern);
        ::mkdir((root + "/files").c_str(), 0700);
        ::mkdir((root + "/served").c_str(), 0700);
        std::string error;
        auto players = std::make_shared<servers::PlayerStore>();
        // The realtime server first: it reads the room table and leaves nothing of the game behind.
        auto realtime = host::startRealtimeServer(players, error);
        engine::EngineFileUtils* files = engine::EngineFileUtils::getInstance();
        files->setWriteablePathOverride(root + "/files/");
        files->setCachePathOverride(root + "/");
        if (!host::prepareBackendFixtures(files->getAssetsRoot(), BINGO_BACKEND_FIXTURES_DIR, root + "/served", error))
            state.SkipWithError(error.c_str());
        auto backend =
            realtime ? host::startBackend(players, root + "/served", root + "/files/gd_bundle.crt", error) : nullptr;
        if (!backend || !realtime) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        Java_com_quenbrix_bingo_lib_BingoRenderer_nativeInit(nullptr, nullptr, 1280, 720);
        engine::Director* director = engine::Director::getInstance();
        int frame = 0;
        bool done = false;
        while (frame < kMaxFrames && !done) {
            director->mainLoop();
            ++frame;
            done = inLobbyLoggedInAndConnected();
            if (!done) {
                // Replies and server answers arrive on other threads: give them a moment.
                engine::HttpClient::getInstance()->waitForReadyResponses(1, 0.001);
                clock->advance(1.0 / 60);
            }
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        wallMs.push_back(ms);
        frames.push_back(frame);
        if (done) ++reached;
        engine::AutoreleasePool::current()->drain();
        engine::Lifecycle::shutdown();
        realtime->stop();
        backend->stop();
        engine::Clock::set(nullptr);
        removeTree(root);
        state.ResumeTiming();
    }
    if (wallMs.empty()) return;
    state.counters["wall_ms_min"] = *std::min_element(wallMs.begin(), wallMs.end());
    state.counters["wall_ms_median"] = median(wallMs);
    state.counters["wall_ms_max"] = *std::max_element(wallMs.begin(), wallMs.end());
    state.counters["frames_min"] = *std::min_element(frames.begin(), frames.end());
    state.counters["frames_median"] = median(frames);
    state.counters["frames_max"] = *std::max_element(frames.begin(), frames.end());
    state.counters["reached"] = static_cast<double>(reached) / static_cast<double>(wallMs.size());
}

BENCHMARK(BM_FirstLaunchToTheLobby)->Iterations(kLaunches)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
