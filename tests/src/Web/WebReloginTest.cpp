// The re-login rule against the backend stand-in: a reply that says the login is gone starts one
// login through the login manager, the reply still reaches its caller, the request is not sent
// again, login replies never start one, and triggers while a login is outstanding join it.
#include <gtest/gtest.h>

#include "App/LoginManager.h"
#include "Web/WebFrame.h"
#include "WebBackendFixture.h"
#include "engine/HttpClient.h"
#include "engine/standin/Log.h"
#include "servers/backend/BackendFaults.h"

namespace webtest {
namespace {

using engine::HttpRequest;

class WebReloginTest : public WebBackendTest {};

TEST_F(WebReloginTest, StatusTwoStartsOneLoginAndStillAnswersTheCaller) {
    engine::LogCapture log;
    post("user", "uploadinfo", {{"emails", "a@b.c"}});  // no login cookie: status 2
    waitForAnswers(1);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].status, 2);
    EXPECT_EQ(loginCalls(), 1);
    // Without a stored account the login creates one.
    EXPECT_TRUE(LoginManager::getInstance()->isCreatingAccount());
    engine::testing::runFrames(30);
    EXPECT_EQ(server->recordedFor("/user/uploadinfo").size(), 1u);  // not sent again
    EXPECT_EQ(loginCalls(), 1);
}

TEST_F(WebReloginTest, Http401StartsOneLogin) {
    server->faults().rejectLoginsWith401();
    post("user", "uploadinfo", {{"emails", "a@b.c"}});
    waitForAnswers(1);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].status, -1);
    EXPECT_EQ(answers[0].httpCode, 401);
    EXPECT_EQ(loginCalls(), 1);
}

TEST_F(WebReloginTest, LoginRepliesNeverStartALogin) {
    server->faults().envelopeStatus("/account/relogin", 2);
    post("account", "relogin", {{"id", "1"}, {"pass", "x"}, {"device", "0"}});
    server->faults().httpStatus("/account/create", 401, "{\"status\":2}");
    post("account", "create", {{"secret", secret}});
    server->faults().envelopeStatus("/account/login", 2, true);
    post("account", "login", {{"userid", "1"}});
    waitForAnswers(3);
    for (const Answer& answer : answers) {
        EXPECT_FALSE(answer.ok) << answer.caller;
        EXPECT_EQ(answer.status, 2) << answer.caller;
    }
    EXPECT_EQ(loginCalls(), 0);

    // The same action names under another controller are ordinary actions.
    server->faults().envelopeStatus("/user/relogin", 2);
    post("user", "relogin");
    waitForAnswers(4);
    EXPECT_EQ(loginCalls(), 1);
}

TEST_F(WebReloginTest, TriggersWhileALoginIsOutstandingJoinIt) {
    post("user", "uploadinfo", {{"emails", "a@b.c"}});
    post("user", "updatedeviceidentifier", {{"identifier", "d"}});
    waitForAnswers(2);
    EXPECT_EQ(answers[0].status, 2);
    EXPECT_EQ(answers[1].status, 2);
    EXPECT_EQ(loginCalls(), 1);
    EXPECT_TRUE(webframe::ReloginRule::isLoginOutstanding());

    // A login reply ends the outstanding login; the next invalid login starts a new one.
    createAccount();
    EXPECT_FALSE(webframe::ReloginRule::isLoginOutstanding());
    EXPECT_EQ(loginCalls(), 1);
    engine::HttpClient::getInstance()->clearCookies();
    post("user", "uploadinfo", {{"emails", "a@b.c"}});
    waitForAnswers(4);
    EXPECT_EQ(answers[3].status, 2);
    EXPECT_EQ(loginCalls(), 2);
}

TEST_F(WebReloginTest, FireAndForgetRepliesAreNotReadAndStartNoLogin) {
    ProbeController::create("user")->sendFireAndForget("updatetesmiriconclick", {});
    get("info", "mobilestart");  // answered after the fire-and-forget reply was handed out
    waitForAnswers(1);
    EXPECT_TRUE(answers[0].ok);
    ASSERT_EQ(server->recordedFor("/user/updatetesmiriconclick").size(), 1u);
    EXPECT_EQ(loginCalls(), 0);
}

TEST_F(WebReloginTest, SecondFrameFollowsTheSameRule) {
    ProbeController2::processed = 0;
    ProbeController2::create("user")->send("uploadinfo", HttpRequest::Type::Post, caller("second frame"));
    waitForAnswers(1);
    EXPECT_EQ(answers[0].status, 2);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(loginCalls(), 1);

    // Without a caller the process function still runs.
    ProbeController2::create("user")->send("uploadinfo", HttpRequest::Type::Post, nullptr);
    ASSERT_TRUE(runUntil([] { return ProbeController2::processed == 2; }));
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(loginCalls(), 1);  // joined the outstanding login
}

}  // namespace
}  // namespace webtest
