#pragma once

#include <cstdint>

#include "ExitGames/Common.h"
#include "Network/LoadBalancing/Room.h"

namespace ExitGames {
namespace LoadBalancing {

class ClientInterface;
class Player;

namespace Internal {
class PlayerMovementInformant;
class PlayerPropertiesUpdateInformant;
}  // namespace Internal

// The room the client has joined: keeps the players in it and sends changes of its properties
// to the server through the client.
//
// Ownership: the room owns every player in its list except the local player, which belongs to
// the client and is only referenced. A copy of a room duplicates the players (the local player
// as a MutablePlayer copy, the others as plain copies), all owned by the copy and pointing at it,
// so the copy and the original never free each other's players.
class MutableRoom : public Room {
public:
    MutableRoom(const Common::JString& name, const Common::Hashtable& properties, ClientInterface* client,
                const Common::JVector<Common::JString>& propsListedInLobby = Common::JVector<Common::JString>(),
                int playerTtl = 0, int emptyRoomTtl = 0);
    MutableRoom(const MutableRoom& toCopy);
    ~MutableRoom() override;

    using Room::toString;
    Room& operator=(const Room& toCopy) override;
    MutableRoom& operator=(const MutableRoom& toCopy);
    // The size of the player list.
    uint8_t getPlayerCount() const override;
    bool getIsMutable() const override;
    // "<name>={<payload>}"
    virtual Common::JString toString(bool withTypes, bool withCustomProperties, bool withPlayers) const;

    const Common::JVector<Player*>& getPlayers() const { return players_; }
    // The first player with that number, or null.
    const Player* getPlayerForNumber(int64_t playerNumber) const;
    int64_t getMasterClientID() const { return masterClientId_; }
    bool getIsVisible() const { return isVisible_; }
    const Common::JVector<Common::JString>& getPropsListedInLobby() const { return propsListedInLobby_; }
    int getPlayerTtl() const { return playerTtl_; }
    int getEmptyRoomTtl() const { return emptyRoomTtl_; }
    // -1 until the local player entered.
    int64_t getLocalPlayerNumber() const { return localPlayerNumber_; }
    ClientInterface* getClient() const { return mpClient_; }

    // Each stores a changed value and sends it as a one-entry table; an unchanged value sends
    // nothing.
    void setMaxPlayers(uint8_t maxPlayers, bool webForward = false);
    void setIsOpen(bool isOpen, bool webForward = false);
    void setIsVisible(bool isVisible, bool webForward = false);
    void setLevel(uint8_t level, bool webForward = false);
    void setPropsListedInLobby(const Common::JVector<Common::JString>& propsListedInLobby, bool webForward = false);
    // Stores the tag and sends {247: tag} every time.
    void setABTestInfo(const Common::JString& abTestInfo);
    // Merges the string-keyed entries (a null value deletes) and sends them when anything changed.
    void mergeCustomProperties(const Common::Hashtable& customProperties, bool webForward = false);
    // The same without the null-valued entries: never deletes.
    void addCustomProperties(const Common::Hashtable& customProperties, bool webForward = false);

protected:
    Room& assign(const Room& toCopy) override;
    // Key 254 (visible) first, then the rules of Room.
    void cacheProperties(const Common::Hashtable& properties) override;
    virtual Player* createPlayer(int64_t number, const Common::Hashtable& properties) const;
    virtual void destroyPlayer(const Player* player) const;
    virtual Common::JString payloadToString(bool withTypes, bool withCustomProperties, bool withPlayers) const;
    using Room::payloadToString;

    // The player list, for the client's internal classes.
    // Appends the player (a pointer already in the list is not added again); the lowest number
    // becomes the master client.
    void addPlayer(Player* player);
    // Records the local player (not owned) and adds it.
    void addLocalPlayer(Player* player);
    // Adds a new plain player made by createPlayer.
    void addPlayer(int64_t number, const Common::Hashtable& properties);
    // Takes the first player of that number out of the list and destroys it (unless it is the
    // local player); a leaving master client passes the role to the lowest number left.
    bool removePlayer(int64_t number);
    // destroyAllPlayers, then empties the list.
    void removeAllPlayers();
    // Destroys every player except the local player; only the local player stays in the list.
    void destroyAllPlayers();
    // Replaces the list; players of the old list that are not in the new one are destroyed
    // (except the local player).
    void setPlayers(const Common::JVector<Player*>& players);
    Common::JVector<Player*>& getNonConstPlayers() { return players_; }

private:
    void copyMutablePart(const MutableRoom& toCopy);
    void sendProperty(uint8_t key, const Common::Object& value, bool webForward) const;
    void recomputeMasterClient();

    ClientInterface* mpClient_;
    bool isVisible_;
    Common::JVector<Player*> players_;
    int64_t masterClientId_;
    Common::JVector<Common::JString> propsListedInLobby_;
    int64_t localPlayerNumber_;
    int playerTtl_;
    int emptyRoomTtl_;
    // The client's player in the list, which this room never destroys; null when none.
    Player* mpLocalPlayer_;

    friend class Internal::PlayerMovementInformant;
    friend class Internal::PlayerPropertiesUpdateInformant;
};

}  // namespace LoadBalancing
}  // namespace ExitGames
