// bingo-realtime: the realtime master and game server stand-in as a program of its own.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/AtomicFile.h"
#include "servers/PlayerStore.h"
#include "servers/Program.h"
#include "servers/realtime/BingoRounds.h"
#include "servers/realtime/RealtimeServer.h"
#include "servers/realtime/RoomTable.h"

namespace {

// Runs the realtime server from the command line until a stop signal arrives. main fills a
// RealtimeConfig from the optional configuration file, lets the options override it and gathers
// the round settings beside it; the server takes the configuration directly and the round settings
// through its room module factory. The stop signals are set up before the server starts, and the
// port and pin files are written once it runs. The program ends with 2 for a missing or unusable
// option value, with 1 when a file or the server fails, and with 0 after a normal stop.
const char kHelp[] =
    "Usage: bingo-realtime [options]\n"
    "\n"
    "The game's realtime master and game server stand-in: the master authenticates players and\n"
    "matches them into rooms of a level, the game server runs the rooms. Both listen on TCP and\n"
    "UDP (one port number each) and speak the realtime SDK's wire protocol with encryption.\n"
    "A fresh Ed25519 identity key is made at every start; its public half (what the client pins)\n"
    "is printed and, with --pin-file, written to a file. Runs until interrupted (SIGINT, SIGTERM).\n"
    "The wire protocol, the operations of both roles and the game room's rounds are written\n"
    "down in platform/realtime/PROTOCOL.md.\n"
    "\n"
    "Options (each overrides the configuration file):\n"
    "  --config FILE       JSON configuration (keys below)\n"
    "  --host ADDRESS      address to listen on (default 127.0.0.1)\n"
    "  --master-port N     master server port (default 0: any free port)\n"
    "  --game-port N       game server port (default 0: any free port)\n"
    "  --app-id TEXT       the application id clients connect with (required; also read from\n"
    "                      the environment variable BINGO_REALTIME_APP_ID)\n"
    "  --state FILE        player store snapshot whose accounts may log in (read at start; the\n"
    "                      web backend's --state file); without it only guests get in\n"
    "  --port-file FILE    write \"<master port> <game port>\" here once listening\n"
    "  --pin-file FILE     write the identity's public key (64 hex digits) here\n"
    "  --speed X           run the clock X times faster than real time (default 1)\n"
    "  --verbose           print one line per operation (role and code only)\n"
    "\n"
    "Rounds (every game room plays bingo rounds; levels 1-20 with the default room table):\n"
    "  --countdown-ms N    countdown before each round (default 20000)\n"
    "  --bots N            simulated players per room (default 10)\n"
    "  --bot-cards N       cards per simulated player (default 2)\n"
    "  --bingos N          bingos per round (default 5)\n"
    "  --seed N            seed of cards, ball orders and simulated players (default 1)\n"
    "  --lenient-claims    accept the first claim of each card while the round runs (default:\n"
    "                      strict, a bingo only when the balls due by then, the free centre and\n"
    "                      the boosts the player used this round complete it)\n"
    "  --room-table DIR    play by the \"RoomData.xml\" and \"LevelData.xml\" in DIR (the web\n"
    "                      backend's --fixtures folder): card and auto-daub costs, ball\n"
    "                      intervals, blackout, payouts, the card limit, experience and rewards\n"
    "                      of each level; with the \"GameConfigs.xml\" there also the egg cost,\n"
    "                      the legend jackpot, the egg amounts and the trophy event\n"
    "  --no-rounds         game rooms without rounds\n"
    "  --help              this text\n"
    "\n"
    "Configuration keys: \"host\", \"masterPort\", \"gamePort\", \"applicationId\",\n"
    "\"acceptedVersions\" ([texts]; empty: any), \"acceptedApplicationNames\" ([texts]; empty:\n"
    "any), \"allowGuests\" (true), \"rooms\" ([{\"level\", \"maxPlayers\"}]; default levels 1-20\n"
    "with 20 players), \"peerTimeoutMs\" (30000), \"secretLifetimeSeconds\" (600),\n"
    "\"reservationSeconds\" (30), \"maxRooms\" (200), \"authenticationsPerMinute\" (10),\n"
    "\"maxConnections\" (1000), \"handshakeTimeoutMs\" (5000), \"stateFile\".\n";

// A whole number from min up; false for anything else.
bool readCount(const std::string& text, long min, long& out) {
    char* end = nullptr;
    // A number too large for long comes back as the limit of long, which the range test below
    // refuses. The upper bound of 1000000000 also fits an int, so callers may cast the result.
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < min || value > 1000000000L) return false;
    out = value;
    return true;
}

