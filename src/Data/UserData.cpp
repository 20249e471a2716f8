/*
 * Serves typed settings from a dictionary cache that stands in front of the engine's settings
 * file. A getter builds the final key from key and room and looks in the cache; on a miss the
 * matching FromFile method reads the settings file and caches what it got. A setter goes the other
 * way, settings file first and cache second, so that both hold the same value. The shared instance
 * runs its first-run step as part of being made, before callers use it.
 */
#include "Data/UserData.h"
#include "Data/testing/UserDataTesting.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Data/RoomsData.h"
#include "engine/SettingsFile.h"
#include "engine/Singleton.h"
#include "engine/Values.h"

namespace {

engine::Singleton<UserData> gInstance("UserData");

const char* kFirstRunKey = "gameLoadFirstTime";
const char* kShippedFile = "UserData.xml";

engine::SettingsFile* settings() { return engine::SettingsFile::getInstance(); }

// "%f" keeps six decimals, so 0.1234567f becomes "0.123457" and anything that rounds below
// 0.000001 becomes zero. The longest float needs 47 characters with its sign, which fits the
// buffer.
std::string floatText(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    return buffer;
}

}  // namespace

UserData* UserData::getInstance() {
    // Creation has two steps: the constructor sets up the cache, then createDefaultData() runs on
    // the finished object, because it already reads and writes through that cache.
    return gInstance.getOrMake([] { return new UserData(); }, [](UserData* data) { data->createDefaultData(); });
}

void UserDataTesting::purge() {
    // The store goes first, then the settings file it reads from.
    gInstance.destroy();
    engine::SettingsFile::purgeForTests();
}

UserData::UserData() { cache_ = engine::Dictionary::create(); }

UserData::~UserData() = default;

void UserData::setUserDataCache(engine::Dictionary* cache) { cache_ = cache; }

void UserData::createDefaultData() {
    // This read also caches the flag as 1 when it is absent, which is why the flag has to be
    // changed through the setter below and not in the settings file alone.
    if (!getBoolForKey(kFirstRunKey, kGlobal, true)) return;
    settings()->loadDefaultDataFile(kShippedFile);
    // Stored after the load, so a value for this flag in the shipped file cannot win. The flush
    // then makes it last; without it the next start would lay the defaults over the player's data
    // again.
    setBoolForKey(kFirstRunKey, false, kGlobal);
    flush();
}

std::string UserData::roomKey(const char* key, int roomNum) {
    if (!key) return std::string();
    if (roomNum == kGlobal) return key;
    char buffer[50];
    // The prefix counts towards the 49 characters: "Room12_" takes 7 and leaves 42 for the key.
    // Longer keys are cut, so two keys of one room must differ within that length.
    std::snprintf(buffer, sizeof buffer, "Room%d_%s", RoomsData::getRoomIDByRoomNum(roomNum), key);
    return buffer;
}

void UserData::addToCache(const std::string& key, engine::Object* object) {
    if (!cache_ || !object) return;
    cache_->setObject(object, key);
}

engine::Object* UserData::getCachedCopy(const std::string& key) const {
    // Null means either no cache or no entry; the getters treat both alike and read the settings
    // file.
    return cache_ ? cache_->objectForKey(key) : nullptr;
}

void UserData::purgeCache() {
    // Only the cache is emptied. The settings file's document keeps its values, including those
    // not flushed yet, and the next read fetches them from there.
    if (cache_) cache_->removeAllObjects();
}

// --- Reads through the cache ---

bool UserData::getBoolForKey(const char* key, int roomNum, bool defaultValue) {
    if (!key) return defaultValue;
    std::string final = roomKey(key, roomNum);
    // Only a cached 1 is true. An entry of another class fails the cast like a missing one, and
    // the read from the settings file then caches the value as an integer.
    if (auto* cached = dynamic_cast<engine::Integer*>(getCachedCopy(final))) return cached->getValue() == 1;
    return getBoolFromFile(final.c_str(), defaultValue);
}

int UserData::getIntForKey(const char* key, int roomNum, int defaultValue) {
    if (!key) return defaultValue;
    std::string final = roomKey(key, roomNum);
    if (auto* cached = dynamic_cast<engine::Integer*>(getCachedCopy(final))) return cached->getValue();
    return getIntFromFile(final.c_str(), defaultValue);
}

