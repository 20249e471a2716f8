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
           "  --width N     window width in pixels (default 480)\n"
           "  --height N    window height in pixels (default 320)\n"
           "  --speed X     pace the frames at X times real time (default 0: as fast as the machine goes)\n"
           "  --seconds S   give up after S seconds of game time (default 3600; 0 = until SIGINT/SIGTERM)\n"
           "  --seed N      the seed of the client's random source and the servers' deals and balls (default 1)\n"
           "  --cards N     cards the player buys, 1 to 8 (default 2)\n"
           "  --bet N       the bet multiplier, 1 to 3 (default 1)\n"
           "  --extra-balls take|refuse   what the player does with the extra-balls offer (default take)\n"
           "  --lobby-only  end the road in the lobby: a first launch without a round\n"
           "  --restart S   stop and start the app (Android pause, stop, start, resume) S seconds into the run\n"
           "  --data DIR    keep the writable and cache folders and the servers' players in DIR between runs\n"
           "                (the next run logs in with the stored account; default: fresh ones)\n"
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
        if (std::strcmp(arg, "--lobby-only") == 0) {
            options.lobbyOnly = true;
            continue;
        }
        if (std::strcmp(arg, "--extra-balls") == 0) {
            const char* value = i + 1 < argc ? argv[i + 1] : "";
            if (std::strcmp(value, "take") != 0 && std::strcmp(value, "refuse") != 0) {
                error = "--extra-balls needs take or refuse";
                return false;
            }
            options.takeExtraBalls = std::strcmp(value, "take") == 0;
            ++i;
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
                           std::strcmp(arg, "--seconds") == 0 || std::strcmp(arg, "--seed") == 0 ||
                           std::strcmp(arg, "--cards") == 0 || std::strcmp(arg, "--bet") == 0;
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
        } else if (std::strcmp(arg, "--seed") == 0) {
            if (value < 0 || value > 4294967295.0 || std::floor(value) != value) {
                error = "--seed must be a whole number from 0 to 4294967295";
                return false;
            }
            options.seed = static_cast<uint32_t>(value);
        } else if (std::strcmp(arg, "--cards") == 0 || std::strcmp(arg, "--bet") == 0) {
            const bool cards = std::strcmp(arg, "--cards") == 0;
            if (value < 1 || value > (cards ? 8 : 3) || std::floor(value) != value) {
                error = cards ? "--cards must be a whole number from 1 to 8" : "--bet must be 1, 2 or 3";
                return false;
            }
            (cards ? options.cards : options.bet) = static_cast<int>(value);
        } else if (std::strcmp(arg, "--speed") == 0) {
            if (value < 0 || value > 1000) {
                error = "--speed must be from 0 to 1000";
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
