#pragma once

// The system's diagnostic log. Every line goes out through the engine's log call, marked with its
// level ("warning: ...", "error: ..."), so it lands where the engine's own lines do (logcat on a
// phone, stderr on the desktop, a LogCapture in a test). Formats are literals only: outside text
// goes in as an argument of "%s". Safe from any thread.
//
// This is not the error log the player can send with a feedback e-mail; that is FileLog.
class AppLog {
public:
    static void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
};
