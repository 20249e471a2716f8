#include "Network/LoadBalancing/Player.h"

#include "Network/LoadBalancing/ClientInterface.h"
#include "Network/LoadBalancing/Codes.h"
#include "Network/LoadBalancing/MutableRoom.h"
#include "Network/LoadBalancing/Utils.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::Hashtable;
using Common::JString;
using Common::TypedValue;

Player::Player() : mNumber(-1), mpRoom(nullptr), mIsInactive(false) {}

Player::Player(int64_t number, const Hashtable& properties, const MutableRoom* room)
    : mNumber(number), mpRoom(room), mIsInactive(false) {
    Player::cacheProperties(properties);
}

Player::Player(const Player& toCopy) : Player() { Player::assign(toCopy); }

Player::~Player() = default;

JString& Player::toString(JString& retStr, bool withTypes) const { return retStr += toString(withTypes, false); }

Player& Player::operator=(const Player& toCopy) { return assign(toCopy); }

JString Player::toString(bool withTypes, bool withCustomProperties) const {
    JString out;
    out += static_cast<long long>(mNumber);
    out += L"={";
    out += payloadToString(withTypes, withCustomProperties);
    return out += L"}";
}

bool Player::getIsMutable() const { return false; }

bool Player::getIsMasterClient() const { return mpRoom && mNumber == mpRoom->getMasterClientID(); }

Player& Player::assign(const Player& toCopy) {
    if (this == &toCopy) return *this;
    mNumber = toCopy.mNumber;
    mName = toCopy.mName;
    mCustomProperties = toCopy.mCustomProperties;
    mpRoom = toCopy.mpRoom;
    return *this;
}

void Player::setMutableRoomPointer(const MutableRoom* room) { mpRoom = room; }

void Player::setIsInactive(bool isInactive) { mIsInactive = isInactive; }

void Player::cacheProperties(const Hashtable& properties) {
    if (const Common::Object* name = properties.getValue(Properties::Player::PLAYER_NAME))
        mName = TypedValue<JString>(*name).value();
    if (const Common::Object* inactive = properties.getValue(Properties::Player::IS_INACTIVE))
        mIsInactive = TypedValue<bool>(*inactive).value();
    Internal::Utils::mergeIntoCustomProperties(mCustomProperties, Internal::Utils::stripToCustomProperties(properties));
}

JString Player::payloadToString(bool withTypes, bool withCustomProperties) const {
    JString out = L"num: ";
    out += static_cast<long long>(mNumber);
    out += L" name: ";
    out += mName;
    if (withCustomProperties && mCustomProperties.getSize() > 0) {
        out += L" props: ";
        mCustomProperties.toString(out, withTypes);
    }
    return out;
}

MutablePlayer::MutablePlayer(int64_t number, const Hashtable& properties, const MutableRoom* room,
                             ClientInterface* client)
    : Player(number, properties, room), mpClient(client) {}

MutablePlayer::MutablePlayer(const MutablePlayer& toCopy) : Player(toCopy), mpClient(toCopy.mpClient) {}

MutablePlayer::~MutablePlayer() = default;

Player& MutablePlayer::operator=(const Player& toCopy) { return assign(toCopy); }

MutablePlayer& MutablePlayer::operator=(const MutablePlayer& toCopy) {
    assign(toCopy);
    return *this;
}

bool MutablePlayer::getIsMutable() const { return true; }

Player& MutablePlayer::assign(const Player& toCopy) {
    if (this == &toCopy) return *this;
    Player::assign(toCopy);
    if (toCopy.getIsMutable()) mpClient = static_cast<const MutablePlayer&>(toCopy).mpClient;
    return *this;
}

void MutablePlayer::setName(const JString& name) {
    if (mName == name) return;
    mName = name;
    Hashtable properties;
    properties.put(Properties::Player::PLAYER_NAME, name);
    sendProperties(properties);
}

void MutablePlayer::mergeCustomProperties(const Hashtable& customProperties) {
    Hashtable changes;
    if (Internal::Utils::mergeCustomProperties(mCustomProperties, customProperties, changes)) sendProperties(changes);
}

void MutablePlayer::addCustomProperties(const Hashtable& customProperties) {
    mergeCustomProperties(Internal::Utils::stripKeysWithNullValues(customProperties));
}

void MutablePlayer::sendProperties(const Hashtable& properties) const {
    if (mpClient) mpClient->opSetPropertiesOfPlayer(mNumber, properties);
}

}  // namespace LoadBalancing
}  // namespace ExitGames
