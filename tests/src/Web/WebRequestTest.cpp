// The web frame's request side in memory: the action URL, the form body and URL parameters, the
// caller record and the typed caller handler.
#include <gtest/gtest.h>

#include <string>

#include "Web/WebControllerBase.h"
#include "Web/WebControllerBase2.h"
#include "Web/WebSettings.h"
#include "engine/Dictionary.h"
#include "engine/Values.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::HttpRequest;

// Builds requests through small controllers and inspects them directly; nothing is sent. The
// fixture sets a fixed host before each test, so whole URLs can be compared. Replies are imitated
// by wrapping a request in an HttpResponse and passing it to handleHttpResponse, which gives back
// the caller record stored earlier. Objects are reference counted: each test releases what it
// makes with new, and the record holds its own reference to the target until the reply is handled.
class UserController : public WebControllerBase {
public:
    const char* controllerName() const override { return "user"; }
};

class ChallengeController : public WebControllerBase2 {
public:
    const char* controllerName() const override { return "dailychallenge"; }
    // Empty on purpose of the test: only its address matters, as the value that must come back
    // from the caller record.
    void processChallenge(int, json_t*, engine::Object*, WebHandler, void*) {}
};

class Listener : public engine::Object {
public:
    // Appends one letter for each call, so the text shows how often, in what order and with which
    // values the handlers ran.
    void onFlag(bool ok) { flags += ok ? "T" : "F"; }
    void onCount(bool ok, int count) { flags += (ok ? "T" : "F") + std::to_string(count); }
    std::string flags;
};

// Uses the stated size instead of looking for a terminating zero, so the comparison covers exactly
// the bytes of the body.
std::string bodyOf(const HttpRequest* request) {
    return std::string(request->getRequestData(), request->getRequestDataSize());
}

class WebRequestTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The port is part of the host value; the scheme is put in front when the base URL is
        // built.
        kWebServerHost.set("backend.test:8443");
    }
    void TearDown() override {
        // The host is shared by the whole process, so it must go back to its default or later
        // tests would build URLs for this one.
        kWebServerHost.reset();
        controller->release();
        EngineTest::TearDown();
    }

    // The test framework makes a new fixture for every test, so each test has its own controller,
    // released in TearDown.
    UserController* controller = new UserController();
};

TEST_F(WebRequestTest, ActionUrlIsBaseControllerAndActionAtFullLength) {
    HttpRequest* request = controller->newRequest("uploadinfo", true);
    EXPECT_STREQ(request->getUrl(), "https://backend.test:8443/user/uploadinfo");
    request->release();

    EXPECT_EQ(WebControllerBase::getServerBaseURL(false), "http://backend.test:8443");
    // The full URL is 431 characters here, which would show up a fixed-size buffer that cuts the
    // text.
    const std::string longAction(400, 'x');
    request = controller->newRequest(longAction.c_str(), true);
    EXPECT_EQ(std::string(request->getUrl()), "https://backend.test:8443/user/" + longAction);
    request->release();

    kWebServerHost.reset();
    EXPECT_EQ(WebControllerBase::getServerBaseURL(true), "https://bingo.quenbrix.com");
}

