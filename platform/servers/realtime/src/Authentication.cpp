#include "RealtimeService.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "servers/Crypto.h"

#include "Parameters.h"
#include "foundation/Clock.h"

namespace servers::rt {

namespace {

bool isDecimal(const std::string& value) {
    if (value.empty() || value.size() > 11) return false;
    std::size_t start = value[0] == '-' ? 1 : 0;
    if (start == value.size()) return false;
    return std::all_of(value.begin() + static_cast<std::ptrdiff_t>(start), value.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool listed(const std::vector<std::string>& accepted, const std::string& value) {
    return accepted.empty() || std::find(accepted.begin(), accepted.end(), value) != accepted.end();
}

}  // namespace

// ------------------------------------------------------------------------------ authentication

bool RealtimeService::checkLogin(const ParameterTable& parameters, bool needsApplication, int16_t& returnCode,
                      std::string& message, VerifiedAccount& account) {
    Login login;
    login.userId = text(parameters, key::kUserId);
    login.password = text(parameters, key::kSecret);
    login.deviceId = text(parameters, key::kDeviceId);
    login.appName = text(parameters, key::kAppName);
    login.appVersion = text(parameters, key::kVersion);
    login.osName = text(parameters, key::kOsName);
    returnCode = rc::kBadLogin;
    if (needsApplication) {
        if (!listed(config_.acceptedVersions, login.appVersion)) {
            returnCode = rc::kVersionRefused;
            message = "version not accepted";
            return false;
        }
        if (!listed(config_.acceptedApplicationNames, login.appName)) {
            returnCode = rc::kVersionRefused;
            message = "application not accepted";
            return false;
        }
        if (!isDecimal(login.deviceId)) {
            message = "no valid device id";
            return false;
        }
    }
    const bool withUser = has(parameters, key::kUserId);
    const bool withPassword = has(parameters, key::kSecret);
    if (withUser != withPassword) {
        message = "a login needs both user id and password";
        return false;
    }
    if (!withUser) {
        if (!config_.allowGuests) {
            message = "guests are not accepted";
            return false;
        }
        account.userId = "guest-" + std::to_string(++guests_);
        account.nickname.clear();
        return true;
    }
    std::optional<VerifiedAccount> verified = verifier_ ? verifier_(login) : std::nullopt;
    if (!verified) {
        message = "bad login";
        return false;
    }
    account = *verified;
    return true;
}

void RealtimeService::authenticate(Session& session, const OperationRequest& request, bool encrypted) {
    const ParameterTable& parameters = request.parameters();
    const bool secretOnly = has(parameters, key::kSecret) && !has(parameters, key::kUserId) &&
                            !has(parameters, key::kAppName);
    VerifiedAccount account;
    if (secretOnly) {
        auto it = secrets_.find(text(parameters, key::kSecret));
        if (it == secrets_.end() || it->second.expiresMs <= foundation::monotonicMs()) {
            refuse(session, op::kAuthenticate, rc::kBadLogin, "unknown or expired secret", encrypted);
            return;
        }
        account = {it->second.userId, it->second.nickname};
    } else {
        if (session.role == Role::Game && !has(parameters, key::kUserId)) {
            refuse(session, op::kAuthenticate, rc::kBadLogin, "the game server needs a secret or a login", encrypted);
            return;
        }
        int16_t returnCode = 0;
        std::string message;
        if (!checkLogin(parameters, true, returnCode, message, account)) {
            refuse(session, op::kAuthenticate, returnCode, message.c_str(), encrypted);
            return;
        }
    }
    grant(session, account, op::kAuthenticate, encrypted);
    // The same login from somewhere else ends the older connection.
    if (!secretOnly) kickOtherConnections(session);
}

void RealtimeService::grant(Session& session, const VerifiedAccount& account, uint8_t operationCode, bool encrypted) {
    session.authenticated = true;
    session.userId = account.userId;
    session.nickname = account.nickname;
    ParameterTable reply;
    reply.put(key::kSecret, JString::fromUtf8(issueSecret(account.userId, account.nickname)));
    reply.put(key::kUserId, JString::fromUtf8(account.userId));
    reply.put(key::kNickname, JString::fromUtf8(account.nickname));
    respond(session, OperationResponse(operationCode, rc::kOk, JString(), reply), encrypted);
}

std::string RealtimeService::issueSecret(const std::string& userId, const std::string& nickname) {
    std::string secret = randomHex(16);
    secrets_[secret] = Secret{userId, nickname, foundation::monotonicMs() + config_.secretLifetimeSeconds * 1000};
    return secret;
}

void RealtimeService::kickOtherConnections(const Session& session) {
    for (const auto& entry : sessions_) {
        const Session& other = entry.second;
        if (&other == &session || !other.authenticated || other.userId != session.userId) continue;
        if (other.userId.rfind("guest-", 0) == 0) continue;
        wire(other.role).kick(other.connection, ExitGames::Photon::DisconnectReason::Maintenance);
    }
}

void RealtimeService::expireSecrets(int64_t now) {
    for (auto it = secrets_.begin(); it != secrets_.end();) {
        if (it->second.expiresMs <= now)
            it = secrets_.erase(it);
        else
            ++it;
    }
}

}  // namespace servers::rt
