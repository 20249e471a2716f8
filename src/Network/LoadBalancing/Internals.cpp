/*
 * Passes changes to rooms and players on to their own methods, which do the storing. Players are
 * addressed by number, found by walking the room's player list. Entering, leaving and property
 * updates go through the room, and the changes to a single player end in PlayerPropertiesCacher.
 */
#include "Network/LoadBalancing/Internals.h"

#include "Network/LoadBalancing/MutableRoom.h"
#include "Network/LoadBalancing/Player.h"

namespace ExitGames {
namespace LoadBalancing {
namespace Internal {

using Common::Hashtable;

void RoomPropertiesCacher::cache(Room& room, const Hashtable& properties) { room.cacheProperties(properties); }

void PlayerMovementInformant::onEnterLocal(MutableRoom& room, Player& player) { room.addLocalPlayer(&player); }

void PlayerMovementInformant::onEnterRemote(MutableRoom& room, int64_t number, const Hashtable& properties) {
    for (Player* player : room.getNonConstPlayers()) {
        if (player->getNumber() != number) continue;
        PlayerPropertiesCacher::setIsInactive(*player, false);
        PlayerPropertiesCacher::cache(*player, properties);
        // Leaving here keeps a returning player from being added a second time: if number 3 is
        // already listed, its existing object is reused and addPlayer is not reached.
        return;
    }
    room.addPlayer(number, properties);
}

bool PlayerMovementInformant::onLeaveRemote(MutableRoom& room, int64_t number) { return room.removePlayer(number); }

// The number is ignored, since the whole list goes when the local player leaves, and the result is
// true even for an empty room.
bool PlayerMovementInformant::onLeaveLocal(MutableRoom& room, int64_t /*number*/) {
    room.removeAllPlayers();
    return true;
}

// An unknown number changes nothing and is not reported, unlike in setIsInactive.
void PlayerPropertiesUpdateInformant::onUpdate(MutableRoom& room, int64_t number, const Hashtable& properties) {
    for (Player* player : room.getNonConstPlayers())
        if (player->getNumber() == number) PlayerPropertiesCacher::cache(*player, properties);
}

bool PlayerPropertiesUpdateInformant::setIsInactive(MutableRoom& room, int64_t number, bool isInactive) {
    for (Player* player : room.getNonConstPlayers()) {
        if (player->getNumber() != number) continue;
        PlayerPropertiesCacher::setIsInactive(*player, isInactive);
        return true;
    }
    return false;
}

void PlayerPropertiesCacher::cache(Player& player, const Hashtable& properties) { player.cacheProperties(properties); }

void PlayerPropertiesCacher::setIsInactive(Player& player, bool isInactive) { player.setIsInactive(isInactive); }

void PlayerMutableRoomPointerSetter::setMutableRoomPointer(Player& player, const MutableRoom* room) {
    player.setMutableRoomPointer(room);
}

}  // namespace Internal
}  // namespace LoadBalancing
}  // namespace ExitGames
