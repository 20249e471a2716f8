#pragma once

#include <cstdint>

#include "ExitGames/Common.h"
#include "Network/LoadBalancing/AuthenticationValues.h"

namespace ExitGames {
namespace LoadBalancing {

class Peer;

// The login data the room client keeps for the whole process and presents in every
// authentication: the application's name (standing where the realtime application id was
// given), version and operating-system name, the login user and password, and the device id.
// Only the setters replace them; disconnects leave them alone. The connect id that the peer's
// connect call carries is not part of them.
class LoginData {
public:
    LoginData(const Common::JString& appID, const Common::JString& appVersion);

    void setClientLoginInfo(const Common::JString& loginUser, const Common::JString& loginPassword);
    void setClientDeviceID(const Common::JString& deviceID);
    // The application id becomes the name, the version the version, the application information
    // the operating-system name.
    void setApplicationInfo(const Common::JString& appName, const Common::JString& appVersion,
                            const Common::JString& osName);

    const Common::JString& getAppID() const { return appId_; }
    const Common::JString& getAppVersion() const { return appVersion_; }
    const Common::JString& getAppInfo() const { return appInfo_; }
    const Common::JString& getLoginUser() const { return loginUser_; }
    const Common::JString& getLoginPassword() const { return loginPassword_; }
    const Common::JString& getDeviceID() const { return deviceId_; }

    // Sends authenticate (230), always encrypted, with these data and the given values; withLogin
    // decides whether the login user and password go along (the steps on the name server carry
    // none).
    bool authenticate(Peer& peer, const AuthenticationValues& authenticationValues, bool lobbyStats, bool withLogin,
                      const Common::JString& regionCode) const;

    // The login user of an account: its id in decimal, or empty for a logged-out player (id 0).
    static Common::JString loginUserForAccount(int64_t accountID);
    // The device id of the settings store in decimal ("0" after a log-out).
    static Common::JString deviceIDText(int32_t deviceID);

private:
    Common::JString appId_;
    Common::JString appVersion_;
    Common::JString appInfo_;
    Common::JString loginUser_;
    Common::JString loginPassword_;
    Common::JString deviceId_;
};

}  // namespace LoadBalancing
}  // namespace ExitGames
