/*
 * Writes engine log lines to stderr and, while a LogCapture exists, records them there. Both log()
 * overloads format their text and end in logLine(), which decides where it goes. Captures form a
 * stack linked through outer_, and a line reaches the innermost one only. One mutex guards the
 * level, the stack and the recorded entries; it is not recursive, so nothing called with it held
 * may lock it again.
 */
#include "engine/standin/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "foundation/Format.h"

namespace engine {

namespace {

// A function-local static is built on first use, so logging works even from another file's static
// initialisers.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

LogCapture*& currentCapture() {
    static LogCapture* capture = nullptr;
    return capture;
}

// Runs once, when the level is first needed; setLogLevel() overrides the result.
LogLevel initialLevel() {
    const char* env = std::getenv("BINGO_ENGINE_LOG");
    if (env && std::strcmp(env, "debug") == 0) return LogLevel::Debug;
    return LogLevel::Info;
}

LogLevel& minimumLevel() {
    static LogLevel level = initialLevel();
    return level;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "D";
        case LogLevel::Info:
            return "I";
        case LogLevel::Warning:
            return "W";
        case LogLevel::Error:
            return "E";
    }
    return "?";
}

}  // namespace

void setLogLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(logMutex());
    minimumLevel() = level;
}

LogLevel getLogLevel() {
    std::lock_guard<std::mutex> lock(logMutex());
    return minimumLevel();
}

// A capture gets lines below the minimum level too: with the minimum at Info and echo off, a Debug
// and a Warning line are both recorded and neither is printed.
void logLine(LogLevel level, const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex());
    LogCapture* capture = currentCapture();
    bool toStderr = level >= minimumLevel();
    if (capture) {
        capture->add(level, line);
        toStderr = toStderr && capture->echo_;
    }
    if (toStderr) std::fprintf(stderr, "[engine %s] %s\n", levelName(level), line.c_str());
}

void log(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = foundation::vformat(format, args);
    va_end(args);
    logLine(level, text);
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = foundation::vformat(format, args);
    va_end(args);
    logLine(LogLevel::Info, text);
}

LogCapture::LogCapture(bool echo) : echo_(echo) {
    std::lock_guard<std::mutex> lock(logMutex());
    outer_ = currentCapture();
    currentCapture() = this;
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    // Captures are scoped, so this is the innermost one unless the owner broke nesting; unlink
    // it from wherever it sits.
    LogCapture** link = &currentCapture();
    while (*link && *link != this) link = &(*link)->outer_;
    // With captures A and then B, destroying A first makes B's outer_ point past A.
    if (*link == this) *link = outer_;
}

// Called by logLine() with the mutex held; locking here would deadlock.
void LogCapture::add(LogLevel level, const std::string& text) { entries_.push_back({level, text}); }

std::vector<std::string> LogCapture::lines() const { return lines(LogLevel::Debug); }

// Returns copies, which stay valid when further lines arrive or the capture is cleared.
std::vector<std::string> LogCapture::lines(LogLevel atLeast) const {
    std::lock_guard<std::mutex> lock(logMutex());
    std::vector<std::string> out;
    for (const Entry& e : entries_)
        if (e.level >= atLeast) out.push_back(e.text);
    return out;
}

bool LogCapture::contains(const std::string& text) const {
    std::lock_guard<std::mutex> lock(logMutex());
    for (const Entry& e : entries_)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

size_t LogCapture::count() const {
    std::lock_guard<std::mutex> lock(logMutex());
    return entries_.size();
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(logMutex());
    entries_.clear();
}

}  // namespace engine
