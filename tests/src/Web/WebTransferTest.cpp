// The HTTP client's settings as the web frame relies on them, against the backend stand-in over
// HTTPS: redirects, certificate checks, the cookie jar and its clearing, the read time-out, and
// the lifetime of the caller and controller around a reply.
#include <gtest/gtest.h>

#include <thread>

#include "WebBackendFixture.h"
#include "engine/HttpClient.h"
#include "engine/testing/EngineTesting.h"
#include "servers/backend/BackendFaults.h"

namespace webtest {
namespace {

using engine::HttpClient;
using engine::HttpRequest;

class WebTransferTest : public WebBackendTest {
protected:
    std::string cookieFile() const { return dir.read("cookiejar.txt"); }
    // Waits in real time, without running frames (the manual clock stands still).
    bool waitWithoutFrames(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    }
    const std::string* sidOf(const std::string& path, size_t index = 0) {
        received = server->recordedFor(path);
        return index < received.size() ? received[index].cookie("sid") : nullptr;
    }
    std::vector<servers::Recorded> received;
};

TEST_F(WebTransferTest, GetFollowsARedirectAndPostDoesNot) {
    server->faults().redirect("/info/moved", "/info/mobilestart?sync=0&device=1");
    get("info", "moved");
    waitForAnswers(1);
    EXPECT_TRUE(answers[0].ok);
    EXPECT_EQ(answers[0].httpCode, 200);
    EXPECT_EQ(server->recordedFor("/info/mobilestart").size(), 1u);

    server->faults().redirect("/user/moved", "/user/uploadinfo");
    post("user", "moved", {{"emails", "a@b.c"}});
    waitForAnswers(2);
    EXPECT_FALSE(answers[1].ok);
    EXPECT_EQ(answers[1].status, -1);
    EXPECT_EQ(answers[1].httpCode, 302);
    EXPECT_TRUE(server->recordedFor("/user/uploadinfo").empty());
}

TEST_F(WebTransferTest, ServerWithAnUntrustedCertificateIsRefused) {
    server->faults().untrustedCertificate();
    get("info", "mobilestart");
    waitForAnswers(1);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].httpCode, 0);
    EXPECT_FALSE(answers[0].error.empty());
    EXPECT_TRUE(server->recorded().empty());  // nothing got past the handshake

    server->faults().untrustedCertificate(false);
    get("info", "mobilestart");
    waitForAnswers(2);
    EXPECT_TRUE(answers[1].ok) << answers[1].error;
}

TEST_F(WebTransferTest, LoginCookieComesBackUntilCookiesAreCleared) {
    createAccount();
    const std::string* sid = nullptr;
    post("user", "updateadvertisingid", {{"userid", accountId}, {"advertiseid", "ad-2"}});
    waitForAnswers(2);
    EXPECT_TRUE(answers[1].ok);
    sid = sidOf("/user/updateadvertisingid");
    ASSERT_NE(sid, nullptr);
    EXPECT_NE(cookieFile().find(*sid), std::string::npos);

    HttpClient::getInstance()->clearCookies();
    EXPECT_TRUE(dir.exists("cookiejar.txt"));
    EXPECT_EQ(cookieFile(), "");
    post("user", "updateadvertisingid", {{"userid", accountId}, {"advertiseid", "ad-3"}});
    waitForAnswers(3);
    EXPECT_EQ(sidOf("/user/updateadvertisingid", 1), nullptr);
    EXPECT_EQ(answers[2].status, 2);  // the backend no longer knows who is asking
}

TEST_F(WebTransferTest, TransferInFlightWhenCookiesAreClearedDoesNotBringThemBack) {
    createAccount();
    // The relogin's reply (with a fresh login cookie) is held until the clock moves on a minute.
    server->faults().delay("/account/relogin", 60000);
    post("account", "relogin", {{"id", accountId}, {"pass", passCode}, {"device", "0"}, {"timezone", "UTC"}});
    ASSERT_TRUE(waitWithoutFrames([&] { return server->heldReplies() == 1; }));
    HttpClient::getInstance()->clearCookies();
    engine::testing::advance(61);
    server->step();
    waitForAnswers(2);
    EXPECT_TRUE(answers[1].ok) << answers[1].json;  // the server did log in again
    EXPECT_EQ(cookieFile(), "");

    post("user", "updateadvertisingid", {{"userid", accountId}, {"advertiseid", "ad-2"}});
    waitForAnswers(3);
    EXPECT_EQ(sidOf("/user/updateadvertisingid"), nullptr);
}

TEST_F(WebTransferTest, ServerThatNeverAnswersFailsAtTheReadTimeOut) {
    HttpClient::getInstance()->setTimeoutForRead(1);
    server->faults().hang("/user/uploadinfo");
    post("user", "uploadinfo", {{"emails", "a@b.c"}});
    waitForAnswers(1);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].status, -1);
    EXPECT_EQ(answers[0].httpCode, 0);
    EXPECT_FALSE(answers[0].error.empty());
    EXPECT_EQ(loginCalls(), 0);
    server->faults().releaseHangs();
}

TEST_F(WebTransferTest, CallerReleasedBeforeTheReplyIsStillAnswered) {
    int callersDestroyed = 0;
    ProbeController::destroyed = 0;
    server->faults().delay("/info/mobilestart", 500);  // the reply waits for the clock
    auto* own = new Caller("own", &answers, &callersDestroyed);
    ProbeController::create("info")->send("mobilestart", HttpRequest::Type::Get, {}, own);
    own->release();  // the owner lets go right after sending
    engine::testing::runFrames(1);
    ASSERT_TRUE(answers.empty());
    EXPECT_EQ(callersDestroyed, 0);
    EXPECT_EQ(ProbeController::destroyed, 0);  // the request keeps its controller

    ASSERT_TRUE(waitWithoutFrames([&] { return server->heldReplies() == 1; }));
    engine::testing::advance(0.5);
    server->step();
    waitForAnswers(1);
    EXPECT_TRUE(answers[0].ok);
    EXPECT_EQ(answers[0].caller, "own");
    // Both go with the frame that handled the reply.
    ASSERT_TRUE(runUntil([&] { return callersDestroyed == 1 && ProbeController::destroyed == 1; }));
}

TEST_F(WebTransferTest, RequestsSentBackToBackAreAnsweredSeparatelyInReplyOrder) {
    auto* first = caller("first");
    auto* second = caller("second");
    ProbeController::create("info")->send("mobilestart", HttpRequest::Type::Get, {}, first);
    ProbeController::create("info")->send("mobilestart", HttpRequest::Type::Get, {}, second);
    waitForAnswers(2);
    EXPECT_EQ(answers[0].caller, "first");
    EXPECT_EQ(answers[1].caller, "second");
    EXPECT_LT(answers[0].frame, answers[1].frame);  // one reply per frame
}

}  // namespace
}  // namespace webtest
