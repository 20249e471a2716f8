/*
 * Turns a connection into an authenticated player, by login, as a guest or with a secret issued
 * earlier. A request passes the rate limit and the check for unsealed credentials, then either the
 * secret lookup or checkLogin; grant stores the identity in the session and replies. Two maps
 * carry the state: secrets_ finds the account behind a secret, userSecrets_ finds a user's current
 * secret, and issueSecret and expireSecrets keep them in step. Times come from the monotonic clock
 * in milliseconds.
 */
#include "RealtimeService.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "servers/Crypto.h"

#include "Parameters.h"
#include "foundation/Clock.h"

namespace servers::rt {

namespace {

// Checks the form, not the range: "-2147483648" just fits the 11 characters, and "99999999999"
// passes too. An empty value or a lone "-" is refused.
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

// Custom-authentication parameters and data: a token may travel in them.
constexpr uint8_t kAuthenticationParameters = 212;
constexpr uint8_t kAuthenticationData = 210;

// A password, secret or token that an unsealed request would have carried in the clear.
bool carriesCredentials(const ParameterTable& parameters) {
    // A user id alone does not count, so an unsealed guest request goes through.
    return has(parameters, key::kSecret) || has(parameters, kAuthenticationParameters) ||
           has(parameters, kAuthenticationData);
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
    // Preset for the refusals below that set no code of their own. It stays in place on success
    // too, so callers must go by the returned bool.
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
    // Exactly one of the two is an error; neither means a guest. Without this check a password
    // sent without a user id would be ignored and make a guest.
    if (withUser != withPassword) {
        message = "a login needs both user id and password";
        return false;
    }
    if (!withUser) {
        if (!config_.allowGuests) {
            message = "guests are not accepted";
            return false;
        }
        // The counter gives each guest its own number, and kickOtherConnections recognises guests
        // by this prefix.
        account.userId = "guest-" + std::to_string(++guests_);
        account.nickname.clear();
        return true;
    }
    // Without a verifier each login with a user id is refused, while guests still get in.
    std::optional<VerifiedAccount> verified = verifier_ ? verifier_(login) : std::nullopt;
    if (!verified) {
        message = "bad login";
        return false;
    }
    account = *verified;
    return true;
}

// Counts attempts in a fixed window that opens with the first one. With a limit of 10, the
// eleventh attempt at 59,999 ms is refused; at 60,000 ms the count restarts and it passes. Refused
// attempts count but do not extend the window.
bool RealtimeService::allowAuthentication(Session& session) {
    const int64_t now = foundation::monotonicMs();
    if (session.authentications == 0 || now - session.authWindowStartMs >= 60000) {
        session.authWindowStartMs = now;
        session.authentications = 0;
    }
    return ++session.authentications <= config_.authenticationsPerMinute;
}

bool RealtimeService::sealable(const Session& session) const {
    const realtime::WireServer& server = session.role == Role::Master ? *master_ : *game_;
    realtime::ConnectionInfo info;
    return server.connectionInfo(session.connection, info) && info.encrypted;
}

void RealtimeService::authenticate(Session& session, const OperationRequest& request, bool encrypted) {
    const ParameterTable& parameters = request.parameters();
    // Comes first so that attempts refused further down use up the allowance as well.
    if (!allowAuthentication(session)) {
        refuse(session, op::kAuthenticate, rc::kNotAllowed, "too many authentications", encrypted);
        return;
    }
    if (!encrypted && carriesCredentials(parameters)) {
        refuse(session, op::kAuthenticate, rc::kNotAllowed, "a login travels sealed", encrypted);
        return;
    }
    // The same key holds the password of a login and an issued secret; the absence of user id and
    // application name tells them apart.
    const bool secretOnly =
        has(parameters, key::kSecret) && !has(parameters, key::kUserId) && !has(parameters, key::kAppName);
    VerifiedAccount account;
    if (secretOnly) {
        auto it = secrets_.find(text(parameters, key::kSecret));
        // Tests the expiry itself, so a stale secret is refused even before expireSecrets has
        // removed it.
        if (it == secrets_.end() || it->second.expiresMs <= foundation::monotonicMs()) {
            refuse(session, op::kAuthenticate, rc::kBadLogin, "unknown or expired secret", encrypted);
            return;
        }
        // Copied, because issueSecret may erase this entry while grant still needs the account.
        account = {it->second.userId, it->second.nickname};
    } else {
        // Guests are made on the master only; here they must bring the secret they got there.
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
    // Must precede the kick, which compares the user id stored here. Entering with a secret kicks
    // nobody, so a player can be on master and game server at once.
    grant(session, account, op::kAuthenticate, encrypted);
    // The same login from somewhere else ends the older connection.
    if (!secretOnly) kickOtherConnections(session);
}

void RealtimeService::grant(Session& session, const VerifiedAccount& account, uint8_t operationCode, bool encrypted) {
    // The identity this connection had before holds no seats any more.
    if (!session.userId.empty() && session.userId != account.userId) dropReservations(session.userId);
    session.authenticated = true;
    session.userId = account.userId;
    session.nickname = account.nickname;
    wire(session.role).trust(session.connection);
    // The secret opens the servers: it only ever travels sealed. Without keys on the connection
    // the reply goes without one.
    const bool seal = encrypted || sealable(session);
    ParameterTable reply;
    // Without a seal issueSecret is not called, so the player's earlier secret stays valid until
    // it expires.
    if (seal) reply.put(key::kSecret, JString::fromUtf8(issueSecret(session, account.userId, account.nickname)));
    reply.put(key::kUserId, JString::fromUtf8(account.userId));
    reply.put(key::kNickname, JString::fromUtf8(account.nickname));
    respond(session, OperationResponse(operationCode, rc::kOk, JString(), reply), seal);
}

// Keeps one valid secret per user and per connection. The connection's old secret may belong to
// another identity, and the user's old one to another connection, so both are erased. A secret
// just used to enter is therefore replaced by the one in the reply.
std::string RealtimeService::issueSecret(Session& session, const std::string& userId, const std::string& nickname) {
    if (!session.secret.empty()) secrets_.erase(session.secret);
    auto previous = userSecrets_.find(userId);
    if (previous != userSecrets_.end()) secrets_.erase(previous->second);
    std::string secret = randomHex(16);
    secrets_[secret] = Secret{userId, nickname, foundation::monotonicMs() + config_.secretLifetimeSeconds * 1000};
    userSecrets_[userId] = secret;
    session.secret = secret;
    return secret;
}

// Looks through the sessions of both roles. The loop walks sessions_ directly, so no entry may be
// removed while it runs.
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
        if (it->second.expiresMs > now) {
            ++it;
            continue;
        }
        auto owner = userSecrets_.find(it->second.userId);
        // The user's entry goes only if it still names this secret; a newer one must stay
        // findable. This happens before the erase below, which invalidates the iterator being
        // read.
        if (owner != userSecrets_.end() && owner->second == it->first) userSecrets_.erase(owner);
        it = secrets_.erase(it);
    }
}

}  // namespace servers::rt
