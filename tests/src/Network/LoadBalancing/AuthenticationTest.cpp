/*
 * Checks how authentication values are built, printed and copied, and which request login data
 * makes of them. The first group works on plain value objects. The fixture group sends a LoginData
 * through a peer on a scripted transport and compares the parameter table of the last recorded
 * operation 230, so each check comes after an authenticate call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NetTestSupport.h"
#include "Network/LoadBalancing/LoginData.h"
#include "Network/LoadBalancing/Peer.h"

using namespace ExitGames::LoadBalancing;
using namespace nettest;
using ExitGames::Common::JVector;

namespace {

TEST(AuthenticationValuesTest, DefaultsToNoCustomAuthentication) {
    AuthenticationValues values;
    EXPECT_EQ(values.getType(), CustomAuthenticationType::NONE);
    EXPECT_TRUE(values.getParameters().isEmpty());
    EXPECT_TRUE(values.getData().isEmpty());
    EXPECT_TRUE(values.getSecret().isEmpty());
    EXPECT_TRUE(values.getUserID().isEmpty());
}

TEST(AuthenticationValuesTest, UsernameAndTokenArePercentEncoded) {
    struct Case {
        const wchar_t* user;
        const wchar_t* token;
        const wchar_t* parameters;
    };
    // Encoding works on UTF-8 bytes: the e with diaeresis is C3 AB and becomes %C3%AB. A space
    // becomes %20 rather than a plus, and the percent sign is encoded too, so a token "%41" goes
    // out as %2541 and can't be read back as "A".
    const Case cases[] = {
        {L"bob", L"abc", L"username=bob&token=abc"},
        {L"", L"", L"username=&token="},
        // A separator inside a value must not add or change a field.
        {L"a&token=evil", L"t=1&x", L"username=a%26token%3Devil&token=t%3D1%26x"},
        {L"zo\u00eb", L"x y+/", L"username=zo%C3%AB&token=x%20y%2B%2F"},
        {L"A-z_0.9~", L"%41", L"username=A-z_0.9~&token=%2541"},
    };
    for (const Case& c : cases) {
        AuthenticationValues values;
        // The setter returns the object itself, which is what lets the tests below chain their
        // setters.
        EXPECT_EQ(&values.setParametersWithUsernameAndToken(c.user, c.token), &values);
        EXPECT_EQ(values.getParameters(), JString(c.parameters)) << values.getParameters().toUtf8();
    }
}

TEST(AuthenticationValuesTest, TextShowsTheFieldsButNeitherSecretNorToken) {
    AuthenticationValues values;
    values.setType(1)
        .setParametersWithUsernameAndToken(L"ann", L"tok9")
        .setData(JVector<uint8_t>{1, 2})
        .setUserID(L"u7");
    Internal::AuthenticationValuesSecretSetter::setSecret(values, L"session-secret");
    EXPECT_EQ(values.getSecret(), JString(L"session-secret"));

    EXPECT_EQ(values.toStringCopy(), JString(L"{1 username=ann&token=*** [1, 2] u7}"));
    // The typed form is built with type marks such as 1(b), so the masking is checked again for
    // it.
    const JString typed = values.toStringCopy(true);
    EXPECT_TRUE(typed.contains(L"1(b)")) << typed.toUtf8();
    EXPECT_FALSE(typed.contains(L"session-secret"));
    EXPECT_FALSE(typed.contains(L"tok9"));
}

TEST(AuthenticationValuesTest, CopiesCarryEveryField) {
    AuthenticationValues values;
    // No field keeps its default here, so a field the copy constructor missed would show up as
    // empty or NONE.
    values.setType(3).setParameters(L"p").setData(JVector<uint8_t>{9}).setSecret(L"s").setUserID(L"u");
    AuthenticationValues copy(values);
    EXPECT_EQ(copy.getType(), 3);
    EXPECT_EQ(copy.getParameters(), JString(L"p"));
    EXPECT_EQ(copy.getData(), JVector<uint8_t>{9});
    EXPECT_EQ(copy.getSecret(), JString(L"s"));
    EXPECT_EQ(copy.getUserID(), JString(L"u"));
}

class LoginDataTest : public ScriptedPeerTest {
protected:
    // Needs an operation 230 sent before, since lastOperation gives null when there is none.
    const ParameterTable& lastAuthenticate() const { return script->lastOperation(230)->parameters; }
};

TEST_F(LoginDataTest, ApplicationNameReplacesTheApplicationId) {
    LoginData login(L"1f2e-3d4c", L"0.9");
    login.setApplicationInfo(L"BingoApp", L"2.4.1", L"Android");
    login.setClientLoginInfo(L"1234", L"pass");
    login.setClientDeviceID(L"99");
    ASSERT_TRUE(login.authenticate(*peer, AuthenticationValues(), false, true, JString()));
    EXPECT_EQ(lastAuthenticate(), params({{224, s(L"BingoApp")},
                                          {220, s(L"2.4.1")},
                                          {214, s(L"Android")},
                                          {216, s(L"99")},
                                          {225, s(L"1234")},
                                          {221, s(L"pass")}}));
    EXPECT_TRUE(script->lastOperation(230)->encrypt);
}

TEST_F(LoginDataTest, LoggedOutPlayerSendsTheDeviceIdButNoLogin) {
    LoginData login(L"app", L"1");
    // Account 0 gives a user text that counts as no login: 225 and 221 both stay out although a
    // password is set. Device ID 0 is still sent, as "0".
    login.setClientLoginInfo(LoginData::loginUserForAccount(0), L"pass");
    login.setClientDeviceID(LoginData::deviceIDText(0));
    login.authenticate(*peer, AuthenticationValues(), false, true, JString());
    EXPECT_EQ(lastAuthenticate(), params({{224, s(L"app")}, {220, s(L"1")}, {214, s(L"")}, {216, s(L"0")}}));
}

TEST_F(LoginDataTest, StepsWithoutLoginAndStoredSecrets) {
    LoginData login(L"app", L"1");
    // The account is 2^53 + 1, the first whole number a double can't hold, so a detour through
    // floating point would change its last digit.
    login.setClientLoginInfo(LoginData::loginUserForAccount(9007199254740993LL), L"pass");
    login.setClientDeviceID(LoginData::deviceIDText(-17));
    EXPECT_EQ(login.getLoginUser(), JString(L"9007199254740993"));

    login.authenticate(*peer, AuthenticationValues(), true, false, L"eu");
    EXPECT_EQ(
        lastAuthenticate(),
        params({{207, o(true)}, {224, s(L"app")}, {220, s(L"1")}, {214, s(L"")}, {216, s(L"-17")}, {206, s(L"eu")}}));

    AuthenticationValues withSecret;
    Internal::AuthenticationValuesSecretSetter::setSecret(withSecret, L"tok");
    // A stored secret replaces the whole login: application, version, device and region drop out,
    // and key 221, which otherwise holds the password, carries the secret.
    login.authenticate(*peer, withSecret, false, true, L"eu");
    EXPECT_EQ(lastAuthenticate(), params({{221, s(L"tok")}}));
    EXPECT_TRUE(script->lastOperation(230)->encrypt);
}

}  // namespace
