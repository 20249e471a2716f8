#include "HostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

bool parseNumber(const char* text, double& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

const char* hostUsage() {
    return "usage: bingo-host [options]\n"
           "  --width N     window width in pixels (default 1280)\n"
           "  --height N    window height in pixels (default 720)\n"
           "  --speed X     run the clock X times faster than real time (default 1)\n"
           "  --seconds S   give up after S seconds of game time (default 60; 0 = until SIGINT/SIGTERM)\n"
           "  --restart S   stop and start the app (Android pause, stop, start, resume) S seconds into the run\n"
           "  --data DIR    keep the writable and cache folders in DIR between runs (default: fresh ones)\n"
           "  --no-jvm      run without the Java side even when a JDK is present\n"
           "  --help        show this text\n";
}

bool parseHostOptions(int argc, char** argv, HostOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.help = true;
            continue;
        }
        if (std::strcmp(arg, "--no-jvm") == 0) {
            options.noJvm = true;
            continue;
        }
        if (std::strcmp(arg, "--data") == 0) {
            if (i + 1 >= argc || !*argv[i + 1]) {
                error = "--data needs a folder";
                return false;
            }
            options.dataDir = argv[++i];
            continue;
        }
        const bool known = std::strcmp(arg, "--restart") == 0 || std::strcmp(arg, "--width") == 0 ||
                           std::strcmp(arg, "--height") == 0 || std::strcmp(arg, "--speed") == 0 ||
                           std::strcmp(arg, "--seconds") == 0;
        if (!known) {
            error = std::string("unknown option ") + arg;
            return false;
        }
        double value = 0;
        if (i + 1 >= argc || !parseNumber(argv[i + 1], value)) {
            error = std::string(arg) + " needs a number";
            return false;
        }
        ++i;
        if (std::strcmp(arg, "--width") == 0 || std::strcmp(arg, "--height") == 0) {
            if (value < 1 || value > 16384 || std::floor(value) != value) {
                error = std::string(arg) + " must be a whole number of pixels from 1 to 16384";
                return false;
            }
            (std::strcmp(arg, "--width") == 0 ? options.width : options.height) = static_cast<int>(value);
        } else if (std::strcmp(arg, "--speed") == 0) {
            if (!(value > 0) || value > 1000) {
                error = "--speed must be above 0 and at most 1000";
                return false;
            }
            options.speed = value;
        } else {
            if (value < 0) {
                error = std::string(arg) + " must not be negative";
                return false;
            }
            (std::strcmp(arg, "--seconds") == 0 ? options.seconds : options.restartAfter) = value;
        }
    }
    return true;
}

}  // namespace host
