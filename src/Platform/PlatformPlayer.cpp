#include "Platform/PlatformPlayer.h"

PlatformPlayer* PlatformPlayer::create(const std::string& playerID, const std::string& playerName, bool signedIn) {
    auto* player = new PlatformPlayer();
    player->playerID_ = playerID;
    player->playerName_ = playerName;
    player->signedIn_ = signedIn;
    player->autorelease();
    return player;
}
