/*
 * Holds the current player's state in memory and keeps it in step with the UserData settings
 * store. The constructor loads the fields through the BINGO_USER_FIELDS list, and the same list
 * generates setters whose rule decides whether a value is floored, written or kept in memory.
 * Setters with side effects, such as setLevel and setMusicOff, are written by hand and also inform
 * other parts of the program. Boost counts, first-time markers and collection counts are read from
 * the store on demand under composed or given keys. The generated setters do not flush the store;
 * saveFile does.
 */
#include "Data/User.h"
#include "Data/testing/UserTesting.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "App/AppLog.h"
#include "App/Create.h"
#include "App/GameManager.h"
#include "App/TimeUtils.h"
#include "Data/CredentialStore.h"
#include "Data/EventStages.h"
#include "Data/GameConfigs.h"
#include "Data/LevelsData.h"
#include "Data/RoomsData.h"
#include "Data/UserData.h"
#include "Data/UserSettings.h"
#include "Lobby/DailyChallengeInfo.h"
#include "Network/BingoGameRoom.h"
#include "Platform/android/Appsflyer.h"
#include "Platform/android/EventLogging.h"
#include "Shop/AdManager.h"
#include "engine/AudioEngine.h"
#include "engine/Singleton.h"
#include "engine/Values.h"

namespace {

constexpr const char* kDeviceID = "DeviceID";
constexpr const char* kLastPlayRoomID = "LastPlayRmID";
constexpr const char* kLegacyPassCode = "UserPass";
constexpr const char* kRubyBought = "TrackRubyBought";
constexpr const char* kCoinBought = "TrackCoinBought";
constexpr const char* kDiamondBought = "TrackDiamondBought";
constexpr const char* kBoostBought = "TrackBoostBought";
constexpr int kCollectionItems = 12;

UserData* store() { return UserData::getInstance(); }

int64_t now() { return static_cast<int64_t>(TimeUtils::getCurrTimeInSec()); }

// --- Reading and writing a field by its type

template <class T, class = void>
struct FieldIO;

// The primary template has no body, so a field whose type lacks a specialization stops the build.
// The read and write of one type must use the same kind of store value, or a saved value would not
// come back.
template <>
struct FieldIO<int> {
    static int read(const char* key, int def) { return store()->getIntForKey(key, UserData::kGlobal, def); }
    static void write(const char* key, int value) { store()->setIntForKey(key, value); }
};
template <>
struct FieldIO<int64_t> {
    static int64_t read(const char* key, int64_t def) { return store()->getLongForKey(key, UserData::kGlobal, def); }
    static void write(const char* key, int64_t value) { store()->setLongForKey(key, value); }
};
template <>
struct FieldIO<bool> {
    static bool read(const char* key, bool def) { return store()->getBoolForKey(key, UserData::kGlobal, def); }
    static void write(const char* key, bool value) { store()->setBoolForKey(key, value); }
};
template <>
struct FieldIO<float> {
    static float read(const char* key, float def) { return store()->getFloatForKey(key, UserData::kGlobal, def); }
    static void write(const char* key, float value) { store()->setFloatForKey(key, value); }
};
template <>
struct FieldIO<std::string> {
    static std::string read(const char* key, const std::string& def) {
        return store()->getStringForKey(key, UserData::kGlobal, def);
    }
    static void write(const char* key, const std::string& value) { store()->setStringForKey(key, value); }
};
template <class E>
struct FieldIO<E, std::enable_if_t<std::is_enum<E>::value>> {
    static E read(const char* key, E def) {
        return static_cast<E>(store()->getIntForKey(key, UserData::kGlobal, static_cast<int>(def)));
    }
    static void write(const char* key, E value) { store()->setIntForKey(key, static_cast<int>(value)); }
};
// Account ids: decimal text, read back with a decimal-to-64-bit conversion (absent gives 0).
template <>
struct FieldIO<uint64_t> {
    // The default is ignored: a missing or non-numeric text gives 0, which the constructor takes
    // as no account.
    static uint64_t read(const char* key, uint64_t) {
        return std::strtoull(store()->getStringForKey(key).c_str(), nullptr, 10);
    }
    static void write(const char* key, uint64_t value) {
        char text[24];
        // Ids above the signed range are written as negative numbers and still come back whole,
        // because strtoull negates in unsigned arithmetic: 18446744073709551615 is stored as -1
        // and read back unchanged. The longest text has 20 characters plus the terminator, which
        // fits the 24.
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
        store()->setStringForKey(key, text);
    }
};

template <class T>
T floorAtZero(T value) {
    if constexpr (std::is_enum<T>::value) {
        return static_cast<int>(value) < 0 ? static_cast<T>(0) : value;
    } else {
        return value < T(0) ? T(0) : value;
    }
}

template <class T>
bool sameValue(const T& a, const T& b) {
    return a == b;
}

// Callers add in 64 bits and pass the sum here, so INT_MAX + 1 ends at INT_MAX instead of
// overflowing.
int clampToInt(int64_t value) {
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}

engine::Singleton<User> gUser("User");

}  // namespace