int64_t UserData::getLongForKey(const char* key, int roomNum, int64_t defaultValue) {
    if (!key) return defaultValue;
    std::string final = roomKey(key, roomNum);
    // Longs are cached as text to keep all 64 bits, since the integer entries here are made from
    // int values.
    if (auto* cached = dynamic_cast<engine::String*>(getCachedCopy(final)))
        return static_cast<int64_t>(std::strtoll(cached->getCString(), nullptr, 10));
    return getLongFromFile(final.c_str(), defaultValue);
}

float UserData::getFloatForKey(const char* key, int roomNum, float defaultValue) {
    if (!key) return defaultValue;
    std::string final = roomKey(key, roomNum);
    if (auto* cached = dynamic_cast<engine::String*>(getCachedCopy(final)))
        return static_cast<float>(std::strtod(cached->getCString(), nullptr));
    return getFloatFromFile(final.c_str(), defaultValue);
}

std::string UserData::getStringForKey(const char* key, int roomNum, const std::string& defaultValue) {
    if (!key) return defaultValue;
    std::string final = roomKey(key, roomNum);
    if (auto* cached = dynamic_cast<engine::String*>(getCachedCopy(final))) return cached->getString();
    return getStringFromFile(final.c_str(), defaultValue);
}

// --- Reads of the file ---

bool UserData::getBoolFromFile(const char* key, bool defaultValue) {
    if (!key) return defaultValue;
    bool value = settings()->getBoolForKey(key, defaultValue);
    // For a missing key the caller's default is what gets cached, so later reads of that key
    // return it whatever default they pass. The other FromFile methods do the same.
    addToCache(key, engine::Integer::create(value ? 1 : 0));
    return value;
}

int UserData::getIntFromFile(const char* key, int defaultValue) {
    if (!key) return defaultValue;
    int value = settings()->getIntegerForKey(key, defaultValue);
    addToCache(key, engine::Integer::create(value));
    return value;
}

int64_t UserData::getLongFromFile(const char* key, int64_t defaultValue) {
    if (!key) return defaultValue;
    int64_t value = settings()->getLongForKey(key, defaultValue);
    addToCache(key, engine::String::create(std::to_string(static_cast<long long>(value))));
    return value;
}

float UserData::getFloatFromFile(const char* key, float defaultValue) {
    if (!key) return defaultValue;
    std::string text = floatText(settings()->getFloatForKey(key, defaultValue));
    addToCache(key, engine::String::create(text));
    // The result is parsed back from the cached text, not returned as read, so the first read and
    // later cached reads give exactly the same float.
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

std::string UserData::getStringFromFile(const char* key, const std::string& defaultValue) {
    if (!key) return defaultValue;
    std::string value = settings()->getStringForKey(key, defaultValue);
    addToCache(key, engine::String::create(value));
    return value;
}

// --- Writes ---

void UserData::setBoolForKey(const char* key, bool value, int roomNum) {
    if (!key) return;
    std::string final = roomKey(key, roomNum);
    settings()->setBoolForKey(final.c_str(), value);
    addToCache(final, engine::Integer::create(value ? 1 : 0));
}

void UserData::setIntForKey(const char* key, int value, int roomNum) {
    if (!key) return;
    std::string final = roomKey(key, roomNum);
    settings()->setIntegerForKey(final.c_str(), value);
    addToCache(final, engine::Integer::create(value));
}

void UserData::setLongForKey(const char* key, int64_t value, int roomNum) {
    if (!key) return;
    std::string final = roomKey(key, roomNum);
    settings()->setLongForKey(final.c_str(), value);
    addToCache(final, engine::String::create(std::to_string(static_cast<long long>(value))));
}

void UserData::setFloatForKey(const char* key, float value, int roomNum) {
    if (!key) return;
    std::string final = roomKey(key, roomNum);
    settings()->setFloatForKey(final.c_str(), value);
    addToCache(final, engine::String::create(floatText(value)));
}

void UserData::setStringForKey(const char* key, const std::string& value, int roomNum) {
    if (!key) return;
    std::string final = roomKey(key, roomNum);
    settings()->setStringForKey(final.c_str(), value);
    addToCache(final, engine::String::create(value));
}

void UserData::addIntForKey(const char* key, int delta, int roomNum) {
    if (!key) return;
    // The sum is formed in 64 bits so that it cannot overflow before it is clamped: 5 plus -8 is
    // stored as 0, and INT_MAX plus 1 stays INT_MAX. A missing key counts from 0.
    long long sum = static_cast<long long>(getIntForKey(key, roomNum, 0)) + delta;
    setIntForKey(key, static_cast<int>(std::min<long long>(std::max(sum, 0LL), INT_MAX)), roomNum);
}

bool UserData::flush() { return settings()->flush(); }
