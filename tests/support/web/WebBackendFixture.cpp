/*
 * Runs web controllers against an in-process HTTPS backend and records what their callers hear. A
 * test sends an action through a probe controller, then pumps frames until the reply reaches a
 * Caller, which appends an Answer to the fixture's list. The first probe also publishes the HTTP
 * response through the static Caller::current, so the Answer can include transfer details. SetUp
 * must have started the server before anything is sent.
 */
#include "WebBackendFixture.h"

#include "App/LoginManager.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "servers/Crypto.h"

namespace webtest {

engine::HttpResponse* Caller::current = nullptr;
int ProbeController::destroyed = 0;
int ProbeController2::processed = 0;

// Copies everything into an Answer by value, so a test can inspect it after the JSON and the
// response are gone.
void Caller::onReply(bool ok, json_t* json, int status) {
    Answer answer;
    answer.caller = name_;
    answer.ok = ok;
    answer.status = status;
    if (json) {
        // Sorted keys and compact form give equal objects the same text, whatever order their keys
        // arrived in. json_dumps allocates the string, hence the free below.
        char* text = json_dumps(json, JSON_COMPACT | JSON_SORT_KEYS);
        answer.json = text ? text : "";
        free(text);
    }
    // Null when the reply came through ProbeController2, which leaves it unset; httpCode,
    // transferSucceeded and error then keep their defaults.
    if (current) {
        answer.httpCode = current->getResponseCode();
        answer.transferSucceeded = current->isSucceed();
        answer.error = current->getErrorBuffer();
    }
    // The frame number lets a test check when an answer was delivered relative to others.
    answer.frame = engine::Director::getInstance()->getTotalFrames();
    answers_->push_back(answer);
}

ProbeController* ProbeController::create(const std::string& name) {
    auto* controller = new ProbeController(name);
    controller->autorelease();
    return controller;
}

void ProbeController::send(const std::string& action, engine::HttpRequest::Type type, const Fields& form,
                           Caller* caller, const Fields& params) {
    engine::HttpRequest* request = newActionRequest(action.c_str(), type);
    // Without a caller the handler is null too, so target and handler are either both set or both
    // absent.
    prepareHttpRequestInternalData(request, caller, caller ? &Caller::onReply : nullptr, nullptr);
    for (const auto& param : params) setURLParam(request, param.first.c_str(), param.second.c_str());
    for (const auto& field : form) addPostData(request, field.first.c_str(), field.second);
    WebControllerBase::send(request);
}

void ProbeController::sendFireAndForget(const std::string& action, const Fields& form) {
    engine::HttpRequest* request = newFireAndForgetRequest(action.c_str(), engine::HttpRequest::Type::Post);
    for (const auto& field : form) addPostData(request, field.first.c_str(), field.second);
    WebControllerBase::send(request);
}

// Caller::current is set only around the answer call, because onReply reads it synchronously and
// must not find a response from an earlier reply.
void ProbeController::processReply(const std::string&, const Reply& reply) {
    Caller::current = reply.response;
    reply.answer<bool, json_t*, int>(reply.ok(), reply.json, reply.status);
    Caller::current = nullptr;
}

ProbeController2* ProbeController2::create(const std::string& name) {
    auto* controller = new ProbeController2(name);
    controller->autorelease();
    return controller;
}

void ProbeController2::send(const std::string& action, engine::HttpRequest::Type type, Caller* caller) {
    engine::HttpRequest* request = newRequest(action.c_str(), type, true);
    registerCallback(request, process(&ProbeController2::processProbe), caller, caller ? &Caller::onReply : nullptr,
                     nullptr);
    WebControllerBase2::send(request);
}

// Success is judged by the status alone: 0 gives ok = true, and any other value gives false with
// the status passed along.
void ProbeController2::processProbe(int status, json_t* json, engine::Object* target, WebHandler handler, void*) {
    ++processed;
    handler.call<bool, json_t*, int>(target, status == 0, json, status);
}

std::shared_ptr<servers::KeyPair> receiptKey() {
    // Generated on first use and shared by every later call, so all tests in the program sign with
    // the same key and pay for RSA generation once.
    static const std::shared_ptr<servers::KeyPair> key = servers::KeyPair::generate(servers::KeyPair::Type::Rsa2048);
    return key;
}

// The writable path and the config are filled in before the server starts, because start receives
// them through the options. The same secret is kept in the fixture for createAccount to send.
void WebBackendTest::SetUp() {
    EngineTest::SetUp();
    engine::EngineFileUtils::getInstance()->setWriteablePathOverride(dir.path() + "/");
    secret = servers::randomHex(16);
    config.webApiSecret = secret;
    config.caBundlePath = dir.file("gd_bundle.crt");
    config.receiptKey = receiptKey();
    servertest::ServersOptions options;
    options.realtime = false;
    options.backend = true;
    options.backendConfig = config;
    std::string error;
    ASSERT_TRUE(servers.start(options, &error)) << error;
    server = servers.backend();
    // Starting the backend is expected to leave its CA certificate at the configured caBundlePath.
    ASSERT_TRUE(dir.exists("gd_bundle.crt"));
}

// The server is stopped before the callers are released, and the borrowed server pointer is
// cleared along with it.
void WebBackendTest::TearDown() {
    servers.stop();
    server = nullptr;
    for (Caller* c : callers) c->release();
    EngineTest::TearDown();
}

Caller* WebBackendTest::caller(const std::string& name) {
    // The reference from new belongs to the fixture and is dropped in TearDown, so a test must not
    // release the returned caller itself.
    callers.push_back(new Caller(name, &answers));
    return callers.back();
}

void WebBackendTest::send(const std::string& controller, const std::string& action, engine::HttpRequest::Type type,
                          const Fields& form, const Fields& params) {
    // The caller is named after the action, so Answer::caller shows which request an answer
    // belongs to.
    ProbeController::create(controller)->send(action, type, form, caller(action), params);
}

bool WebBackendTest::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // Game time moves only by the frames that hand the replies out: wait for the HTTP worker to
    // finish a reply, then run the one frame that delivers it.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    engine::HttpClient* http = engine::HttpClient::getInstance();
    while (!done()) {
        // Recomputed on each pass, so the limit covers the whole wait: with 10 seconds, a first
        // reply after 3 leaves at most 7 for the next. If done() already holds on entry, no frame
        // runs.
        std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
        if (left.count() <= 0 || !http->waitForReadyResponses(1, left.count())) return false;
        engine::testing::runFrames(1);
    }
    return true;
}

