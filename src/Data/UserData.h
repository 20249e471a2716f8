#pragma once

#include <cstdint>
#include <string>

#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

// The player's settings store: a typed cache over the engine's settings file ("UserDefault.xml").
//
// Every operation takes a room number besides the key: -1 is a global key, used as it is; any
// other number is a lobby position whose room id scopes the key as "Room%d_%s" (positions outside
// the lobby scope to room 1), so room keys follow the room, not its place in the lobby. Getters
// take (key, room number, default), setters (key, value, room number).
//
// Each value read or written is cached under its final key: bools and ints as engine integers,
// longs and floats as their decimal text, strings as engine strings. Setters write to the
// settings file's document and the cache; nothing reaches the file before flush(). A key is read
// and written through one type only. Main thread only.
class UserData : public engine::Object {
public:
    static constexpr int kGlobal = -1;

    static UserData* getInstance();

    virtual engine::Dictionary* getUserDataCache() { return cache_; }
    virtual void setUserDataCache(engine::Dictionary* cache);

    // The first-run step: while "gameLoadFirstTime" reads true (its default), lays the shipped
    // "xml/UserData.xml" over the settings file, stores the flag as false and flushes.
    void createDefaultData();

    bool getBoolForKey(const char* key, int roomNum = kGlobal, bool defaultValue = false);
    int getIntForKey(const char* key, int roomNum = kGlobal, int defaultValue = 0);
    int64_t getLongForKey(const char* key, int roomNum = kGlobal, int64_t defaultValue = 0);
    float getFloatForKey(const char* key, int roomNum = kGlobal, float defaultValue = 0.0f);
    std::string getStringForKey(const char* key, int roomNum = kGlobal, const std::string& defaultValue = "");

    // The settings file under the key itself (no room, no cache lookup); the value read is cached.
    bool getBoolFromFile(const char* key, bool defaultValue = false);
    int getIntFromFile(const char* key, int defaultValue = 0);
    int64_t getLongFromFile(const char* key, int64_t defaultValue = 0);
    float getFloatFromFile(const char* key, float defaultValue = 0.0f);
    std::string getStringFromFile(const char* key, const std::string& defaultValue = "");

    void setBoolForKey(const char* key, bool value, int roomNum = kGlobal);
    void setIntForKey(const char* key, int value, int roomNum = kGlobal);
    void setLongForKey(const char* key, int64_t value, int roomNum = kGlobal);
    void setFloatForKey(const char* key, float value, int roomNum = kGlobal);
    void setStringForKey(const char* key, const std::string& value, int roomNum = kGlobal);

    // The current value plus delta, floored at 0.
    void addIntForKey(const char* key, int delta, int roomNum = kGlobal);

    // Writes the settings file; false when it could not be written (the old file stays whole).
    bool flush();

    void addToCache(const std::string& key, engine::Object* object);
    engine::Object* getCachedCopy(const std::string& key) const;
    void purgeCache();

    // The final key: the key itself for room number -1, else "Room%d_%s" with the room's id (at
    // most 49 characters).
    static std::string roomKey(const char* key, int roomNum);

    ~UserData() override;

private:
    UserData();

    engine::RefPtr<engine::Dictionary> cache_;
};
