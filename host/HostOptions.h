#pragma once

#include <string>

namespace host {

struct HostOptions {
    int width = 1280;
    int height = 720;
    double speed = 1.0;
    double seconds = 60.0;    // give up after this much game time (0 = until a signal)
    double restartAfter = 0;  // > 0: stop and start the app after this many seconds
    std::string dataDir;      // "" = fresh writable and cache folders for this run
    bool noJvm = false;       // leave the Java side out even when a JDK is there
    bool help = false;
};

// Parses the command line; false with a message in `error` on a bad or unknown option.
bool parseHostOptions(int argc, char** argv, HostOptions& options, std::string& error);
const char* hostUsage();

}  // namespace host
