#pragma once

#include "engine/Object.h"

// The current player. Only what the data tables ask of the player is here so far, and it answers
// as for a player about whom nothing is stored yet (each answer is logged the first time it is
// given); the player's own model completes the class, including the keeping of the error log's
// "FileLog_LastCleanup" (FileLog::CleanupTimeStore).
class User : public engine::Object {
public:
    static User* getCurrentUser();

    // The player's level: 0, as with no "CurrLevel" stored.
    virtual int getLevel();
    // The player's count of a room's collectible: 0.
    virtual int getCollection(int room, short item);

protected:
    User() = default;
};
