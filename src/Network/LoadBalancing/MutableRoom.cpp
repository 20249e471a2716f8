#include "Network/LoadBalancing/MutableRoom.h"

#include <algorithm>

#include "Network/LoadBalancing/ClientInterface.h"
#include "Network/LoadBalancing/Codes.h"
#include "Network/LoadBalancing/Factories.h"
#include "Network/LoadBalancing/Player.h"
#include "Network/LoadBalancing/Utils.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::Hashtable;
using Common::JString;
using Common::JVector;
using Common::Object;
using Common::TypedValue;

MutableRoom::MutableRoom(const JString& name, const Hashtable& properties, ClientInterface* client,
                         const JVector<JString>& propsListedInLobby, int playerTtl, int emptyRoomTtl)
    : Room(name, properties),
      mpClient(client),
      mIsVisible(true),
      mMasterClientID(0),
      mPropsListedInLobby(propsListedInLobby),
      mLocalPlayerNumber(-1),
      mPlayerTtl(playerTtl),
      mEmptyRoomTtl(emptyRoomTtl),
      mpLocalPlayer(nullptr) {
    MutableRoom::cacheProperties(properties);
}

MutableRoom::MutableRoom(const MutableRoom& toCopy)
    : Room(toCopy),
      mpClient(nullptr),
      mIsVisible(true),
      mMasterClientID(0),
      mLocalPlayerNumber(-1),
      mPlayerTtl(0),
      mEmptyRoomTtl(0),
      mpLocalPlayer(nullptr) {
    copyMutablePart(toCopy);
}

MutableRoom::~MutableRoom() { destroyAllPlayers(); }

Room& MutableRoom::operator=(const Room& toCopy) { return assign(toCopy); }

MutableRoom& MutableRoom::operator=(const MutableRoom& toCopy) {
    assign(toCopy);
    return *this;
}

uint8_t MutableRoom::getPlayerCount() const { return static_cast<uint8_t>(mPlayers.getSize()); }

bool MutableRoom::getIsMutable() const { return true; }

JString MutableRoom::toString(bool withTypes, bool withCustomProperties, bool withPlayers) const {
    JString out = mName;
    out += L"={";
    out += payloadToString(withTypes, withCustomProperties, withPlayers);
    return out += L"}";
}

const Player* MutableRoom::getPlayerForNumber(int64_t playerNumber) const {
    for (const Player* player : mPlayers)
        if (player->getNumber() == playerNumber) return player;
    return nullptr;
}

void MutableRoom::setMaxPlayers(uint8_t maxPlayers, bool webForward) {
    if (mMaxPlayers == maxPlayers) return;
    mMaxPlayers = maxPlayers;
    sendProperty(Properties::Room::MAX_PLAYERS, Common::toObject(maxPlayers), webForward);
}

void MutableRoom::setIsOpen(bool isOpen, bool webForward) {
    if (mIsOpen == isOpen) return;
    mIsOpen = isOpen;
    sendProperty(Properties::Room::IS_OPEN, Common::toObject(isOpen), webForward);
}

void MutableRoom::setIsVisible(bool isVisible, bool webForward) {
    if (mIsVisible == isVisible) return;
    mIsVisible = isVisible;
    sendProperty(Properties::Room::IS_VISIBLE, Common::toObject(isVisible), webForward);
}

void MutableRoom::setLevel(uint8_t level, bool webForward) {
    if (mLevel == level) return;
    mLevel = level;
    sendProperty(Properties::Room::LEVEL, Common::toObject(level), webForward);
}

void MutableRoom::setPropsListedInLobby(const JVector<JString>& propsListedInLobby, bool webForward) {
    if (mPropsListedInLobby == propsListedInLobby) return;
    mPropsListedInLobby = propsListedInLobby;
    sendProperty(Properties::Room::PROPS_LISTED_IN_LOBBY, TypedValue<JString*>(propsListedInLobby.stdVector()),
                 webForward);
}

void MutableRoom::setABTestInfo(const JString& abTestInfo) {
    mABTestInfo = abTestInfo;
    sendProperty(Properties::Room::AB_TEST_INFO, Common::toObject(abTestInfo), false);
}

void MutableRoom::mergeCustomProperties(const Hashtable& customProperties, bool webForward) {
    Hashtable changes;
    if (Internal::Utils::mergeCustomProperties(mCustomProperties, customProperties, changes) && mpClient)
        mpClient->opSetPropertiesOfRoom(changes, webForward);
}

void MutableRoom::addCustomProperties(const Hashtable& customProperties, bool webForward) {
    mergeCustomProperties(Internal::Utils::stripKeysWithNullValues(customProperties), webForward);
}

Room& MutableRoom::assign(const Room& toCopy) {
    if (this == &toCopy) return *this;
    Room::assign(toCopy);
    if (toCopy.getIsMutable()) copyMutablePart(static_cast<const MutableRoom&>(toCopy));
    return *this;
}