// count is the total since the test began, not the number still to come. The final equality check
// also fails the test when more answers than expected have been delivered.
void WebBackendTest::waitForAnswers(size_t count) {
    ASSERT_TRUE(runUntil([&] { return answers.size() >= count; }))
        << "only " << answers.size() << " of " << count << " answers arrived";
    ASSERT_EQ(answers.size(), count);
}

void WebBackendTest::createAccount() {
    // Earlier answers stay in the list, so the wait is relative: with 2 already recorded, it waits
    // for a total of 3.
    size_t before = answers.size();
    post("account", "create",
         {{"playername", "Ann"}, {"advertiseid", "ad-1"}, {"secret", secret}, {"timezone", "UTC"}});
    waitForAnswers(before + 1);
    const Answer& answer = answers.back();
    ASSERT_TRUE(answer.ok) << answer.json;
    json_error_t error;
    json_t* response = json_loads(answer.json.c_str(), 0, &error);
    ASSERT_NE(response, nullptr);
    // The id arrives as a JSON integer and is kept as text, ready for use as a form field.
    accountId = std::to_string(json_integer_value(json_object_get(response, "id")));
    // Copied into the std::string before json_decref, since the returned pointer belongs to the
    // JSON object.
    passCode = json_string_value(json_object_get(response, "pass"));
    json_decref(response);
}

int WebBackendTest::loginCalls() const { return LoginManager::getInstance()->getLoginCallCount(); }

}  // namespace webtest
