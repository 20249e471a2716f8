/*
 * Allocates rooms and players with new and frees them with delete, so each destroy is the
 * counterpart of the create beside it. The mutable pair works through virtual methods and passes
 * the client pointer on to the object, while the static Internal pair builds plain rooms and
 * players without one. The full class headers are included here because both new and delete need
 * the complete types, which Factories.h only forward-declares.
 */
#include "Network/LoadBalancing/Factories.h"

#include "Network/LoadBalancing/MutableRoom.h"
#include "Network/LoadBalancing/Player.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::Hashtable;
using Common::JString;
using Common::JVector;

MutableRoomFactory::~MutableRoomFactory() = default;

MutableRoom* MutableRoomFactory::create(const JString& name, const Hashtable& properties, ClientInterface* client,
                                        const JVector<JString>& propsListedInLobby, int playerTtl, int emptyRoomTtl) {
    return new MutableRoom(name, properties, client, propsListedInLobby, playerTtl, emptyRoomTtl);
}

// Plain delete matches the plain new in create, so a derived factory that allocates in another way
// must override both.
void MutableRoomFactory::destroy(const MutableRoom* room) { delete room; }

MutablePlayerFactory::~MutablePlayerFactory() = default;

MutablePlayer* MutablePlayerFactory::create(int64_t number, const Hashtable& properties, const MutableRoom* room,
                                            ClientInterface* client) {
    return new MutablePlayer(number, properties, room, client);
}

void MutablePlayerFactory::destroy(const MutablePlayer* player) { delete player; }

namespace Internal {

Room* RoomFactory::create(const JString& name, const Hashtable& properties) { return new Room(name, properties); }

void RoomFactory::destroy(const Room* room) { delete room; }

Player* PlayerFactory::create(int64_t number, const Hashtable& properties, const MutableRoom* room) {
    return new Player(number, properties, room);
}

void PlayerFactory::destroy(const Player* player) { delete player; }

}  // namespace Internal

}  // namespace LoadBalancing
}  // namespace ExitGames
