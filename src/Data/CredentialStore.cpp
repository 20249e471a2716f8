/*
 * Keeps the pass code in a file unless another store is plugged in. Callers go through get(),
 * which chooses on each call between gPlugged and a function-local file store, so a change made
 * with set() shows at the next get(). Loading and storing both start from path(), and an empty
 * path makes both return false.
 */
#include "Data/CredentialStore.h"

#include <sys/stat.h>

#include "App/AppLog.h"
#include "engine/FileUtils.h"
#include "foundation/AtomicFile.h"

namespace {

// Readable and writable by the user alone.
constexpr unsigned kPrivateMode = 0600;

CredentialStore* gPlugged = nullptr;

FileCredentialStore& fileStore() {
    static FileCredentialStore store;
    return store;
}

}  // namespace

CredentialStore* CredentialStore::get() { return gPlugged ? gPlugged : &fileStore(); }

void CredentialStore::set(CredentialStore* store) { gPlugged = store; }

std::string FileCredentialStore::path() {
    std::string folder = engine::EngineFileUtils::getInstance()->getWriteablePath();
    if (folder.empty()) return std::string();
    // Joined without a separator, so the folder has to end in one.
    return folder + kFileName;
}

bool FileCredentialStore::loadPassCode(std::string& out) {
    std::string file = path();
    if (file.empty()) return false;
    struct stat st {};
    // A file that is not there yet returns quietly here; only a file that exists but cannot be
    // read is worth the warning below.
    if (::stat(file.c_str(), &st) != 0) return false;
    std::string text;
    if (!engine::EngineFileUtils::getInstance()->readInto(file, text)) {
        AppLog::warning("CredentialStore: the credential file cannot be read");
        return false;
    }
    out = text;
    return true;
}

bool FileCredentialStore::storePassCode(const std::string& code) {
    std::string file = path();
    if (file.empty()) {
        AppLog::warning("CredentialStore: no writable folder; the pass code is kept for this run only");
        return false;
    }
    if (!foundation::AtomicFile::write(file, code.data(), code.size(), kPrivateMode)) {
        AppLog::warning("CredentialStore: the credential file could not be written");
        return false;
    }
    return true;
}
