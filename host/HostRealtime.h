#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "servers/PlayerStore.h"
#include "servers/realtime/BingoRounds.h"
#include "servers/realtime/RealtimeServer.h"

namespace host {

// The round table of every room of the shipped room table (RoomData.xml): card cost, auto-daub
// cost, ball interval, blackout, special pattern, payout ranges, experience per daub and egg
// size. The shipped defaults stand in when the table has no rooms.
servers::rt::RoundSettings roundSettingsFromRoomTable();

// How the host runs the realtime server: the seed of its deals and ball orders, and whether it
// runs on a thread of its own or is stepped by the caller between frames (a replayable run).
struct RealtimeRunOptions {
    uint64_t seed = 1;
    bool ownThread = true;
    int bingosPerRound = 0;  // > 0: the bingos a round holds (the rounds' default otherwise)
    // Told on the server's thread when a player's round is paid (RoundSettings::onRoundPaid).
    std::function<void(const std::string& userId, const servers::rt::RoundGrant& grant)> onRoundPaid;
};

// The in-process realtime master and game server behind the lobby's connection: rounds in every
// room, with the client's settings pointed at it (application id, master address, pinned identity
// key). Null, with the reason, when it cannot start. Call it before the app's folders are set:
// what reading the room table made is torn down again.
std::unique_ptr<servers::rt::RealtimeServer> startRealtimeServer(std::shared_ptr<servers::PlayerStore> store,
                                                                 std::string& error,
                                                                 const RealtimeRunOptions& run = RealtimeRunOptions());

}  // namespace host
