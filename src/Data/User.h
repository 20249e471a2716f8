#pragma once

#include <cstdint>
#include <string>

#include "engine/Object.h"

// The current player. So far the class holds what the data tables and the bridges to the Java side
// ask of the player: the account id, the level, the platform player ids and the four amounts
// bought with money that analytics keeps. Each is read once from the settings store (global keys)
// when the player is first asked for, and every setter writes the new value through to the store
// at once (nothing reaches the file before saveFile or another flush). The collection count still
// answers as for a player about whom nothing is stored (logged the first time); the player's own
// model completes the class, including the level's side effects and the keeping of the error
// log's "FileLog_LastCleanup" (FileLog::CleanupTimeStore). Main thread only.
class User : public engine::Object {
public:
    static User* getCurrentUser();

    // The account id under "UserID" (decimal text); 0 = no account yet.
    virtual uint64_t getID() const { return id_; }
    virtual void setID(uint64_t id);
    // The player's level under "CurrLevel" (0 when none is stored).
    virtual int getLevel() const { return level_; }
    // The Google sign-in player id linked to the account ("PlatformPlayerID"), and the one never
    // to offer again ("PlatformPlayerID_Ignore").
    virtual std::string getPlatformPlayerID() const { return platformPlayerID_; }
    virtual void setPlatformPlayerID(const std::string& id);
    virtual std::string getPlatformPlayerID_Ignore() const { return platformPlayerIDIgnore_; }
    virtual void setPlatformPlayerID_Ignore(const std::string& id);
    // The player's count of a room's collectible: 0.
    virtual int getCollection(int room, short item);

    // Amounts of each currency bought with money and not yet counted as spent ("TrackRubyBought",
    // "TrackCoinBought", "TrackDiamondBought", "TrackBoostBought"). add... adds a signed delta,
    // floored at 0, and writes the key; a delta of 0 does nothing.
    int getRubyBought() const { return rubyBought_; }
    int getCoinBought() const { return coinBought_; }
    int getDiamondBought() const { return diamondBought_; }
    int getBoostBought() const { return boostBought_; }
    void addRubyBought(int delta);
    void addCoinBought(int delta);
    void addDiamondBought(int delta);
    void addBoostBought(int delta);

    // Flushes the settings store.
    void saveFile();

protected:
    User();

private:
    static void addBought(int& counter, const char* key, int delta);

    uint64_t id_ = 0;
    int level_ = 0;
    std::string platformPlayerID_;
    std::string platformPlayerIDIgnore_;
    int rubyBought_ = 0;
    int coinBought_ = 0;
    int diamondBought_ = 0;
    int boostBought_ = 0;
};
