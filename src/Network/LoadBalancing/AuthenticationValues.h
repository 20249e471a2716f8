#pragma once

#include <cstdint>

#include "ExitGames/Common.h"
#include "Network/LoadBalancing/Codes.h"

namespace ExitGames {
namespace LoadBalancing {

namespace Internal {
class AuthenticationValuesSecretSetter;
}

// What the client presents besides its login data when it authenticates: the custom
// authentication (type, parameters, data), the user id and the secret a server handed out.
// Once a secret is set, authentication presents it instead of everything else.
class AuthenticationValues : public Common::Base {
public:
    AuthenticationValues();
    ~AuthenticationValues() override = default;

    uint8_t getType() const { return type_; }
    AuthenticationValues& setType(uint8_t type);
    const Common::JString& getParameters() const { return parameters_; }
    AuthenticationValues& setParameters(const Common::JString& parameters);
    // Parameters "username=<name>&token=<token>", both values percent-encoded so that an "&" or
    // "=" inside them cannot add or change a field.
    AuthenticationValues& setParametersWithUsernameAndToken(const Common::JString& username,
                                                            const Common::JString& token);
    const Common::JVector<uint8_t>& getData() const { return data_; }
    AuthenticationValues& setData(const Common::JVector<uint8_t>& data);
    const Common::JString& getSecret() const { return secret_; }
    AuthenticationValues& setSecret(const Common::JString& secret);
    const Common::JString& getUserID() const { return userId_; }
    AuthenticationValues& setUserID(const Common::JString& userID);

    // "{<type> <parameters> <data> <user id>}". Never shows the secret, and shows a token among
    // the parameters as "***".
    Common::JString& toString(Common::JString& retStr, bool withTypes = false) const override;

private:
    friend class Internal::AuthenticationValuesSecretSetter;

    uint8_t type_;
    Common::JString parameters_;
    Common::JVector<uint8_t> data_;
    Common::JString secret_;
    Common::JString userId_;
};

namespace Internal {

// Stores the secret that a server returned (the client calls it for every response carrying
// one).
class AuthenticationValuesSecretSetter {
public:
    static void setSecret(AuthenticationValues& authenticationValues, const Common::JString& secret);
};

// Percent-encodes the UTF-8 form of text: everything except A-Z a-z 0-9 - _ . ~ becomes %XX.
Common::JString percentEncode(const Common::JString& text);

}  // namespace Internal

}  // namespace LoadBalancing
}  // namespace ExitGames
