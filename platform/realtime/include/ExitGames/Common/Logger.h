#pragma once

#include <atomic>
#include <cstdarg>

#include "ExitGames/Common/Base.h"

namespace ExitGames {
namespace Common {

// Formats printf-style. Supported: flags "-+ #0", width and precision (also '*'), the length
// modifiers h, hh, l, ll, z, j, t, L and the conversions d i u o x X c s f F e E g G p and %%.
// %s takes a UTF-8 char string, %ls a wide string; null strings print "(null)". Unknown
// conversions are copied through as text.
JString formatString(const wchar_t* format, va_list args);
JString formatString(const wchar_t* format, ...);

// A logger with a debug output level and a listener. A line reaches the listener's debugReturn
// only when its level is between Error and the output level. Safe to use from several threads;
// the listener is called on the logging thread.
class Logger {
public:
    explicit Logger(int debugLevel = DebugLevel::Warning);

    void setListener(const BaseListener& listener);
    void clearListener();
    // false (and no change) outside DebugLevel::None .. DebugLevel::All.
    bool setDebugOutputLevel(int debugLevel);
    int getDebugOutputLevel() const { return level_.load(std::memory_order_relaxed); }
    bool isEnabled(int debugLevel) const;

    void log(int debugLevel, const wchar_t* format, ...) const;
    void vlog(int debugLevel, const wchar_t* format, va_list args) const;
    // Writes a ready-made line (no formatting).
    void logText(int debugLevel, const JString& text) const;

private:
    std::atomic<int> level_;
    std::atomic<BaseListener*> listener_{nullptr};
};

// Milliseconds of the engine clock's monotonic time, truncated to 32 bits.
int getTimeUnix();

}  // namespace Common
}  // namespace ExitGames
