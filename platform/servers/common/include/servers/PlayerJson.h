#pragma once

#include <cstdint>
#include <vector>

#include "servers/Json.h"
#include "servers/Player.h"

namespace servers {

// The JSON forms of a player's parts as the game reads them, shared by the web replies and the
// player store's snapshot.

// "gamedata": integers in the game's order, the three flags as 0/1, "boost" as 8 integers and
// "spin_interval" as the seconds from now to the next free spin.
JsonPtr gameDataJson(const GameData& game, int64_t now);
// Overwrites the members whose keys hold integers ("boost" element by element); "spin_interval"
// is not read.
void readGameData(const json_t* object, GameData& game);

// The challenge object: "endtime", "claimed", "completed", "rewards" {type: amount},
// "tasks" [{"id", "target", "count"}].
JsonPtr challengeJson(const DailyChallenge& challenge);
DailyChallenge readChallenge(const json_t* object);

// "superbonus": {"showpromo", "endtime", "claimtime", "diamond"}.
JsonPtr superBonusJson(const SuperBonus& bonus);
SuperBonus readSuperBonus(const json_t* object);

// "abtests": [{"id", "group", "cd_idx", "cd_value", "gameconfig", "roomconfig", "testroom"}].
JsonPtr abTestsJson(const std::vector<ABTestEntry>& tests);
std::vector<ABTestEntry> readABTests(const json_t* list);

}  // namespace servers
