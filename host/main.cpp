// bingo-host: brings the engine up with a window of the requested size, shows the lobby loaded
// from its layout document and runs frames at the director's animation interval on the system
// clock (optionally sped up), printing one line per second of frames, until the time is up or
// SIGINT/SIGTERM arrives.
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "App/SceneUtils.h"
#include "HostOptions.h"
#include "HostRealtime.h"
#include "Lobby/LobbyScene.h"
#include "engine/Engine.h"
#include "engine/Singleton.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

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

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    auto clock = std::make_shared<engine::SystemClock>(options.speed);
    engine::Clock::set(clock);

    // The realtime server the lobby's master connection reaches: rounds in every room.
    std::string realtimeError;
    auto players = std::make_shared<servers::PlayerStore>();
    std::unique_ptr<servers::rt::RealtimeServer> realtime = host::startRealtimeServer(players, realtimeError);
    if (realtime)
        std::printf("bingo-host: realtime server at %s, rounds in %zu room levels\n", realtime->masterAddress().c_str(),
                    host::roundSettingsFromRoomTable().rooms.size());
    else
        std::printf("bingo-host: no realtime server (%s)\n", realtimeError.c_str());

    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::create("bingo-host");
    view->setFrameSize(static_cast<float>(options.width), static_cast<float>(options.height));
    director->setOpenGLView(view);
    director->setAnimationInterval(1.0 / 60);
    director->runWithScene(LobbyScene::loadScene(false, -1));

    std::printf("bingo-host: window %d x %d, speed %g, %s\n", options.width, options.height, options.speed,
                options.seconds > 0 ? (std::to_string(options.seconds) + " s").c_str() : "until a signal");
    LobbyScene* lobby = LobbyScene::sharedScene();
    const bool lobbyShown = lobby && SceneUtils::getCurrentRunningSceneLayer() == lobby;
    std::printf("bingo-host: %s\n", lobbyShown ? "lobby loaded from Lobby/LobbyScene.ccbi" : "the lobby did not load");
    std::fflush(stdout);

    const int64_t start = clock->monotonicMicros();
    const auto realStart = std::chrono::steady_clock::now();
    const double interval = director->getAnimationInterval();
    uint64_t frames = 0, framesThisSecond = 0;
    int64_t second = 1;
    while (!stopRequested) {
        director->mainLoop();
        ++frames;
        ++framesThisSecond;
        const double gameSeconds = static_cast<double>(clock->monotonicMicros() - start) / 1e6;
        while (gameSeconds >= static_cast<double>(second)) {
            std::printf("second %lld: %llu frames (total %llu)\n", static_cast<long long>(second),
                        static_cast<unsigned long long>(framesThisSecond), static_cast<unsigned long long>(frames));
            std::fflush(stdout);
            framesThisSecond = 0;
            ++second;
        }
        if (options.seconds > 0 && gameSeconds >= options.seconds) break;
        // Pace frames by the animation interval in game time.
        const auto next = realStart + std::chrono::duration<double>(static_cast<double>(frames) * interval / options.speed);
        std::this_thread::sleep_until(next);
    }
    std::printf("bingo-host: stopped after %llu frames%s\n", static_cast<unsigned long long>(frames),
                stopRequested ? " (signal)" : "");
    // The stop path: every singleton torn down in reverse order of creation (the HTTP worker
    // joined), before the in-process servers go.
    engine::AutoreleasePool::current()->drain();
    engine::Lifecycle::shutdown();
    if (realtime) realtime->stop();
    return 0;
}
