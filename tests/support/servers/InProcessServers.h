#pragma once

// The web backend and the realtime master and game server in-process on free loopback ports
// (127.0.0.1) with one player store behind both, as the host runs them, for every suite that
// plays against the servers. The realtime server does not run on a thread of its own: settle()
// steps it on the test's thread between frames, as the host settles its frames (host/HostFrames.h),
// so what a frame sees depends on the game clock alone and no frame waits on real time for it.
// What each suite serves is a parameter (ServersOptions); a suite starts only the servers it needs.
//
//   servertest::InProcessServers servers;
//   ann = servers.store()->create(...);             // players before or after the start
//   ServersOptions options;
//   options.rounds = roundSettings;                 // the rounds of every game room
//   ASSERT_TRUE(servers.start(options, &error)) << error;
//   for (...) { servers.settle(&logic.getConnectivityCheck()); logic.run(); engine::testing::runFrames(1); }

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "servers/PlayerStore.h"
#include "servers/backend/BackendConfig.h"
#include "servers/backend/BackendServer.h"
#include "servers/realtime/BingoRounds.h"
#include "servers/realtime/RealtimeConfig.h"
#include "servers/realtime/RealtimeServer.h"

class ConnectivityCheck;

namespace testsupport {
class TempDir;
}  // namespace testsupport

namespace servertest {

// The application id of a realtime configuration that names none.
constexpr const char* kApplicationId = "bingo-75-test";

struct ServersOptions {
    // The realtime master and game server, stepped by settle() (runOnItsOwnThread() for the suites
    // that test the threaded server).
    bool realtime = true;
    // Its configuration: application id (kApplicationId when empty), accepted versions, room
    // types, limits.
    servers::rt::RealtimeConfig realtimeConfig;
    // The rounds of every game room: the served room and level tables, countdown, simulated
    // players, seed and faults. Unset: rooms without rounds (a suite may set a room module itself).
    std::optional<servers::rt::RoundSettings> rounds;

    // The web backend over HTTPS, answering on threads of its own.
    bool backend = false;
    // Its configuration: the served files (fixturesDir), the new players' values, the receipt key.
    // A web-API secret is made when it names none, the test CA goes to caBundlePath (a folder of
    // the fixture's when empty), and the store is the shared one.
    servers::backend::BackendConfig backendConfig;

    // The client's settings pointed at the servers (see pointClient()); put back by stop().
    bool pointClient = true;
};

// The options of both servers as the host serves them (host/HostRealtime.h, host/HostBackend.h):
// rounds by this seed in every room of the shipped room and level tables under the game's own
// application id, and the app's configuration files one version above the shipped ones (made in
// `servedDir`, beside the backend's room packs, music and images), the test CA written to
// `caBundlePath`. Call it before the app's folders are set: reading the tables makes the game's
// data singletons, and the life they were made in is ended again. False, with the reason, when
// the served files cannot be made.
bool servedAsTheHostServes(ServersOptions& options, const std::string& servedDir, const std::string& caBundlePath,
                           uint64_t seed, std::string* error = nullptr);

class InProcessServers {
public:
    InProcessServers();
    ~InProcessServers();
    InProcessServers(const InProcessServers&) = delete;
    InProcessServers& operator=(const InProcessServers&) = delete;

    // Starts what the options select. False, with the reason, when a server does not start.
    bool start(const ServersOptions& options, std::string* error = nullptr);
    // Stops the servers and puts back the client's settings it set. Safe to call twice.
    void stop();

    // Points the client at the servers: the SDK on real sockets, the realtime application id,
    // master address and pinned identity key; the web host, secret and the HTTP client's CA file;
    // a reachability test that answers at once when no backend runs (its host is not served
    // here). start() does it; a new life of the process calls it again for its new HTTP client.
    void pointClient();

    // The players behind both servers, there from construction.
    const std::shared_ptr<servers::PlayerStore>& store() const { return store_; }
    // The servers the options started (null when not selected).
    servers::rt::RealtimeServer* realtime() const { return realtime_.get(); }
    servers::backend::BackendServer* backend() const { return backend_.get(); }
    // The web-API secret and CA file the backend was started with.
    const std::string& webApiSecret() const { return webApiSecret_; }
    const std::string& caBundlePath() const { return caBundlePath_; }

    // What a frame waits for before game time moves on, as the host's frames: with the backend,
    // every web request answered; the reachability test of `connectivity` (the connection logic's)
    // answered; the realtime server stepped on the caller's thread, unless it runs on its own.
    void settle(const ConnectivityCheck* connectivity = nullptr);

    // For the suites of the threaded server: from now on it answers from a thread of its own.
    bool runOnItsOwnThread();

private:
    std::shared_ptr<servers::PlayerStore> store_;
    ServersOptions options_;
    std::unique_ptr<testsupport::TempDir> folder_;
    std::unique_ptr<servers::rt::RealtimeServer> realtime_;
    std::unique_ptr<servers::backend::BackendServer> backend_;
    std::string webApiSecret_;
    std::string caBundlePath_;
    bool pointed_ = false;
};

}  // namespace servertest
