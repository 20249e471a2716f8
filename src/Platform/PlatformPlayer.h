#pragma once

#include <string>

#include "engine/Object.h"

// The player signed in on the platform (a Google account), broadcast with
// "BingoNotification_PlatformPlayerLogin".
class PlatformPlayer : public engine::Object {
public:
    // An autoreleased player.
    static PlatformPlayer* create(const std::string& playerID, const std::string& playerName, bool signedIn);

    // The account's e-mail address.
    const std::string& getPlayerID() const { return playerID_; }
    // Empty for the players the sign-in bridge makes.
    const std::string& getPlayerName() const { return playerName_; }
    bool isSignedIn() const { return signedIn_; }

private:
    PlatformPlayer() = default;

    std::string playerID_;
    std::string playerName_;
    bool signedIn_ = false;
};
