#pragma once

#include <string>

#include "servers/Json.h"
#include "servers/Player.h"

namespace servers {

// The snapshot form of one player (internal to the store's file).
JsonPtr playerToJson(const Player& player);
// False with a reason when the element is not a player record (no id or pass code, wrong types
// of the essential members); optional members of another type fall back to their defaults.
bool playerFromJson(const json_t* element, Player& player, std::string* error);

}  // namespace servers
