#pragma once

// The stand-in's own logging controls, beyond the engine's log call (engine/Log.h): levels, the
// level filter and LogCapture for tests. Not part of the engine's contract, so the system's code
// never includes this header (scripts/check-includes).

#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// The engine's log: one line per call on stderr, prefixed with the level. Safe from any thread.
// Only literal formats are accepted, so outside text never becomes a format string.
void log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logLine(LogLevel level, const std::string& line);

// Lines below this level are dropped (Info by default; Debug when BINGO_ENGINE_LOG=debug).
void setLogLevel(LogLevel level);
LogLevel getLogLevel();

// While one of these lives, lines of every level are also recorded here ("W: text" style, level
// letter first) and nothing is written to stderr unless echo is asked for. Captures nest; the
// innermost one records.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The recorded lines without the level prefix.
    std::vector<std::string> lines() const;
    // Lines of one level or above.
    std::vector<std::string> lines(LogLevel atLeast) const;
    // True when some line contains the text.
    bool contains(const std::string& text) const;
    size_t count() const;
    void clear();

private:
    friend void logLine(LogLevel, const std::string&);
    struct Entry {
        LogLevel level;
        std::string text;
    };
    void add(LogLevel level, const std::string& text);

    LogCapture* outer_;
    bool echo_;
    std::vector<Entry> entries_;
};

}  // namespace engine
