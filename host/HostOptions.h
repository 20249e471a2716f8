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
    bool help = false;
};

// Parses the command line; false with a message in `error` on a bad or unknown option.
bool parseHostOptions(int argc, char** argv, HostOptions& options, std::string& error);
const char* hostUsage();

}  // namespace host
