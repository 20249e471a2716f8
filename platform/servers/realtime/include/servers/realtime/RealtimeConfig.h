#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace servers::rt {

// A room kind the servers offer: the themed room's id is its level. Round settings join here
// when rounds are played.
struct RoomType {
    uint8_t level = 1;
    int maxPlayers = 20;
};

struct RealtimeConfig {
    std::string host = "127.0.0.1";
    // Master and game server listen on separate numbers (TCP and UDP on each); 0: a free one.
    int masterPort = 0;
    int gamePort = 0;
    // The application id the game connects with; a connect id that is not this id without its
    // "-" is refused (disconnect reason 3). Required.
    std::string applicationId;
    // Application versions authentication accepts; empty: any.
    std::vector<std::string> acceptedVersions;
    // Application names authentication accepts; empty: any.
    std::vector<std::string> acceptedApplicationNames;
    // Whether an authentication without a login makes a guest (otherwise it is refused).
    bool allowGuests = true;
    std::vector<RoomType> rooms = defaultRooms();
    // A peer silent this long is disconnected for inactivity.
    int peerTimeoutMs = 30000;
    // How long an issued secret opens the servers.
    int64_t secretLifetimeSeconds = 600;
    // How long a place the master picked is kept for the player on the game server.
    int64_t reservationSeconds = 30;
    // Game rooms both roles hold at most; matchmaking beyond it answers "game full" (32765).
    int maxRooms = 200;
    // Authentications (op 230 and 101) one connection may make per minute; more are refused.
    int authenticationsPerMinute = 10;
    // Connections each role holds at once; a connection that has not said connect within the
    // handshake time-out is closed.
    int maxConnections = 1000;
    int handshakeTimeoutMs = 5000;
    // The Ed25519 identity (private seed, 64 hex digits) both roles sign key exchanges with.
    // Empty: a key pair is generated when the server opens (the usual case: one per run).
    std::string identitySeedHex;

    // Levels 1 to 20, 20 players each.
    static std::vector<RoomType> defaultRooms();
};

// Reads the standalone configuration file (a JSON object; keys in `bingo-realtime --help`).
bool loadConfigFile(const std::string& path, RealtimeConfig& config, std::string* stateFile, std::string* error);

}  // namespace servers::rt
