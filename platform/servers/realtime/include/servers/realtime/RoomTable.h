#pragma once

#include <string>
#include <vector>

#include "servers/realtime/BingoRounds.h"

namespace servers::rt {

// The room table both servers play by: the room configuration the web backend serves
// ("RoomData.xml") and the level table ("LevelData.xml"), so that the rounds charge, pace and pay
// what the game shows for the same room.
struct RoomTable {
    std::vector<RoundRoom> rooms;   // by the document's order; the room id is the level
    std::vector<int> cardLimits;    // cards a player may buy at level 1, 2, ...
    std::vector<LevelStep> levels;  // the experience and rewards of level 1, 2, ...
};

// Reads the two documents' texts. A room without a usable id (1 to 255) is skipped; a missing
// value keeps the round's default. False with a message when a document is not readable XML or
// holds no room at all.
bool parseRoomTable(const std::string& roomData, const std::string& levelData, RoomTable& table, std::string* error);
// The same from "RoomData.xml" and "LevelData.xml" in a folder (the backend's fixtures folder).
bool loadRoomTable(const std::string& folder, RoomTable& table, std::string* error);
// Round settings that play by the table (the other settings as given).
void applyRoomTable(const RoomTable& table, RoundSettings& settings);

}  // namespace servers::rt
