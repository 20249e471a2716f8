/*
 * Turns the command line into HostOptions in two passes. The shared command-line reader first
 * collects the raw text of each option, then the texts are checked and written into the options,
 * the two worded ones first and the numbers through a table. The first bad value ends the work
 * with exit code 2, and options stored before it keep their new values. A result of -1 tells the
 * caller to go on.
 */
#include "HostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "servers/Program.h"

namespace host {

namespace {

// The whole text must be a number: "12abc" leaves end at the "a" and is refused. The empty text
// needs its own test, since strtod would return 0 with end already at the terminator. errno is
// cleared first because strtod sets it on a range error but does not reset it. "inf" and "nan"
// parse without an error, so isfinite turns them away. On failure out keeps its value.
bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Works on the double before any cast to an integer: 2.5 fails because its floor is 2, while "1e3"
// has become 1000 and passes.
bool whole(double v, double low, double high) { return v >= low && v <= high && std::floor(v) == v; }

// What an option not given holds: no argument can carry a NUL byte, so an empty value given on
// the command line stays apart from an option left out.
const std::string kUnset(1, '\0');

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
           "  --level N     the backend makes the first launch's account at level N of the level table\n"
           "                (default 1; eight cards and bet 3 first come at level 25)\n"
           "  --bingos N    the bingos a round holds on the realtime server (default 5)\n"
           "  --lobby-only  end the road in the lobby: a first launch without a round\n"
           "  --restart S   stop and start the app (Android pause, stop, start, resume) S seconds into the run\n"
           "  --data DIR    keep the writable and cache folders and the servers' players in DIR between runs\n"
           "                (the next run logs in with the stored account; default: fresh ones)\n"
           "  --no-jvm      run without the Java side even when a JDK is present\n"
           "  --help        show this text\n";
}

int parseHostOptions(int argc, char** argv, HostOptions& options) {
    servers::CommandLine line("bingo-host", hostUsage());
    // Each text starts as the unset mark, so the checks below can leave the defaults of
    // HostOptions in place for options that were not given.
    std::string width = kUnset, height = kUnset, speed = kUnset, seconds = kUnset, seed = kUnset, cards = kUnset,
                bet = kUnset, extraBalls = kUnset, level = kUnset, bingos = kUnset, restart = kUnset, data = kUnset;
    line.value("--width", width)
        .value("--height", height)
        .value("--speed", speed)
        .value("--seconds", seconds)
        .value("--seed", seed)
        .value("--cards", cards)
        .value("--bet", bet)
        .value("--extra-balls", extraBalls)
        .value("--level", level)
        .value("--bingos", bingos)
        .flag("--lobby-only", options.lobbyOnly)
        .value("--restart", restart)
        .value("--data", data)
        .flag("--no-jvm", options.noJvm);
    // Zero and above are exit codes to hand back at once; a negative result means the values are
    // ready to be checked.
    if (const int exitCode = line.parse(argc, argv); exitCode >= 0) return exitCode;

    auto bad = [&line](const std::string& message) {
        line.complain(message + " (see --help)");
        return 2;
    };
    if (extraBalls != kUnset) {
        if (extraBalls != "take" && extraBalls != "refuse") return bad("--extra-balls needs take or refuse");
        options.takeExtraBalls = extraBalls == "take";
    }
    if (data != kUnset) {
        if (data.empty()) return bad("--data needs a folder");
        options.dataDir = data;
    }

    // The numbers: each with its range, and where it goes.
    using Apply = void (*)(HostOptions&, double);
    // One row for each numeric option. The text is held by reference to the local string above, so
    // the table must not outlive this call, and the lambdas capture nothing, which lets them
    // convert to the plain function pointer in Apply.
    struct Number {
        const char* name;
        const std::string& text;
        double low, high;
        bool wholeOnly;
        const char* rule;
        Apply apply;
    };
    const char* const pixels = "must be a whole number of pixels from 1 to 16384";
    // HUGE_VAL as the upper bound means no upper limit. The bounds of the integer options also
    // keep the casts within the range of their target types.
    const Number numbers[] = {
        {"--width", width, 1, 16384, true, pixels, [](HostOptions& o, double v) { o.width = static_cast<int>(v); }},
        {"--height", height, 1, 16384, true, pixels, [](HostOptions& o, double v) { o.height = static_cast<int>(v); }},
        {"--speed", speed, 0, 1000, false, "must be from 0 to 1000", [](HostOptions& o, double v) { o.speed = v; }},
        {"--seconds", seconds, 0, HUGE_VAL, false, "must not be negative",
         [](HostOptions& o, double v) { o.seconds = v; }},
        {"--restart", restart, 0, HUGE_VAL, false, "must not be negative",
         [](HostOptions& o, double v) { o.restartAfter = v; }},
        {"--seed", seed, 0, 4294967295.0, true, "must be a whole number from 0 to 4294967295",
         [](HostOptions& o, double v) { o.seed = static_cast<uint32_t>(v); }},
        {"--cards", cards, 1, 8, true, "must be a whole number from 1 to 8",
         [](HostOptions& o, double v) { o.cards = static_cast<int>(v); }},
        {"--bet", bet, 1, 3, true, "must be 1, 2 or 3", [](HostOptions& o, double v) { o.bet = static_cast<int>(v); }},
        {"--level", level, 1, 1000, true, "must be a whole number from 1 to 1000",
         [](HostOptions& o, double v) { o.level = static_cast<int>(v); }},
        {"--bingos", bingos, 1, 1000, true, "must be a whole number from 1 to 1000",
         [](HostOptions& o, double v) { o.bingos = static_cast<int>(v); }},
    };
    // Rows are checked in table order, not in the order typed: with "--cards 9 --width 0" the
    // message is about the width.
    for (const Number& n : numbers) {
        if (n.text == kUnset) continue;
        double value = 0;
        if (!parseNumber(n.text, value)) return bad(std::string(n.name) + " needs a number");
        // Both bounds are included, so "--speed 1000" passes, and a fraction such as 0.5 is
        // refused only where wholeOnly is set.
        if (n.wholeOnly ? !whole(value, n.low, n.high) : !(value >= n.low && value <= n.high))
            return bad(std::string(n.name) + " " + n.rule);
        n.apply(options, value);
    }
    return -1;
}

}  // namespace host
