// The client's cost of one NetworkLogic::run step while the player sits in a running round of a
// room with 8 players (the player and 7 simulated ones), over loopback TCP and UDP. The server's
// step and the clock's 100 ms between two steps are outside the measurement.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ExitGames/Photon.h"
#include "Network/BingoGameRoom.h"
#include "Network/ConnectivityCheck.h"
#include "Network/LoadBalancing/RealtimeSettings.h"
#include "Network/NetworkLogic.h"
#include "foundation/Clock.h"
#include "servers/PlayerStore.h"
#include "servers/realtime/BingoRounds.h"
#include "servers/realtime/RealtimeServer.h"

namespace {

using BingoGameNetwork::BingoGameRoom;
using ExitGames::Common::JString;

// Owns one client and its in-process server on a shared manual clock. open() brings them to a
// running round, tick() moves time and the server, and the caller runs the client's step itself,
// which lets runStep time that step alone.
struct Round {
    std::shared_ptr<foundation::ManualClock> clock = foundation::ManualClock::install();
    std::shared_ptr<servers::PlayerStore> store = std::make_shared<servers::PlayerStore>();
    std::unique_ptr<servers::rt::RealtimeServer> server;
    std::unique_ptr<NetworkLogic> logic;
    std::unique_ptr<BingoGameRoom> room;

    // Goes through the states in order: lobby, room, card bought, round running. Each request is
    // made only once the state before it has been reached, and a server that doesn't open or a
    // wait that runs out gives false.
    bool open(uint8_t transport) {
        ConnectivityCheck::setResolver([](const std::string&) { return true; });
        // The callback fills in only the name and the diamonds; the id and pass code for the login
        // below are read from the player that create() returns.
        servers::Player ann = store->create([](servers::Player& p) {
            p.account.displayName = "Ann";
            p.game.diamond = 1000;
        });
        servers::rt::RealtimeConfig config;
        config.applicationId = "bingo-75-bench";
        server = std::make_unique<servers::rt::RealtimeServer>(config, servers::rt::playerStoreVerifier(store));
        servers::rt::RoundSettings rounds;
        rounds.bots = 7;
        rounds.countdownMs = 3000;
        rounds.bingosPerRound = 50;
        server->setRoomModuleFactory(servers::rt::bingoRoundModules(store, rounds));
        if (!server->open()) return false;
        // The pinned key, the application ID and the master address must match this server, so
        // they are set from it, or to its configured ID, before the client connects.
        ExitGames::Photon::PeerSettings::setPinnedServerKey(JString(server->identityPublicKeyHex().c_str()));
        ExitGames::LoadBalancing::RealtimeSettings::setApplicationID(L"bingo-75-bench");
        logic = std::make_unique<NetworkLogic>(nullptr, JString(server->masterAddress().c_str()), L"1", transport);
        logic->setUserLoginInfo(ann.account.id, JString(ann.account.passCode.c_str()));
        logic->setDeviceID(77);
        logic->setApplicationInfo(L"BingoBlitz", L"1", L"Android");
        room = std::make_unique<BingoGameRoom>(*logic);
        room->connectLobby();
        if (!until([&] { return room->getState() == BingoGameRoom::kGameInLobby; })) return false;
        room->connectGame(4, 10);
        if (!until([&] { return room->getState() == BingoGameRoom::kGameInRoom; })) return false;
        room->buyCard(2, 0, 1);
        return until([&] { return room->getState() == BingoGameRoom::kGameRoundRunning; });
    }
    // The clock moves before the server steps, so the server works at the new time. The 3,000 ms
    // countdown thus takes 30 ticks.
    void tick() {
        clock->advanceMicros(100000);
        server->step(0);
    }
    template <class Done>
    bool until(Done done) {
        // Bounded by passes, not by real time: 20,000 ticks of 100 ms are 2,000 seconds on the
        // manual clock. A condition that already holds returns without a tick.
        for (int n = 0; n < 20000 && !done(); ++n) {
            tick();
            logic->run();
        }
        return done();
    }
    ~Round() {
        // The room was built on a reference to the logic, so it goes first, and the client goes
        // before the server it talks to. After a failed open() some of these are still null, and
        // reset() does nothing for them.
        room.reset();
        logic.reset();
        server.reset();
        ConnectivityCheck::setResolver({});
    }
};

void runStep(benchmark::State& state, uint8_t transport) {
    Round round;
    if (!round.open(transport)) {
        // The room and the logic don't exist yet if the server failed to open; -1 stands for their
        // state then, and 0 for the last error.
        const std::string why = "could not reach a running round: room " +
                                std::to_string(round.room ? round.room->getState() : -1) + ", connection " +
                                std::to_string(round.logic ? round.logic->getState() : -1) + ", last error " +
                                std::to_string(round.logic ? round.logic->getLastError() : 0);
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        round.tick();
        state.ResumeTiming();
        round.logic->run();
    }
}

void BM_RunStepInRoundTcp(benchmark::State& state) { runStep(state, ExitGames::Photon::ConnectionProtocol::Tcp); }
void BM_RunStepInRoundUdp(benchmark::State& state) { runStep(state, ExitGames::Photon::ConnectionProtocol::Udp); }

// Receives one value per repetition. The vector must not be empty, since the iterator is
// dereferenced unchecked.
double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maximum(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// The fixed count gives each repetition the same stretch of play, 2,000 steps or 200 seconds of
// manual clock, on a newly built Round. The two statistics are taken over the ten repetitions.
BENCHMARK(BM_RunStepInRoundTcp)
    ->Iterations(2000)
    ->Repetitions(10)
    ->ComputeStatistics("min", minimum)
    ->ComputeStatistics("max", maximum);
BENCHMARK(BM_RunStepInRoundUdp)
    ->Iterations(2000)
    ->Repetitions(10)
    ->ComputeStatistics("min", minimum)
    ->ComputeStatistics("max", maximum);

}  // namespace
