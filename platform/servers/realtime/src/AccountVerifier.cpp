#include "servers/realtime/AccountVerifier.h"

#include <cerrno>
#include <cstdlib>

namespace servers::rt {

AccountVerifier playerStoreVerifier(std::shared_ptr<PlayerStore> store) {
    return [store](const Login& login) -> std::optional<VerifiedAccount> {
        if (!store || login.userId.empty() || login.userId.size() > 20) return std::nullopt;
        for (char c : login.userId)
            if (c < '0' || c > '9') return std::nullopt;
        errno = 0;
        const unsigned long long id = std::strtoull(login.userId.c_str(), nullptr, 10);
        if (errno != 0 || id == 0) return std::nullopt;
        if (!store->checkPassCode(id, login.password)) return std::nullopt;
        const std::optional<Player> player = store->find(id);
        if (!player) return std::nullopt;
        // The account's own spelling of its id, so "0100001" and "100001" are one player to the
        // duplicate-login rule and the seats.
        return VerifiedAccount{std::to_string(id), player->account.displayName};
    };
}

}  // namespace servers::rt
