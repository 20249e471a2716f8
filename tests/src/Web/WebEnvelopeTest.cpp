// Reading replies and writing requests against the backend stand-in over HTTPS: the envelope as
// HttpUtils reads it, the frame's success rule, and form and query text as the server decodes it.
#include <gtest/gtest.h>

#include "App/HttpUtils.h"
#include "WebBackendFixture.h"
#include "engine/HttpClient.h"
#include "servers/backend/BackendFaults.h"

namespace webtest {
namespace {

using engine::HttpRequest;

// Checks both directions of the web traffic with real transfers, so client, encoder and server
// parser are tested together. The first test bypasses the frame: it sends with HttpClient, and
// EnvelopeReader turns each reply into a Parsed record. The other tests use the fixture's get,
// post and send, whose results gather in answers. A reply fault must be armed before its request
// is sent, and replies arrive only while the wait helpers run. Both result lists grow through a
// test, so each wait asks for a higher count than the one before.
struct Parsed {
    int status = 0;
    std::string response;  // compact JSON or "null"
    bool succeed = false;
    int code = 0;
};

// Reads each reply with HttpUtils, the way features that send their own requests do.
class EnvelopeReader : public engine::Object {
public:
    // Takes the envelope's status and response through HttpUtils, but the success flag and HTTP
    // code from the response itself. The two can differ: the body OK with HTTP 200 succeeds as a
    // transfer and has envelope status -1.
    void onReply(engine::HttpClient*, engine::HttpResponse* response) {
        Parsed parsed;
        parsed.status = HttpUtils::parseStatus(response);
        json_t* object = HttpUtils::parseResponse(response);
        // Compact output with sorted keys makes the comparison independent of the spacing and key
        // order in the reply.
        char* text = object ? json_dumps(object, JSON_COMPACT | JSON_SORT_KEYS) : nullptr;
        parsed.response = text ? text : "null";
        // json_dumps hands over allocated memory. The text has been copied into the record by now,
        // and free accepts null.
        free(text);
        parsed.succeed = response->isSucceed();
        parsed.code = response->getResponseCode();
        replies.push_back(parsed);
    }
    std::vector<Parsed> replies;
};

class WebEnvelopeTest : public WebBackendTest {};

TEST_F(WebEnvelopeTest, HttpUtilsReadsEveryReplyShape) {
    struct Case {
        const char* body;
        int httpCode;
        int status;
        const char* response;
    };
    // Status and response are judged separately. A status that is absent or not an integer gives
    // -1, yet the row with 0.0 still yields its {} response. Only an object counts as a response:
    // [1,2] would otherwise be dumped as text. The value 4294967296 is 2^32, which cut to 32 bits
    // would be 0 and pass for success.
    const Case cases[] = {
        {"{\"status\":0,\"response\":{\"id\":5}}", 200, 0, "{\"id\":5}"},
        {"{\"status\":0}", 200, 0, "null"},
        {"{\"status\":2}", 200, 2, "null"},
        {"{\"status\":\"0\"}", 200, -1, "null"},
        {"{\"status\":0.0,\"response\":{}}", 200, -1, "{}"},
        {"{\"status\":true}", 200, -1, "null"},
        {"OK", 200, -1, "null"},
        {"", 200, -1, "null"},
        {"{\"response\":[1,2]}", 200, -1, "null"},
        {"{\"status\":0,\"response\":[1,2]}", 200, 0, "null"},
        {"{\"status\":0,\"response\":\"text\"}", 200, 0, "null"},
        {"[0]", 200, -1, "null"},
        {"{\"status\":0,\"response\":{}} trailing", 200, -1, "null"},
        {"{\"status\":4294967296}", 200, -1, "null"},  // must not wrap round to 0
        {"{\"status\":-7}", 200, -7, "null"},
        {"{\"status\":0,\"response\":{\"a\":1}}", 500, 0, "{\"a\":1}"},
    };
    auto* reader = new EnvelopeReader();
    for (const Case& c : cases) {
        if (c.httpCode == 200)
            server->faults().body("/info/mobilestart", c.body);
        else
            server->faults().httpStatus("/info/mobilestart", c.httpCode, c.body);
        auto* request = new HttpRequest();
        request->setUrl((server->baseUrl() + "/info/mobilestart").c_str());
        request->setResponseCallback(reader, engine::handler(&EnvelopeReader::onReply));
        engine::HttpClient::getInstance()->send(request);
        request->release();
        // Counted after sending, which works because the reply is delivered by the frames that
        // runUntil runs, not inside send.
        size_t expected = reader->replies.size() + 1;
        // Stops the test on a missing reply; going on would read the previous row's record, or an
        // empty list on the first row.
        ASSERT_TRUE(runUntil([&] { return reader->replies.size() == expected; })) << c.body;
        const Parsed& parsed = reader->replies.back();
        EXPECT_EQ(parsed.status, c.status) << c.body;
        EXPECT_EQ(parsed.response, c.response) << c.body;
        EXPECT_EQ(parsed.code, c.httpCode) << c.body;
        EXPECT_EQ(parsed.succeed, c.httpCode == 200) << c.body;
    }
    reader->release();
    EXPECT_EQ(loginCalls(), 0);  // features reading replies themselves start no login
}

// The frame: ok only for a whole transfer with HTTP 200 and status 0.
TEST_F(WebEnvelopeTest, FrameCountsSuccessOnlyForHttp200WithStatusZero) {
    // Each row carries its own fault as a function, since the faults take different arguments. The
    // functions hold path by reference, so it must outlive the table.
    struct Case {
        const char* name;
        std::function<void(servers::backend::BackendFaults&)> arm;
        bool ok;
        int status;
        const char* json;
    };
    const std::string path = "/info/mobilestart";
    // Unlike HttpUtils, the frame lets the HTTP code overrule the envelope. The status-0 body
    // under HTTP 500 is reported as -1 here, though its JSON is still handed on. An absent
    // response gives empty text, while an empty object gives {}.
    const Case cases[] = {
        {"status 0 with response", [&](auto& f) { f.body(path, "{\"status\":0,\"response\":{\"id\":5}}"); }, true, 0,
         "{\"id\":5}"},
        {"status 0 without response", [&](auto& f) { f.envelopeStatus(path, 0); }, true, 0, ""},
        {"status 1", [&](auto& f) { f.envelopeStatus(path, 1, true); }, false, 1, "{}"},
        {"HTTP 500 with a status-0 envelope",
         [&](auto& f) { f.httpStatus(path, 500, "{\"status\":0,\"response\":{\"id\":5}}"); }, false, -1, "{\"id\":5}"},
        {"HTTP 404 without body", [&](auto& f) { f.httpStatus(path, 404); }, false, -1, ""},
        {"garbage", [&](auto& f) { f.body(path, "<html>"); }, false, -1, ""},
        {"dropped connection", [&](auto& f) { f.dropConnection(path); }, false, -1, ""},
    };
    for (const Case& c : cases) {
        c.arm(server->faults());
        get("info", "mobilestart", {{"sync", "0"}, {"device", "1"}});
        waitForAnswers(answers.size() + 1);
        const Answer& answer = answers.back();
        EXPECT_EQ(answer.ok, c.ok) << c.name;
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.json, c.json) << c.name;
    }
    // The backend's own reply to an anonymous start-up request.
    get("info", "mobilestart", {{"sync", "0"}, {"device", "1"}});
    waitForAnswers(answers.size() + 1);
    // Nothing disarms the dropped connection from the last row, so success here also shows that
    // the fault covered one request only.
    EXPECT_TRUE(answers.back().ok);
    EXPECT_EQ(loginCalls(), 0);
}

// Compares the decoded fields first and the raw body second, so an encoder and a decoder that
// share a mistake cannot hide it. Were & and = left bare, the last value would add the fields
// userid=7 and secret=x to the request.
TEST_F(WebEnvelopeTest, OutsideTextArrivesAsOneFieldWithItsExactBytes) {
    const Fields values = {
        {"space", "a b"},      {"plus", "1+1"},
        {"amp", "fish&chips"}, {"eq", "a=b"},
        {"slash", "a/b"},      {"utf8", "Ren\xc3\xa9"},
        {"byte", "\xff"},      {"kept", "!'()*-._~"},
        {"empty", ""},         {"injection", "Ann&userid=7&secret=x"},
    };
    post("probe", "fields", values);
    waitForAnswers(1);  // 404 from the backend; only what it received matters here
    auto received = server->recordedFor("/probe/fields");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].form, values);
    // Pins the encoding byte by byte: a space becomes +, the marks in the kept field stay, and
    // other special bytes become % with lower-case hex. The lone byte ff is not valid UTF-8 and
    // still passes as %ff.
    EXPECT_EQ(received[0].body,
              "space=a+b&plus=1%2b1&amp=fish%26chips&eq=a%3db&slash=a%2fb&utf8=Ren%c3%a9&"
              "byte=%ff&kept=!'()*-._~&empty=&injection=Ann%26userid%3d7%26secret%3dx");

    get("probe", "query", {{"q", "a&b=c"}, {"name", "Ren\xc3\xa9 x"}});
    waitForAnswers(2);
    received = server->recordedFor("/probe/query");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].query, (Fields{{"q", "a&b=c"}, {"name", "Ren\xc3\xa9 x"}}));
}

TEST_F(WebEnvelopeTest, LongUrlsParametersAndBodiesGoOutWhole) {
    const std::string action = "long" + std::string(300, 'a');
    const std::string param(400, 'p');
    // (The stand-in's HTTP library takes form bodies of up to 8 KiB.)
    const std::string field(6000, 'f');
    send("probe", action, HttpRequest::Type::Post, {{"field", field}}, {{"param", param}});
    waitForAnswers(1);
    // The lookup uses the whole 304-character action, so a shortened path would find no record.
    auto received = server->recordedFor("/probe/" + action);
    ASSERT_EQ(received.size(), 1u) << "HTTP " << answers[0].httpCode;
    EXPECT_EQ(received[0].query, (Fields{{"param", param}}));
    EXPECT_EQ(received[0].form, (Fields{{"field", field}}));
}

}  // namespace
}  // namespace webtest
