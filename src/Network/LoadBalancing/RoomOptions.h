/*
 * Carries the settings of a room from the game's network logic to the room client as a plain value
 * object. The constructor takes most of them at once, while the setters change a single one and
 * return a RoomOptions reference, which allows chained calls. Strings, vectors and tables are held
 * by value and handed out by const reference, so a caller that needs them beyond the object's life
 * must copy them.
 */
#pragma once

#include <cstdint>

#include "ExitGames/Common.h"
#include "Network/LoadBalancing/Codes.h"

namespace ExitGames {
namespace LoadBalancing {

// The options with which the client creates or joins a room. The game level starts at 1 and the
// A/B-test tag empty, whatever the constructor is given; only their setters change them.
class RoomOptions : public Common::Base {
public:
    // All parameters have defaults, so without explicit a lone bool would convert silently:
    // passing true where a RoomOptions is expected does not compile.
    explicit RoomOptions(
        bool isVisible = true, bool isOpen = true, uint8_t maxPlayers = 0,
        const Common::Hashtable& customRoomProperties = Common::Hashtable(),
        const Common::JVector<Common::JString>& propsListedInLobby = Common::JVector<Common::JString>(),
        const Common::JString& lobbyName = Common::JString(), uint8_t lobbyType = LobbyType::DEFAULT, int playerTtl = 0,
        int emptyRoomTtl = 0);
    ~RoomOptions() override = default;
    RoomOptions(const RoomOptions&) = default;
    // Copying goes field by field. No raw pointer is held, so the defaulted copy operations and
    // destructor are enough.
    RoomOptions& operator=(const RoomOptions&) = default;

    bool getIsVisible() const { return isVisible_; }
    RoomOptions& setIsVisible(bool isVisible);
    bool getIsOpen() const { return isOpen_; }
    RoomOptions& setIsOpen(bool isOpen);
    uint8_t getMaxPlayers() const { return maxPlayers_; }
    RoomOptions& setMaxPlayers(uint8_t maxPlayers);
    // Held in 8 bits, so a level lies between 0 and 255.
    uint8_t getGameLevel() const { return gameLevel_; }
    RoomOptions& setGameLevel(uint8_t gameLevel);
    const Common::Hashtable& getCustomRoomProperties() const { return customRoomProperties_; }
    RoomOptions& setCustomRoomProperties(const Common::Hashtable& customRoomProperties);
    const Common::JVector<Common::JString>& getPropsListedInLobby() const { return propsListedInLobby_; }
    RoomOptions& setPropsListedInLobby(const Common::JVector<Common::JString>& propsListedInLobby);
    const Common::JString& getLobbyName() const { return lobbyName_; }
    RoomOptions& setLobbyName(const Common::JString& lobbyName);
    const Common::JString& getABTestInfo() const { return abTestInfo_; }
    RoomOptions& setABTestInfo(const Common::JString& abTestInfo);
    uint8_t getLobbyType() const { return lobbyType_; }
    RoomOptions& setLobbyType(uint8_t lobbyType);
    int getPlayerTtl() const { return playerTtl_; }
    RoomOptions& setPlayerTtl(int playerTtl);
    int getEmptyRoomTtl() const { return emptyRoomTtl_; }
    RoomOptions& setEmptyRoomTtl(int emptyRoomTtl);

    // The fields as name=value pairs in braces; the level and the A/B-test tag are not shown.
    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;

private:
    // The bool and number fields have no initialiser here, so a constructor must set each of them,
    // or reading it is undefined.
    bool isVisible_;
    bool isOpen_;
    uint8_t maxPlayers_;
    uint8_t gameLevel_;
    Common::Hashtable customRoomProperties_;
    Common::JVector<Common::JString> propsListedInLobby_;
    Common::JString lobbyName_;
    Common::JString abTestInfo_;
    uint8_t lobbyType_;
    int playerTtl_;
    int emptyRoomTtl_;
};

}  // namespace LoadBalancing
}  // namespace ExitGames
