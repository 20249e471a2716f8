#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HttpsClient.h"
#include "servers/Crypto.h"
#include "servers/backend/BackendServer.h"
#include "testsupport/ManualClockFixture.h"
#include "testsupport/TempDir.h"

namespace backendtest {

// A backend on 127.0.0.1 (free port) on the manual clock, with a fixtures folder, a generated
// web-API secret, its CA written as "gd_bundle.crt", and a client that trusts that CA.
class BackendTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Tests change config before calling this (SetUp does not start the server).
    void startServer();
    // Stops the server and starts a new one with the same configuration.
    void restartServer();
    std::unique_ptr<HttpsClient> newClient() const;

    // Creates an account through the client (which then holds its login cookie); returns the
    // reply and fills id and pass.
    HttpResult createAccount(HttpsClient& client, const std::string& name = "Ann");
    uint64_t createdId = 0;
    std::string createdPass;

    std::string form(const std::string& fields) const;  // fields + "&secret=<the secret>"

    testsupport::TempDir dir{"bingo-backend"};
    servers::backend::BackendConfig config;
    std::string secret;
    std::unique_ptr<servers::backend::BackendServer> server;
    std::unique_ptr<HttpsClient> client;
};

// The "response" member of a reply's envelope (borrowed from root), or null.
json_t* responseOf(const servers::JsonPtr& root);

}  // namespace backendtest