// Checks the body after several additions, so it also shows that a later field leaves the earlier
// ones intact and that & stands only between fields.
TEST_F(WebRequestTest, FormFieldsAreJoinedEncodedAndNeverCut) {
    HttpRequest* request = controller->newRequest("create", true);
    WebControllerBase::addPostData(request, "playername", "Ann & Bob=1");
    WebControllerBase::addPostData(request, "advertiseid", std::string("ad/1"));
    // This call and the next two each lack a value, a name or a request, and add nothing. An empty
    // value is different: it is sent as empty= with nothing after it.
    WebControllerBase::addPostData(request, "skipped", static_cast<const char*>(nullptr));
    WebControllerBase::addPostData(request, nullptr, "value");
    WebControllerBase::addPostData(nullptr, "name", "value");
    WebControllerBase::addPostData(request, "empty", "");
    EXPECT_EQ(bodyOf(request), "playername=Ann+%26+Bob%3d1&advertiseid=ad%2f1&empty=");

    // An already-encoded value goes as it is; text that is not encoded cannot pass as such.
    WebControllerBase::addEncodedPostData(request, "name2", "Ann+%26+Bob");
    // The bare & and = show that this text is not encoded, so it is encoded now and stays one
    // field. The value before it must not be encoded again, or its %26 would become %2526.
    WebControllerBase::addEncodedPostData(request, "name3", "x&secret=1");
    const std::string expected =
        "playername=Ann+%26+Bob%3d1&advertiseid=ad%2f1&empty=&"
        "name2=Ann+%26+Bob&name3=x%26secret%3d1";
    EXPECT_EQ(bodyOf(request), expected);

    const std::string big(5000, 'e');
    WebControllerBase::addPostData(request, "big", big);
    EXPECT_EQ(bodyOf(request), expected + "&big=" + big);
    request->release();
}

TEST_F(WebRequestTest, UrlParametersStartWithQuestionMarkThenAmpersand) {
    HttpRequest* request = controller->newRequest("spin", true);
    WebControllerBase::setURLParam(request, "free", "1");
    // Only the value is encoded: the brackets in the name stay as they are, while 10 & 11 becomes
    // 10+%26+11.
    WebControllerBase::setURLParam(request, "fbids[]", "10 & 11");
    // A null value leaves the URL unchanged, without a trailing & or a bare name.
    WebControllerBase::setURLParam(request, "none", nullptr);
    EXPECT_STREQ(request->getUrl(), "https://backend.test:8443/user/spin?free=1&fbids[]=10+%26+11");
    request->release();

    const std::string longValue(300, 'v');
    request = controller->newRequest("spin", true);
    WebControllerBase::setURLParam(request, "v", longValue.c_str());
    EXPECT_EQ(std::string(request->getUrl()), "https://backend.test:8443/user/spin?v=" + longValue);
    request->release();
}

TEST_F(WebRequestTest, DictionaryParametersFollowTheDictionaryOrderAndSkipNonText) {
    engine::Dictionary* params = engine::Dictionary::create();
    params->setObject(engine::String::create("b&c"), "first");
    // An Integer is not text, so it is passed over without leaving an empty parameter or a double
    // & between first and second.
    params->setObject(engine::Integer::create(5), "number");
    params->setObject(engine::String::create("2"), "second");

    HttpRequest* request = controller->newRequest("facebookfriendinfo", true);
    // Neither an empty nor a null dictionary may leave a lone ? on the URL.
    WebControllerBase2::setURLParam(request, engine::Dictionary::create());
    WebControllerBase2::setURLParam(request, static_cast<engine::Dictionary*>(nullptr));
    EXPECT_STREQ(request->getUrl(), "https://backend.test:8443/user/facebookfriendinfo");
    // With q already present, the dictionary's first entry must continue with & instead of
    // starting a second query with ?.
    WebControllerBase::setURLParam(request, "q", "0");
    WebControllerBase::setURLParam(request, params);
    EXPECT_STREQ(request->getUrl(), "https://backend.test:8443/user/facebookfriendinfo?q=0&first=b%26c&second=2");
    request->release();
}

