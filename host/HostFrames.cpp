#include "HostFrames.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "Network/ConnectivityCheck.h"
#include "Network/NetworkLogic.h"
#include "engine/HttpClient.h"
#include "servers/realtime/RealtimeServer.h"

namespace host {

void settleFrame(const FrameWaits& waits) {
    if (waits.http && waits.http->isWorkerRunning() && !waits.http->waitUntilIdle(30))
        std::fprintf(stderr, "settling a frame: a web request is still out after 30 s\n");
    // The reachability test looks the backend's host up on a thread of its own.
    if (const ConnectivityCheck* check = waits.connectivity) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (check->threadsFinished() < check->threadsStarted() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // A new TCP connection is accepted in one step and read in the next; what the reading hands
    // to the rooms is answered within the step.
    if (waits.realtime)
        for (int i = 0; i < 3; ++i) waits.realtime->step(0);
}

void settleFrame(servers::rt::RealtimeServer& realtime) {
    FrameWaits waits;
    waits.http = engine::HttpClient::getInstance();
    waits.connectivity = &NetworkLogic::getInstance()->getConnectivityCheck();
    waits.realtime = &realtime;
    settleFrame(waits);
}

}  // namespace host
