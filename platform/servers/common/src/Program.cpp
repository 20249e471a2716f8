/*
 * Reads a server's command line into the caller's variables, installs the engine clock and waits
 * for stop signals. value and flag only store pointers that parse writes through later, so the
 * targets must still exist then. parse returns -1 to carry on, otherwise the exit status: 0 after
 * help, 2 after a complaint.
 */
#include "servers/Program.h"

#include <getopt.h>
#include <pthread.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/Clock.h"

namespace servers {

CommandLine& CommandLine::value(const char* name, std::string& out) {
    options_.push_back({name, &out, nullptr});
    return *this;
}

CommandLine& CommandLine::flag(const char* name, bool& out) {
    options_.push_back({name, nullptr, &out});
    return *this;
}

int CommandLine::parse(int argc, char** argv) const {
    // getopt_long's table: every option takes its value as the next argument or after "=";
    // val is the option's index (offset past the short options' characters).
    constexpr int kFirstLong = 256;
    std::vector<option> table;
    for (std::size_t i = 0; i < options_.size(); ++i) {
        const Option& o = options_[i];
        // Names are registered with their two dashes, which getopt_long does not want: "--port"
        // goes in as "port". The table points into options_, which stays unchanged during the
        // scan.
        table.push_back(
            {o.name.c_str() + 2, o.flag ? no_argument : required_argument, nullptr, kFirstLong + static_cast<int>(i)});
    }
    table.push_back({"help", no_argument, nullptr, 'h'});
    table.push_back({nullptr, 0, nullptr, 0});

    // '+': stop at the first argument that is not an option; ':': a missing value is told apart.
    opterr = 0;
    optind = 0;  // a fresh scan (also when parse runs more than once in a process)
    for (;;) {
        const int c = getopt_long(argc, argv, "+:h", table.data(), nullptr);
        if (c == -1) break;
        const std::string arg = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        if (c == 'h') {
            std::fputs(help_, stdout);
            return 0;
        }
        if (c == ':') {
            complain(arg.substr(0, arg.find('=')) + " needs a value");
            return 2;
        }
        if (c == '?') {
            // getopt_long also answers '?' for a flag given a value: "--quiet=1" is cut to
            // "--quiet", which matches a flag but differs from the argument.
            const std::string name = arg.substr(0, arg.find('='));
            for (const Option& o : options_) {
                if (o.flag && o.name == name && name != arg) {
                    complain(name + " takes no value");
                    return 2;
                }
            }
            complain("unknown option " + arg + " (see --help)");
            return 2;
        }
        const Option& o = options_[static_cast<std::size_t>(c - kFirstLong)];
        if (o.flag)
            *o.flag = true;
        else
            *o.value = optarg;
    }
    if (optind < argc) {
        complain(std::string("unexpected argument ") + argv[optind] + " (see --help)");
        return 2;
    }
    return -1;
}

bool CommandLine::installClock(const std::string& speed) const {
    double factor = 1.0;
    if (!speed.empty()) {
        char* end = nullptr;
        // strtod sets errno on overflow but does not clear it. Trailing text as in "2x",
        // infinities and NaN become 0, which the check below refuses; an empty speed keeps 1.0.
        errno = 0;
        factor = std::strtod(speed.c_str(), &end);
        if (errno != 0 || *end != '\0' || !std::isfinite(factor)) factor = 0;
    }
    if (!(factor > 0)) {
        complain("--speed needs a positive number");
        return false;
    }
    engine::Clock::set(std::make_shared<engine::SystemClock>(factor));
    return true;
}

void CommandLine::complain(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\n", program_, message.c_str());
}

// Threads inherit the signal mask, so this has to be built before others start; otherwise a signal
// could end the process through one of them.
StopSignals::StopSignals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);
}

bool StopSignals::wait(int milliseconds) {
    // The nanosecond part must stay below one second: 2500 ms becomes 2 s and 500000000 ns.
    timespec timeout{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000 * 1000};
    return sigtimedwait(&set_, nullptr, &timeout) > 0;
}

}  // namespace servers
