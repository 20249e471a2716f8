#pragma once

#include <cstdint>
#include <string>

#include "servers/Json.h"
#include "servers/Player.h"

namespace servers::backend {

// "gamedata" as the web replies carry it; "spin_interval" is counted from now (wall seconds).
JsonPtr gameDataJson(const GameData& game, int64_t now);
// The challenge object of the "dailychallenge" key and the daily-challenge replies.
JsonPtr challengeJson(const DailyChallenge& challenge);
// "id", "pass", "displayname", "device", "datecreated" of the login replies.
void addAccountKeys(json_t* response, const Account& account);
// The synchronisation keys, each only when the player has a value for it; "gamedata" always.
void addSyncKeys(json_t* response, const Player& player, int64_t now);
// "%Y-%m-%d %H:%M:%S" in UTC.
std::string formatDate(int64_t seconds);

}  // namespace servers::backend
