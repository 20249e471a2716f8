// HttpUtils in memory: the URL encoding of request text and the envelope reader's edges that
// need no server (the reply shapes themselves are read from the backend in WebEnvelopeTest).
#include <gtest/gtest.h>

#include <string>

#include "App/HttpUtils.h"
#include "engine/HttpRequest.h"
#include "engine/testing/EngineTest.h"

namespace {

struct EncodeCase {
    std::string text;
    std::string encoded;
};

TEST(HttpUtilsUrlencode, EncodesEveryByteByTheFormRules) {
    const EncodeCase cases[] = {
        {"", ""},
        {"ab", "ab"},
        {"AZaz09", "AZaz09"},
        {"a b", "a+b"},
        {"!'()*-._~", "!'()*-._~"},
        {"+", "%2b"},
        {"&", "%26"},
        {"=", "%3d"},
        {"/", "%2f"},
        {"?#%", "%3f%23%25"},
        {"\xc3\xa9", "%c3%a9"},  // e with acute accent in UTF-8
        {"\xff", "%ff"},
        {std::string("a\0b", 3), "a%00b"},
        {"\r\n", "%0d%0a"},
        {"Ann&userid=7", "Ann%26userid%3d7"},
    };
    for (const EncodeCase& c : cases) {
        EXPECT_EQ(HttpUtils::urlencode(c.text), c.encoded) << "text: " << c.text;
        EXPECT_TRUE(HttpUtils::isUrlencoded(c.encoded)) << c.encoded;
    }
    EXPECT_EQ(HttpUtils::urlencode(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(HttpUtils::urlencode("x y"), "x+y");
}

TEST(HttpUtilsUrlencode, TellsEncodedTextFromTextThatCouldAddAField) {
    for (const char* text : {"a&b", "a=b", "a?b", "a b", "100%", "%4", "%zz", "\xc3\xa9", "a/b"})
        EXPECT_FALSE(HttpUtils::isUrlencoded(text)) << text;
    for (const char* text : {"", "a+b", "%2B%2b", "100%25", "~x"}) EXPECT_TRUE(HttpUtils::isUrlencoded(text)) << text;
}

class HttpUtilsEnvelope : public engine::testing::EngineTest {
protected:
    // A finished response holding body, as the HTTP worker hands it out.
    engine::HttpResponse* response(const std::string& body, bool succeed = true) {
        auto* request = new engine::HttpRequest();
        auto* reply = new engine::HttpResponse(request);
        request->release();
        reply->getResponseData()->assign(body.begin(), body.end());
        reply->setSucceed(succeed);
        reply->setResponseCode(succeed ? 200 : 500);
        return reply;
    }
};

TEST_F(HttpUtilsEnvelope, NullResponseHasNoEnvelope) {
    EXPECT_EQ(HttpUtils::parseStatus(nullptr), -1);
    EXPECT_EQ(HttpUtils::parseResponse(nullptr), nullptr);
}

TEST_F(HttpUtilsEnvelope, ResponseObjectOutlivesTheReplyUntilTheFrameEnds) {
    engine::HttpResponse* reply = response("{\"status\":0,\"response\":{\"name\":\"Ann\"}}");
    json_t* object = HttpUtils::parseResponse(reply);
    reply->release();  // the reply is gone once its handler returns
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(json_string_value(json_object_get(object, "name")), "Ann");
    // The document goes with the frame's pool; ASan reports it if it leaked or went early.
    engine::testing::runFrames(1);
}

}  // namespace
