/*
 * Keeps the state and player list of a joined room and sends changes of its properties. A
 * single-property setter changes the local value first and then sends it through mpClient_;
 * without a client the change stays local. mpLocalPlayer_ ties the player methods together: the
 * paths that free players compare against it first, because that player belongs to the client.
 * masterClientId_ follows the lowest number in the list as players are added or removed one by
 * one.
 */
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
      mpClient_(client),
      isVisible_(true),
      masterClientId_(0),
      propsListedInLobby_(propsListedInLobby),
      localPlayerNumber_(-1),
      playerTtl_(playerTtl),
      emptyRoomTtl_(emptyRoomTtl),
      mpLocalPlayer_(nullptr) {
    // Has to come after the initializers: they set isVisible_ to true, and an IS_VISIBLE entry in
    // properties then overrides it. The qualified name makes plain that a call from a constructor
    // does not reach an override in a subclass.
    MutableRoom::cacheProperties(properties);
}

MutableRoom::MutableRoom(const MutableRoom& toCopy)
    : Room(toCopy),
      mpClient_(nullptr),
      isVisible_(true),
      masterClientId_(0),
      localPlayerNumber_(-1),
      playerTtl_(0),
      emptyRoomTtl_(0),
      mpLocalPlayer_(nullptr) {
    copyMutablePart(toCopy);
}

// In a destructor the virtual destroyPlayer resolves to this class, so an override in a subclass
// is not used here.
MutableRoom::~MutableRoom() { destroyAllPlayers(); }

Room& MutableRoom::operator=(const Room& toCopy) { return assign(toCopy); }

MutableRoom& MutableRoom::operator=(const MutableRoom& toCopy) {
    assign(toCopy);
    return *this;
}

uint8_t MutableRoom::getPlayerCount() const { return static_cast<uint8_t>(players_.getSize()); }

bool MutableRoom::getIsMutable() const { return true; }

JString MutableRoom::toString(bool withTypes, bool withCustomProperties, bool withPlayers) const {
    JString out = name_;
    out += L"={";
    out += payloadToString(withTypes, withCustomProperties, withPlayers);
    return out += L"}";
}

const Player* MutableRoom::getPlayerForNumber(int64_t playerNumber) const {
    for (const Player* player : players_)
        if (player->getNumber() == playerNumber) return player;
    return nullptr;
}

void MutableRoom::setMaxPlayers(uint8_t maxPlayers, bool webForward) {
    if (maxPlayers_ == maxPlayers) return;
    maxPlayers_ = maxPlayers;
    sendProperty(Properties::Room::MAX_PLAYERS, Common::toObject(maxPlayers), webForward);
}

void MutableRoom::setIsOpen(bool isOpen, bool webForward) {
    if (isOpen_ == isOpen) return;
    isOpen_ = isOpen;
    sendProperty(Properties::Room::IS_OPEN, Common::toObject(isOpen), webForward);
}

void MutableRoom::setIsVisible(bool isVisible, bool webForward) {
    if (isVisible_ == isVisible) return;
    isVisible_ = isVisible;
    sendProperty(Properties::Room::IS_VISIBLE, Common::toObject(isVisible), webForward);
}

void MutableRoom::setLevel(uint8_t level, bool webForward) {
    if (level_ == level) return;
    level_ = level;
    sendProperty(Properties::Room::LEVEL, Common::toObject(level), webForward);
}

void MutableRoom::setPropsListedInLobby(const JVector<JString>& propsListedInLobby, bool webForward) {
    if (propsListedInLobby_ == propsListedInLobby) return;
    propsListedInLobby_ = propsListedInLobby;
    sendProperty(Properties::Room::PROPS_LISTED_IN_LOBBY, TypedValue<JString*>(propsListedInLobby.stdVector()),
                 webForward);
}

void MutableRoom::setABTestInfo(const JString& abTestInfo) {
    abTestInfo_ = abTestInfo;
    sendProperty(Properties::Room::AB_TEST_INFO, Common::toObject(abTestInfo), false);
}

void MutableRoom::mergeCustomProperties(const Hashtable& customProperties, bool webForward) {
    Hashtable changes;
    // The merge stands first in the condition so that customProperties_ is updated even when there
    // is no client to send to.
    if (Internal::Utils::mergeCustomProperties(customProperties_, customProperties, changes) && mpClient_)
        mpClient_->opSetPropertiesOfRoom(changes, webForward);
}

void MutableRoom::addCustomProperties(const Hashtable& customProperties, bool webForward) {
    // {a: 1, b: null} is passed on as {a: 1}, so an existing b keeps its value.
    mergeCustomProperties(Internal::Utils::stripKeysWithNullValues(customProperties), webForward);
}

Room& MutableRoom::assign(const Room& toCopy) {
    // Without this test, assigning a room to itself would destroy its players before copying them.
    if (this == &toCopy) return *this;
    Room::assign(toCopy);
    // The cast relies on getIsMutable returning true only for MutableRoom objects. From a plain
    // Room only the base part is taken, and the player list stays as it is.
    if (toCopy.getIsMutable()) copyMutablePart(static_cast<const MutableRoom&>(toCopy));
    return *this;
}