void MutableRoom::copyMutablePart(const MutableRoom& toCopy) {
    removeAllPlayers();
    mpClient = toCopy.mpClient;
    mIsVisible = toCopy.mIsVisible;
    mMasterClientID = toCopy.mMasterClientID;
    mPropsListedInLobby = toCopy.mPropsListedInLobby;
    mLocalPlayerNumber = toCopy.mLocalPlayerNumber;
    mPlayerTtl = toCopy.mPlayerTtl;
    mEmptyRoomTtl = toCopy.mEmptyRoomTtl;
    for (const Player* source : toCopy.mPlayers) {
        Player* copy;
        if (source->getIsMutable())
            copy = new MutablePlayer(static_cast<const MutablePlayer&>(*source));
        else
            copy = new Player(*source);
        copy->setMutableRoomPointer(this);
        copy->setIsInactive(source->getIsInactive());
        mPlayers.addElement(copy);
    }
}

void MutableRoom::cacheProperties(const Hashtable& properties) {
    if (const Object* value = properties.getValue(Properties::Room::IS_VISIBLE))
        mIsVisible = TypedValue<bool>(*value).value();
    Room::cacheProperties(properties);
}

Player* MutableRoom::createPlayer(int64_t number, const Hashtable& properties) const {
    return Internal::PlayerFactory::create(number, properties, this);
}

void MutableRoom::destroyPlayer(const Player* player) const { Internal::PlayerFactory::destroy(player); }

JString MutableRoom::payloadToString(bool withTypes, bool withCustomProperties, bool withPlayers) const {
    JString out = L"masterClient: ";
    out += static_cast<long long>(mMasterClientID);
    out += L" ";
    out += Room::payloadToString(withTypes, false);
    out += L" visible: ";
    out += mIsVisible ? L"true" : L"false";
    if (!mPropsListedInLobby.isEmpty()) {
        out += L" propsListedInLobby: ";
        mPropsListedInLobby.toString(out, withTypes);
    }
    if (withCustomProperties && mCustomProperties.getSize() > 0) {
        out += L" props: ";
        mCustomProperties.toString(out, withTypes);
    }
    if (withPlayers && !mPlayers.isEmpty()) {
        out += L" players: ";
        for (int i = 0; i < mPlayers.getSize(); ++i) {
            if (i) out += L", ";
            out += mPlayers[i]->toString(withTypes, withCustomProperties);
        }
    }
    return out;
}

void MutableRoom::addPlayer(Player* player) {
    if (!player || mPlayers.contains(player)) return;
    mPlayers.addElement(player);
    if (mMasterClientID == 0 || player->getNumber() < mMasterClientID) mMasterClientID = player->getNumber();
}

void MutableRoom::addLocalPlayer(Player* player) {
    if (!player) return;
    // A local player registered before belongs to the client, which may already have freed it.
    if (mpLocalPlayer && mpLocalPlayer != player && mPlayers.removeElement(mpLocalPlayer)) recomputeMasterClient();
    mLocalPlayerNumber = player->getNumber();
    mpLocalPlayer = player;
    addPlayer(player);
}

void MutableRoom::addPlayer(int64_t number, const Hashtable& properties) {
    addPlayer(createPlayer(number, properties));
}

bool MutableRoom::removePlayer(int64_t number) {
    for (int i = 0; i < mPlayers.getSize(); ++i) {
        Player* player = mPlayers[i];
        if (player->getNumber() != number) continue;
        mPlayers.removeElementAt(i);
        if (player == mpLocalPlayer)
            mpLocalPlayer = nullptr;
        else
            destroyPlayer(player);
        if (number == mMasterClientID) recomputeMasterClient();
        return true;
    }
    return false;
}

void MutableRoom::removeAllPlayers() {
    destroyAllPlayers();
    mPlayers.removeAllElements();
    mpLocalPlayer = nullptr;
}

void MutableRoom::destroyAllPlayers() {
    JVector<Player*> kept;
    for (Player* player : mPlayers) {
        if (player == mpLocalPlayer)
            kept.addElement(player);
        else
            destroyPlayer(player);
    }
    mPlayers = kept;
}

void MutableRoom::setPlayers(const JVector<Player*>& players) {
    for (Player* player : mPlayers)
        if (player != mpLocalPlayer && !players.contains(player)) destroyPlayer(player);
    if (mpLocalPlayer && !players.contains(mpLocalPlayer)) mpLocalPlayer = nullptr;
    mPlayers.removeAllElements();
    for (Player* player : players)
        if (player && !mPlayers.contains(player)) mPlayers.addElement(player);
}

void MutableRoom::sendProperty(uint8_t key, const Object& value, bool webForward) const {
    if (!mpClient) return;
    Hashtable properties;
    properties.putObject(Common::toObject(key), value);
    mpClient->opSetPropertiesOfRoom(properties, webForward);
}

void MutableRoom::recomputeMasterClient() {
    mMasterClientID = 0;
    for (const Player* player : mPlayers)
        if (mMasterClientID == 0 || player->getNumber() < mMasterClientID) mMasterClientID = player->getNumber();
}

}  // namespace LoadBalancing
}  // namespace ExitGames
