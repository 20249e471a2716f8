#pragma once

#include <cstdint>
#include <string>

namespace host {

struct HostOptions {
    int width = 480;  // a phone's window: the layouts' design size
    int height = 320;
    double speed = 0;         // frames paced at this many times real time; 0 = as fast as the machine goes
    double seconds = 3600.0;  // give up after this much game time (0 = until a signal)
    double restartAfter = 0;  // > 0: stop and start the app after this many seconds
    std::string dataDir;      // "" = fresh writable and cache folders for this run
    bool noJvm = false;       // leave the Java side out even when a JDK is there
    bool lobbyOnly = false;   // the road ends in the lobby (a first launch, no round)
    uint32_t seed = 1;        // the client's random source and the realtime server's deals
    int cards = 2;            // cards the player buys
    int bet = 1;              // the bet multiplier, 1 to 3
    bool takeExtraBalls = true;
    int level = 0;   // > 0: the backend makes the first launch's account at this level
    int bingos = 0;  // > 0: the realtime server's bingos per round (its own default otherwise)
};

// Reads the command line with getopt_long, as the standalone servers do ("--name value" or
// "--name=value"). -1 means go on (options.help set for --help or -h); otherwise the exit code
// main returns, after a message on stderr that names the bad or unknown option.
int parseHostOptions(int argc, char** argv, HostOptions& options);
const char* hostUsage();

}  // namespace host
