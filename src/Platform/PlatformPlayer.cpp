/*
 * Fills a player record once, at creation; with no setters, a changed sign-in state needs a new
 * record.
 */
#include "Platform/PlatformPlayer.h"

#include "App/Create.h"

PlatformPlayer* PlatformPlayer::create(const std::string& playerID, const std::string& playerName, bool signedIn) {
    auto* player = created(new PlatformPlayer());
    player->playerID_ = playerID;
    player->playerName_ = playerName;
    player->signedIn_ = signedIn;
    return player;
}