TEST_F(WebRequestTest, CallerRecordNeedsTargetAndHandlerAndRetainsTheTarget) {
    auto* listener = new Listener();
    HttpRequest* request = controller->newRequest("uploadinfo", true);

    // With either half missing no record is stored and no reference is taken, so the count stays
    // at 1.
    WebControllerBase::prepareHttpRequestInternalData(request, listener, nullptr, nullptr);
    WebControllerBase::prepareHttpRequestInternalData(request, nullptr, &Listener::onFlag, nullptr);
    EXPECT_EQ(request->getUserObject(), nullptr);
    EXPECT_EQ(listener->retainCount(), 1u);

    int userData = 7;
    // The record takes the second reference to the listener. The user data is a plain pointer
    // handed back unchanged, so it must stay valid until the reply.
    WebControllerBase::prepareHttpRequestInternalData(request, listener, &Listener::onFlag, &userData);
    EXPECT_NE(request->getUserObject(), nullptr);
    EXPECT_EQ(listener->retainCount(), 2u);

    // The reply hands the record back, clears the slot and gives the target to the pool.
    auto* response = new engine::HttpResponse(request);
    json_t* json = nullptr;
    engine::Object* target = nullptr;
    WebHandler handler;
    void* data = nullptr;
    // The response was given no reply data, so the status is -1; the caller record is returned all
    // the same, which lets a failed transfer reach its caller.
    EXPECT_EQ(controller->handleHttpResponse(response, json, target, handler, data), -1);
    EXPECT_EQ(target, listener);
    EXPECT_EQ(data, &userData);
    EXPECT_TRUE(handler.call<bool>(target, true));
    // With the slot empty, the same record cannot be handed out a second time.
    EXPECT_EQ(request->getUserObject(), nullptr);
    response->release();
    request->release();
    // Drops the test's own reference. The pool still holds the one that came from the record, so
    // flags can be read until the next frame.
    listener->release();
    EXPECT_EQ(listener->flags, "T");  // alive until the frame ends
    engine::testing::runFrames(1);
}

TEST_F(WebRequestTest, SecondFrameKeepsTheProcessFunctionAlsoWithoutTarget) {
    auto* challenge = new ChallengeController();
    HttpRequest* request = challenge->newRequest("getsetchallenge", HttpRequest::Type::Post, true);
    EXPECT_EQ(request->getRequestType(), HttpRequest::Type::Post);
    // The controller is the request's callback target, which is how the reply finds its way back
    // to it.
    EXPECT_EQ(request->getTarget(), challenge);
    EXPECT_STREQ(request->getUrl(), "https://backend.test:8443/dailychallenge/getsetchallenge");

    // Unlike the first frame, a record is made without a target or handler, because the process
    // function has to run even when no caller waits.
    WebControllerBase2::registerCallback(request, WebControllerBase2::process(&ChallengeController::processChallenge),
                                         nullptr, nullptr, nullptr);
    ASSERT_NE(request->getUserObject(), nullptr);

    auto* response = new engine::HttpResponse(request);
    json_t* json = nullptr;
    engine::Object* target = nullptr;
    WebHandler handler;
    void* data = nullptr;
    WebControllerBase2::ProcessFunction function = nullptr;
    challenge->handleHttpResponse(response, json, target, handler, data, function);
    // Both sides go through the same conversion to ProcessFunction, so equality means the stored
    // pointer survived unchanged.
    EXPECT_EQ(function, WebControllerBase2::process(&ChallengeController::processChallenge));
    EXPECT_EQ(target, nullptr);
    response->release();
    request->release();
    challenge->release();
}

TEST(WebHandlerTest, CallsOnlyWithTheArgumentTypesItWasMadeFor) {
    // Must exist before the mismatched call below, whose log message is checked at the end.
    engine::LogCapture log;
    auto* listener = new Listener();
    WebHandler counting(&Listener::onCount);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_TRUE((counting.takes<bool, int>()));
    // The handler was made for a bool and an int, so a call with a bool alone is refused and
    // logged instead of running with a missing argument.
    EXPECT_FALSE(counting.call<bool>(listener, true));
    EXPECT_FALSE((counting.call<bool, int>(nullptr, true, 1)));
    EXPECT_TRUE((counting.call<bool, int>(listener, false, 3)));
    // Only the matching call on a real target left a trace: F for false, then 3.
    EXPECT_EQ(listener->flags, "F3");
    EXPECT_TRUE(log.contains("takes other arguments"));
    // A handler made without a function tests as false, and calling it does nothing but return
    // false.
    EXPECT_FALSE(WebHandler());
    EXPECT_FALSE(WebHandler().call<bool>(listener, true));
    listener->release();
}

}  // namespace
