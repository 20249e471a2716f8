#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "engine/Singleton.h"

// The game's error log: "error.log" in the writable folder, one line per entry, each beginning
// with a UTC time stamp and flushed at once. The whole file is removed when the log is first used
// in a run and 30 days or more have passed since the last removal.
class FileLog {
public:
    // Thirty days, in seconds.
    static constexpr int64_t kCleanupInterval = 2592000;
    // The settings key under which the player keeps the last removal time.
    static constexpr const char* kLastCleanupKey = "FileLog_LastCleanup";

    // Where the last removal time (seconds since the epoch, 0 when never set) is kept: the
    // player's store, which saves it with the player file.
    class CleanupTimeStore {
    public:
        virtual ~CleanupTimeStore() = default;
        virtual int64_t getFileLogLastCleanupTime() const = 0;
        virtual void setFileLogLastCleanupTime(int64_t seconds) = 0;
        virtual void saveFile() = 0;
    };
    // Plugs the player's store in (not owned; it must outlive the log; the player plugs itself in
    // when it is created). Until one is plugged in, or after nullptr, the time is kept in memory
    // for the run only; a log already open is then judged again by the plugged store's time.
    static void setCleanupTimeStore(CleanupTimeStore* store);

    // The log, created (and cleaned up) on first use; closed by engine::Lifecycle::shutdown.
    static FileLog* getInstance();

    // Appends one line: the time stamp, then the message formatted printf-style. Only a literal
    // format compiles; outside text goes in as an argument of "%s". Any thread may log (the
    // download workers do); lines never interleave.
    static void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // The writable folder + "error.log".
    std::string getLogFilePath() const;
    // The whole log, or nothing when the file is missing or unreadable.
    std::optional<std::string> readLogFromFile() const;

    FileLog(const FileLog&) = delete;
    FileLog& operator=(const FileLog&) = delete;

private:
    friend class engine::Singleton<FileLog>;
    FileLog();
    ~FileLog();

    void write(const std::string& message);
    // Removes the file when 30 days have passed since the last removal (the first use ever counts
    // as one), then opens it for appending.
    void cleanUpIfDue();

    std::mutex mutex_;      // guards file_ between threads
    FILE* file_ = nullptr;  // null when the file could not be opened
};
