/*
 * Keeps one process-wide set of connection settings behind a single mutex. The first call of any
 * accessor loads the set from the environment or the defaults; later calls read or replace single
 * values, and reset loads all of them again. Every public method takes the lock before it touches
 * the set.
 */
#include "Network/LoadBalancing/RealtimeSettings.h"

#include <cstdlib>
#include <mutex>

namespace ExitGames {
namespace LoadBalancing {

using Common::JString;

namespace {

// The deployment's values; a build for another deployment changes them here (or sets the
// environment).
constexpr const char* kDefaultApplicationID = "bingo-75-realtime";
constexpr const char* kDefaultMasterServer = "127.0.0.1";
constexpr const char* kDefaultNameServer = "127.0.0.1";

JString fromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, so it selects the fallback instead of
    // yielding an empty id or address.
    return JString(value && *value ? value : fallback);
}

struct Values {
    JString applicationID;
    JString masterServer;
    JString nameServer;

    // Overwrites all three values, including those replaced through setters, and reads the
    // environment anew on each call.
    void load() {
        applicationID = fromEnvironment("BINGO_REALTIME_APP_ID", kDefaultApplicationID);
        masterServer = fromEnvironment("BINGO_REALTIME_MASTER_SERVER", kDefaultMasterServer);
        nameServer = fromEnvironment("BINGO_REALTIME_NAME_SERVER", kDefaultNameServer);
    }
};

// Created on first use, so the settings also work when called during the static initialisation of
// another source file.
std::mutex& settingsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Call it only with settingsMutex held, and do not keep the reference after the lock is released.
Values& values() {
    static Values v = [] {
        Values loaded;
        loaded.load();
        return loaded;
    }();
    return v;
}

}  // namespace

JString RealtimeSettings::getApplicationID() {
    std::lock_guard<std::mutex> lock(settingsMutex());
    // The returned string is made before the lock guard is destroyed, so no setter can change the
    // value halfway through.
    return values().applicationID;
}

void RealtimeSettings::setApplicationID(const JString& applicationID) {
    std::lock_guard<std::mutex> lock(settingsMutex());
    values().applicationID = applicationID;
}

JString RealtimeSettings::getMasterServerAddress() {
    std::lock_guard<std::mutex> lock(settingsMutex());
    return values().masterServer;
}

void RealtimeSettings::setMasterServerAddress(const JString& address) {
    std::lock_guard<std::mutex> lock(settingsMutex());
    values().masterServer = address;
}

JString RealtimeSettings::getNameServerAddress() {
    std::lock_guard<std::mutex> lock(settingsMutex());
    return values().nameServer;
}

void RealtimeSettings::setNameServerAddress(const JString& address) {
    std::lock_guard<std::mutex> lock(settingsMutex());
    values().nameServer = address;
}

void RealtimeSettings::reset() {
    std::lock_guard<std::mutex> lock(settingsMutex());
    values().load();
}

}  // namespace LoadBalancing
}  // namespace ExitGames
