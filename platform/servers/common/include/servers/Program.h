#pragma once

#include <signal.h>

#include <string>
#include <vector>

namespace servers {

// What the standalone server programs share: reading their options, the clock speed, and
// waiting for SIGINT/SIGTERM.
class CommandLine {
public:
    // program names the messages ("bingo-backend: ..."); help is printed for --help / -h.
    CommandLine(const char* program, const char* help) : program_(program), help_(help) {}

    // "--name value" or "--name=value": the value goes to out. Names start with "--".
    CommandLine& value(const char* name, std::string& out);
    // "--name" alone sets out to true.
    CommandLine& flag(const char* name, bool& out);

    // Reads the arguments with getopt_long (so an unambiguous prefix of a name also works, and
    // "--" ends the options). -1 means go on; anything else is the exit code main should return
    // (0 after printing the help for --help or -h; 2, with a message, for an unknown option, a
    // missing value, a value given to a flag, or an argument that is not an option).
    int parse(int argc, char** argv) const;

    // Installs a system clock running at the given speed ("" = real time). False, with a
    // message, when the text is not a positive number.
    bool installClock(const std::string& speed) const;

    // Prints "<program>: <message>" on stderr.
    void complain(const std::string& message) const;

private:
    struct Option {
        std::string name;
        std::string* value = nullptr;
        bool* flag = nullptr;
    };

    const char* program_;
    const char* help_;
    std::vector<Option> options_;
};

// Blocks SIGINT and SIGTERM in the calling thread and every thread it starts afterwards, so only
// wait() sees them. Make one before starting any server thread.
class StopSignals {
public:
    StopSignals();
    // Waits up to the given time; true once a stop signal has arrived.
    bool wait(int milliseconds);

private:
    sigset_t set_;
};

}  // namespace servers