// mpLocalPlayer_ is left null by removeAllPlayers and not taken from the source: the copy owns all
// its players, including its duplicate of the local one, and must free them.
void MutableRoom::copyMutablePart(const MutableRoom& toCopy) {
    removeAllPlayers();
    mpClient_ = toCopy.mpClient_;
    isVisible_ = toCopy.isVisible_;
    masterClientId_ = toCopy.masterClientId_;
    propsListedInLobby_ = toCopy.propsListedInLobby_;
    localPlayerNumber_ = toCopy.localPlayerNumber_;
    playerTtl_ = toCopy.playerTtl_;
    emptyRoomTtl_ = toCopy.emptyRoomTtl_;
    for (const Player* source : toCopy.players_) {
        Player* copy;
        // Copying a MutablePlayer as a plain Player would slice off its mutable part, so the kind
        // is checked first.
        if (source->getIsMutable())
            copy = new MutablePlayer(static_cast<const MutablePlayer&>(*source));
        else
            copy = new Player(*source);
        copy->setMutableRoomPointer(this);
        copy->setIsInactive(source->getIsInactive());
        players_.addElement(copy);
    }
}

void MutableRoom::cacheProperties(const Hashtable& properties) {
    // A missing key leaves isVisible_ as it was, so a partial table does not reset it.
    if (const Object* value = properties.getValue(Properties::Room::IS_VISIBLE))
        isVisible_ = TypedValue<bool>(*value).value();
    Room::cacheProperties(properties);
}

// createPlayer and destroyPlayer form a pair: a subclass that allocates players its own way has to
// override both.
Player* MutableRoom::createPlayer(int64_t number, const Hashtable& properties) const {
    return Internal::PlayerFactory::create(number, properties, this);
}

void MutableRoom::destroyPlayer(const Player* player) const { Internal::PlayerFactory::destroy(player); }

JString MutableRoom::payloadToString(bool withTypes, bool withCustomProperties, bool withPlayers) const {
    JString out = L"masterClient: ";
    out += static_cast<long long>(masterClientId_);
    out += L" ";
    out += Room::payloadToString(withTypes, false);
    out += L" visible: ";
    out += isVisible_ ? L"true" : L"false";
    if (!propsListedInLobby_.isEmpty()) {
        out += L" propsListedInLobby: ";
        propsListedInLobby_.toString(out, withTypes);
    }
    if (withCustomProperties && customProperties_.getSize() > 0) {
        out += L" props: ";
        customProperties_.toString(out, withTypes);
    }
    if (withPlayers && !players_.isEmpty()) {
        out += L" players: ";
        for (int i = 0; i < players_.getSize(); ++i) {
            if (i) out += L", ";
            out += players_[i]->toString(withTypes, withCustomProperties);
        }
    }
    return out;
}

void MutableRoom::addPlayer(Player* player) {
    // Duplicates are recognised by pointer, not by number. With master client 3, adding player 5
    // leaves the role alone and adding player 2 makes 2 the master client; 0 means there is none
    // yet.
    if (!player || players_.contains(player)) return;
    players_.addElement(player);
    if (masterClientId_ == 0 || player->getNumber() < masterClientId_) masterClientId_ = player->getNumber();
}

void MutableRoom::addLocalPlayer(Player* player) {
    if (!player) return;
    // A local player registered before belongs to the client, which may already have freed it.
    if (mpLocalPlayer_ && mpLocalPlayer_ != player && players_.removeElement(mpLocalPlayer_)) recomputeMasterClient();
    localPlayerNumber_ = player->getNumber();
    mpLocalPlayer_ = player;
    addPlayer(player);
}

void MutableRoom::addPlayer(int64_t number, const Hashtable& properties) {
    addPlayer(createPlayer(number, properties));
}

bool MutableRoom::removePlayer(int64_t number) {
    for (int i = 0; i < players_.getSize(); ++i) {
        Player* player = players_[i];
        if (player->getNumber() != number) continue;
        // The entry leaves the list before the player is freed, and recomputeMasterClient runs
        // last, so it never reads the freed player. If 2 is master client and leaves a list of 2,
        // 3 and 7, the role goes to 3.
        players_.removeElementAt(i);
        if (player == mpLocalPlayer_)
            mpLocalPlayer_ = nullptr;
        else
            destroyPlayer(player);
        if (number == masterClientId_) recomputeMasterClient();
        return true;
    }
    return false;
}

void MutableRoom::removeAllPlayers() {
    // The order matters: destroyAllPlayers needs mpLocalPlayer_ to spare the client's player, so
    // the pointer is cleared last.
    destroyAllPlayers();
    players_.removeAllElements();
    mpLocalPlayer_ = nullptr;
}

void MutableRoom::destroyAllPlayers() {
    JVector<Player*> kept;
    for (Player* player : players_) {
        if (player == mpLocalPlayer_)
            kept.addElement(player);
        else
            destroyPlayer(player);
    }
    players_ = kept;
}

// Takes over ownership of the passed players other than the local one. The argument must not be
// players_ itself, because that list is emptied before the new one is read. Null and repeated
// pointers are skipped.
void MutableRoom::setPlayers(const JVector<Player*>& players) {
    for (Player* player : players_)
        if (player != mpLocalPlayer_ && !players.contains(player)) destroyPlayer(player);
    if (mpLocalPlayer_ && !players.contains(mpLocalPlayer_)) mpLocalPlayer_ = nullptr;
    players_.removeAllElements();
    for (Player* player : players)
        if (player && !players_.contains(player)) players_.addElement(player);
}

void MutableRoom::sendProperty(uint8_t key, const Object& value, bool webForward) const {
    if (!mpClient_) return;
    Hashtable properties;
    properties.putObject(Common::toObject(key), value);
    mpClient_->opSetPropertiesOfRoom(properties, webForward);
}

void MutableRoom::recomputeMasterClient() {
    masterClientId_ = 0;
    for (const Player* player : players_)
        if (masterClientId_ == 0 || player->getNumber() < masterClientId_) masterClientId_ = player->getNumber();
}

}  // namespace LoadBalancing
}  // namespace ExitGames
