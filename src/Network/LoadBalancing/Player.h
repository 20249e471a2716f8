#pragma once

#include <cstdint>

#include "ExitGames/Common.h"

namespace ExitGames {
namespace LoadBalancing {

class ClientInterface;
class MutableRoom;

namespace Internal {
class PlayerFactory;
class PlayerMutableRoomPointerSetter;
class PlayerPropertiesCacher;
}  // namespace Internal

// A participant of the joined room, as the server reports it.
class Player : public Common::Base {
public:
    // Number -1, no name, no properties, no room, active.
    Player();
    // Active; then caches the table.
    Player(int64_t number, const Common::Hashtable& properties, const MutableRoom* room);
    // Starts empty and active, then takes the other's number, name, properties and room.
    Player(const Player& toCopy);
    ~Player() override;

    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;
    virtual Player& operator=(const Player& toCopy);
    // "<number>={<payload>}"
    virtual Common::JString toString(bool withTypes, bool withCustomProperties) const;
    virtual bool getIsMutable() const;

    int64_t getNumber() const { return number_; }
    const Common::JString& getName() const { return name_; }
    const Common::Hashtable& getCustomProperties() const { return customProperties_; }
    bool getIsInactive() const { return isInactive_; }
    // True when the player is in a room and is that room's master client.
    bool getIsMasterClient() const;
    const MutableRoom* getRoom() const { return mpRoom_; }

    bool operator==(const Player& other) const { return number_ == other.number_; }
    bool operator!=(const Player& other) const { return !(*this == other); }

protected:
    // Copies number, name, custom properties and room; the inactive flag stays as it is.
    virtual Player& assign(const Player& toCopy);
    virtual void setMutableRoomPointer(const MutableRoom* room);
    virtual void setIsInactive(bool isInactive);
    // Key 255 sets the name, key 254 the inactive flag (a value of another kind reads as the
    // empty name or false); string keys merge into the custom properties, null values delete.
    virtual void cacheProperties(const Common::Hashtable& properties);
    virtual Common::JString payloadToString(bool withTypes, bool withCustomProperties) const;

    int64_t number_;
    Common::JString name_;
    Common::Hashtable customProperties_;
    const MutableRoom* mpRoom_;
    bool isInactive_;

    friend class MutableRoom;
    friend class Internal::PlayerFactory;
    friend class Internal::PlayerMutableRoomPointerSetter;
    friend class Internal::PlayerPropertiesCacher;
};

// The client's own player: renames itself and changes its custom properties on the server.
class MutablePlayer : public Player {
public:
    MutablePlayer(int64_t number, const Common::Hashtable& properties, const MutableRoom* room,
                  ClientInterface* client);
    MutablePlayer(const MutablePlayer& toCopy);
    ~MutablePlayer() override;

    Player& operator=(const Player& toCopy) override;
    MutablePlayer& operator=(const MutablePlayer& toCopy);
    bool getIsMutable() const override;

    // Stores a new name and sends {255: name} for this player's number; the current name sends
    // nothing.
    void setName(const Common::JString& name);
    // Merges the string-keyed entries (a null value deletes) and sends them when anything changed.
    void mergeCustomProperties(const Common::Hashtable& customProperties);
    // The same without the null-valued entries: never deletes.
    void addCustomProperties(const Common::Hashtable& customProperties);

    ClientInterface* getClient() const { return mpClient_; }

protected:
    Player& assign(const Player& toCopy) override;

private:
    void sendProperties(const Common::Hashtable& properties) const;

    ClientInterface* mpClient_;
};

}  // namespace LoadBalancing
}  // namespace ExitGames
