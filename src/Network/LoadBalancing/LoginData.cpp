/*
 * Stores the login data as strings and hands them to Peer::opAuthenticate when asked; the setters
 * send nothing, so a change takes effect with the next authenticate call.
 */
#include "Network/LoadBalancing/LoginData.h"

#include "Network/LoadBalancing/Peer.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::JString;

LoginData::LoginData(const JString& appID, const JString& appVersion) : appId_(appID), appVersion_(appVersion) {}

void LoginData::setClientLoginInfo(const JString& loginUser, const JString& loginPassword) {
    loginUser_ = loginUser;
    loginPassword_ = loginPassword;
}

void LoginData::setClientDeviceID(const JString& deviceID) { deviceId_ = deviceID; }

void LoginData::setApplicationInfo(const JString& appName, const JString& appVersion, const JString& osName) {
    appId_ = appName;
    appVersion_ = appVersion;
    appInfo_ = osName;
}

bool LoginData::authenticate(Peer& peer, const AuthenticationValues& authenticationValues, bool lobbyStats,
                             bool withLogin, const JString& regionCode) const {
    // Empty strings make opAuthenticate leave out the login user and password.
    const JString none;
    return peer.opAuthenticate(appId_, appVersion_, true, appInfo_, withLogin ? loginUser_ : none,
                               withLogin ? loginPassword_ : none, deviceId_, authenticationValues, lobbyStats,
                               regionCode);
}

JString LoginData::loginUserForAccount(int64_t accountID) {
    JString text;
    // Id 42 gives "42"; 0 stays empty, which makes opAuthenticate leave out the login user and
    // password.
    if (accountID != 0) text += static_cast<long long>(accountID);
    return text;
}

JString LoginData::deviceIDText(int32_t deviceID) {
    JString text;
    // Zero is written as "0", so the test for an empty device id in opAuthenticate does not drop
    // it.
    text += static_cast<int>(deviceID);
    return text;
}

}  // namespace LoadBalancing
}  // namespace ExitGames
