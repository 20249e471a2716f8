#pragma once

class ConnectivityCheck;

namespace engine {
class HttpClient;
}  // namespace engine

namespace servers::rt {
class RealtimeServer;
}  // namespace servers::rt

namespace host {

// What a frame waits for before game time moves on; a piece left null is not waited for.
struct FrameWaits {
    // Every web request sent is answered: the replies are in, handed out at the next frame.
    engine::HttpClient* http = nullptr;
    // The realtime connection's reachability test (a lookup on a thread of its own) has its answer.
    const ConnectivityCheck* connectivity = nullptr;
    // The realtime server, stepped here on the caller's thread: it has read what reached it over
    // loopback and sent its answers, which the client reads at its next service.
    servers::rt::RealtimeServer* realtime = nullptr;
};

// Called between frames, this makes a run on the manual clock replay from its seed: nothing
// outside the game clock decides what a frame sees. The host's frames and the tests' in-process
// servers (tests/support/servers) settle here alike.
void settleFrame(const FrameWaits& waits);

// The game's own frame: the engine's HTTP client, the connection logic's reachability test and
// the in-process realtime server.
void settleFrame(servers::rt::RealtimeServer& realtime);

}  // namespace host
