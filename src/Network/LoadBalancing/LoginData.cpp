#include "Network/LoadBalancing/LoginData.h"

#include "Network/LoadBalancing/Peer.h"

namespace ExitGames {
namespace LoadBalancing {

using Common::JString;

LoginData::LoginData(const JString& appID, const JString& appVersion) : mAppID(appID), mAppVersion(appVersion) {}

void LoginData::setClientLoginInfo(const JString& loginUser, const JString& loginPassword) {
    mLoginUser = loginUser;
    mLoginPassword = loginPassword;
}

void LoginData::setClientDeviceID(const JString& deviceID) { mDeviceID = deviceID; }

void LoginData::setApplicationInfo(const JString& appName, const JString& appVersion, const JString& osName) {
    mAppID = appName;
    mAppVersion = appVersion;
    mAppInfo = osName;
}

bool LoginData::authenticate(Peer& peer, const AuthenticationValues& authenticationValues, bool lobbyStats,
                             bool withLogin, const JString& regionCode) const {
    const JString none;
    return peer.opAuthenticate(mAppID, mAppVersion, true, mAppInfo, withLogin ? mLoginUser : none,
                               withLogin ? mLoginPassword : none, mDeviceID, authenticationValues, lobbyStats,
                               regionCode);
}

JString LoginData::loginUserForAccount(int64_t accountID) {
    JString text;
    if (accountID != 0) text += static_cast<long long>(accountID);
    return text;
}

JString LoginData::deviceIDText(int32_t deviceID) {
    JString text;
    text += static_cast<int>(deviceID);
    return text;
}

}  // namespace LoadBalancing
}  // namespace ExitGames
