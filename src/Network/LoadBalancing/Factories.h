#pragma once

#include <cstdint>

#include "ExitGames/Common.h"

namespace ExitGames {
namespace LoadBalancing {

class ClientInterface;
class MutablePlayer;
class MutableRoom;
class Player;
class Room;

// Makes the joined room. The client reaches it through a virtual operation of its own, so a
// game can hand it a factory of a derived room; the factory itself keeps no state.
class MutableRoomFactory {
public:
    virtual ~MutableRoomFactory();

    virtual MutableRoom* create(const Common::JString& name, const Common::Hashtable& properties,
                                ClientInterface* client, const Common::JVector<Common::JString>& propsListedInLobby,
                                int playerTtl, int emptyRoomTtl);
    // Null is ignored.
    virtual void destroy(const MutableRoom* room);
};

// Makes the client's own player.
class MutablePlayerFactory {
public:
    virtual ~MutablePlayerFactory();

    virtual MutablePlayer* create(int64_t number, const Common::Hashtable& properties, const MutableRoom* room,
                                  ClientInterface* client);
    // Null is ignored.
    virtual void destroy(const MutablePlayer* player);
};

namespace Internal {

// Plain rooms of the lobby's room list.
class RoomFactory {
public:
    static Room* create(const Common::JString& name, const Common::Hashtable& properties);
    static void destroy(const Room* room);
};

// Plain players of the joined room (the room's createPlayer and destroyPlayer).
class PlayerFactory {
public:
    static Player* create(int64_t number, const Common::Hashtable& properties, const MutableRoom* room);
    static void destroy(const Player* player);
};

}  // namespace Internal

}  // namespace LoadBalancing
}  // namespace ExitGames
