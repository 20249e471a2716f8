/*
 * Holds the values presented at authentication and renders them as text. The setters store their
 * argument and return the object, so calls can be chained. A user name and token pass through
 * percentEncode() into one parameter string, and toString() sends that string through maskTokens()
 * before showing it.
 */
#include "Network/LoadBalancing/AuthenticationValues.h"
#include "foundation/Hex.h"

#include <string>

namespace ExitGames {
namespace LoadBalancing {

using Common::JString;

namespace {

const wchar_t kTokenField[] = L"token=";

// The parameters with the value of every "token=" field replaced by "***".
JString maskTokens(const JString& parameters) {
    // Splits at "&" and joins the fields again in the same order: "username=a&token=b" becomes
    // "username=a&token=***".
    const std::wstring& text = parameters.wstring();
    std::wstring out;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find(L'&', pos);
        if (end == std::wstring::npos) end = text.size();
        std::wstring field = text.substr(pos, end - pos);
        // The array holds seven characters with its terminating null, so the subtraction leaves
        // the six of "token=" to compare at the start of the field.
        if (field.compare(0, sizeof(kTokenField) / sizeof(wchar_t) - 1, kTokenField) == 0)
            field = std::wstring(kTokenField) + L"***";
        out += field;
        if (end == text.size()) break;
        out += L'&';
        pos = end + 1;
    }
    return JString(std::move(out));
}

}  // namespace

AuthenticationValues::AuthenticationValues() : type_(CustomAuthenticationType::NONE) {}

AuthenticationValues& AuthenticationValues::setType(uint8_t type) {
    type_ = type;
    return *this;
}

AuthenticationValues& AuthenticationValues::setParameters(const JString& parameters) {
    parameters_ = parameters;
    return *this;
}

AuthenticationValues& AuthenticationValues::setParametersWithUsernameAndToken(const JString& username,
                                                                              const JString& token) {
    // A token "a&b" is stored as "a%26b", so the string still splits into two fields.
    parameters_ =
        JString(L"username=") + Internal::percentEncode(username) + L"&token=" + Internal::percentEncode(token);
    return *this;
}

AuthenticationValues& AuthenticationValues::setData(const Common::JVector<uint8_t>& data) {
    data_ = data;
    return *this;
}

AuthenticationValues& AuthenticationValues::setSecret(const JString& secret) {
    secret_ = secret;
    return *this;
}

AuthenticationValues& AuthenticationValues::setUserID(const JString& userID) {
    userId_ = userID;
    return *this;
}

// Appends to retStr, so text that the caller already has there stays in front.
JString& AuthenticationValues::toString(JString& retStr, bool withTypes) const {
    retStr += L"{";
    retStr += static_cast<int>(type_);
    retStr += L" ";
    retStr += maskTokens(parameters_);
    retStr += L" ";
    data_.toString(retStr, withTypes);
    retStr += L" ";
    retStr += userId_;
    return retStr += L"}";
}

namespace Internal {

void AuthenticationValuesSecretSetter::setSecret(AuthenticationValues& authenticationValues, const JString& secret) {
    authenticationValues.secret_ = secret;
}

JString percentEncode(const JString& text) {
    const std::string utf8 = text.toUtf8();
    std::string out;
    // One input byte grows to three characters at most, as "&" does in "%26", so the string need
    // not reallocate.
    out.reserve(utf8.size() * 3);
    // Unsigned, so that bytes from 0x80 up give a high digit between 8 and 15 when shifted and not
    // a negative number.
    for (unsigned char c : utf8) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += foundation::hexDigit(c >> 4, true);
            out += foundation::hexDigit(c, true);
        }
    }
    return JString::fromUtf8(out);
}

}  // namespace Internal

}  // namespace LoadBalancing
}  // namespace ExitGames
