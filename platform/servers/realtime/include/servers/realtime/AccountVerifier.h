#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "servers/PlayerStore.h"

namespace servers::rt {

// What an authentication presents besides the secret.
struct Login {
    std::string userId;
    std::string password;
    std::string deviceId;
    std::string appName;
    std::string appVersion;
    std::string osName;
};

// The account a login stands for. The user id must be the account's one spelling: sessions,
// seats and the duplicate-login rule compare it as text.
struct VerifiedAccount {
    std::string userId;
    std::string nickname;
};

// Checks a login; nullopt refuses it. Called on the server's thread.
using AccountVerifier = std::function<std::optional<VerifiedAccount>(const Login& login)>;

// Accepts a login whose user id is the decimal id of an account in the store and whose password
// is that account's pass code; the verified user id is the id in its canonical decimal form
// (without leading zeros), the nickname the account's display name.
AccountVerifier playerStoreVerifier(std::shared_ptr<PlayerStore> store);

}  // namespace servers::rt
