#pragma once

#include "ExitGames/Common.h"

namespace ExitGames {
namespace LoadBalancing {

// One answer of a find-friends request.
class FriendInfo : public Common::Base {
public:
    FriendInfo(const Common::JString& name = Common::JString(), bool online = false,
               const Common::JString& room = Common::JString());
    ~FriendInfo() override = default;

    Common::JString getName() const { return name_; }
    bool getIsOnline() const { return online_; }
    Common::JString getRoom() const { return room_; }
    bool getIsInRoom() const { return !room_.isEmpty(); }

    // "{<name> on, in room <room>}", "{<name> on, not in a room}" or "{<name> off}".
    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;

private:
    Common::JString name_;
    bool online_;
    Common::JString room_;
};

}  // namespace LoadBalancing
}  // namespace ExitGames
