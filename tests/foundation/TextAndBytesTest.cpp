/*
 * Checks the conversions between bytes and text: hex, UTF-8 and UTF-16, the CRC-32 checksum and
 * printf-style formatting. Most tests compare a result with a fixed expected value, and the hex
 * and UTF-16 ones also convert there and back. For malformed UTF-8 one helper decodes a whole
 * string under either error mode, so the same bytes can be checked against both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Crc32.h"
#include "foundation/Format.h"
#include "foundation/Hex.h"
#include "foundation/Utf8.h"

namespace {

TEST(Hex, RoundTripsAndRefusesWhatIsNotHex) {
    const std::vector<uint8_t> bytes = {0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(foundation::toHex(bytes), "000fa5ff");
    EXPECT_EQ(foundation::toHex(bytes, true), "000FA5FF");

    std::vector<uint8_t> back;
    ASSERT_TRUE(foundation::fromHex("000FA5ff", back));
    EXPECT_EQ(back, bytes);

    // Upper and lower case may be mixed and empty text is valid, but an odd number of digits or
    // any other character, even a space, is refused.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"", true}, {"0", false}, {"0g", false}, {" 0", false}, {"abc", false}, {"AbCd", true}};
    for (const auto& c : cases) EXPECT_EQ(foundation::fromHex(c.text, back), c.ok) << c.text;

    uint8_t fixed[2];
    EXPECT_FALSE(foundation::fromHex("abcdef", fixed, sizeof fixed));  // the length must match
    EXPECT_EQ(foundation::hexValue('F'), 15);
    EXPECT_EQ(foundation::hexValue('x'), -1);
}

// decodeUtf8 moves p forward itself, and the loop ends only because each call consumes at least
// one byte, malformed input included.
std::u32string decodeAll(const std::string& bytes, foundation::Utf8Errors errors) {
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) out += foundation::decodeUtf8(p, end, errors);
    return out;
}

TEST(Utf8, MalformedInputBecomesReplacementsPerByteOrPerSequence) {
    const char32_t R = foundation::kReplacementCharacter;
    // The modes differ in how much one replacement covers: for e2 82 before an x, PerByte gives
    // two replacements and PerSequence one, and both keep the x. The literals are split before b
    // because a hex escape would otherwise take that letter as another digit.
    struct Case {
        std::string bytes;
        std::u32string perByte;
        std::u32string perSequence;
    } cases[] = {
        {"a\xc3\xa9", U"a\u00e9", U"a\u00e9"},
        {"\xf0\x9f\x8e\xb2", U"\U0001F3B2", U"\U0001F3B2"},
        {"a\xff"
         "b",
         {U'a', R, U'b'},
         {U'a', R, U'b'}},
        {"\xe2\x82"
         "x",
         {R, R, U'x'},
         {R, U'x'}},                              // truncated before an ASCII byte
        {"\xc3", {R}, {R}},                       // truncated at the end
        {"\xc0\xaf", {R, R}, {R}},                // overlong '/'
        {"\xed\xa0\x80", {R, R, R}, {R}},         // a UTF-16 surrogate
        {"\xf4\x90\x80\x80", {R, R, R, R}, {R}},  // past U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeAll(c.bytes, foundation::Utf8Errors::PerByte), c.perByte) << c.bytes;
        EXPECT_EQ(decodeAll(c.bytes, foundation::Utf8Errors::PerSequence), c.perSequence) << c.bytes;
    }
}

TEST(Utf8, Utf16RoundTripAndUnpairedSurrogates) {
    const std::string text =
        "d\xc3\xa9"
        "\xf0\x9f\x8e\xb2";
    EXPECT_EQ(foundation::utf16ToUtf8(foundation::utf8ToUtf16(text)), text);
    // One unit each for d and the accented e, and two for the die.
    EXPECT_EQ(foundation::utf8ToUtf16(text).size(), 4u);  // the die is a surrogate pair
    // A high surrogate with no partner becomes U+FFFD, which is ef bf bd in UTF-8.
    EXPECT_EQ(foundation::utf16ToUtf8(std::u16string{u'a', char16_t(0xD800)}), "a\xef\xbf\xbd");
}

TEST(Crc32, MatchesTheStandardCheckValue) {
    EXPECT_EQ(foundation::crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(foundation::crc32("", 0), 0u);
}

TEST(Format, GrowsPastAnyBuffer) {
    const std::string longText(5000, 'x');
    // The result is 5003 characters long, and its closing ">7" shows that the end was not cut off.
    EXPECT_EQ(foundation::format("<%s>%d", longText.c_str(), 7), "<" + longText + ">7");
    EXPECT_EQ(foundation::format("%s", ""), "");
}

}  // namespace
