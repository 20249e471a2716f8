/*
 * Turns printf-style arguments into one string and hands it to the engine's log behind a level
 * word taken from the method's own name.
 */
#include "App/AppLog.h"

#include <cstdarg>
#include <string>

#include "engine/Log.h"
#include "foundation/Format.h"

namespace {

__attribute__((format(printf, 2, 0))) void emit(const char* level, const char* format, va_list args) {
    const std::string text = foundation::vformat(format, args);
    // The finished text goes in as an argument, so a percent sign inside it is not read again.
    engine::log("%s: %s", level, text.c_str());
}

}  // namespace

#define APPLOG_LEVEL(name)                       \
    void AppLog::name(const char* format, ...) { \
        va_list args;                            \
        va_start(args, format);                  \
        emit(#name, format, args);               \
        va_end(args);                            \
    }

APPLOG_LEVEL(info)
APPLOG_LEVEL(warning)
APPLOG_LEVEL(error)

#undef APPLOG_LEVEL
