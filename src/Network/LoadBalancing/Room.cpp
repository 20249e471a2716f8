/*
 * Holds a room's name, counts, flags and custom properties as reported by the server. Construction
 * and later updates both go through cacheProperties, which reads the well-known keys into fields
 * and merges the string-keyed rest into the custom properties. The text form is built in two
 * steps, with toString wrapping what payloadToString delivers, so a derived class can change the
 * payload alone.
 */
#include "Network/LoadBalancing/Room.h"

#include "Network/LoadBalancing/Codes.h"
#include "Network/LoadBalancing/Utils.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::Hashtable;
using Common::JString;
using Common::Object;
using Common::TypedValue;

Room::Room() : playerCount_(0), maxPlayers_(0), isOpen_(false), level_(0) {}

Room::Room(const JString& name, const Hashtable& properties) : Room() {
    name_ = name;
    // Has to come before the caching: a table with the open flag then decides, and a table without
    // it leaves the room open.
    isOpen_ = true;
    Room::cacheProperties(properties);
}

// Runs the default constructor first so that the plain number and flag fields hold values before
// assign overwrites them.
Room::Room(const Room& toCopy) : Room() { Room::assign(toCopy); }

Room::~Room() = default;

JString& Room::toString(JString& retStr, bool withTypes) const { return retStr += toString(withTypes, false); }

Room& Room::operator=(const Room& toCopy) { return assign(toCopy); }

uint8_t Room::getPlayerCount() const { return playerCount_; }

JString Room::toString(bool withTypes, bool withCustomProperties) const {
    JString out = name_;
    out += L"={";
    out += payloadToString(withTypes, withCustomProperties);
    return out += L"}";
}

bool Room::getIsMutable() const { return false; }

Room& Room::assign(const Room& toCopy) {
    if (this == &toCopy) return *this;
    name_ = toCopy.name_;
    playerCount_ = toCopy.playerCount_;
    maxPlayers_ = toCopy.maxPlayers_;
    isOpen_ = toCopy.isOpen_;
    level_ = toCopy.level_;
    abTestInfo_ = toCopy.abTestInfo_;
    customProperties_ = toCopy.customProperties_;
    return *this;
}

// Each field changes only when its key is present, so a table holding just a new player count
// leaves the capacity, level, tag and open flag untouched.
void Room::cacheProperties(const Hashtable& properties) {
    if (const Object* value = properties.getValue(Properties::Room::MAX_PLAYERS))
        maxPlayers_ = TypedValue<uint8_t>(*value).value();
    if (const Object* value = properties.getValue(Properties::Room::LEVEL))
        level_ = TypedValue<uint8_t>(*value).value();
    if (const Object* value = properties.getValue(Properties::Room::AB_TEST_INFO))
        abTestInfo_ = TypedValue<JString>(*value).value();
    if (const Object* value = properties.getValue(Properties::Room::IS_OPEN))
        isOpen_ = TypedValue<bool>(*value).value();
    if (const Object* value = properties.getValue(Properties::Room::PLAYER_COUNT))
        playerCount_ = TypedValue<uint8_t>(*value).value();
    Internal::Utils::mergeIntoCustomProperties(customProperties_, Internal::Utils::stripToCustomProperties(properties));
}

JString Room::payloadToString(bool withTypes, bool withCustomProperties) const {
    // The name appears in the payload as well as in front of it: a room r with 2 of 4 players at
    // level 1 reads "r={r pl: 2 max: 4 level: 1 open: true}".
    JString out = name_;
    out += L" pl: ";
    // Asks the virtual getter instead of the field, so a class that counts its players differently
    // shows its own number.
    out += static_cast<int>(getPlayerCount());
    out += L" max: ";
    out += static_cast<int>(maxPlayers_);
    out += L" level: ";
    out += static_cast<int>(level_);
    out += L" open: ";
    out += isOpen_ ? L"true" : L"false";
    if (withCustomProperties && customProperties_.getSize() > 0) {
        out += L" props:";
        customProperties_.toString(out, withTypes);
    }
    return out;
}

}  // namespace LoadBalancing
}  // namespace ExitGames
