/*
 * Holds what is known locally about a participant of a room and, for the client's own player,
 * passes changes on to the server. Property tables from the server enter through cacheProperties,
 * which fills the name, the inactive flag and the custom properties. A change made on a
 * MutablePlayer updates these fields first and then travels through sendProperties to the client's
 * opSetPropertiesOfPlayer, addressed by player number. The room and the client are plain pointers
 * that are not deleted here, so both must stay alive while the player uses them.
 */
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

Player::Player() : number_(-1), mpRoom_(nullptr), isInactive_(false) {}

Player::Player(int64_t number, const Hashtable& properties, const MutableRoom* room)
    : number_(number), mpRoom_(room), isInactive_(false) {
    // Named with its class because an override in a derived class is not reached while the base
    // part is still being constructed.
    Player::cacheProperties(properties);
}

// Delegating to the default constructor first gives the inactive flag a value, since assign does
// not touch it.
Player::Player(const Player& toCopy) : Player() { Player::assign(toCopy); }

Player::~Player() = default;

JString& Player::toString(JString& retStr, bool withTypes) const { return retStr += toString(withTypes, false); }

Player& Player::operator=(const Player& toCopy) { return assign(toCopy); }

JString Player::toString(bool withTypes, bool withCustomProperties) const {
    JString out;
    out += static_cast<long long>(number_);
    out += L"={";
    out += payloadToString(withTypes, withCustomProperties);
    return out += L"}";
}

bool Player::getIsMutable() const { return false; }

bool Player::getIsMasterClient() const { return mpRoom_ && number_ == mpRoom_->getMasterClientID(); }

Player& Player::assign(const Player& toCopy) {
    if (this == &toCopy) return *this;
    number_ = toCopy.number_;
    name_ = toCopy.name_;
    customProperties_ = toCopy.customProperties_;
    mpRoom_ = toCopy.mpRoom_;
    return *this;
}

void Player::setMutableRoomPointer(const MutableRoom* room) { mpRoom_ = room; }

void Player::setIsInactive(bool isInactive) { isInactive_ = isInactive; }

// A key missing from the table leaves its field as it was, so a partial update works: {254: true}
// changes the inactive flag and keeps the name and the custom properties.
void Player::cacheProperties(const Hashtable& properties) {
    if (const Common::Object* name = properties.getValue(Properties::Player::PLAYER_NAME))
        name_ = TypedValue<JString>(*name).value();
    if (const Common::Object* inactive = properties.getValue(Properties::Player::IS_INACTIVE))
        isInactive_ = TypedValue<bool>(*inactive).value();
    Internal::Utils::mergeIntoCustomProperties(customProperties_, Internal::Utils::stripToCustomProperties(properties));
}

// Number 3 with the name abc gives "num: 3 name: abc", which toString wraps as "3={num: 3 name:
// abc}".
JString Player::payloadToString(bool withTypes, bool withCustomProperties) const {
    JString out = L"num: ";
    out += static_cast<long long>(number_);
    out += L" name: ";
    out += name_;
    if (withCustomProperties && customProperties_.getSize() > 0) {
        out += L" props: ";
        customProperties_.toString(out, withTypes);
    }
    return out;
}

MutablePlayer::MutablePlayer(int64_t number, const Hashtable& properties, const MutableRoom* room,
                             ClientInterface* client)
    : Player(number, properties, room), mpClient_(client) {}

// The base copy constructor runs Player::assign, not the override below, so the client has to be
// copied here.
MutablePlayer::MutablePlayer(const MutablePlayer& toCopy) : Player(toCopy), mpClient_(toCopy.mpClient_) {}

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
    // The cast relies on getIsMutable being true only for MutablePlayer and classes derived from
    // it. Assigning from a plain Player keeps the present client.
    if (toCopy.getIsMutable()) mpClient_ = static_cast<const MutablePlayer&>(toCopy).mpClient_;
    return *this;
}

void MutablePlayer::setName(const JString& name) {
    if (name_ == name) return;
    name_ = name;
    Hashtable properties;
    properties.put(Properties::Player::PLAYER_NAME, name);
    sendProperties(properties);
}

void MutablePlayer::mergeCustomProperties(const Hashtable& customProperties) {
    // The merge collects in this table what has to be sent, so an update without effect causes no
    // request.
    Hashtable changes;
    if (Internal::Utils::mergeCustomProperties(customProperties_, customProperties, changes)) sendProperties(changes);
}

void MutablePlayer::addCustomProperties(const Hashtable& customProperties) {
    // A null value would delete in the merge, so such entries go first: with {"a": null, "b": 2}
    // only "b" is merged and an existing "a" survives.
    mergeCustomProperties(Internal::Utils::stripKeysWithNullValues(customProperties));
}

void MutablePlayer::sendProperties(const Hashtable& properties) const {
    // Without a client the change stays local.
    if (mpClient_) mpClient_->opSetPropertiesOfPlayer(number_, properties);
}

}  // namespace LoadBalancing
}  // namespace ExitGames
