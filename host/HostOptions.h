#pragma once

#include <string>

namespace host {

struct HostOptions {
    int width = 1280;
    int height = 720;
    double speed = 1.0;
    double seconds = 5.0;  // 0 = until a signal
    bool help = false;
};

// Parses the command line; false with a message in `error` on a bad or unknown option.
bool parseHostOptions(int argc, char** argv, HostOptions& options, std::string& error);
const char* hostUsage();

}  // namespace host
