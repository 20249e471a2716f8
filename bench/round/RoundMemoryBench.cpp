// The peak resident memory of a whole headless round: from the surface-created call (nativeInit)
// on a fresh writable folder, through the first launch to the lobby, into room 1, the purchase,
// the round played by the host's scripted player (daubs, BINGO presses, boosts, extra balls), the
// result screen's pop-ups and eggs, and back to the lobby. The servers run in-process on
// loopback and are stepped between frames as the host does, on the manual clock at 1/60 s a
// frame, without the Java side. Before each launch the kernel's high-water mark of the process's
// resident set is reset (/proc/self/clear_refs), so each launch reads its own peak (VmHWM); the
// figure includes the in-process servers and the program's own code. The counters give min,
// median and max over the launches, the frames a launch took, and "reached", the share of
// launches that came back to the lobby after the results.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "App/GameManager.h"
#include "App/RandomUtils.h"
#include "App/SceneUtils.h"
#include "HostBackend.h"
#include "HostFrames.h"
#include "HostPlayer.h"
#include "HostRealtime.h"
#include "Lobby/LobbyScene.h"
#include "Network/BingoGameRoom.h"
#include "Platform/android/RendererNatives.h"
#include "engine/Engine.h"
#include "engine/Singleton.h"

namespace {

constexpr int kLaunches = 5;
constexpr int kMaxFrames = 60 * 60 * 20;  // 20 minutes of game time

void removeTree(const std::string& folder) {
    ::nftw(
        folder.c_str(), [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// "VmHWM:" of /proc/self/status in MiB; 0 when it cannot be read.
double peakResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

bool resetPeakResident() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    return static_cast<bool>(refs);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::shared_ptr<engine::ManualClock> benchClock;
servers::rt::RealtimeServer* benchServer = nullptr;

void sleepRound(int ms) {
    host::settleFrame(*benchServer);
    benchClock->advance(ms / 1000.0);
}

bool inLobbyConnected() {
    return dynamic_cast<LobbyScene*>(SceneUtils::getCurrentRunningSceneLayer()) &&
           GameManager::getInstance()->isDataReady() &&
           BingoGameNetwork::BingoGameRoom::getInstance()->getState() == BingoGameNetwork::BingoGameRoom::kGameInLobby;
}

void BM_WholeRoundPeakResidentMemory(benchmark::State& state) {
    std::vector<double> peaks, frameCounts;
    int reached = 0;
    for (auto _ : state) {
        state.PauseTiming();
        benchClock = engine::ManualClock::install();
        const unsigned seed = 1;
        setStartupSeed(&seed);
        char pattern[] = "/tmp/round-memory-bench-XXXXXX";
        const std::string root = ::mkdtemp(pattern);
        ::mkdir((root + "/files").c_str(), 0700);
        ::mkdir((root + "/served").c_str(), 0700);
        std::string error;
        auto players = std::make_shared<servers::PlayerStore>();
        host::RealtimeRunOptions run;
        run.ownThread = false;
        auto realtime = host::startRealtimeServer(players, error, run);
        engine::EngineFileUtils* files = engine::EngineFileUtils::getInstance();
        files->setWriteablePathOverride(root + "/files/");
        files->setCachePathOverride(root + "/");
        const bool fixtures =
            host::prepareBackendFixtures(files->getAssetsRoot(), BINGO_BACKEND_FIXTURES_DIR, root + "/served", error);
        auto backend = realtime && fixtures
                           ? host::startBackend(players, root + "/served", root + "/files/gd_bundle.crt", error)
                           : nullptr;
        if (!backend || !realtime || !resetPeakResident()) {
            state.SkipWithError(error.empty() ? "cannot reset the peak resident set" : error.c_str());
            break;
        }
        benchServer = realtime.get();
        GameManager::setRoundSleeper(sleepRound);
        state.ResumeTiming();

        Java_com_quenbrix_bingo_lib_BingoRenderer_nativeInit(nullptr, nullptr, 480, 320);
        engine::Director* director = engine::Director::getInstance();
        host::PlayerChoices choices;
        host::HostPlayer player(choices, nullptr);
        int frame = 0;
        host::settleFrame(*realtime);
        while (frame < kMaxFrames) {
            director->mainLoop();
            ++frame;
            const double now = frame / 60.0;
            if (!player.started() && inLobbyConnected()) player.start(now);
            player.frame(now);
            // The road ends back in the lobby (after the waiting room, or straight from the
            // results while no waiting room takes the player back).
            if (player.done() || player.failed()) break;
            host::settleFrame(*realtime);
            benchClock->advance(1.0 / 60);
        }

        state.PauseTiming();
        peaks.push_back(peakResidentMiB());
        frameCounts.push_back(frame);
        if (player.returnedToLobby()) ++reached;
        player.detach();
        GameManager::setRoundSleeper(nullptr);
        engine::AutoreleasePool::current()->drain();
        engine::Lifecycle::shutdown();
        realtime->stop();
        backend->stop();
        benchServer = nullptr;
        engine::Clock::set(nullptr);
        setStartupSeed(nullptr);
        removeTree(root);
        state.ResumeTiming();
    }
    if (peaks.empty()) return;
    state.counters["peak_rss_mib_min"] = *std::min_element(peaks.begin(), peaks.end());
    state.counters["peak_rss_mib_median"] = median(peaks);
    state.counters["peak_rss_mib_max"] = *std::max_element(peaks.begin(), peaks.end());
    state.counters["frames_median"] = median(frameCounts);
    state.counters["reached"] = static_cast<double>(reached) / static_cast<double>(peaks.size());
}

BENCHMARK(BM_WholeRoundPeakResidentMemory)->Iterations(kLaunches)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
