#include "HostFrames.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "Network/ConnectivityCheck.h"
#include "Network/NetworkLogic.h"
#include "engine/HttpClient.h"
#include "servers/realtime/RealtimeServer.h"

namespace host {

void settleFrame(servers::rt::RealtimeServer& realtime) {
    engine::HttpClient* http = engine::HttpClient::getInstance();
    if (http->isWorkerRunning() && !http->waitUntilIdle(30))
        std::fprintf(stderr, "bingo-host: a web request is still out after 30 s\n");
    // The reachability test looks the backend's host up on a thread of its own.
    const ConnectivityCheck& check = NetworkLogic::getInstance()->getConnectivityCheck();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (check.threadsFinished() < check.threadsStarted() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    for (int i = 0; i < 3; ++i) realtime.step(0);
}

}  // namespace host
