#pragma once

#include <cstdint>

#include "ExitGames/Common.h"

namespace ExitGames {
namespace LoadBalancing {

class MutableRoom;
class Player;
class Room;

// The client's internal access to rooms and players: it fills them from responses and events
// through these classes only.
namespace Internal {

class RoomPropertiesCacher {
public:
    static void cache(Room& room, const Common::Hashtable& properties);
};

class PlayerMovementInformant {
public:
    // The client's own player entered (the room references it and never frees it).
    static void onEnterLocal(MutableRoom& room, Player& player);
    // Adds a new player; a player of that number already in the room is marked active again and
    // takes the properties instead.
    static void onEnterRemote(MutableRoom& room, int64_t number, const Common::Hashtable& properties);
    // False when no player of that number is in the room.
    static bool onLeaveRemote(MutableRoom& room, int64_t number);
    // Empties the player list.
    static bool onLeaveLocal(MutableRoom& room, int64_t number);
};

class PlayerPropertiesUpdateInformant {
public:
    // Caches the properties into every player of that number.
    static void onUpdate(MutableRoom& room, int64_t number, const Common::Hashtable& properties);
    // Sets the inactive flag of the first player of that number; false when there is none.
    static bool setIsInactive(MutableRoom& room, int64_t number, bool isInactive);
};

class PlayerPropertiesCacher {
public:
    static void cache(Player& player, const Common::Hashtable& properties);
    static void setIsInactive(Player& player, bool isInactive);
};

class PlayerMutableRoomPointerSetter {
public:
    static void setMutableRoomPointer(Player& player, const MutableRoom* room);
};

}  // namespace Internal

}  // namespace LoadBalancing
}  // namespace ExitGames
