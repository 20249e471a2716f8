#include "Network/LoadBalancing/Room.h"

#include "Network/LoadBalancing/Codes.h"
#include "Network/LoadBalancing/Utils.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::Hashtable;
using Common::JString;
using Common::Object;
using Common::TypedValue;

Room::Room() : mPlayerCount(0), mMaxPlayers(0), mIsOpen(false), mLevel(0) {}

Room::Room(const JString& name, const Hashtable& properties) : Room() {
    mName = name;
    mIsOpen = true;
    Room::cacheProperties(properties);
}

Room::Room(const Room& toCopy) : Room() { Room::assign(toCopy); }

Room::~Room() = default;

JString& Room::toString(JString& retStr, bool withTypes) const { return retStr += toString(withTypes, false); }

Room& Room::operator=(const Room& toCopy) { return assign(toCopy); }

uint8_t Room::getPlayerCount() const { return mPlayerCount; }

JString Room::toString(bool withTypes, bool withCustomProperties) const {
    JString out = mName;
    out += L"={";
    out += payloadToString(withTypes, withCustomProperties);
    return out += L"}";
}

bool Room::getIsMutable() const { return false; }

Room& Room::assign(const Room& toCopy) {
    if (this == &toCopy) return *this;
    mName = toCopy.mName;
    mPlayerCount = toCopy.mPlayerCount;
    mMaxPlayers = toCopy.mMaxPlayers;
    mIsOpen = toCopy.mIsOpen;
    mLevel = toCopy.mLevel;
    mABTestInfo = toCopy.mABTestInfo;
    mCustomProperties = toCopy.mCustomProperties;
    return *this;
}

void Room::cacheProperties(const Hashtable& properties) {
    if (const Object* value = properties.getValue(Properties::Room::MAX_PLAYERS))
        mMaxPlayers = TypedValue<uint8_t>(*value).value();
    if (const Object* value = properties.getValue(Properties::Room::LEVEL))
        mLevel = TypedValue<uint8_t>(*value).value();
    if (const Object* value = properties.getValue(Properties::Room::AB_TEST_INFO))
        mABTestInfo = TypedValue<JString>(*value).value();
    if (const Object* value = properties.getValue(Properties::Room::IS_OPEN))
        mIsOpen = TypedValue<bool>(*value).value();
    if (const Object* value = properties.getValue(Properties::Room::PLAYER_COUNT))
        mPlayerCount = TypedValue<uint8_t>(*value).value();
    Internal::Utils::mergeIntoCustomProperties(mCustomProperties, Internal::Utils::stripToCustomProperties(properties));
}

JString Room::payloadToString(bool withTypes, bool withCustomProperties) const {
    JString out = mName;
    out += L" pl: ";
    out += static_cast<int>(getPlayerCount());
    out += L" max: ";
    out += static_cast<int>(mMaxPlayers);
    out += L" level: ";
    out += static_cast<int>(mLevel);
    out += L" open: ";
    out += mIsOpen ? L"true" : L"false";
    if (withCustomProperties && mCustomProperties.getSize() > 0) {
        out += L" props:";
        mCustomProperties.toString(out, withTypes);
    }
    return out;
}

}  // namespace LoadBalancing
}  // namespace ExitGames
