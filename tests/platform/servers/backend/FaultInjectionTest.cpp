/*
 * Drives a running backend over HTTPS, arms faults on it and checks what the client receives and
 * what the store holds afterwards. The fixture starts the server and creates one account, so a
 * start-up GET and a device-identifier POST both work until a fault is armed for their route.
 * Replies that are held block the client, so those requests run in a second thread while the test
 * waits for the server to report them held. Delays and idle logins follow the fixture's clock,
 * which moves only when a test advances it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "BackendFixture.h"

namespace {

using backendtest::BackendTest;
using backendtest::HttpResult;
using backendtest::HttpsClient;
using backendtest::responseOf;
using servers::backend::BackendFaults;

constexpr const char* kStart = "/info/mobilestart";
constexpr const char* kStartUrl = "/info/mobilestart?sync=0&device=0";
constexpr const char* kDevice = "/user/updatedeviceidentifier";

class FaultInjection : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // Version 2 is a known value that later checks look for: the followed redirect must return
        // this file, and start-up must announce levelconfigs 2 once forced versions are cleared.
        dir.write("LevelData.xml", "<?xml version=\"1.0\"?><dataRoot><fileVersion>2</fileVersion></dataRoot>");
        startServer();
        // Needs the running server, and gives the tests the login and the createdId that
        // postDevice sends.
        createAccount(*client);
    }

    // The identifier goes into the form body without escaping here, so callers pass plain text
    // with no '&' or '%'.
    HttpResult postDevice(const std::string& identifier) {
        return client->post(kDevice, "userid=" + std::to_string(createdId) + "&identifier=" + identifier);
    }

    // Waits (bounded, real time) until the server holds the given number of replies.
    bool waitForHeld(int count) {
        // The limit uses the steady clock because the fixture's clock stands still while the test
        // waits.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The count must match exactly, so waiting for 0 means waiting until the last held reply
        // is gone, and more replies than expected run into the limit.
        while (server->heldReplies() != count) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::yield();
        }
        return true;
    }
};

struct Row {
    const char* name;
    // Receives the server's faults just after they were cleared, so what it arms is the only fault
    // in force for the row.
    std::function<void(BackendFaults&)> arm;
    bool post;  // POST the device identifier (a route that changes state), else GET start-up
    // CURLE_GOT_NOTHING stands for any code that failedTransfer accepts; other values are compared
    // exactly.
    CURLcode code;
    long http;
    // May be nullptr when the transfer code and HTTP status say enough; the loop tests it before
    // calling.
    std::function<void(const HttpResult&)> check;
};

// A connection closed by the server can surface in libcurl under different codes, depending on how
// far the exchange had got. A client time-out is deliberately not among them, so a reply that
// stays held is not mistaken for a closed connection.
bool failedTransfer(CURLcode code) {
    return code == CURLE_GOT_NOTHING || code == CURLE_RECV_ERROR || code == CURLE_SSL_CONNECT_ERROR ||
           code == CURLE_PARTIAL_FILE;
}

// Each row runs two requests on one route: the first must show the armed fault, the second must be
// normal. For POST rows the store is read between them, to tell a reply changed after the route
// ran from a reply sent instead of running it.
TEST_F(FaultInjection, EachFaultShapesTheReplyOnce) {
    const Row rows[] = {
        {"status 2 without response", [](BackendFaults& f) { f.envelopeStatus(kStart, 2); }, false, CURLE_OK, 200,
         [](const HttpResult& r) { EXPECT_EQ(r.body, R"({"status":2})"); }},
        {"status 1 with response", [](BackendFaults& f) { f.envelopeStatus(kStart, 1, true); }, false, CURLE_OK, 200,
         [](const HttpResult& r) { EXPECT_EQ(r.body, R"({"status":1,"response":{}})"); }},
        {"status 2 on a changing route", [](BackendFaults& f) { f.envelopeStatus(kDevice, 2); }, true, CURLE_OK, 200,
         [](const HttpResult& r) { EXPECT_EQ(r.envelopeStatus(), 2); }},
        {"HTTP 401 without body", [](BackendFaults& f) { f.httpStatus(kStart, 401); }, false, CURLE_OK, 401,
         [](const HttpResult& r) { EXPECT_EQ(r.body, ""); }},
        {"HTTP 500 with a status-0 envelope",
         [](BackendFaults& f) { f.httpStatus(kDevice, 500, R"({"status":0,"response":{}})"); }, true, CURLE_OK, 500,
         [](const HttpResult& r) { EXPECT_EQ(r.envelopeStatus(), 0); }},
        {"HTTP 404", [](BackendFaults& f) { f.httpStatus(kStart, 404); }, false, CURLE_OK, 404, nullptr},
        {"GET redirect is followed", [](BackendFaults& f) { f.redirect(kStart, "/info/levelconfig"); }, false, CURLE_OK,
         200, [](const HttpResult& r) { EXPECT_NE(r.body.find("<fileVersion>2"), std::string::npos); }},
        {"POST redirect is not", [](BackendFaults& f) { f.redirect(kDevice, "/info/levelconfig"); }, true, CURLE_OK,
         302, [](const HttpResult& r) { EXPECT_EQ(r.header("Location"), "/info/levelconfig"); }},
        {"not JSON", [](BackendFaults& f) { f.body(kStart, "OK"); }, false, CURLE_OK, 200,
         [](const HttpResult& r) {
             EXPECT_EQ(r.body, "OK");
             // -1 means that no integer status could be read from the body; the row with the
             // status as text expects the same.
             EXPECT_EQ(r.envelopeStatus(), -1);
         }},
        {"truncated JSON", [](BackendFaults& f) { f.body(kStart, R"({"status":0,"resp)"); }, false, CURLE_OK, 200,
         [](const HttpResult& r) { EXPECT_FALSE(r.json()); }},
        {"status as text", [](BackendFaults& f) { f.body(kStart, R"({"status":"0"})"); }, false, CURLE_OK, 200,
         [](const HttpResult& r) { EXPECT_EQ(r.envelopeStatus(), -1); }},
        {"boost array of 7",
         [](BackendFaults& f) { f.body(kDevice, R"({"status":0,"response":{"gamedata":{"boost":[1,2,3,4,5,6,7]}}})"); },
         true, CURLE_OK, 200,
         [](const HttpResult& r) { EXPECT_NE(r.body.find("[1,2,3,4,5,6,7]"), std::string::npos); }},
        {"closed mid-body", [](BackendFaults& f) { f.closeMidBody(kStart); }, false, CURLE_PARTIAL_FILE, 200,
         [](const HttpResult& r) {
             // The head arrived with status 200 and curl keeps the bytes received before the
             // close, so the result holds both a failed transfer and the start of an ordinary
             // envelope.
             EXPECT_FALSE(r.body.empty());
             EXPECT_EQ(r.body.rfind("{\"status\":0", 0), 0u);
             EXPECT_FALSE(r.json()) << "only the first half arrived";
         }},
        {"dropped before the reply", [](BackendFaults& f) { f.dropConnection(kDevice); }, true, CURLE_GOT_NOTHING, 0,
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fault that did not fire in an earlier row would otherwise still be armed and spoil
        // this one.
        server->faults().clearAll();
        row.arm(server->faults());
        // The row is a reference into the array, so the pointer difference is its index: the third
        // row sends "faulted-2". A different marker per row keeps an identifier stored earlier
        // from being taken for this one.
        std::string marker = std::string("faulted-") + std::to_string(&row - rows);
        HttpResult faulted = row.post ? postDevice(marker) : client->get(kStartUrl);
        if (row.code == CURLE_GOT_NOTHING) {
            EXPECT_TRUE(failedTransfer(faulted.code)) << curl_easy_strerror(faulted.code);
        } else {
            EXPECT_EQ(faulted.code, row.code) << curl_easy_strerror(faulted.code);
        }
        // A dropped connection delivers no status line, so its row expects 0 here.
        EXPECT_EQ(faulted.status, row.http);
        if (row.check) row.check(faulted);
        if (row.post) {
            EXPECT_NE(server->store().find(createdId)->account.deviceIdentifier, marker)
                << "a replaced or dropped reply means the route did not run";
        }
        // One-shot: the next request is served as usual.
        HttpResult after = row.post ? postDevice("after") : client->get(kStartUrl);
        EXPECT_EQ(after.code, CURLE_OK);
        EXPECT_EQ(after.envelopeStatus(), 0) << after.body;
    }
}

TEST_F(FaultInjection, FaultsFireTheirCountOrUntilCleared) {
    // The third argument adds an empty response object and the fourth is how often the fault
    // fires. With 2, the replies carry 7, 7 and then the usual 0.
    server->faults().envelopeStatus(kStart, 7, false, 2);
    EXPECT_EQ(client->get(kStartUrl).envelopeStatus(), 7);
    EXPECT_EQ(client->get(kStartUrl).envelopeStatus(), 7);
    EXPECT_EQ(client->get(kStartUrl).envelopeStatus(), 0);

    // A persistent fault does not count down, so three requests in a row fail and it takes clear()
    // on the path to end it.
    server->faults().httpStatus(kStart, 500, "", BackendFaults::kPersistent);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(client->get(kStartUrl).status, 500);
    EXPECT_EQ(postDevice("x").envelopeStatus(), 0) << "other routes are untouched";
    server->faults().clear(kStart);
    EXPECT_EQ(client->get(kStartUrl).status, 200);

    // A fault on a route path covers its A/B and parameter forms; the query does not matter.
    server->faults().httpStatus("/info/levelconfig", 404);
    // The level file exists, so a 404 here can only come from the fault.
    EXPECT_EQ(client->get("/info/levelconfig/tid/1/gid/2?x=1").status, 404);
}

TEST_F(FaultInjection, DelayHoldsTheReplyUntilTheClockPassesIt) {
    server->faults().delay(kStart, 5000);
    // The GET blocks until the reply comes, so it runs in its own thread while this one moves the
    // clock.
    auto reply = std::async(std::launch::async, [this] { return client->get(kStartUrl); });
    // The request must be held before the clock moves; one that arrived after the advance would
    // not have those seconds counted towards its delay.
    ASSERT_TRUE(waitForHeld(1));
    clock->advance(4.9);
    server->step();
    // A wait of zero only polls. On its own it could also pass with a reply already on its way, so
    // the held count is checked as well.
    EXPECT_EQ(reply.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(server->heldReplies(), 1);
    // 4.9 s and 0.1 s add up to the 5000 ms of the delay, and step() lets the server act on the
    // new time.
    clock->advance(0.1);
    server->step();
    ASSERT_EQ(reply.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    HttpResult result = reply.get();
    EXPECT_EQ(result.code, CURLE_OK);
    EXPECT_EQ(result.envelopeStatus(), 0);
    EXPECT_EQ(server->heldReplies(), 0);
}

TEST_F(FaultInjection, HangAnswersNothingUntilReleasedOrTheClientGivesUp) {
    // Two firings: one for the request released below, one for the client that times out.
    server->faults().hang(kStart, 2);
    auto released = std::async(std::launch::async, [this] { return client->get(kStartUrl); });
    ASSERT_TRUE(waitForHeld(1));
    clock->advance(3600);
    server->step();
    EXPECT_EQ(released.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout)
        << "time alone does not end a hang";
    server->faults().releaseHangs();
    ASSERT_EQ(released.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Releasing a hang ends the connection without an answer, so the client sees a failed transfer
    // and not a late reply.
    EXPECT_TRUE(failedTransfer(released.get().code));

    // The client's own time-out ends the transfer; the server lets go of the connection too.
    HttpsClient impatient(server->baseUrl(), config.caBundlePath);
    impatient.setTimeoutMs(300);
    EXPECT_EQ(impatient.get(kStartUrl).code, CURLE_OPERATION_TIMEDOUT);
    // The server notices the client's departure a little later, hence a wait and not a plain
    // comparison.
    EXPECT_TRUE(waitForHeld(0));
}

TEST_F(FaultInjection, StopEndsHeldReplies) {
    server->faults().hang(kStart);
    // The clock is not advanced in this test, so the minute never passes and only stop() can end
    // this reply.
    server->faults().delay("/info/levelconfig", 60000);
    auto hung = std::async(std::launch::async, [this] { return client->get(kStartUrl); });
    // Two requests have to be open at once, so each thread gets its own client.
    auto other = newClient();
    auto delayed = std::async(std::launch::async, [&other] { return other->get("/info/levelconfig"); });
    // Both requests must have reached their fault before the stop, or it would test connections
    // that are not yet held.
    ASSERT_TRUE(waitForHeld(2));
    server->stop();
    EXPECT_FALSE(server->running());
    EXPECT_TRUE(failedTransfer(hung.get().code));
    EXPECT_TRUE(failedTransfer(delayed.get().code));
}

TEST_F(FaultInjection, LoginsExpireOnIdleClockOrOnDemand) {
    // Clock steps are in seconds. The uses at 1799 and 3598 both pass although the second is far
    // beyond 1800 from the start; only a full 1800 without use ends the login.
    clock->advance(1799);
    EXPECT_EQ(postDevice("a").envelopeStatus(), 0) << "used within 30 minutes";
    clock->advance(1799);
    EXPECT_EQ(postDevice("b").envelopeStatus(), 0) << "each use starts the idle time again";
    clock->advance(1800);
    EXPECT_EQ(postDevice("c").envelopeStatus(), 2) << "30 minutes idle";

    // The old login is gone, so a new account is needed; createdId refers to this one from here
    // on.
    createAccount(*client);
    EXPECT_EQ(postDevice("d").envelopeStatus(), 0);
    server->faults().expireLogins();
    EXPECT_EQ(server->activeLogins(), 0u);
    EXPECT_EQ(postDevice("e").envelopeStatus(), 2);
    servers::JsonPtr start = client->get("/info/mobilestart?sync=1&device=1").json();
    EXPECT_EQ(json_object_get(responseOf(start), "id"), nullptr) << "start-up without a login";

    // A refused login now shows as HTTP 401 with an empty body in place of an envelope with status
    // 2. The stored identifier is still "d", since neither "e" nor "f" reached the account.
    server->faults().rejectLoginsWith401();
    HttpResult refused = postDevice("f");
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.body, "");
    EXPECT_EQ(server->store().find(createdId)->account.deviceIdentifier, "d");
}

TEST_F(FaultInjection, StartUpContentsAndServedFilesCanBeForced) {
    server->faults().versions(20.5, 2.3, 9);
    server->faults().updatePrompt(true, "Please update", "https://store/app", "2.0.1");
    server->faults().networkTcp(true);
    // The root owns the JSON tree and r only points into it, so root has to stay alive through the
    // checks below.
    servers::JsonPtr root = client->get(kStartUrl).json();
    json_t* r = responseOf(root);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(json_is_true(json_object_get(r, "update")));
    EXPECT_TRUE(json_is_true(json_object_get(r, "update_req")));
    EXPECT_EQ(servers::jsonString(r, "update_msg"), "Please update");
    EXPECT_EQ(servers::jsonString(r, "update_url"), "https://store/app");
    EXPECT_EQ(servers::jsonString(r, "appversion"), "2.0.1");
    EXPECT_TRUE(json_is_true(json_object_get(r, "network_tcp")));
    EXPECT_DOUBLE_EQ(servers::jsonNumber(r, "gameconfigs"), 20.5);
    EXPECT_DOUBLE_EQ(servers::jsonNumber(r, "levelconfigs"), 2.3);
    EXPECT_EQ(servers::jsonInt(r, "roomconfigs"), 9);

    // Removes the forced versions, so the numbers checked next are taken from the files being
    // served.
    server->faults().clearAll();
    // The root element is left open on purpose: the version is still found and announced as 21,
    // while text without any version gives 0.
    server->faults().xml("GameConfigs.xml", "<dataRoot><fileVersion>21.000000</fileVersion>");
    server->faults().xml("RoomData.xml", "not xml at all");
    EXPECT_EQ(client->get("/info/gameconfig/tid/1/gid/1").body, "<dataRoot><fileVersion>21.000000</fileVersion>");
    EXPECT_EQ(client->get("/info/roomconfig").body, "not xml at all");
    servers::JsonPtr forced = client->get(kStartUrl).json();
    EXPECT_EQ(servers::jsonInt(responseOf(forced), "gameconfigs"), 21);
    EXPECT_EQ(servers::jsonInt(responseOf(forced), "roomconfigs"), 0);
    EXPECT_EQ(servers::jsonInt(responseOf(forced), "levelconfigs"), 2);
}

TEST_F(FaultInjection, FaultListsFromConfigurationArmTheSameFaults) {
    // An entry without "times" fires once, so the second start-up request is normal and shows the
    // forced versions. A "times" of -1 lasts, so both POSTs fail.
    servers::JsonPtr list = servers::parseJson(R"([
        {"fault": "envelopeStatus", "path": "/info/mobilestart", "status": 2},
        {"fault": "httpStatus", "path": "/user/updatedeviceidentifier", "code": 500, "times": -1},
        {"fault": "versions", "gameconfigs": 1, "levelconfigs": 2, "roomconfigs": 3.5},
        {"fault": "zip", "room": 4, "bytesBase64": "UEsDBA=="}
    ])");
    std::string error;
    ASSERT_TRUE(server->faults().armFromJson(list.get(), &error)) << error;
    EXPECT_EQ(client->get(kStartUrl).envelopeStatus(), 2);
    servers::JsonPtr root = client->get(kStartUrl).json();
    EXPECT_DOUBLE_EQ(servers::jsonNumber(responseOf(root), "roomconfigs"), 3.5);
    EXPECT_EQ(postDevice("x").status, 500);
    EXPECT_EQ(postDevice("y").status, 500);
    EXPECT_EQ(client->get("/resource/roomassets/room/4/w/1/h/1/s/").body, "PK\x03\x04");

    // Rejected in turn: an object in place of the list, an unknown fault name, a delay without a
    // path, and pack bytes that are not base64.
    for (const char* bad : {R"({"fault": "x"})", R"([{"fault": "explode"}])", R"([{"fault": "delay", "ms": 5}])",
                            R"([{"fault": "zip", "room": 1, "bytesBase64": "@@"}])"}) {
        servers::JsonPtr parsed = servers::parseJson(bad);
        EXPECT_FALSE(server->faults().armFromJson(parsed.get(), &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