// --- Write-through setters made from the field list

#define BINGO_USER_SETTER_Floor(Type, Name, Key)     \
    void User::set##Name(In<Type> value) {           \
        if (sameValue<Type>(value, m##Name)) return; \
        m##Name = floorAtZero<Type>(value);          \
        FieldIO<Type>::write(Key, m##Name);          \
    }
// Keeps the value as given, negatives included, where Floor would store 0. Both skip the write
// when the new value equals the member.
#define BINGO_USER_SETTER_Same(Type, Name, Key)      \
    void User::set##Name(In<Type> value) {           \
        if (sameValue<Type>(value, m##Name)) return; \
        m##Name = value;                             \
        FieldIO<Type>::write(Key, m##Name);          \
    }
#define BINGO_USER_SETTER_IdText BINGO_USER_SETTER_Same
#define BINGO_USER_SETTER_Always(Type, Name, Key) \
    void User::set##Name(In<Type> value) {        \
        m##Name = value;                          \
        FieldIO<Type>::write(Key, m##Name);       \
    }
// Touches the member alone: nothing is written, and the constructor does not read the field, so
// the value lasts no longer than the User object.
#define BINGO_USER_SETTER_Memory(Type, Name, Key) \
    void User::set##Name(In<Type> value) { m##Name = value; }
// Expands to nothing, which leaves the setter to be written by hand; a generated one beside it
// would be a second definition.
#define BINGO_USER_SETTER_Custom(Type, Name, Key)
#define BINGO_USER_SETTER_Secret(Type, Name, Key)
// Pastes the rule's name onto the prefix to pick one of the macros above, so a new rule needs both
// a setter macro here and a read macro in the constructor.
#define BINGO_USER_SETTER(Type, Name, Key, Default, Rule) BINGO_USER_SETTER_##Rule(Type, Name, Key)
BINGO_USER_FIELDS(BINGO_USER_SETTER)
#undef BINGO_USER_SETTER

// --- FBInviteInfo

FBInviteInfo* FBInviteInfo::create(int64_t inviteTime, int32_t index) {
    auto* info = created(new FBInviteInfo());
    info->inviteTime = inviteTime;
    info->index = index;
    return info;
}

// --- Boost keys

const char* magicBoostKey(_MagicBoostID kind) {
    // Built once, on the first call, and kept until the program ends, so the returned pointers can
    // be held. Names are filed by entry id, so the order of kMagicBoostKinds does not matter.
    static std::array<std::string, kNumMagicBoostKinds> keys = [] {
        std::array<std::string, kNumMagicBoostKinds> made;
        for (const MagicBoostKind& entry : kMagicBoostKinds) {
            char buffer[50];
            std::snprintf(buffer, sizeof buffer, "%s%s", "MagicBoost_", entry.name);
            made[size_t(entry.id)] = buffer;
        }
        return made;
    }();
    int index = static_cast<int>(kind);
    if (index < 0 || index >= kNumMagicBoostKinds) return nullptr;
    return keys[size_t(index)].c_str();
}

// --- Construction

User* User::getCurrentUser() {
    return gUser.getOrMake([] { return new User(); });
}

void UserTesting::purge() { gUser.destroy(); }

User::User() {
    // Every persisted field from the settings store with its default; the id comes before
    // "LevelUp_Time" (the list's order).
#define BINGO_USER_READ_Floor(Type, Name, Key, Default) m##Name = FieldIO<Type>::read(Key, static_cast<Type>(Default));
// For reading, these rules do not differ: the stored value or the default is taken as it is. Floor
// acts on setting, so a negative number already in the store is loaded unchanged.
#define BINGO_USER_READ_Same BINGO_USER_READ_Floor
#define BINGO_USER_READ_Always BINGO_USER_READ_Floor
#define BINGO_USER_READ_Custom BINGO_USER_READ_Floor
#define BINGO_USER_READ_Memory(Type, Name, Key, Default)
#define BINGO_USER_READ_Secret(Type, Name, Key, Default)
    // The ids are read first so that a fresh install is known before "LevelUp_Time" is.
    mID = FieldIO<uint64_t>::read("UserID", 0);
// mID has been read above, and the address comparison keeps the list from reading it a second
// time.
#define BINGO_USER_READ_IdText(Type, Name, Key, Default) \
    if (&m##Name != &mID) m##Name = FieldIO<Type>::read(Key, 0);
#define BINGO_USER_READ(Type, Name, Key, Default, Rule) BINGO_USER_READ_##Rule(Type, Name, Key, Default)
    BINGO_USER_FIELDS(BINGO_USER_READ)
#undef BINGO_USER_READ
    lastPlayRoomID_ = store()->getIntForKey(kLastPlayRoomID, UserData::kGlobal, -1);
    rubyBought_ = store()->getIntForKey(kRubyBought);
    coinBought_ = store()->getIntForKey(kCoinBought);
    diamondBought_ = store()->getIntForKey(kDiamondBought);
    boostBought_ = store()->getIntForKey(kBoostBought);
    superDailyBonus.endTime = store()->getLongForKey("SuperBonus_Endtime");
    superDailyBonus.claimTime = store()->getLongForKey("SuperBonus_Claimtime");
    superDailyBonus.diamondAmount = store()->getIntForKey("SuperBonus_Amount");

    // A fresh install (no account yet) starts its first level now.
    if (mID == 0) setLevelUpTime(now());

    // Must come before setUserLoginInfo below, which hands mPassCode to the game room.
    loadPassCode();

    // The total has no key of its own; it is summed here from the counts per kind, and the boost
    // setters adjust it afterwards.
    totalBoostCount_ = 0;
    for (int kind = 0; kind < kNumMagicBoostKinds; ++kind)
        totalBoostCount_ += store()->getIntForKey(magicBoostKey(static_cast<_MagicBoostID>(kind)));

    auto* room = BingoGameNetwork::BingoGameRoom::getInstance();
    // An id of 0 means no account, so there is no login to pass on; the device number is passed in
    // either case.
    if (mID != 0) room->setUserLoginInfo(mID, mPassCode.c_str());
    room->setDeviceID(static_cast<uint32_t>(store()->getIntForKey(kDeviceID)));

    updateNumCardLimit();

    // FileLog is given the address of a member of this object, which is why the destructor sets it
    // back to null.
    FileLog::setCleanupTimeStore(&cleanupTimes_);
}

User::~User() { FileLog::setCleanupTimeStore(nullptr); }

void User::saveFile() { store()->flush(); }

// --- Setters with rules of their own

void User::setLevel(int level) {
    const int old = mLevel;
    if (level == old) return;
    mLevel = floorAtZero(level);
    FieldIO<int>::write("CurrLevel", mLevel);
    updateNumCardLimit();

    if (const char* milestone = levelMilestoneEvent(old, level, mTutorialCompleted)) Appsflyer::trackEvent(milestone);
    AdManager::getInstance()->setSegment_UserLevel(level);
    EventLogging::setUserLevel(level);

    // The time spent on a level is reported for a step of exactly one; a jump from 3 to 6 or a
    // drop leaves mLevelUpTime as it was.
    if (level == old + 1) {
        int64_t t = now();
        // Zero means no start time is known, and the second test leaves out a negative duration
        // after the clock was set back.
        if (mLevelUpTime != 0 && t >= mLevelUpTime)
            EventLogging::trackUserLevelUpgradeDuration(clampToInt(t - mLevelUpTime));
        setLevelUpTime(t);
    }
}

const char* User::levelMilestoneEvent(int oldLevel, int newLevel, bool tutorialCompleted) {
    // Leaving level 1 with the tutorial unfinished reports no milestone, whatever the new level
    // is.
    if (oldLevel == 1 && !tutorialCompleted) return nullptr;
    static const struct {
        int level;
        const char* event;
    } kMilestones[] = {{3, "fv_level3_achieved"},   {4, "fv_level4_achieved"},   {5, "fv_level5_achieved"},
                       {10, "fv_level10_achieved"}, {15, "fv_level15_achieved"}, {20, "fv_level20_achieved"},
                       {25, "fv_level25_achieved"}, {30, "fv_level30_achieved"}, {35, "fv_level35_achieved"}};
    // A milestone counts when the step crosses it: 9 to 10 gives fv_level10_achieved, 10 to 11
    // gives null. The table is in rising order, so a jump from 4 to 10 gives the lowest one
    // crossed, fv_level5_achieved.
    for (const auto& m : kMilestones)
        if (newLevel >= m.level && oldLevel < m.level) return m.event;
    return nullptr;
}

void User::setMusicOff(bool off) {
    if (off == mMusicOff) return;
    mMusicOff = off;
    FieldIO<bool>::write("MusicOff", off);
    if (off) {
        GameManager::getInstance()->stopBackgroundMusic();
    } else {
        engine::AudioEngine::getInstance()->setBackgroundMusicVolume(mMusicVolume);
        GameManager::getInstance()->playBackgroundMusic("Audio/Background/lobby");
    }
}

void User::setMusicVolume(float volume) {
    if (volume == mMusicVolume) return;
    // A volume outside 0 to 1 is replaced by 0.5, not cut to the nearest end: 1.2 gives 0.5, not
    // 1.0.
    if (volume > 1.0f || volume < 0.0f) volume = 0.5f;
    mMusicVolume = volume;
    engine::AudioEngine::getInstance()->setBackgroundMusicVolume(volume);
    FieldIO<float>::write("MusicVolume", volume);
}

// --- Pass code

void User::setPassCode(const std::string& code) {
    if (code == mPassCode) return;
    mPassCode = code;
    CredentialStore::get()->storePassCode(code);
}

void User::loadPassCode() {
    std::string code;
    // The credential store comes first; the settings file is consulted just when no code could be
    // loaded from it.
    if (CredentialStore::get()->loadPassCode(code)) {
        mPassCode = code;
        return;
    }
    // The one-off move of the form earlier versions kept in the settings file.
    std::string legacy = store()->getStringForKey(kLegacyPassCode);
    if (legacy.empty()) return;
    // A text of 32 characters is taken as the shifted form, undone by subtracting one offset per
    // byte modulo 256; other lengths are used as they stand.
    if (legacy.size() == 32) {
        std::array<uint8_t, 32> offsets{};
        if (!legacyPassCodeOffsets(offsets)) {
            AppLog::error("User: the pass-code offsets setting is not 64 hexadecimal digits; the old pass code stays");
            return;
        }
        for (size_t i = 0; i < legacy.size(); ++i)
            legacy[i] = static_cast<char>(static_cast<uint8_t>(legacy[i]) - offsets[i]);
    }
    mPassCode = legacy;
    if (!CredentialStore::get()->storePassCode(legacy)) return;  // tried again at the next run
    // Reached once the credential store has accepted the code; clearing the old copy earlier could
    // lose the code if storing failed.
    store()->setStringForKey(kLegacyPassCode, "");
    store()->flush();
}

// --- Daily challenge

DailyChallengeInfo* User::getDailyChallenge() const { return dailyChallenge_; }

void User::setDailyChallenge(DailyChallengeInfo* challenge) { dailyChallenge_ = challenge; }

// --- Device number, last room, first-time markers

int User::getDeviceID() { return store()->getIntForKey(kDeviceID); }

void User::setDeviceID(int deviceID) {
    if (deviceID == getDeviceID()) return;
    store()->setIntForKey(kDeviceID, deviceID);
    BingoGameNetwork::BingoGameRoom::getInstance()->setDeviceID(static_cast<uint32_t>(deviceID));
}

int User::getLastPlayRooomID() {
    // -1 means no room was saved. It is resolved here and not in the constructor, because
    // highestUnlockRoomNum calls User::getCurrentUser and would ask for the user while it is still
    // being made. The result is kept in the member but not written to the store.
    if (lastPlayRoomID_ == -1) lastPlayRoomID_ = RoomsData::highestUnlockRoomID(false, true);
    return lastPlayRoomID_;
}

void User::setLastPlayRooomID(int roomID) {
    if (roomID == lastPlayRoomID_) return;
    if (roomID < 1 || roomID > RoomsData::getNumRooms()) roomID = 1;
    lastPlayRoomID_ = roomID;
    store()->setIntForKey(kLastPlayRoomID, roomID);
}

bool User::isFirstTime(const char* name, bool markDone) {
    if (!name) return false;
    // The stored flag means "still first": a missing key reads as true, and markItemDone writes
    // false.
    bool first = store()->getBoolForKey(name, UserData::kGlobal, true);
    if (first && markDone) markItemDone(name);
    return first;
}

void User::markItemDone(const char* name) {
    if (!name) return;
    store()->setBoolForKey(name, false);
    // Flushed at once, so that a marker set just before the app ends is not forgotten.
    store()->flush();
}

bool User::isFirstTimeAfterUpdate(const char* name, bool markDone) {
    if (mLevel >= 2) return isFirstTime(name, markDone);
    // Below level 2 the answer is false, and with markDone the marker is used up as well: a level
    // 1 player who passes here gets false again at level 5.
    if (markDone) markItemDone(name);
    return false;
}

// --- Level and experience

void User::getXPStatsAfterAdd(int addXP, int currXP, int currLevel, int& newXP, int& newLevel) {
    newLevel = currLevel;
    int64_t xp = static_cast<int64_t>(currXP) + addXP;
    LevelData* record = LevelsData::getLevelData(currLevel);
    if (!record) {
        // No record to measure against: the level stays and the experience is just added.
        newXP = clampToInt(xp);
        return;
    }
    const int levels = LevelsData::getNumLevels();
    // rest is what lies beyond the current level's maximum, and zero is enough to move up. With
    // maxima of 100, 150 and 200 for levels 1 to 3, level 1 with 80 plus 200 starts at xp 280 and
    // rest 180, goes to level 2 with xp 180 and rest 30, then to level 3 with xp 30 and rest -170,
    // where the loop ends.
    int64_t rest = xp - record->getMaxXP();
    while (rest >= 0) {
        // At the last level the experience is capped at that level's maximum.
        if (newLevel >= levels) {
            xp = record->getMaxXP();
            break;
        }
        LevelData* next = LevelsData::getLevelData(newLevel + 1);
        if (!next) break;
        ++newLevel;
        xp = rest;
        record = next;
        rest -= record->getMaxXP();
    }
    newXP = clampToInt(xp);
}

void User::incrementXP(int addXP) {
    int xp = 0, level = 0;
    getXPStatsAfterAdd(addXP, mXP, mLevel, xp, level);
    mLevel = level;
    mXP = xp;
    FieldIO<int>::write("CurrLevel", mLevel);
    FieldIO<int>::write("CurrXP", mXP);
}

void User::updateNumCardLimit() {
    // Walks down to the nearest level whose record gives a limit of 1 or more: with a limit of 4
    // at level 5 and none at 6 and 7, level 7 gets 4. If no record gives one, mCardLimit keeps its
    // value.
    for (int level = mLevel; level >= 1; --level) {
        LevelData* record = LevelsData::getLevelData(level);
        if (record && record->getCardLimit() >= 1) {
            mCardLimit = record->getCardLimit();
            return;
        }
    }
}

// --- Currencies and counters

void User::incrementCoins(int delta) { setCoins(clampToInt(int64_t(mCoins) + delta)); }
// The sum is made in 64 bits and clamped, then passed to the setter, which applies the field's
// rule from the list.
void User::incrementDiamonds(int delta) { setDiamonds(clampToInt(int64_t(mDiamonds) + delta)); }
void User::incrementRuby(int delta) { setRuby(clampToInt(int64_t(mRuby) + delta)); }
void User::incrementScissors(int delta) { setScissors(clampToInt(int64_t(mScissors) + delta)); }
void User::incrementBonusAmount(int delta) { setBonusAmount(clampToInt(int64_t(mBonusAmount) + delta)); }
void User::incrementSpinLeft(int delta) { setSpinLeft(clampToInt(int64_t(mSpinLeft) + delta)); }
void User::decrementBoostTips() { setBoostTipsLeft(mBoostTipsLeft - 1); }
void User::decrementVideoBonusTips() { setVideoBonusTipsLeft(mVideoBonusTipsLeft - 1); }
void User::decrementCardScrollTipsLeft() { setCardScrollTipsLeft(mCardScrollTipsLeft - 1); }
void User::decrementReinviteTipsLeft() { setReinviteTipsLeft(mReinviteTipsLeft - 1); }

void User::addAdShownCount(int n) {
    if (n < 1) return;
    setAdDailyShownCount(clampToInt(int64_t(mAdDailyShownCount) + n));
    setAdSessionShownCount(clampToInt(int64_t(mAdSessionShownCount) + n));
}

void User::addBought(int& counter, const char* key, int delta) {
    if (delta == 0) return;
    // A negative delta lowers the counter no further than 0: 3 with -5 gives 0. The store receives
    // the member's new value, so the two agree.
    counter = std::max(0, clampToInt(static_cast<int64_t>(counter) + delta));
    store()->setIntForKey(key, counter);
}

void User::addRubyBought(int delta) { addBought(rubyBought_, kRubyBought, delta); }
void User::addCoinBought(int delta) { addBought(coinBought_, kCoinBought, delta); }
void User::addDiamondBought(int delta) { addBought(diamondBought_, kDiamondBought, delta); }
void User::addBoostBought(int delta) { addBought(boostBought_, kBoostBought, delta); }

// --- Boosts

int User::getBoostCount(_MagicBoostID kind) {
    const char* key = magicBoostKey(kind);
    return key ? store()->getIntForKey(key) : 0;
}

void User::setBoostCount(_MagicBoostID kind, int n) {
    const char* key = magicBoostKey(kind);
    if (!key) return;
    // The old count leaves the total before the store is overwritten, as it could not be read
    // afterwards: with a total of 10 and 4 of this kind, setting 7 gives 10 - 4 + 7 = 13.
    totalBoostCount_ = std::max(0, clampToInt(int64_t(totalBoostCount_) - store()->getIntForKey(key)));
    store()->setIntForKey(key, n);
    totalBoostCount_ = clampToInt(int64_t(totalBoostCount_) + n);
}

void User::incrementBoostCount(_MagicBoostID kind, int n) {
    const char* key = magicBoostKey(kind);
    if (!key) return;
    totalBoostCount_ = clampToInt(int64_t(totalBoostCount_) + n);
    store()->addIntForKey(key, n);
}

void User::decrementBoostCount(_MagicBoostID kind, int n) {
    const char* key = magicBoostKey(kind);
    if (!key) return;
    // No more than the stored count is taken, and the capped number goes to both the total and the
    // store: with 3 left, asking for 5 removes 3.
    n = std::min(n, store()->getIntForKey(key));
    totalBoostCount_ = std::max(0, clampToInt(int64_t(totalBoostCount_) - n));
    store()->addIntForKey(key, -n);
}

bool User::isBoostUnlockedCurrLevel(_MagicBoostID kind) {
    if (mLevel >= GameConfigs::getInstance()->getBoostUnlockLevel(kind)) return true;
    return mIsBoostUnlock;
}

// --- First-purchase promotions

int User::getFirstPromoEndTime(_FirstPromoID id) const {
    switch (id) {
        case kFirstPromo1:
            return mFirstPromo1EndTime;
        case kFirstPromo2:
            return mFirstPromo2EndTime;
        case kFirstPromo3:
            return mFirstPromo3EndTime;
        default:
            return -1;
    }
}

void User::setFirstPromoEndTime(_FirstPromoID id, int time) {
    switch (id) {
        case kFirstPromo1:
            setFirstPromo1EndTime(time);
            break;
        case kFirstPromo2:
            setFirstPromo2EndTime(time);
            break;
        case kFirstPromo3:
            setFirstPromo3EndTime(time);
            break;
        default:
            break;
    }
}

bool User::getFirstPromoShown(_FirstPromoID id) const {
    switch (id) {
        case kFirstPromo1:
            return mFirstPromo1Shown;
        case kFirstPromo2:
            return mFirstPromo2Shown;
        case kFirstPromo3:
            return mFirstPromo3Shown;
        default:
            // An unknown promotion counts as shown, so a caller that looks for one not yet shown
            // passes it over.
            return true;
    }
}

void User::setFirstPromoShown(_FirstPromoID id, bool shown) {
    switch (id) {
        case kFirstPromo1:
            setFirstPromo1Shown(shown);
            break;
        case kFirstPromo2:
            setFirstPromo2Shown(shown);
            break;
        case kFirstPromo3:
            setFirstPromo3Shown(shown);
            break;
        default:
            break;
    }
}

// --- Stages

int User::getCurrentEventStage() { return EventStage::getStageByTrophyCount(mEventTrophy); }

// Without stages, or on meeting an entry that is not an EventStage, the answer is true. For stages
// at 10, 20 and 30 trophies, 20 trophies give false because of the last stage, and 30 give true,
// since reaching the number exactly is enough.
bool User::hasPassedAllEventStages() {
    engine::Array* stages = GameConfigs::getInstance()->eventInfo.stages;
    if (!stages || stages->count() == 0) return true;
    for (engine::Object* object : *stages) {
        auto* stage = dynamic_cast<EventStage*>(object);
        if (!stage) return true;
        if (stage->trophy > mEventTrophy) return false;
    }
    return true;
}

int User::getCurrFriendsInvitedStage() {
    Stages* stages = GameConfigs::getInstance()->inviteEventInfo.invitedStages;
    return stages ? stages->getStageNumByScore(mNumFriendsInvited) : 0;
}

int User::getCurrFriendsJoinedStage() {
    Stages* stages = GameConfigs::getInstance()->inviteEventInfo.joinedStages;
    return stages ? stages->getStageNumByScore(mNumFriendsJoined) : 0;
}

// --- Collections

namespace {

bool collectionRoomValid(int room) { return room <= RoomsData::getNumRooms(); }

// Room 3 and the name "collectionCount" give "Room3_collectionCount".
std::string collectionKey(int room, const char* name) {
    char buffer[50];
    std::snprintf(buffer, sizeof buffer, "Room%d_%s", room, name);
    return buffer;
}

// Item 5 of room 3 gives "Room3_collection_5".
std::string collectionItemKey(int room, short item) {
    char buffer[50];
    std::snprintf(buffer, sizeof buffer, "Room%d_%s_%d", room, "collection", int(item));
    return buffer;
}

bool collectionItemValid(short item) { return item >= 0 && item < kCollectionItems; }

}  // namespace

int User::getCollectionCount(int room) {
    if (!collectionRoomValid(room)) return 0;
    return store()->getIntForKey(collectionKey(room, "collectionCount").c_str());
}

void User::setCollectionCount(int room, int count) {
    if (!collectionRoomValid(room)) return;
    store()->setIntForKey(collectionKey(room, "collectionCount").c_str(), count);
}

int User::getCollection(int room, short item) {
    if (!collectionRoomValid(room) || !collectionItemValid(item)) return 0;
    return store()->getIntForKey(collectionItemKey(room, item).c_str());
}

void User::setCollection(int room, short item, int count) {
    if (!collectionRoomValid(room) || !collectionItemValid(item)) return;
    store()->setIntForKey(collectionItemKey(room, item).c_str(), count);
}

int User::getCollectionLastVisitCount(int room) {
    if (!collectionRoomValid(room)) return 0;
    return store()->getIntForKey(collectionKey(room, "lastVisitCollectionCount").c_str());
}

void User::setCollectionLastVisitCount(int room) {
    if (!collectionRoomValid(room)) return;
    // Copies the room's present count, so comparing getCollectionCount with
    // getCollectionLastVisitCount later shows whether it has changed since this call.
    store()->setIntForKey(collectionKey(room, "lastVisitCollectionCount").c_str(), getCollectionCount(room));
    store()->flush();
}

// --- Analytics

engine::Dictionary* User::getAnalyticPlayerStats() {
    engine::Dictionary* stats = engine::Dictionary::create();
    auto put = [stats](const char* key, int value) {
        // The values go in as decimal text, not as engine integers.
        stats->setObject(engine::String::createWithFormat("%d", value), key);
    };
    put("level", mLevel);
    put("Boost", totalBoostCount_);
    put("Diamond", mDiamonds);
    put("Coin", mCoins);
    put("Scissors", mScissors);
    put("Ruby", mRuby);
    return stats;
}
