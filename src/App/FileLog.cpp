#include "App/FileLog.h"
#include "App/testing/FileLogTesting.h"

#include <algorithm>
#include <cstdarg>
#include <ctime>

#include "App/FileUtils.h"
#include "App/TimeUtils.h"
#include "engine/FileUtils.h"
#include "engine/Singleton.h"
#include "foundation/Calendar.h"
#include "foundation/Format.h"

namespace {

// Keeps the last removal time for this run only, until the player's store is plugged in.
class MemoryCleanupTimeStore : public FileLog::CleanupTimeStore {
public:
    int64_t getFileLogLastCleanupTime() const override {
        if (!announced_) {
            announced_ = true;
            std::fprintf(stderr,
                         "FileLog: no player store is plugged in; \"%s\" is kept in memory for "
                         "this run\n",
                         FileLog::kLastCleanupKey);
        }
        return seconds_;
    }
    void setFileLogLastCleanupTime(int64_t seconds) override { seconds_ = seconds; }
    void saveFile() override {}

private:
    int64_t seconds_ = 0;
    mutable bool announced_ = false;
};

// Where the last removal time is kept; back to the in-memory store after a shutdown (the plugged
// store belongs to the player, who goes with it).
struct CleanupTimes {
    FileLog::CleanupTimeStore* plugged = nullptr;
    MemoryCleanupTimeStore memory;
};
engine::Singleton<CleanupTimes> gCleanupTimes("FileLog cleanup-time store");

FileLog::CleanupTimeStore& cleanupTimeStore() {
    CleanupTimes* times = gCleanupTimes.get();
    return times->plugged ? *times->plugged : times->memory;
}

// "%d-%d-%02d %02d:%02d:%02d,%06ld " of the current UTC time.
std::string timeStamp() {
    engine::WallTime now;
    TimeUtils::getCurrTimeInStruct(now);
    std::tm tm{};
    if (!foundation::utcBreakdown(now.tv_sec, tm)) tm = std::tm{};
    char buffer[96];
    int n = std::snprintf(buffer, sizeof buffer, "%d-%d-%02d %02d:%02d:%02d,%06ld ", tm.tm_year + 1900, tm.tm_mon + 1,
                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<long>(now.tv_usec));
    if (n < 0) return std::string();
    return std::string(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
}

}  // namespace

namespace {
engine::Singleton<FileLog> gFileLog("FileLog");
}  // namespace

void FileLog::setCleanupTimeStore(CleanupTimeStore* store) {
    if (!store && !gCleanupTimes.peek()) return;
    CleanupTimes* times = gCleanupTimes.get();
    bool replacesMemory = store && !times->plugged;
    times->plugged = store;
    // A log opened before the player's store was plugged in went by the run's memory only: the
    // removal is judged again by the stored time.
    if (replacesMemory)
        if (FileLog* log = gFileLog.peek()) log->cleanUpIfDue();
}

FileLog* FileLog::getInstance() { return gFileLog.get(); }

void FileLogTesting::destroyInstance() { gFileLog.destroy(); }

FileLog::FileLog() { cleanUpIfDue(); }

void FileLog::cleanUpIfDue() {
    std::lock_guard<std::mutex> lock(mutex_);
    CleanupTimeStore& store = cleanupTimeStore();
    int64_t last = store.getFileLogLastCleanupTime();
    if (last == 0) {
        // The first use ever counts as a removal.
        last = TimeUtils::getCurrTimeInSec();
        store.setFileLogLastCleanupTime(last);
        store.saveFile();
    }

    // Without a writable folder there is nowhere to keep the log: it stays closed and every line
    // is dropped (rather than landing in whatever the current directory happens to be).
    if (engine::EngineFileUtils::getInstance()->getWriteablePath().empty()) return;
    std::string path = getLogFilePath();

    if (TimeUtils::timeReached(last + kCleanupInterval) && FileUtils::FileExists(path)) {
        if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
        if (std::remove(path.c_str()) == 0) {
            store.setFileLogLastCleanupTime(TimeUtils::getCurrTimeInSec());
            store.saveFile();
        }
    }
    if (file_ == nullptr) file_ = std::fopen(path.c_str(), "a");
}

FileLog::~FileLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_ != nullptr) std::fclose(file_);
}

void FileLog::log(const char* format, ...) {
    FileLog* self = getInstance();
    if (format == nullptr) return;
    va_list args;
    va_start(args, format);
    std::string message = foundation::vformat(format, args);
    va_end(args);
    self->write(message);
}

void FileLog::write(const std::string& message) {
    std::string line = timeStamp();
    line += message;
    line += '\n';
    // One write per line under the lock: lines from several threads never interleave.
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_ == nullptr) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

std::string FileLog::getLogFilePath() const {
    return engine::EngineFileUtils::getInstance()->getWriteablePath() + "error.log";
}

std::optional<std::string> FileLog::readLogFromFile() const {
    if (engine::EngineFileUtils::getInstance()->getWriteablePath().empty()) return std::nullopt;
    std::string text;
    if (!engine::EngineFileUtils::getInstance()->readInto(getLogFilePath(), text)) {
        return std::nullopt;
    }
    return text;
}