// Accepts 0, which the help text defines as any free port. On failure port keeps its value.
bool readPort(const std::string& text, int& port) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string configPath, host, masterPort, gamePort, appId, state, portFile, pinFile, speed;
    bool verbose = false;
    std::string countdownMs, bots, botCards, bingos, seed, roomTable;
    bool lenientClaims = false, noRounds = false;
    servers::CommandLine options("bingo-realtime", kHelp);
    options.value("--config", configPath)
        .value("--host", host)
        .value("--master-port", masterPort)
        .value("--game-port", gamePort)
        .value("--app-id", appId)
        .value("--state", state)
        .value("--port-file", portFile)
        .value("--pin-file", pinFile)
        .value("--speed", speed)
        .flag("--verbose", verbose)
        .value("--countdown-ms", countdownMs)
        .value("--bots", bots)
        .value("--bot-cards", botCards)
        .value("--bingos", bingos)
        .value("--seed", seed)
        .value("--room-table", roomTable)
        .flag("--lenient-claims", lenientClaims)
        .flag("--no-rounds", noRounds);
    // A result of zero or more is the exit code to end with; a negative one means the program goes
    // on.
    if (int exitCode = options.parse(argc, argv); exitCode >= 0) return exitCode;

    servers::rt::RealtimeConfig config;
    std::string stateFile;
    std::string error;
    // The file is loaded before any option is applied, so the options below win over it. Without
    // --config the defaults of RealtimeConfig stand.
    if (!configPath.empty() && !servers::rt::loadConfigFile(configPath, config, &stateFile, &error)) {
        std::fprintf(stderr, "bingo-realtime: %s\n", error.c_str());
        return 1;
    }
    // An empty text stands for an option that was not given, here and in the checks below, so the
    // configured value stays.
    if (!host.empty()) config.host = host;
    if (!masterPort.empty() && !readPort(masterPort, config.masterPort)) {
        std::fprintf(stderr, "bingo-realtime: --master-port needs a port number\n");
        return 2;
    }
    if (!gamePort.empty() && !readPort(gamePort, config.gamePort)) {
        std::fprintf(stderr, "bingo-realtime: --game-port needs a port number\n");
        return 2;
    }
    // The option comes first, then the configuration file. The environment variable is used only
    // when both left the id empty.
    if (!appId.empty()) {
        config.applicationId = appId;
    } else if (const char* env = std::getenv("BINGO_REALTIME_APP_ID"); env && *env && config.applicationId.empty()) {
        config.applicationId = env;
    }
    if (config.applicationId.empty()) {
        std::fprintf(stderr, "bingo-realtime: an application id is required (--app-id)\n");
        return 2;
    }
    servers::rt::RoundSettings rounds;
    rounds.strictClaims = !lenientClaims;
    // Each row ties an option to its smallest allowed value and its target. Rows hold a reference
    // to the text and a pointer into rounds, so both must stay alive while the loop runs. No bots
    // and no countdown are allowed, but at least one card and one bingo are required.
    const struct {
        const char* name;
        const std::string& text;
        long min;
        int* out;
    } counts[] = {{"--countdown-ms", countdownMs, 0, &rounds.countdownMs},
                  {"--bots", bots, 0, &rounds.bots},
                  {"--bot-cards", botCards, 1, &rounds.botCards},
                  {"--bingos", bingos, 1, &rounds.bingosPerRound}};
    for (const auto& c : counts) {
        long value = 0;
        // An option that was not given leaves the default in rounds.
        if (c.text.empty()) continue;
        if (!readCount(c.text, c.min, value)) {
            std::fprintf(stderr, "bingo-realtime: %s needs a whole number of at least %ld\n", c.name, c.min);
            return 2;
        }
        *c.out = static_cast<int>(value);
    }
    // Handled apart from the table above because the seed is a uint64_t and the rows point to int.
    if (!seed.empty()) {
        long value = 0;
        if (!readCount(seed, 0, value)) {
            std::fprintf(stderr, "bingo-realtime: --seed needs a whole number\n");
            return 2;
        }
        rounds.seed = static_cast<uint64_t>(value);
    }
    if (!roomTable.empty()) {
        servers::rt::RoomTable table;
        // Unlike GameConfigs.xml below, the room table must load once a folder was named;
        // otherwise the program ends.
        if (!servers::rt::loadRoomTable(roomTable, table, &error)) {
            std::fprintf(stderr, "bingo-realtime: %s\n", error.c_str());
            return 1;
        }
        servers::rt::applyRoomTable(table, rounds);
        std::ifstream configs(roomTable + "/GameConfigs.xml", std::ios::binary);
        // This file is optional. When it cannot be opened or parseRewardConfig rejects it, the
        // costs, jackpot, event and egg rules in rounds stay as they are.
        if (configs) {
            std::stringstream text;
            text << configs.rdbuf();
            // Starts with the defaults of RewardConfig, and these are what gets copied into rounds
            // for any entry the file does not name.
            servers::rt::RewardConfig reward;
            if (servers::rt::parseRewardConfig(text.str(), reward)) {
                rounds.costOneScissors = reward.costOneScissors;
                rounds.legendJackpot = reward.legendJackpot;
                rounds.event = reward.event;
                rounds.eggRules = reward.egg;
            }
        }
        // The table's rooms replace any list from the configuration file, so the levels on offer
        // are exactly those with round settings. Only the level is taken over; the other fields
        // keep the defaults of RoomType.
        config.rooms.clear();
        for (const auto& room : rounds.rooms) {
            servers::rt::RoomType type;
            type.level = room.level;
            config.rooms.push_back(type);
        }
    }
    // The option wins over the state file named in the configuration.
    if (!state.empty()) stateFile = state;
    // Comes before the store and the server are created, and an unusable speed ends the program
    // with the code for a wrong option.
    if (!options.installClock(speed)) return 2;

    // Stays null without a state file. The server then gets an empty AccountVerifier, and the
    // round modules are handed the null store.
    std::shared_ptr<servers::PlayerStore> store;
    if (!stateFile.empty()) {
        // Read once into memory: this process never rewrites the file the web backend owns.
        std::ifstream in(stateFile, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "bingo-realtime: cannot read %s\n", stateFile.c_str());
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        store = std::make_shared<servers::PlayerStore>();
        // A snapshot that cannot be parsed ends the program here instead of letting it run without
        // the accounts.
        if (!store->loadJson(text.str(), &error)) {
            std::fprintf(stderr, "bingo-realtime: %s\n", error.c_str());
            return 1;
        }
    }

    // Before any thread starts, so only the wait below sees the stop signals.
    servers::StopSignals stopSignals;

    servers::rt::RealtimeServer server(
        config, store ? servers::rt::playerStoreVerifier(store) : servers::rt::AccountVerifier());
    // rounds must be complete by this line. Setting the factory before open and start means that
    // the first room already has its rounds.
    if (!noRounds) server.setRoomModuleFactory(servers::rt::bingoRoundModules(store, rounds));
    // start is tried only after open succeeded, and lastError reports for either of them.
    if (!server.open() || !server.start()) {
        std::fprintf(stderr, "bingo-realtime: %s\n", server.lastError().c_str());
        return 1;
    }
    // Written after the start, when a port given as 0 has become a real number, so a program that
    // waits for this file can connect at once.
    if (!portFile.empty() && !foundation::AtomicFile::write(portFile, std::to_string(server.masterPort()) + " " +
                                                                          std::to_string(server.gamePort()) + "\n")) {
        std::fprintf(stderr, "bingo-realtime: cannot write %s\n", portFile.c_str());
        return 1;
    }
    // The identity key is new at each start, so a client that pins it needs the file from the
    // current run.
    if (!pinFile.empty() && !foundation::AtomicFile::write(pinFile, server.identityPublicKeyHex() + "\n")) {
        std::fprintf(stderr, "bingo-realtime: cannot write %s\n", pinFile.c_str());
        return 1;
    }
    std::printf("bingo-realtime: master %s, game %s, identity key %s\n", server.masterAddress().c_str(),
                server.gameAddress().c_str(), server.identityPublicKeyHex().c_str());
    // Output to a pipe or file is buffered, so without the flush a reader would not see the
    // addresses while the server runs.
    std::fflush(stdout);

    for (;;) {
        const bool stop = stopSignals.wait(200);
        // Recorded requests are fetched only in verbose mode, the master's before the game
        // server's, so the printed lines do not show the order in time between the two roles.
        if (verbose) {
            for (servers::rt::Role role : {servers::rt::Role::Master, servers::rt::Role::Game}) {
                for (const auto& request : server.takeRecorded(role))
                    std::printf("%s %s%s\n", role == servers::rt::Role::Master ? "master" : "game",
                                request.method.c_str(), request.encrypted ? " (encrypted)" : "");
            }
            std::fflush(stdout);
        }
        // Tested after the printing, so requests recorded up to the stop signal still appear.
        if (stop) break;
    }
    // The server is stopped before the last line is printed, so that line tells that the shutdown
    // call has returned.
    server.stop();
    std::printf("bingo-realtime: stopped\n");
    return 0;
}
