#include "Data/User.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "Data/UserData.h"
#include "App/AppLog.h"
#include "engine/Singleton.h"

namespace {

void noteOnce(bool& noted, const char* what) {
    if (noted) return;
    noted = true;
    AppLog::warning("User: %s is not kept yet; answering as for a new player",
                what);
}

constexpr const char* kUserID = "UserID";
constexpr const char* kCurrLevel = "CurrLevel";
constexpr const char* kPlatformPlayerID = "PlatformPlayerID";
constexpr const char* kPlatformPlayerIDIgnore = "PlatformPlayerID_Ignore";
constexpr const char* kRubyBought = "TrackRubyBought";
constexpr const char* kCoinBought = "TrackCoinBought";
constexpr const char* kDiamondBought = "TrackDiamondBought";
constexpr const char* kBoostBought = "TrackBoostBought";

UserData* store() { return UserData::getInstance(); }

engine::Singleton<User> gUser("User");

}  // namespace

User* User::getCurrentUser() {
    return gUser.getOrMake([] { return new User(); });
}

User::User() {
    UserData* data = store();
    id_ = std::strtoull(data->getStringForKey(kUserID).c_str(), nullptr, 10);
    level_ = data->getIntForKey(kCurrLevel);
    platformPlayerID_ = data->getStringForKey(kPlatformPlayerID);
    platformPlayerIDIgnore_ = data->getStringForKey(kPlatformPlayerIDIgnore);
    rubyBought_ = data->getIntForKey(kRubyBought);
    coinBought_ = data->getIntForKey(kCoinBought);
    diamondBought_ = data->getIntForKey(kDiamondBought);
    boostBought_ = data->getIntForKey(kBoostBought);
}

void User::setID(uint64_t id) {
    if (id == id_) return;
    id_ = id;
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(id));
    store()->setStringForKey(kUserID, text);
}

void User::setPlatformPlayerID(const std::string& id) {
    if (id == platformPlayerID_) return;
    platformPlayerID_ = id;
    store()->setStringForKey(kPlatformPlayerID, id);
}

void User::setPlatformPlayerID_Ignore(const std::string& id) {
    if (id == platformPlayerIDIgnore_) return;
    platformPlayerIDIgnore_ = id;
    store()->setStringForKey(kPlatformPlayerIDIgnore, id);
}

int User::getCollection(int room, short item) {
    (void)room;
    (void)item;
    static bool noted = false;
    noteOnce(noted, "the collection count");
    return 0;
}

void User::addBought(int& counter, const char* key, int delta) {
    if (delta == 0) return;
    int64_t value = static_cast<int64_t>(counter) + delta;
    if (value < 0) value = 0;
    if (value > INT32_MAX) value = INT32_MAX;
    counter = static_cast<int>(value);
    store()->setIntForKey(key, counter);
}

void User::addRubyBought(int delta) { addBought(rubyBought_, kRubyBought, delta); }
void User::addCoinBought(int delta) { addBought(coinBought_, kCoinBought, delta); }
void User::addDiamondBought(int delta) { addBought(diamondBought_, kDiamondBought, delta); }
void User::addBoostBought(int delta) { addBought(boostBought_, kBoostBought, delta); }

void User::saveFile() { store()->flush(); }
