#pragma once

#include <cstdint>
#include <string>

#include "servers/Json.h"
#include "servers/Player.h"
#include "servers/PlayerJson.h"

namespace servers::backend {

// "id", "pass", "displayname", "device", "datecreated" of the login replies.
void addAccountKeys(json_t* response, const Account& account);
// The synchronisation keys, each only when the player has a value for it; "gamedata" always.
void addSyncKeys(json_t* response, const Player& player, int64_t now);
// "%Y-%m-%d %H:%M:%S" in UTC.
std::string formatDate(int64_t seconds);

}  // namespace servers::backend
