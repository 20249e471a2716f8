#pragma once

#include <cstdint>

#include "ExitGames/Common.h"

namespace ExitGames {
namespace LoadBalancing {

// What the joined room and the local player need of the room client that owns them: the two
// set-properties operations through which they send their changes. The room client implements
// it; rooms and players keep a non-owning pointer to it.
class ClientInterface {
public:
    virtual ~ClientInterface() = default;

    virtual bool opSetPropertiesOfPlayer(int64_t playerNr, const Common::Hashtable& properties) = 0;
    virtual bool opSetPropertiesOfRoom(const Common::Hashtable& properties, bool webForward = false) = 0;
};

}  // namespace LoadBalancing
}  // namespace ExitGames
