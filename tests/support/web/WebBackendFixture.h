#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "InProcessServers.h"
#include "Web/WebControllerBase.h"
#include "Web/WebControllerBase2.h"
#include "engine/HttpRequest.h"
#include "engine/testing/EngineTest.h"
#include "servers/Crypto.h"
#include "servers/backend/BackendServer.h"
#include "testsupport/TempDir.h"

namespace webtest {

using Fields = std::vector<std::pair<std::string, std::string>>;

// What a caller heard, and what the transfer behind it was.
struct Answer {
    std::string caller;
    bool ok = false;
    int status = 0;
    std::string json;  // the "response" object as compact JSON; "" for none
    int httpCode = 0;
    bool transferSucceeded = false;
    std::string error;
    uint64_t frame = 0;
};

// A caller object: hears (ok, json, status) and writes it to a list that outlives it.
class Caller : public engine::Object {
public:
    Caller(std::string name, std::vector<Answer>* answers, int* destroyed = nullptr)
        : name_(std::move(name)), answers_(answers), destroyed_(destroyed) {}
    ~Caller() override {
        if (destroyed_) ++*destroyed_;
    }
    // The transfer of the reply being answered, filled in by the controller just before.
    static engine::HttpResponse* current;

    void onReply(bool ok, json_t* json, int status);

private:
    std::string name_;
    std::vector<Answer>* answers_;
    int* destroyed_;
};

// A controller of the first frame with any name; its reply step answers every action with
// (ok, json, status).
class ProbeController : public WebControllerBase {
public:
    static ProbeController* create(const std::string& name);
    const char* controllerName() const override { return name_.c_str(); }

    // An action with raw form fields and URL parameters, answered to caller (none: null).
    void send(const std::string& action, engine::HttpRequest::Type type, const Fields& form, Caller* caller,
              const Fields& params = {});
    void sendFireAndForget(const std::string& action, const Fields& form);

    static int destroyed;

protected:
    void processReply(const std::string& tag, const Reply& reply) override;

private:
    explicit ProbeController(std::string name) : name_(std::move(name)) {}
    ~ProbeController() override { ++destroyed; }
    std::string name_;
};

// A controller of the second frame: its process function counts its runs and answers.
class ProbeController2 : public WebControllerBase2 {
public:
    static ProbeController2* create(const std::string& name);
    const char* controllerName() const override { return name_.c_str(); }
    void send(const std::string& action, engine::HttpRequest::Type type, Caller* caller);
    void processProbe(int status, json_t* json, engine::Object* target, WebHandler handler, void* userData);

    static int processed;

private:
    explicit ProbeController2(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

// The store's receipt key of this test program (the backend verifies receipts with it; tests sign
// their receipts with it as the Java side would).
std::shared_ptr<servers::KeyPair> receiptKey();

// The backend stand-in on 127.0.0.1 (free port) over HTTPS (the in-process servers fixture,
// backend only), its CA installed as the writable folder's "gd_bundle.crt" and as the HTTP
// client's CA file, the web settings pointing at it; the manual clock runs the frames.
class WebBackendTest : public engine::testing::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A caller the fixture owns (released at the end of the test).
    Caller* caller(const std::string& name = "caller");
    // Sends one action through a fresh controller, answered to a fresh caller.
    void send(const std::string& controller, const std::string& action, engine::HttpRequest::Type type,
              const Fields& form = {}, const Fields& params = {});
    void post(const std::string& controller, const std::string& action, const Fields& form = {}) {
        send(controller, action, engine::HttpRequest::Type::Post, form);
    }
    void get(const std::string& controller, const std::string& action, const Fields& params = {}) {
        send(controller, action, engine::HttpRequest::Type::Get, {}, params);
    }

    // Until done(): waits (at most `limit` in all) for the HTTP worker's next reply, then runs the
    // one frame that hands it out. False when the limit passes first.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Runs frames until count answers have arrived.
    void waitForAnswers(size_t count);

    // Creates an account through the frame; fills accountId and passCode.
    void createAccount();
    int loginCalls() const;

    testsupport::TempDir dir{"web-backend"};
    std::string secret;
    servers::backend::BackendConfig config;
    servertest::InProcessServers servers;
    servers::backend::BackendServer* server = nullptr;
    std::vector<Answer> answers;
    std::vector<Caller*> callers;
    std::string accountId;
    std::string passCode;
};

}  // namespace webtest
