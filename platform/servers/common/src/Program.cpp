#include "servers/Program.h"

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
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(help_, stdout);
            return 0;
        }
        const Option* match = nullptr;
        for (const Option& option : options_) {
            if (option.name == arg) match = &option;
        }
        if (match == nullptr) {
            complain("unknown option " + arg + " (see --help)");
            return 2;
        }
        if (match->flag != nullptr) {
            *match->flag = true;
            continue;
        }
        if (i + 1 >= argc) {
            complain(arg + " needs a value");
            return 2;
        }
        *match->value = argv[++i];
    }
    return -1;
}

bool CommandLine::installClock(const std::string& speed) const {
    double factor = 1.0;
    if (!speed.empty()) {
        char* end = nullptr;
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

StopSignals::StopSignals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);
}

bool StopSignals::wait(int milliseconds) {
    timespec timeout{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000 * 1000};
    return sigtimedwait(&set_, nullptr, &timeout) > 0;
}

}  // namespace servers
