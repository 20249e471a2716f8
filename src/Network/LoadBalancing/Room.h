#pragma once

#include <cstdint>

#include "ExitGames/Common.h"

namespace ExitGames {
namespace LoadBalancing {

namespace Internal {
class RoomFactory;
class RoomPropertiesCacher;
}  // namespace Internal

// A room as the server reports it (an entry of the lobby's room list).
class Room : public Common::Base {
public:
    // Empty name, counts and level 0, closed, no tag, no properties.
    Room();
    // Open, the rest as the default; then caches the table.
    Room(const Common::JString& name, const Common::Hashtable& properties);
    Room(const Room& toCopy);
    ~Room() override;

    // Appends toString(withTypes, false).
    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;
    virtual Room& operator=(const Room& toCopy);
    virtual uint8_t getPlayerCount() const;
    // "<name>={<payload>}"
    virtual Common::JString toString(bool withTypes, bool withCustomProperties) const;
    virtual bool getIsMutable() const;

    const Common::JString& getName() const { return name_; }
    uint8_t getMaxPlayers() const { return maxPlayers_; }
    bool getIsOpen() const { return isOpen_; }
    uint8_t getLevel() const { return level_; }
    Common::JString getABTestInfo() const { return abTestInfo_; }
    const Common::Hashtable& getCustomProperties() const { return customProperties_; }

    bool operator==(const Room& other) const { return name_ == other.name_; }
    bool operator!=(const Room& other) const { return !(*this == other); }

protected:
    virtual Room& assign(const Room& toCopy);
    // Takes keys 255, 249, 247, 253 and 252 when present (a value of another kind, or an array,
    // reads as 0, false or ""); merges the string-keyed entries into the custom properties, where
    // a null value deletes the property.
    virtual void cacheProperties(const Common::Hashtable& properties);
    virtual Common::JString payloadToString(bool withTypes, bool withCustomProperties) const;

    Common::JString name_;
    uint8_t playerCount_;
    uint8_t maxPlayers_;
    bool isOpen_;
    uint8_t level_;
    Common::JString abTestInfo_;
    Common::Hashtable customProperties_;

    friend class Internal::RoomFactory;
    friend class Internal::RoomPropertiesCacher;
};

}  // namespace LoadBalancing
}  // namespace ExitGames
