/*
 * Gives each test its own backend: SetUp() only fills the config, startServer() creates the server
 * and a first client, and createAccount() registers a player through a client and keeps its id and
 * pass. The secret put into the config is the same one that form() appends to requests.
 */
#include "BackendFixture.h"

namespace backendtest {

void BackendTest::SetUp() {
    ManualClockTest::SetUp();
    secret = servers::randomHex(16);
    config.webApiSecret = secret;
    config.fixturesDir = dir.path();
    config.caBundlePath = dir.file("gd_bundle.crt");
}

void BackendTest::TearDown() {
    client.reset();
    // The server goes before the base class takes down the manual clock it runs on.
    server.reset();
    ManualClockTest::TearDown();
}

void BackendTest::startServer() {
    server = std::make_unique<servers::backend::BackendServer>(config);
    // A failed start returns here, before a client is made from the server's URL.
    ASSERT_TRUE(server->start()) << server->lastError();
    client = newClient();
}

void BackendTest::restartServer() {
    // The next client starts without cookies, so a login held before the restart is gone.
    client.reset();
    server.reset();
    startServer();
}

std::unique_ptr<HttpsClient> BackendTest::newClient() const {
    return std::make_unique<HttpsClient>(server->baseUrl(), config.caBundlePath);
}

std::string BackendTest::form(const std::string& fields) const {
    return fields + (fields.empty() ? "" : "&") + "secret=" + secret;
}

HttpResult BackendTest::createAccount(HttpsClient& c, const std::string& name) {
    HttpResult result =
        c.post("/account/create", "playerid=&playername=" + name + "&advertiseid=ad-1&" + form("timezone=UTC"));
    servers::JsonPtr root = result.json();
    // response is borrowed from root, so root has to live until the id and pass are read.
    json_t* response = responseOf(root);
    createdId = static_cast<uint64_t>(servers::jsonInt(response, "id"));
    createdPass = servers::jsonString(response, "pass");
    return result;
}

json_t* responseOf(const servers::JsonPtr& root) { return servers::jsonObject(root.get(), "response"); }

}  // namespace backendtest
