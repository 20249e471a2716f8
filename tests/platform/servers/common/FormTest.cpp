/*
 * Pins down how request text becomes fields and JSON, and how the request log drops old entries.
 * The form tests go from single strings through urlDecode() to whole bodies and cookie headers,
 * both of which come back as ordered name and value pairs. The log tests cover its two limits
 * separately, the number of entries and the number of bytes.
 */
#include <gtest/gtest.h>

#include "servers/Form.h"
#include "servers/Json.h"
#include "servers/RequestLog.h"

namespace {

using servers::Fields;

TEST(FormFields, DecodePlusAndPercentEscapes) {
    // Escapes that are cut short or not hex pass through unchanged. In "%%41" the first "%" is
    // followed by "%4", which is not hex, so it stays, and reading goes on at "%41", which gives
    // "A".
    const struct {
        const char* encoded;
        const char* decoded;
    } cases[] = {
        {"a+b", "a b"},
        {"Tom%26Jerry", "Tom&Jerry"},
        {"1%2b1", "1+1"},
        {"1%2B1", "1+1"},
        {"%c3%a9", "\xc3\xa9"},
        {"%3d%25", "=%"},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%zz", "%zz"},
        {"%%41", "%A"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(servers::urlDecode(c.encoded), c.decoded) << c.encoded;
}

TEST(FormFields, KeepOrderAndDecodeNamesAndValues) {
    // Fields are split before they are decoded, so the %26 inside a value does not end it. The
    // empty piece in "&&" is skipped, "flag" gets an empty value, and "x=a=b" splits at its first
    // "=", which leaves five fields.
    Fields fields = servers::parseForm("playername=Ann+B%26C%2b&secret=s&&flag&x=a=b&playername=2");
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"playername", "Ann B&C+"}));
    EXPECT_EQ(fields[1], (std::pair<std::string, std::string>{"secret", "s"}));
    EXPECT_EQ(fields[2], (std::pair<std::string, std::string>{"flag", ""}));
    EXPECT_EQ(fields[3], (std::pair<std::string, std::string>{"x", "a=b"}));
    ASSERT_NE(servers::findField(fields, "playername"), nullptr);
    EXPECT_EQ(*servers::findField(fields, "playername"), "Ann B&C+") << "the first one counts";
    EXPECT_EQ(servers::findField(fields, "missing"), nullptr);
    EXPECT_TRUE(servers::parseForm("").empty());
}

TEST(FormFields, CookieHeaderSplitsOnSemicolons) {
    // Of the five pieces, "bad" has no "=" and "=x" has no name, so both are dropped, unlike a
    // bare name in a form. Spaces around names and values are trimmed.
    Fields cookies = servers::parseCookies("sid=abc; theme=dark;bad; =x;  last = 1 ");
    ASSERT_EQ(cookies.size(), 3u);
    EXPECT_EQ(cookies[0].second, "abc");
    EXPECT_EQ(cookies[1].first, "theme");
    EXPECT_EQ(cookies[2], (std::pair<std::string, std::string>{"last", "1"}));
}

TEST(JsonText, InvalidUtf8FromFormsStillMakesValidJson) {
    // A display name decoded from "%ff%c3" is not UTF-8; the reply must still carry the key.
    servers::JsonPtr object(json_object());
    servers::setString(object.get(), "displayname", std::string("A\xff\xc3", 3));
    servers::setString(object.get(), "overlong", std::string("\xc0\xaf", 2));
    std::string text = servers::dumpJson(object.get());
    servers::JsonPtr back = servers::parseJson(text);
    ASSERT_TRUE(back) << text;
    // Each bad byte becomes one U+FFFD, written EF BF BD in UTF-8: the stray FF and the cut-off C3
    // give two after the "A".
    EXPECT_EQ(servers::jsonString(back.get(), "displayname"), "A\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(servers::jsonString(back.get(), "overlong"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(RequestLog, KeepsTheLatestEntriesUpToItsCapacity) {
    // With room for three, adding /r/0 to /r/4 pushes out the first two, and the oldest one left
    // comes first.
    servers::RequestLog log(3);
    for (int i = 0; i < 5; ++i) {
        servers::Recorded entry;
        entry.path = "/r/" + std::to_string(i);
        log.add(entry);
    }
    auto kept = log.recorded();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept.front().path, "/r/2");
    EXPECT_EQ(log.recordedFor("/r/4").size(), 1u);
    // take() hands over the entries and empties the log.
    EXPECT_EQ(log.take().size(), 3u);
    EXPECT_TRUE(log.recorded().empty());
}

TEST(RequestLogLimits, TheLogKeepsWithinItsByteBudget) {
    // The limit of 1000 entries is out of reach with 100, so the byte budget decides. Ten bodies
    // of 1024 bytes would fill the 10240 exactly, and since the methods take space as well, fewer
    // than ten entries fit.
    servers::RequestLog log(1000, 10 * 1024);
    for (int i = 0; i < 100; ++i) {
        servers::Recorded entry;
        entry.method = std::to_string(i);
        entry.body = std::string(1024, 'b');
        log.add(entry);
    }
    EXPECT_LE(log.bytes(), 10u * 1024);
    const auto kept = log.recorded();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back().method, "99") << "the newest are kept";
    EXPECT_LT(kept.size(), 10u);
}

}  // namespace
