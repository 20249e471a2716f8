/*
 * Checks the realtime wire layers from the bottom up without opening a socket: value encoding, TCP
 * framing, message headers, datagrams, the reliable UDP session and the encryption primitives.
 * Codec tests encode a value and decode it again, or feed hand-made bytes that must be refused.
 * Session tests pass the datagrams one UdpSession flushes straight into another's receive, so a
 * test can drop, repeat or reorder them on the way. Time is a plain number that the test hands to
 * flush and receive, so resend and acknowledgement timers run out only when the test moves it.
 * Channel tests pair two ends whose send and receive keys are crossed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ExitGames/Common.h"
#include "realtime/Crypto.h"
#include "realtime/Framing.h"
#include "realtime/Messages.h"
#include "realtime/Sockets.h"
#include "realtime/UdpSession.h"
#include "realtime/ValueCodec.h"

using namespace ExitGames::Common;
using realtime::ByteReader;
using realtime::Bytes;
using realtime::ByteWriter;

namespace {

// The writer appends to out through a reference. A failed encode is reported but does not stop the
// test, so the caller may then get incomplete bytes.
Bytes encoded(const Object& value) {
    Bytes out;
    ByteWriter w(out);
    EXPECT_TRUE(realtime::encodeValue(w, value));
    return out;
}

// Succeeds only if the value uses up the whole input; bytes left over after a valid value count as
// a failure here, although decodeValue alone would accept them.
bool decodes(const Bytes& bytes, Object& value) {
    ByteReader r(bytes);
    return realtime::decodeValue(r, value) && r.atEnd();
}

// ---------------------------------------------------------------- value round trips

struct ValueCase {
    // Becomes part of the generated test's name, so it has to be unique in the list and made of
    // letters, digits or underscores.
    const char* name;
    Object value;
};

// Mixes byte, string and int keys in one table and includes a null value and a nested table, so a
// codec that assumed a single key kind or non-null values would fail on it.
Hashtable sampleTable() {
    Hashtable t;
    t.put(uint8_t(249), uint8_t(3));
    t.put(L"tag", L"12_1");
    t.put(int32_t(-1), Object());
    Hashtable inner;
    inner.put(uint8_t(1), int64_t(-1));
    t.put(uint8_t(2), inner);
    return t;
}

// One row for each kind the codec carries, with the extremes of the integer kinds, empty strings,
// tables and arrays, and dictionaries whose declared kinds are plain, open (Object) or themselves
// dictionaries.
std::vector<ValueCase> valueCases() {
    uint8_t bytes[] = {0, 1, 255};
    int16_t shorts[] = {-32768, 0, 32767};
    int32_t ints[] = {INT32_MIN, 7, INT32_MAX};
    int64_t longs[] = {INT64_MIN, -1, INT64_MAX};
    bool bools[] = {true, false, true};
    // An empty string, then characters that take two and three bytes in UTF-8, so lengths counted
    // in characters instead of bytes would break the round trip.
    JString strings[] = {L"", L"Jos\u00e9", L"\u20ac"};
    Hashtable tables[] = {sampleTable(), Hashtable()};
    Dictionary<uint8_t, Object> params;
    params.put(1, L"x");
    params.put(2, TypedValue<int16_t>(5));
    Dictionary<JString, int32_t> typed;
    typed.put(L"a", 1);
    typed.put(L"b", -2);
    Dictionary<Object, Object> any;
    any.put(toObject(uint8_t(1)), toObject(sampleTable()));
    Dictionary<JString, Dictionary<uint8_t, bool>> nested;
    Dictionary<uint8_t, bool> flags;
    flags.put(9, true);
    nested.put(L"f", flags);
    return {
        {"null", Object()},
        {"byte", TypedValue<uint8_t>(200)},
        {"short", TypedValue<int16_t>(-12345)},
        {"int", TypedValue<int32_t>(INT32_MIN)},
        {"long", TypedValue<int64_t>(INT64_MAX)},
        {"boolTrue", TypedValue<bool>(true)},
        {"boolFalse", TypedValue<bool>(false)},
        {"string", TypedValue<JString>(L"Bingo \u00e9\u20ac\U0001F600")},
        {"emptyString", TypedValue<JString>(L"")},
        {"table", TypedValue<Hashtable>(sampleTable())},
        {"emptyTable", TypedValue<Hashtable>(Hashtable())},
        {"dictionaryParams", toObject(params)},
        {"dictionaryTyped", toObject(typed)},
        {"dictionaryAny", toObject(any)},
        {"dictionaryNested", toObject(nested)},
        {"byteArray", TypedValue<uint8_t*>(bytes, 3)},
        {"shortArray", TypedValue<int16_t*>(shorts, 3)},
        {"intArray", TypedValue<int32_t*>(ints, 3)},
        {"longArray", TypedValue<int64_t*>(longs, 3)},
        {"boolArray", TypedValue<bool*>(bools, 3)},
        {"stringArray", TypedValue<JString*>(strings, 3)},
        {"tableArray", TypedValue<Hashtable*>(tables, 2)},
        {"emptyArray", TypedValue<int32_t*>(ints, 0)},
    };
}

class ValueRoundTrip : public ::testing::TestWithParam<ValueCase> {};

// The target starts as the int 99, so a decoder that reported success without writing its result
// would be caught, even for the null row. Type and array flag are compared apart from equality, so
// a failure shows which of them differs.
TEST_P(ValueRoundTrip, DecodesToAnEqualValueOfTheSameKind) {
    const Object& value = GetParam().value;
    Object back(TypedValue<int32_t>(99));
    ASSERT_TRUE(decodes(encoded(value), back));
    EXPECT_EQ(back.type(), value.type());
    EXPECT_EQ(back.isArray(), value.isArray());
    EXPECT_EQ(back, value) << back.toString(true).toUtf8() << " vs " << value.toString(true).toUtf8();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ValueRoundTrip, ::testing::ValuesIn(valueCases()),
                         [](const ::testing::TestParamInfo<ValueCase>& row) { return row.param.name; });

// Round trips would still pass if encoder and decoder changed together, so these lines pin the
// actual bytes. Numbers go high byte first: 0x1234 becomes 0x12, 0x34.
TEST(ValueCodecTest, WireFormIsTheDocumentedOne) {
    EXPECT_EQ(encoded(TypedValue<int16_t>(0x1234)), (Bytes{'k', 0x12, 0x34}));
    // The string length is four bytes and counts UTF-8 bytes: this single character gives length 2
    // and the bytes 0xc3, 0xa9.
    EXPECT_EQ(encoded(TypedValue<JString>(L"\u00e9")), (Bytes{'s', 0, 0, 0, 2, 0xc3, 0xa9}));
    uint8_t b[] = {7, 8};
    // An array names its element kind once, then gives a two-byte count and bare elements.
    EXPECT_EQ(encoded(TypedValue<uint8_t*>(b, 2)), (Bytes{'y', 'b', 0, 2, 7, 8}));
    EXPECT_EQ(encoded(Object()), (Bytes{'*'}));
    Hashtable t;
    t.put(uint8_t(1), true);
    // In a table every key and value carries its own kind letter, here 'b', 1 and then 'o', 1.
    EXPECT_EQ(encoded(toObject(t)), (Bytes{'h', 0, 1, 'b', 1, 'o', 1}));
    Dictionary<uint8_t, int32_t> d;
    d.put(5, 6);
    // A dictionary names its key and value kinds once before the count, so its entries follow
    // without letters: 5, then the four bytes of 6.
    EXPECT_EQ(encoded(toObject(d)), (Bytes{'D', 'b', 'i', 0, 1, 5, 0, 0, 0, 6}));
}

// Parameter tables have their own encode and decode pair. The nested table and the long array
// check that values of more than one part leave the reader exactly at the next entry, and atEnd()
// that nothing remains.
TEST(ValueCodecTest, ParameterTablesRoundTrip) {
    ExitGames::Photon::ParameterTable params;
    params.put(255, L"L3-1");
    params.put(248, sampleTable());
    int64_t actors[] = {1, 2};
    params.put(252, actors, 2);
    Bytes out;
    ByteWriter w(out);
    ASSERT_TRUE(realtime::encodeParameters(w, params));
    ByteReader r(out);
    ExitGames::Photon::ParameterTable back;
    ASSERT_TRUE(realtime::decodeParameters(r, back));
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(back, params);
}

// Tables past the size where the table keeps an index, with keys repeated before and after it:
// each key keeps its first place and its last value, and a table cut short anywhere decodes to
// a failure and an empty table, whatever the table held before.
TEST(ValueCodecTest, LargeTablesWithRepeatedKeysDecodeInPlaceOrFailEmpty) {
    // 22 entries but 16 different keys. Key 3 stands at positions 0, 2 and 18, key 9 at 1 and 15,
    // key 50 at 13 and 17, key 51 at 14 and 20, key 52 at 16 and 19. The values checked below come
    // from the last of these positions.
    const std::vector<int> keys = {3, 9, 3, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 9, 52, 50, 3, 52, 51, 200};
    Bytes wire;
    ByteWriter w(wire);
    // The wire form is written by hand, because a ParameterTable could not hold the repeated keys:
    // a two-byte count, then for each entry a bare key byte and a value with its kind letter.
    w.u16(static_cast<uint16_t>(keys.size()));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        w.u8(static_cast<uint8_t>(keys[i]));
        // Even positions carry the int position * 1000, odd ones the string "v" plus the position,
        // so a value tells which entry it came from. Key 52 changes kind on the way, from the int
        // 16000 to the string "v19".
        if (i % 2 == 0) {
            w.u8('i'), w.i32(static_cast<int32_t>(i * 1000));
        } else {
            const std::string text = "v" + std::to_string(i);
            w.u8('s'), w.u32(static_cast<uint32_t>(text.size())), w.text(text);
        }
    }
    // What a put of each entry in turn makes.
    ExitGames::Photon::ParameterTable expected;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i % 2 == 0)
            expected.put(static_cast<uint8_t>(keys[i]), TypedValue<int32_t>(static_cast<int32_t>(i * 1000)));
        else
            expected.put(static_cast<uint8_t>(keys[i]), JString(("v" + std::to_string(i)).c_str()));
    }
    ByteReader r(wire);
    ExitGames::Photon::ParameterTable back;
    // Decoding has to replace the contents: key 7 is not on the wire, so it must be gone
    // afterwards.
    back.put(7, L"left over");
    ASSERT_TRUE(realtime::decodeParameters(r, back));
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(back, expected);
    std::vector<int> order;
    // Iteration order is checked on its own: a repeated key must not move to the end. Key 9 stays
    // second although its value comes from position 15.
    for (const auto& e : back) order.push_back(e.first);
    EXPECT_EQ(order, (std::vector<int>{3, 9, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 200}));
    // The last entry for key 3 is at position 18, hence 18 * 1000.
    EXPECT_EQ(TypedValue<int32_t>(*back.getValue(3)).value(), 18000);
    EXPECT_EQ(TypedValue<JString>(*back.getValue(9)).value(), L"v15");
    EXPECT_EQ(TypedValue<JString>(*back.getValue(50)).value(), L"v17");
    EXPECT_EQ(TypedValue<JString>(*back.getValue(52)).value(), L"v19");
    EXPECT_EQ(TypedValue<int32_t>(*back.getValue(51)).value(), 20000);

    // The count at the front promises 22 entries, so every shorter prefix, from no bytes to all
    // but the last one, lacks something. Entries already decoded before the cut, and the old key
    // 7, must both be gone after the failure.
    for (std::size_t cut = 0; cut < wire.size(); ++cut) {
        ByteReader shortened(wire.data(), cut);
        ExitGames::Photon::ParameterTable table;
        table.put(7, L"left over");
        EXPECT_FALSE(realtime::decodeParameters(shortened, table)) << cut;
        EXPECT_EQ(table.getSize(), 0) << cut;
    }
}

TEST(ValueCodecTest, RefusesWhatCannotBeCarried) {
    // A dictionary whose entries do not match the kinds it declares.
    DictionaryBase wrong(TypeLetter::Byte, TypeLetter::Int);
    // The dictionary declares byte keys but is given a string key. Entries go on the wire without
    // letters, so encoding this one would produce bytes that a reader would take for something
    // else.
    wrong.put(toObject(L"not a byte"), toObject(1));
    Bytes out;
    ByteWriter w(out);
    EXPECT_FALSE(realtime::encodeValue(w, ValueTraits<DictionaryBase>::make(wrong)));
    // Tables nested deeper than the decoder would accept.
    Hashtable deep;
    // Each pass wraps the table so far in a new one, which leaves the empty innermost table under
    // kMaxValueDepth + 2 others.
    for (int i = 0; i < realtime::kMaxValueDepth + 2; ++i) {
        Hashtable outer;
        outer.put(uint8_t(1), deep);
        deep = outer;
    }
    Bytes out2;
    ByteWriter w2(out2);
    EXPECT_FALSE(realtime::encodeValue(w2, toObject(deep)));
}

struct MalformedCase {
    const char* name;
    Bytes bytes;
};

// Builds the bytes directly, so depths the encoder refuses can still be fed to the decoder. Each
// level is a table of one entry with byte key 1 whose value is the next level, and a null closes
// the innermost. Depth 2 gives 5 + 5 + 1 = 11 bytes.
Bytes nestedTables(int depth) {
    Bytes b;
    for (int i = 0; i < depth; ++i) b.insert(b.end(), {'h', 0, 1, 'b', 1});
    b.push_back('*');
    return b;
}

class MalformedValue : public ::testing::TestWithParam<MalformedCase> {};

// The value starts as 5, so isNull() shows that a failed decode clears its target instead of
// leaving the old or a partly read value. The reader must also stay marked as failed, so that code
// reading on from it can tell.
TEST_P(MalformedValue, IsRefusedWithoutCrashing) {
    Object value(TypedValue<int32_t>(5));
    ByteReader r(GetParam().bytes);
    EXPECT_FALSE(realtime::decodeValue(r, value));
    EXPECT_TRUE(value.isNull());
    EXPECT_TRUE(r.failed());
}

// The rows cover input that ends early, kinds not allowed where they stand, and counts far larger
// than the input. A table that claims 0xffff entries in two bytes must be refused, not believed. A
// null is a valid value by itself but not a value kind a dictionary may declare, and a bool must
// be exactly 0 or 1, also inside an array.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedValue,
                         ::testing::Values(MalformedCase{"empty", {}}, MalformedCase{"unknownLetter", {'q', 1}},
                                           MalformedCase{"truncatedInt", {'i', 0, 0}},
                                           MalformedCase{"truncatedLong", {'l', 1, 2, 3, 4, 5, 6, 7}},
                                           MalformedCase{"boolNotZeroOrOne", {'o', 2}},
                                           MalformedCase{"stringLongerThanInput", {'s', 0xff, 0xff, 0xff, 0xff, 'a'}},
                                           MalformedCase{"tableCountBeyondInput", {'h', 0xff, 0xff, 'b', 1}},
                                           MalformedCase{"tableMissingValue", {'h', 0, 1, 'b', 1}},
                                           MalformedCase{"arrayOfUnknownKind", {'y', 'D', 0, 1, 0}},
                                           MalformedCase{"arrayOfArrays", {'y', 'y', 0, 1}},
                                           MalformedCase{"arrayCountBeyondInput",
                                                         {'y', 'l', 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 1}},
                                           MalformedCase{"boolArrayBadElement", {'y', 'o', 0, 2, 1, 7}},
                                           MalformedCase{"dictionaryBadKeyKind", {'D', 'h', 'i', 0, 0}},
                                           MalformedCase{"dictionaryNullValueKind", {'D', 'b', '*', 0, 1, 1}},
                                           MalformedCase{"dictionaryCountBeyondInput", {'D', 'l', 'l', 0xff, 0xff, 0}},
                                           MalformedCase{"tooDeep", nestedTables(realtime::kMaxValueDepth + 1)}),
                         [](const ::testing::TestParamInfo<MalformedCase>& row) { return row.param.name; });

// kMaxValueDepth - 1 tables with a null inside make kMaxValueDepth nested values. This guards the
// other side of the "tooDeep" row, so a stricter limit would be noticed too.
TEST(ValueCodecTest, AcceptsNestingUpToTheLimit) {
    Object value;
    EXPECT_TRUE(decodes(nestedTables(realtime::kMaxValueDepth - 1), value));
}

// The byte 0xff cannot occur in valid UTF-8. Bad text is therefore repaired rather than refused:
// the length of 2 still counts the raw bytes, 'a' is kept and the bad byte becomes U+FFFD.
TEST(ValueCodecTest, InvalidUtf8OnTheWireBecomesReplacementCharacters) {
    Object value;
    ASSERT_TRUE(decodes(Bytes{'s', 0, 0, 0, 2, 'a', 0xff}, value));
    EXPECT_EQ(TypedValue<JString>(value).value().wstring(), L"a\uFFFD");
}

// ---------------------------------------------------------------- TCP framing

TEST(FrameReaderTest, ReassemblesFramesFedByteByByte) {
    Bytes stream;
    realtime::appendFrame(stream, Bytes{1, 2, 3});
    realtime::appendFrame(stream, Bytes{4});
    realtime::FrameReader reader;
    std::vector<Bytes> frames;
    Bytes frame;
    // Feeding single bytes splits the length header as well as the body, so the reader must keep
    // its state between calls. The inner loop takes out whatever is complete before the next byte
    // goes in.
    for (uint8_t b : stream) {
        reader.feed(&b, 1);
        while (reader.next(frame) == realtime::FrameReader::Result::Frame) frames.push_back(frame);
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], (Bytes{1, 2, 3}));
    EXPECT_EQ(frames[1], (Bytes{4}));
    // Bytes of frames already handed out must not stay in the buffer.
    EXPECT_EQ(reader.buffered(), 0u);
}

TEST(FrameReaderTest, RefusesEmptyAndOversizedFramesWithoutBufferingThem) {
    // The lengths are zero, one above the limit, and the largest a 32-bit field holds. Only the
    // header is fed, so the refusal must come from the length alone, before a body arrives or room
    // is set aside for it.
    for (uint32_t length : {0u, uint32_t(realtime::kMaxMessageSize + 1), 0xFFFFFFFFu}) {
        Bytes header;
        ByteWriter(header).u32(length);
        realtime::FrameReader reader;
        reader.feed(header.data(), header.size());
        Bytes frame;
        EXPECT_EQ(reader.next(frame), realtime::FrameReader::Result::Error) << length;
        EXPECT_TRUE(reader.failed());
        // A failure is final: once the length is bad, the start of the next frame can't be found,
        // so later input is dropped and not stored.
        reader.feed(header.data(), header.size());
        EXPECT_EQ(reader.buffered(), 0u);
    }
    // The largest allowed frame is accepted.
    Bytes big(realtime::kMaxMessageSize, 7), stream;
    // A body of exactly kMaxMessageSize must pass, which with the kMaxMessageSize + 1 case above
    // fixes the limit to the byte.
    realtime::appendFrame(stream, big);
    realtime::FrameReader reader;
    reader.feed(stream.data(), stream.size());
    Bytes frame;
    EXPECT_EQ(reader.next(frame), realtime::FrameReader::Result::Frame);
    EXPECT_EQ(frame.size(), big.size());
}

// ---------------------------------------------------------------- messages

TEST(MessagesTest, ControlMessagesRoundTripAndRefuseTrailingBytes) {
    realtime::ConnectMessage hello;
    hello.connectId = "a1b2c3";
    // The top bit is set, so treating the time as a signed number anywhere on the way would show.
    hello.clientTime = 0xDEADBEEF;
    Bytes bytes = realtime::encode(hello);
    realtime::ConnectMessage back;
    ASSERT_TRUE(realtime::decode(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.connectId, "a1b2c3");
    EXPECT_EQ(back.clientTime, 0xDEADBEEFu);
    // One extra byte makes the same message invalid: a control message has to fill its input
    // exactly.
    bytes.push_back(0);
    EXPECT_FALSE(realtime::decode(bytes.data(), bytes.size(), back));

    realtime::ServerErrorMessage error{-2, L"operation not supported"};
    Bytes e = realtime::encode(error);
    realtime::ServerErrorMessage eback;
    ASSERT_TRUE(realtime::decode(e.data(), e.size(), eback));
    EXPECT_EQ(eback.code, -2);
    EXPECT_EQ(eback.debugMessage, JString(L"operation not supported"));
    // Another kind's decoder refuses it.
    realtime::DisconnectMessage bye;
    EXPECT_FALSE(realtime::decode(e.data(), e.size(), bye));
}

TEST(MessagesTest, OperationHeadersCarryTheirFields) {
    Bytes response;
    JString message(L"no such room");
    // The return code needs more than one byte and the debug message is optional, passed by
    // pointer, so both the number's width and the text have to survive.
    realtime::writeResponseHeader(response, 100, realtime::kFlagEncrypted, 32758, &message);
    realtime::OperationHeader h;
    ASSERT_TRUE(realtime::readOperationHeader(response.data(), response.size(), h));
    EXPECT_EQ(h.kind, realtime::MessageKind::Response);
    EXPECT_EQ(h.code, 100);
    EXPECT_TRUE(h.encrypted());
    EXPECT_EQ(h.returnCode, 32758);
    EXPECT_EQ(h.debugMessage, message);
    // Nothing was written after the header, so the header size has to equal the whole length. Too
    // small or too large a value would make a caller start reading the body at the wrong place.
    EXPECT_EQ(h.headerSize, response.size());

    Bytes unknownFlags;
    // A flag bit the reader does not know refuses the message instead of being ignored.
    realtime::writeRequestHeader(unknownFlags, 1, 0x80, 0);
    EXPECT_FALSE(realtime::readOperationHeader(unknownFlags.data(), unknownFlags.size(), h));
    // These four bytes end inside the header, so reading on would go past the input.
    Bytes truncated{0x02, 100, 0, 0x7f};
    EXPECT_FALSE(realtime::readOperationHeader(truncated.data(), truncated.size(), h));
}

// ---------------------------------------------------------------- datagrams

TEST(DatagramTest, CrcCatchesCorruption) {
    realtime::DatagramBuilder builder(7, 1000, true);
    Bytes payload{1, 2, 3};
    ASSERT_TRUE(builder.add(realtime::CommandType::Reliable, 0, 1, payload.data(), payload.size()));
    Bytes d = builder.finish();
    realtime::Datagram parsed;
    ASSERT_EQ(realtime::parseDatagram(d.data(), d.size(), parsed), realtime::DatagramResult::Ok);
    EXPECT_EQ(parsed.peerId, 7);
    ASSERT_EQ(parsed.commands.size(), 1u);
    EXPECT_EQ(Bytes(parsed.commands[0].payload, parsed.commands[0].payload + 3), payload);
    // A single flipped bit in the last payload byte leaves the lengths and types valid, so the
    // checksum alone can notice it. The result is CrcMismatch and not Malformed, which lets a
    // caller tell damage from a wrong format.
    d.back() ^= 0x40;
    EXPECT_EQ(realtime::parseDatagram(d.data(), d.size(), parsed), realtime::DatagramResult::CrcMismatch);
}

// Built without a CRC, so each change below reaches the structural checks instead of being caught
// by the checksum. The good datagram is 8 + 12 + 1 = 21 bytes.
TEST(DatagramTest, MalformedDatagramsAreRefused) {
    realtime::DatagramBuilder builder(1, 0, false);
    Bytes payload{9};
    builder.add(realtime::CommandType::Unreliable, 0, 1, payload.data(), 1);
    const Bytes good = builder.finish();
    realtime::Datagram parsed;
    ASSERT_EQ(realtime::parseDatagram(good.data(), good.size(), parsed), realtime::DatagramResult::Ok);

    std::vector<Bytes> bad;
    bad.push_back(Bytes(good.begin(), good.begin() + 5));  // shorter than a header
    Bytes trailing = good;
    trailing.push_back(0);
    bad.push_back(trailing);
    Bytes wrongCount = good;
    // The header now announces two commands while the bytes hold one.
    wrongCount[3] = 2;
    bad.push_back(wrongCount);
    Bytes unknownType = good;
    unknownType[8] = 42;
    bad.push_back(unknownType);
    Bytes lengthPastEnd = good;
    // The low byte of the payload length: it claims 200 bytes where one follows.
    lengthPastEnd[15] = 200;
    bad.push_back(lengthPastEnd);
    // One byte over the largest datagram; its size alone is enough to refuse it.
    bad.push_back(Bytes(realtime::kMaxDatagramSize + 1, 0));
    for (const auto& b : bad)
        EXPECT_EQ(realtime::parseDatagram(b.data(), b.size(), parsed), realtime::DatagramResult::Malformed);
}

// Each header field at the edge of what is allowed: a datagram filled to the largest size (with
// a CRC) parses whole, and every byte or field one step past the limits is refused.
TEST(DatagramTest, FieldsAreCheckedAtTheirLimits) {
    for (bool crc : {false, true}) {
        // The four bytes of the sent time differ, as do the two of the peer id, so a swapped byte
        // order would show after parsing.
        realtime::DatagramBuilder full(0x1234, 0xA1B2C3D4, crc);
        const Bytes first{1, 2, 3, 4, 5, 6, 7, 8};  // an acknowledgement's size
        ASSERT_TRUE(full.add(realtime::CommandType::Ack, 2, 0, first.data(), first.size()));
        // room() already takes off the header of the next command: a payload of exactly this size
        // fits and one byte more does not. A CRC uses some of the space, so the value is smaller
        // with it, while the finished datagram has the same size either way.
        const std::size_t rest = full.room();
        Bytes last(rest, 0x5A);
        // The refused add must leave the builder as it was, since the next line adds a payload of
        // the full size and the result must hold two commands, not three.
        EXPECT_FALSE(full.add(realtime::CommandType::Reliable, 255, 0xFFFFFFFF, last.data(), rest + 1));
        ASSERT_TRUE(full.add(realtime::CommandType::Reliable, 255, 0xFFFFFFFF, last.data(), rest));
        EXPECT_EQ(full.room(), 0u);
        const Bytes d = full.finish();
        ASSERT_EQ(d.size(), realtime::kMaxDatagramSize) << crc;
        realtime::Datagram parsed;
        ASSERT_EQ(realtime::parseDatagram(d.data(), d.size(), parsed), realtime::DatagramResult::Ok) << crc;
        EXPECT_EQ(parsed.peerId, 0x1234);
        EXPECT_EQ(parsed.sentTime, 0xA1B2C3D4u);
        ASSERT_EQ(parsed.commands.size(), 2u);
        realtime::AckPayload ack;
        ASSERT_TRUE(realtime::parseAck(parsed.commands[0], ack));
        // The payload bytes 1 to 8 read as two numbers with the high byte first, the acknowledged
        // sequence and then the sent time.
        EXPECT_EQ(ack.sequence, 0x01020304u);
        EXPECT_EQ(ack.sentTime, 0x05060708u);
        EXPECT_EQ(parsed.commands[0].channel, 2);
        EXPECT_FALSE(realtime::parseAck(parsed.commands[1], ack));  // not an acknowledgement
        EXPECT_EQ(parsed.commands[1].channel, 255);
        EXPECT_EQ(parsed.commands[1].sequence, 0xFFFFFFFFu);
        EXPECT_EQ(Bytes(parsed.commands[1].payload, parsed.commands[1].payload + parsed.commands[1].payloadSize), last);
    }

    realtime::DatagramBuilder builder(1, 0, false);
    const Bytes payload{9, 8, 7, 6, 5, 4, 3, 2};
    builder.add(realtime::CommandType::Ack, 0, 0, payload.data(), payload.size());
    const Bytes good = builder.finish();  // header 8, command header 12, payload 8
    // Each case changes one thing in a fresh copy of the good datagram, so a refusal can be tied
    // to that field. Resizing to 19 leaves 11 of the 12 command header bytes, a length of 9 asks
    // for one byte more than the 8 present, and dropping the last byte leaves 7 where 8 are
    // announced.
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
    };
    const Case cases[] = {
        {"an unknown flag", [](Bytes& b) { b[2] = 0x02; }},
        {"no commands", [](Bytes& b) { b[3] = 0; }},
        {"a CRC flag without room for the CRC", [](Bytes& b) { b.resize(8), b[2] = 0x01; }},
        {"a command header cut short", [](Bytes& b) { b.resize(19); }},
        {"command type 0", [](Bytes& b) { b[8] = 0; }},
        {"command type 9", [](Bytes& b) { b[8] = 9; }},
        {"the first reserved byte", [](Bytes& b) { b[10] = 1; }},
        {"the second reserved byte", [](Bytes& b) { b[11] = 1; }},
        {"a length one past the end", [](Bytes& b) { b[15] = 9; }},
        {"a length in its high byte", [](Bytes& b) { b[12] = 1; }},
        {"a payload cut short", [](Bytes& b) { b.pop_back(); }},
    };
    realtime::Datagram parsed;
    ASSERT_EQ(realtime::parseDatagram(good.data(), good.size(), parsed), realtime::DatagramResult::Ok);
    for (const auto& c : cases) {
        Bytes bad = good;
        c.change(bad);
        EXPECT_EQ(realtime::parseDatagram(bad.data(), bad.size(), parsed), realtime::DatagramResult::Malformed)
            << c.name;
    }
    // An acknowledgement's payload is exactly its two numbers.
    for (std::size_t size : {0u, 7u, 9u}) {
        realtime::Command c;
        c.type = realtime::CommandType::Ack;
        c.payload = payload.data();
        c.payloadSize = size;
        realtime::AckPayload ack;
        EXPECT_FALSE(realtime::parseAck(c, ack)) << size;
    }
}

// Faults change exactly the datagrams they were set for; once used up (and nothing is held
// back) every datagram passes as it is.
TEST(DatagramFaultsTest, EachFaultTakesTheDatagramsItWasSetForThenAllPass) {
    struct Case {
        const char* name;
        std::function<void(realtime::net::DatagramFaults&)> set;
        // A duplicate goes out straight after its original, and a reordered datagram directly
        // after the one that follows it, giving 2, 1, 3. The filter drops the datagrams for which
        // it returns true.
        std::vector<std::vector<uint8_t>> expected;  // what goes out for datagrams 1..5, in order
    } cases[] = {
        {"none", [](realtime::net::DatagramFaults&) {}, {{1}, {2}, {3}, {4}, {5}}},
        {"drop", [](realtime::net::DatagramFaults& f) { f.dropNext(2); }, {{3}, {4}, {5}}},
        {"duplicate", [](realtime::net::DatagramFaults& f) { f.duplicateNext(1); }, {{1}, {1}, {2}, {3}, {4}, {5}}},
        {"reorder", [](realtime::net::DatagramFaults& f) { f.reorderNext(1); }, {{2}, {1}, {3}, {4}, {5}}},
        {"filter",
         [](realtime::net::DatagramFaults& f) { f.setFilter([](const uint8_t* d, std::size_t) { return d[0] == 4; }); },
         {{1}, {2}, {3}, {5}}},
        {"dropAll", [](realtime::net::DatagramFaults& f) { f.setDropAll(true); }, {}},
    };
    for (const Case& c : cases) {
        realtime::net::DatagramFaults faults;
        c.set(faults);
        std::vector<Bytes> out;
        // apply() appends what may go out now, so a call can add nothing, one datagram or two.
        // Comparing the whole list checks the faults' order and that they stop when used up.
        for (uint8_t i = 1; i <= 5; ++i) faults.apply(Bytes{i}, out);
        EXPECT_EQ(out, c.expected) << c.name;
    }
    // A datagram held back by a reorder that nothing followed is dropped by a reset, and the
    // faults pass everything after it.
    realtime::net::DatagramFaults faults;
    faults.reorderNext(1);
    std::vector<Bytes> out;
    faults.apply(Bytes{1}, out);
    EXPECT_TRUE(out.empty());
    faults.reset();
    faults.apply(Bytes{2}, out);
    EXPECT_EQ(out, (std::vector<Bytes>{{2}}));
    // The reset clears the count as well as the datagram held back.
    EXPECT_EQ(faults.reordered(), 0);
}

// ---------------------------------------------------------------- reliability (two sessions, no sockets)

class SessionPair : public ::testing::Test {
protected:
    // Moves everything `from` has due to `to`, through an optional rule that rewrites the
    // list of datagrams in flight (drop, duplicate, reorder).
    std::vector<realtime::DeliveredMessage> transfer(realtime::UdpSession& from, realtime::UdpSession& to,
                                                     const std::function<void(std::vector<Bytes>&)>& rule = {}) {
        // One clock value serves both the flush and the receive, so datagrams cross in no time.
        // Messages from the whole batch are collected in the order of delivery.
        std::vector<Bytes> datagrams;
        from.flush(now, datagrams);
        if (rule) rule(datagrams);
        std::vector<realtime::DeliveredMessage> out;
        for (const auto& d : datagrams) to.receive(d.data(), d.size(), now, out);
        return out;
    }
    // 300 bytes, so a batch spreads over several datagrams.
    static Bytes message(int i) {
        // The first byte is the message number and the rest a fill that depends on it, so a test
        // can identify a message by one byte and still detect mixed contents by comparing it all.
        Bytes m(300, static_cast<uint8_t>(i * 3));
        m[0] = static_cast<uint8_t>(i);
        return m;
    }

    // The clock of both sessions in milliseconds; it moves only when a test changes it.
    int64_t now = 1000;
    realtime::UdpSession client, server;
};

TEST_F(SessionPair, DeliversInOrderOnceDespiteLossDuplicationAndReordering) {
    std::vector<Bytes> received;
    for (int i = 0; i < 40; ++i) client.sendReliable(0, message(i));
    int round = 0;
    // The limit of 50 rounds turns a stalled session into a failed size check instead of an
    // endless loop.
    while (received.size() < 40 && round < 50) {
        auto delivered = transfer(client, server, [&](std::vector<Bytes>& d) {
            // The list may be empty in a round, and erase(begin()) on an empty vector is
            // undefined. The loss can also remove the last datagram, hence the second check before
            // duplicating.
            if (d.empty()) return;
            if (round % 3 == 0) d.erase(d.begin());                              // loss
            if (d.size() > 1 && round % 3 == 1) std::swap(d.front(), d.back());  // reordering
            if (!d.empty()) d.push_back(d.front());                              // duplication
        });
        for (auto& m : delivered) received.push_back(m.message);
        transfer(server, client);  // acknowledgements
        now += 1000;               // every resend timer has run out
        ++round;
    }
    ASSERT_EQ(received.size(), 40u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(received[static_cast<std::size_t>(i)], message(i));
    // Proves that losses really forced resends; without it the test could pass on a path where
    // nothing went wrong.
    EXPECT_GT(client.resentCommands(), 0);
    EXPECT_EQ(client.queuedReliable(), 0u);
}

TEST_F(SessionPair, ReorderedDatagramsAreHeldUntilTheGapCloses) {
    // Leaves room for the three commands to be in flight together, so one flush sends them without
    // waiting for an acknowledgement.
    client.config().maxInFlight = 4;
    for (int i = 0; i < 3; ++i) client.sendReliable(2, Bytes(900, static_cast<uint8_t>(i)));  // one per datagram
    std::vector<Bytes> datagrams;
    client.flush(now, datagrams);
    ASSERT_EQ(datagrams.size(), 3u);
    std::vector<realtime::DeliveredMessage> out;
    server.receive(datagrams[2].data(), datagrams[2].size(), now, out);
    server.receive(datagrams[1].data(), datagrams[1].size(), now, out);
    EXPECT_TRUE(out.empty());
    server.receive(datagrams[0].data(), datagrams[0].size(), now, out);
    // The missing first command releases the two held ones in the same receive call, in sequence
    // order and still on channel 2.
    ASSERT_EQ(out.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[static_cast<std::size_t>(i)].message[0], i);
        EXPECT_EQ(out[static_cast<std::size_t>(i)].channel, 2);
    }
}

// The newer command arrives first and is delivered at once, as unreliable delivery does not wait
// for gaps. The older one is then out of date and the repeat of the newer one is a duplicate, so
// one message comes out of three datagrams.
TEST_F(SessionPair, UnreliableCommandsOlderThanTheLastDeliveredAreDropped) {
    client.sendUnreliable(1, message(1));
    std::vector<Bytes> first;
    client.flush(now, first);
    client.sendUnreliable(1, message(2));
    std::vector<Bytes> second;
    client.flush(now, second);
    std::vector<realtime::DeliveredMessage> out;
    server.receive(second[0].data(), second[0].size(), now, out);
    server.receive(first[0].data(), first[0].size(), now, out);
    server.receive(second[0].data(), second[0].size(), now, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, message(2));
}

TEST_F(SessionPair, LargeMessagesTravelAsFragmentsAndArriveWhole) {
    // 10240 bytes do not fit one datagram. The small message queued behind has to wait until the
    // big one is complete.
    Bytes big(10 * 1024);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    client.sendReliable(0, big);
    client.sendReliable(0, message(5));
    std::vector<Bytes> datagrams;
    client.flush(now, datagrams);
    EXPECT_GE(datagrams.size(), 10u);
    std::vector<realtime::DeliveredMessage> out;
    // Reverse order is the hardest case: the later message comes first, then the last fragment,
    // and the first fragment closes the gap. Reassembly must therefore place pieces by their own
    // position, not by arrival.
    for (auto it = datagrams.rbegin(); it != datagrams.rend(); ++it) server.receive(it->data(), it->size(), now, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].message, big);
    EXPECT_EQ(out[1].message, message(5));
}

// A receiver that takes views (as the transports do) gets the same messages, in the same order,
// as one that takes copies: in order, held back until a gap closes, unreliable, reassembled from
// fragments, duplicated. A view points into the datagram it came in; reassembled and held-back
// messages are owned copies.
TEST_F(SessionPair, ViewsDeliverWhatCopiesDeliver) {
    realtime::UdpSessionConfig viewing;
    viewing.deliverViews = true;
    Bytes big(3000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 5);
    // High enough that the fragments and the whole messages all leave in one flush; the shuffled
    // case needs the complete set in hand.
    client.config().maxInFlight = 64;
    client.sendReliable(0, message(1));
    client.sendUnreliable(1, message(2));
    client.sendReliable(0, big);
    for (int i = 3; i < 9; ++i) client.sendReliable(0, message(i));
    std::vector<Bytes> datagrams;
    client.flush(now, datagrams);
    ASSERT_GE(datagrams.size(), 4u);
    std::vector<Bytes> expectedInOrder = {message(1), big};
    for (int i = 3; i < 9; ++i) expectedInOrder.push_back(message(i));
    expectedInOrder.push_back(message(2));  // the unreliable one leaves after the reliable ones
    // The first datagram comes last here. The unreliable message does not wait for it, so it is
    // delivered first, while the reliable ones come out in sequence once the gap closes.
    std::vector<Bytes> expectedHeldBack = {message(2), message(1), big};
    for (int i = 3; i < 9; ++i) expectedHeldBack.push_back(message(i));

    struct Case {
        const char* name;
        bool shuffled;  // the first datagram last, the second twice: the rest waits for the gap
        std::vector<Bytes> expected;
        // In order, the eight whole messages (1, 3 to 8, and the unreliable 2) can be views, while
        // the big one has to be reassembled. When shuffled, most messages are held back and so are
        // copied, which leaves at least one view to expect.
        int minimumViews;
    } cases[] = {{"inOrder", false, expectedInOrder, 8}, {"heldBack", true, expectedHeldBack, 1}};
    for (const Case& c : cases) {
        // New sessions for each case, since sequence numbers seen in the first would make the same
        // datagrams duplicates in the second.
        realtime::UdpSession copies, views(viewing);
        std::vector<const Bytes*> order;
        for (const Bytes& d : datagrams) order.push_back(&d);
        if (c.shuffled) {
            order.erase(order.begin());
            order.push_back(&datagrams[1]);
            order.push_back(&datagrams[0]);
        }
        std::vector<Bytes> fromCopies, fromViews;
        int viewed = 0;
        for (const Bytes* d : order) {
            std::vector<realtime::DeliveredMessage> a, b;
            ASSERT_EQ(copies.receive(d->data(), d->size(), now, a), realtime::UdpSession::ReceiveResult::Ok);
            ASSERT_EQ(views.receive(d->data(), d->size(), now, b), realtime::UdpSession::ReceiveResult::Ok);
            ASSERT_EQ(a.size(), b.size()) << c.name;
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].view, nullptr);
                EXPECT_EQ(a[i].channel, b[i].channel);
                EXPECT_EQ(a[i].reliable, b[i].reliable);
                if (b[i].view) {
                    ++viewed;
                    // A view and an owned copy exclude each other; data() and size() below read
                    // whichever is set. The range check shows that the view lies wholly inside the
                    // datagram just received.
                    EXPECT_TRUE(b[i].message.empty());
                    EXPECT_TRUE(b[i].view >= d->data() && b[i].view + b[i].viewSize <= d->data() + d->size());
                }
                // The bytes are copied out at once, because a view is good only as long as its
                // datagram.
                fromCopies.emplace_back(a[i].data(), a[i].data() + a[i].size());
                fromViews.emplace_back(b[i].data(), b[i].data() + b[i].size());
            }
        }
        EXPECT_GE(viewed, c.minimumViews) << c.name;
        EXPECT_EQ(fromViews, fromCopies) << c.name;
        EXPECT_EQ(fromCopies, c.expected) << c.name;
    }

    // A whole message in order while a fragmented one is still incomplete is refused alike.
    Bytes fragment;
    realtime::ByteWriter w(fragment);
    // The fragment says that its message starts at sequence 1 and has two parts, so sequence 2
    // must be the second part. It brings 10 of the 20 bytes.
    for (uint32_t v : {1u, 2u, 0u, 20u, 0u}) w.u32(v);  // start, count, number, total, offset
    w.bytes(Bytes(10, 7));
    realtime::DatagramBuilder builder(0, 0, false);
    ASSERT_TRUE(builder.add(realtime::CommandType::Fragment, 3, 1, fragment.data(), fragment.size()));
    const Bytes whole = message(9);
    // A whole command under sequence 2 contradicts that. It is a protocol error with and without
    // views, and nothing is delivered.
    ASSERT_TRUE(builder.add(realtime::CommandType::Reliable, 3, 2, whole.data(), whole.size()));
    const Bytes cutShort = builder.finish();
    for (bool view : {false, true}) {
        realtime::UdpSessionConfig config;
        config.deliverViews = view;
        realtime::UdpSession receiver(config);
        std::vector<realtime::DeliveredMessage> out;
        EXPECT_EQ(receiver.receive(cutShort.data(), cutShort.size(), now, out),
                  realtime::UdpSession::ReceiveResult::ProtocolError)
            << view;
        EXPECT_TRUE(out.empty()) << view;
    }
}

TEST_F(SessionPair, ResendsBackOffAndGiveUpAfterTheAllowance) {
    client.config().sentCountAllowance = 3;
    client.sendReliable(0, message(1));
    std::vector<int64_t> sendTimes;
    // The clock moves in steps of 10 ms, which is why the gaps below are allowed to be 10 ms off.
    // No acknowledgement ever comes, and the 20 seconds bound the loop if the session never gives
    // up.
    for (int ms = 0; ms <= 20000 && !client.resendsExhausted(); ms += 10) {
        std::vector<Bytes> d;
        client.flush(now + ms, d);
        if (!d.empty()) sendTimes.push_back(now + ms);
    }
    ASSERT_TRUE(client.resendsExhausted());
    ASSERT_EQ(sendTimes.size(), 4u);  // the first send and three resends
    const int base = client.resendBaseMs();
    // The wait doubles after each resend: base, then 2 * base, then 4 * base.
    EXPECT_NEAR(static_cast<double>(sendTimes[1] - sendTimes[0]), base, 10);
    EXPECT_NEAR(static_cast<double>(sendTimes[2] - sendTimes[1]), 2 * base, 10);
    EXPECT_NEAR(static_cast<double>(sendTimes[3] - sendTimes[2]), 4 * base, 10);
    EXPECT_EQ(client.resentCommands(), 3);
    EXPECT_TRUE(client.takeResendWarning());
    // Taking the warning clears it, so one series of resends is reported once.
    EXPECT_FALSE(client.takeResendWarning());
}

TEST_F(SessionPair, AcknowledgementsMeasureTheRoundTrip) {
    client.sendReliable(0, message(1));
    std::vector<Bytes> d;
    client.flush(now, d);
    std::vector<realtime::DeliveredMessage> out;
    // The server gets the request 40 ms after it was sent and its acknowledgement reaches the
    // client at 80 ms. The expected round trip is the full 80, so the time the server held it is
    // not taken off.
    server.receive(d[0].data(), d[0].size(), now + 40, out);
    now += 80;
    transfer(server, client);
    EXPECT_EQ(client.roundTripTime(), 80);
    EXPECT_EQ(client.queuedReliable(), 0u);
}

// Acknowledgements that come in any order, for several channels, some twice and some for nothing
// sent, take exactly their own commands out of flight; what is left is resent, ordered by
// channel and then by sequence, however the commands were queued.
TEST_F(SessionPair, AcknowledgementsInAnyOrderLeaveTheRestToResendByChannelAndSequence) {
    using Key = std::pair<int, uint32_t>;  // channel, sequence
    // Flushes the client at the given time and lists the commands by channel and sequence in the
    // order they lie in the datagrams, which is what the expectations below compare.
    auto resent = [&](int64_t at) {
        std::vector<Bytes> d;
        client.flush(at, d);
        std::vector<Key> keys;
        for (const auto& datagram : d) {
            realtime::Datagram parsed;
            EXPECT_EQ(realtime::parseDatagram(datagram.data(), datagram.size(), parsed), realtime::DatagramResult::Ok);
            for (const auto& c : parsed.commands) keys.emplace_back(c.channel, c.sequence);
        }
        return keys;
    };
    // Writes the acknowledgements by hand instead of using a server session, so their order,
    // repeats and unknown numbers can be chosen freely. An unknown one must not be an error.
    auto acknowledge = [&](const std::vector<Key>& keys) {
        realtime::DatagramBuilder b(0, 0, false);
        for (const auto& k : keys) {
            Bytes ack;
            ByteWriter w(ack);
            w.u32(k.second), w.u32(static_cast<uint32_t>(now));
            b.add(realtime::CommandType::Ack, static_cast<uint8_t>(k.first), 0, ack.data(), ack.size());
        }
        Bytes datagram = b.finish();
        std::vector<realtime::DeliveredMessage> out;
        EXPECT_EQ(client.receive(datagram.data(), datagram.size(), now, out), realtime::UdpSession::ReceiveResult::Ok);
        EXPECT_TRUE(out.empty());
    };

    // Sequences count from 1 on each channel separately: the second command for channel 1 is {1,
    // 2} although three others were queued in between.
    for (int channel : {3, 1, 2, 1, 3, 0}) client.sendReliable(static_cast<uint8_t>(channel), Bytes(20, 1));
    EXPECT_EQ(resent(now), (std::vector<Key>{{3, 1}, {1, 1}, {2, 1}, {1, 2}, {3, 2}, {0, 1}}));  // as queued
    // Later commands of channels already in flight, and of one below them all.
    for (int channel : {2, 0, 1}) client.sendReliable(static_cast<uint8_t>(channel), Bytes(20, 2));
    // One millisecond later the first six are still waiting for their timers, so only the three
    // new commands leave.
    EXPECT_EQ(resent(now + 1), (std::vector<Key>{{2, 2}, {0, 2}, {1, 3}}));
    ASSERT_EQ(client.queuedReliable(), 9u);

    // {1, 2}, {3, 1} and {0, 2} take three commands out of flight. The repeat and the two unknown
    // ones change nothing, so 9 becomes 6.
    acknowledge({{1, 2}, {3, 1}, {0, 2}, {1, 2}, {2, 9}, {5, 1}});  // one twice, two for nothing sent
    EXPECT_EQ(client.queuedReliable(), 6u);
    acknowledge({{2, 1}});
    EXPECT_EQ(client.queuedReliable(), 5u);

    now += 5000;  // every resend timer has run out
    // The five left come out sorted by channel and then sequence. {1, 3} was queued after {3, 2}
    // but leaves before it.
    EXPECT_EQ(resent(now), (std::vector<Key>{{0, 1}, {1, 1}, {1, 3}, {2, 2}, {3, 2}}));
    acknowledge({{3, 2}, {0, 1}, {2, 2}, {1, 3}, {1, 1}});
    EXPECT_EQ(client.queuedReliable(), 0u);
    EXPECT_TRUE(client.idle());
    // Even after another wait nothing is resent, so no timer outlived its acknowledged command.
    EXPECT_TRUE(resent(now + 5000).empty());
}

// Datagrams built in the room of sent ones (large, then small, then none left) are byte for byte
// those of a session that allocates each, and the recycled list comes back empty.
TEST_F(SessionPair, DatagramsBuiltInRecycledRoomAreTheSameAsFreshOnes) {
    // Both sessions get the same messages at the same times; the second also gets its sent buffers
    // back, so a difference can come only from reused room. Leftover bytes would show when a short
    // datagram is built in the room of a long one.
    realtime::UdpSession fresh, recycling;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const int messages = round % 2 == 0 ? 9 : 1;  // several full datagrams, then one small
        for (int i = 0; i < messages; ++i) {
            // The fill round * 16 + i differs for every message of the test, as i stays below 16,
            // so old contents cannot pass for new ones.
            const Bytes m(round == 4 ? 3000 : 150 + 40 * i, static_cast<uint8_t>(round * 16 + i));  // 3000: fragments
            fresh.sendReliable(static_cast<uint8_t>(i % 3), m);
            recycling.sendReliable(static_cast<uint8_t>(i % 3), m);
        }
        fresh.sendUnreliable(1, message(round));
        recycling.sendUnreliable(1, message(round));
        std::vector<Bytes> expected, got;
        fresh.flush(now, expected);
        recycling.flush(now, got);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got, expected);
        // Hands the buffers back and leaves the list empty; got has been compared by now, as its
        // contents are gone afterwards.
        recycling.recycle(got);
        EXPECT_TRUE(got.empty());
        now += 1;
    }
    // Nothing due: nothing built, whatever room is kept.
    std::vector<Bytes> none;
    // The third argument asks for acknowledgements, but this session has received nothing and owes
    // none.
    recycling.flush(now, none, true);
    EXPECT_TRUE(none.empty());
}

TEST_F(SessionPair, CommandsFarAheadAreNotAcknowledgedAndBrokenFragmentsAreAProtocolError) {
    // With nothing received, the server expects sequence 1, so sequence 6 is five ahead of it and
    // outside a window of 4. It is dropped, and acknowledging it would stop the client from
    // resending a command the server does not have.
    server.config().reorderWindow = 4;
    for (int i = 0; i < 6; ++i) client.sendReliable(0, Bytes(1000, 1));
    std::vector<Bytes> d;
    client.flush(now, d);
    std::vector<realtime::DeliveredMessage> out;
    server.receive(d[5].data(), d[5].size(), now, out);  // sequence 6: beyond the window
    EXPECT_EQ(server.queuedAcks(), 0u);

    // A fragment that does not start a message.
    realtime::DatagramBuilder b(0, 0, false);
    Bytes frag;
    ByteWriter w(frag);
    // The fields claim part number 1 of a message that starts at sequence 1, which belongs at
    // sequence 2, yet the command is sent as sequence 1. The numbers contradict each other, so the
    // receiver reports an error instead of waiting.
    w.u32(1), w.u32(2), w.u32(1), w.u32(10), w.u32(5);
    frag.insert(frag.end(), 5, 0);
    b.add(realtime::CommandType::Fragment, 3, 1, frag.data(), frag.size());
    Bytes datagram = b.finish();
    realtime::UdpSession fresh;
    EXPECT_EQ(fresh.receive(datagram.data(), datagram.size(), now, out),
              realtime::UdpSession::ReceiveResult::ProtocolError);
}

// ---------------------------------------------------------------- encryption primitives

class SecureChannelTest : public ::testing::Test {
protected:
    // Each direction has its own random key and tag. The server is given the same two pairs in the
    // opposite order, so what one side seals with is what the other opens with.
    void SetUp() override {
        realtime::crypto::Key32 a, b;
        realtime::crypto::randomBytes(a.data(), 32);
        realtime::crypto::randomBytes(b.data(), 32);
        ASSERT_TRUE(client.init(a, realtime::crypto::kClientToServerTag, b, realtime::crypto::kServerToClientTag));
        ASSERT_TRUE(server.init(b, realtime::crypto::kServerToClientTag, a, realtime::crypto::kClientToServerTag));
    }
    Bytes seal(realtime::crypto::SecureChannel& from, const Bytes& associated, const Bytes& text) {
        Bytes out;
        EXPECT_TRUE(from.seal(associated.data(), associated.size(), text.data(), text.size(), out));
        return out;
    }
    realtime::crypto::SecureChannel client, server;
    const Bytes ad{0x01, 230, 0x01, 0};
    const Bytes plain{0, 1, 225, 's', 0, 0, 0, 1, 'x'};
};

TEST_F(SecureChannelTest, SealedTablesOpenOnlyWithTheirHeaderAndOnce) {
    Bytes sealed = seal(client, ad, plain);
    // Sealing adds a fixed number of bytes, whatever the length of the text.
    EXPECT_EQ(sealed.size(), plain.size() + realtime::crypto::SecureChannel::kOverhead);
    Bytes opened;
    ASSERT_TRUE(server.open(ad.data(), ad.size(), sealed.data(), sealed.size(), opened));
    EXPECT_EQ(opened, plain);
    EXPECT_FALSE(server.open(ad.data(), ad.size(), sealed.data(), sealed.size(), opened));  // replay

    Bytes next = seal(client, ad, plain);
    Bytes otherHeader{0x01, 101, 0x01, 0};
    // The header is authenticated though not part of the sealed bytes: changing one byte of it
    // makes the same sealed text fail.
    EXPECT_FALSE(server.open(otherHeader.data(), otherHeader.size(), next.data(), next.size(), opened));
    // One flipped bit at the start, in the middle or at the very end must be noticed.
    for (std::size_t at : {std::size_t(0), std::size_t(9), next.size() - 1}) {
        Bytes tampered = next;
        tampered[at] ^= 0x01;
        EXPECT_FALSE(server.open(ad.data(), ad.size(), tampered.data(), tampered.size(), opened)) << at;
    }
    // The failed attempts must not mark the message as seen. If they did, a damaged copy arriving
    // first would block the genuine one here as a replay.
    EXPECT_TRUE(server.open(ad.data(), ad.size(), next.data(), next.size(), opened));
    // A direction's own output never opens on the same side.
    Bytes mine = seal(client, ad, plain);
    EXPECT_FALSE(client.open(ad.data(), ad.size(), mine.data(), mine.size(), opened));
}

// Messages may overtake each other, as datagrams do: the older one still opens after the newer
// one, because it was not opened before.
TEST_F(SecureChannelTest, OutOfOrderWithinTheWindowOpensAndCounterWrapIsRefused) {
    Bytes first = seal(client, ad, plain);
    Bytes second = seal(client, ad, plain);
    Bytes opened;
    EXPECT_TRUE(server.open(ad.data(), ad.size(), second.data(), second.size(), opened));
    EXPECT_TRUE(server.open(ad.data(), ad.size(), first.data(), first.size(), opened));
    // At the last counter value sealing fails instead of starting again at 0, which would repeat
    // counters already used with the same key.
    client.setSendCounterForTests(UINT64_MAX);
    Bytes out;
    EXPECT_FALSE(client.seal(ad.data(), ad.size(), plain.data(), plain.size(), out));
}

TEST(KeyExchangeTest, BothSidesDeriveTheSameKeysAndEachExchangeDiffers) {
    realtime::crypto::IdentityKey identity;
    ASSERT_TRUE(realtime::crypto::IdentityKey::generate(identity));
    // Plays both sides of one exchange. An ASSERT inside a lambda leaves only the lambda, so
    // verified stays false after an early return, and the check of v1 and v2 below reports it.
    auto exchange = [&](realtime::crypto::Key32& clientC2s, realtime::crypto::Key32& serverC2s, bool& verified) {
        realtime::crypto::X25519KeyPair c, s;
        realtime::crypto::Key32 cr, sr, cShared, sShared, c2s, s2c, c2s2, s2c2;
        ASSERT_TRUE(realtime::crypto::generateX25519(c) && realtime::crypto::generateX25519(s));
        realtime::crypto::randomBytes(cr.data(), 32);
        realtime::crypto::randomBytes(sr.data(), 32);
        // The signed transcript covers both public keys and both random values. It also goes into
        // the key derivation, so sides that saw different exchanges would not end up with the same
        // keys.
        Bytes t = realtime::crypto::keyExchangeTranscript("app", c.publicKey, cr, s.publicKey, sr);
        realtime::crypto::Signature sig;
        ASSERT_TRUE(realtime::crypto::ed25519Sign(identity.seed, t.data(), t.size(), sig));
        verified = realtime::crypto::ed25519Verify(identity.publicKey, t.data(), t.size(), sig);
        // Each side combines its own private key with the other's public key. The two shared
        // secrets must agree for the derived keys to match.
        ASSERT_TRUE(realtime::crypto::x25519(c.privateKey, s.publicKey, cShared));
        ASSERT_TRUE(realtime::crypto::x25519(s.privateKey, c.publicKey, sShared));
        ASSERT_TRUE(realtime::crypto::deriveSessionKeys(cShared, cr, sr, t, c2s, s2c));
        ASSERT_TRUE(realtime::crypto::deriveSessionKeys(sShared, cr, sr, t, c2s2, s2c2));
        EXPECT_NE(c2s, s2c);
        clientC2s = c2s;
        serverC2s = c2s2;
    };
    realtime::crypto::Key32 a1, a2, b1, b2;
    bool v1 = false, v2 = false;
    exchange(a1, a2, v1);
    exchange(b1, b2, v2);
    EXPECT_TRUE(v1 && v2);
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(b1, b2);
    // The identity is the same in both exchanges, but the key pairs and random values are new, so
    // the session keys must differ.
    EXPECT_NE(a1, b1);
}

TEST(KeyExchangeTest, SignaturesCheckAgainstTheRightKeyOnly) {
    realtime::crypto::IdentityKey a, b;
    ASSERT_TRUE(realtime::crypto::IdentityKey::generate(a) && realtime::crypto::IdentityKey::generate(b));
    const Bytes message{'R', 'T', 'K', 'X', '1'};
    realtime::crypto::Signature sig;
    ASSERT_TRUE(realtime::crypto::ed25519Sign(a.seed, message.data(), message.size(), sig));
    EXPECT_TRUE(realtime::crypto::ed25519Verify(a.publicKey, message.data(), message.size(), sig));
    // A valid signature must fail under another identity's key, and below under the right key once
    // a single bit of it is changed.
    EXPECT_FALSE(realtime::crypto::ed25519Verify(b.publicKey, message.data(), message.size(), sig));
    sig[10] ^= 1;
    EXPECT_FALSE(realtime::crypto::ed25519Verify(a.publicKey, message.data(), message.size(), sig));
    realtime::crypto::IdentityKey again;
    // An identity can be restored from its seed alone: the public key comes out the same. Text
    // that is too short for a seed is refused.
    ASSERT_TRUE(realtime::crypto::IdentityKey::fromSeedHex(a.seedHex(), again));
    EXPECT_EQ(again.publicKeyHex(), a.publicKeyHex());
    EXPECT_FALSE(realtime::crypto::IdentityKey::fromSeedHex("abc", again));
    // A low-order public key gives no usable shared secret.
    realtime::crypto::X25519KeyPair pair;
    ASSERT_TRUE(realtime::crypto::generateX25519(pair));
    realtime::crypto::Key32 zero{}, shared;
    EXPECT_FALSE(realtime::crypto::x25519(pair.privateKey, zero, shared));
}

}  // namespace

namespace {

// ---------------------------------------------------------------- acknowledgements riding on commands

class AckRidingPair : public SessionPair {
protected:
    // Turns on the acknowledgement delay in both directions, so that an acknowledgement is held
    // back for a while in case a command comes along to carry it.
    void SetUp() override {
        client.config().ackDelayMs = realtime::kAckDelayMs;
        server.config().ackDelayMs = realtime::kAckDelayMs;
    }
    // Lists the command types in datagram order. A datagram that does not parse gives an empty
    // list, which fails the comparisons that expect types.
    static std::vector<realtime::CommandType> types(const Bytes& datagram) {
        realtime::Datagram parsed;
        std::vector<realtime::CommandType> out;
        if (realtime::parseDatagram(datagram.data(), datagram.size(), parsed) != realtime::DatagramResult::Ok)
            return out;
        for (const auto& c : parsed.commands) out.push_back(c.type);
        return out;
    }
    // The server has received one request of the client's.
    void deliverRequest() {
        client.sendReliable(0, message(1));
        std::vector<Bytes> d;
        client.flush(now, d);
        std::vector<realtime::DeliveredMessage> out;
        ASSERT_EQ(d.size(), 1u);
        server.receive(d[0].data(), d[0].size(), now, out);
        ASSERT_EQ(out.size(), 1u);
    }
};

TEST_F(AckRidingPair, AnAcknowledgementWaitsForTheNextCommandAndRidesOnIt) {
    deliverRequest();
    EXPECT_EQ(server.ackDueMs(), now + realtime::kAckDelayMs);
    std::vector<Bytes> none;
    // One millisecond before the delay ends, nothing may leave yet.
    server.flush(now + realtime::kAckDelayMs - 1, none);
    EXPECT_TRUE(none.empty()) << "held for a command to carry it";

    server.sendReliable(0, message(2));
    std::vector<Bytes> reply;
    // The reply does not wait for the delay: it leaves at once and takes the acknowledgement
    // along, placed ahead of it in the same datagram.
    server.flush(now + 1, reply);
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(types(reply[0]),
              (std::vector<realtime::CommandType>{realtime::CommandType::Ack, realtime::CommandType::Reliable}));
    // -1 means that no acknowledgement is owed any more, so it will not be sent a second time on
    // its own.
    EXPECT_EQ(server.ackDueMs(), -1);
    std::vector<realtime::DeliveredMessage> out;
    client.receive(reply[0].data(), reply[0].size(), now + 1, out);
    EXPECT_EQ(client.queuedReliable(), 0u) << "the request is acknowledged";
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, message(2));
}

TEST_F(AckRidingPair, AnAcknowledgementWithNothingToRideOnLeavesAfterTheDelayOrWhenAskedFor) {
    struct Case {
        const char* name;
        int64_t after;
        bool acksOnly;
    };
    // The first case waits out the full delay with a plain flush; the second asks for
    // acknowledgements with no time passed. Both must give one datagram holding just the
    // acknowledgement.
    const Case cases[] = {{"after the delay", realtime::kAckDelayMs, false}, {"acknowledgements asked for", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deliverRequest();
        std::vector<Bytes> d;
        server.flush(now + c.after, d, c.acksOnly);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(types(d[0]), std::vector<realtime::CommandType>{realtime::CommandType::Ack});
        std::vector<realtime::DeliveredMessage> out;
        client.receive(d[0].data(), d[0].size(), now + c.after, out);
        EXPECT_EQ(client.queuedReliable(), 0u);
        // Moves the clock on so the next case starts well after this one. The sessions are kept,
        // so its request is the next in sequence.
        now += 1000;
    }
}

TEST_F(AckRidingPair, RequestsAndResponsesUnderLossArriveOnceInOrderWithTheAcknowledgementsRiding) {
    // The client asks, the server answers each request at once, the client asks again when the
    // answer is in: acknowledgements of both sides have a command to ride on nearly every time.
    // Every fourth datagram in each direction is lost; the clock moves 1 ms per exchange.
    int sent = 0, toServer = 0, toClient = 0, ackOnly = 0, riding = 0;
    std::vector<int> requests, responses;
    // Carries one flush across and loses every fourth datagram of its direction. The count belongs
    // to the caller and goes on across rounds, so the losses fall on varying kinds of datagrams.
    auto carry = [&](realtime::UdpSession& from, realtime::UdpSession& to, int& count) {
        std::vector<Bytes> datagrams;
        from.flush(now, datagrams);
        std::vector<realtime::DeliveredMessage> out;
        for (const auto& d : datagrams) {
            const auto t = types(d);
            const bool hasAck = std::find(t.begin(), t.end(), realtime::CommandType::Ack) != t.end();
            // Counted before the loss is applied, since this measures how the sender packs
            // acknowledgements, not what arrives.
            if (hasAck) (t.size() == 1 ? ackOnly : riding) += 1;
            if (++count % 4 == 0) continue;  // lost
            to.receive(d.data(), d.size(), now, out);
        }
        return out;
    };
    // One request is open at a time: the next is sent only after an answer has come in. The round
    // limit bounds the test if an answer never arrives.
    bool waiting = false;
    for (int round = 0; round < 5000 && responses.size() < 30; ++round) {
        if (!waiting) {
            client.sendReliable(0, message(sent++));
            waiting = true;
        }
        for (auto& m : carry(client, server, toServer)) {
            requests.push_back(m.message[0]);
            // The server echoes the request, so the first byte of an answer is the number of its
            // request.
            server.sendReliable(0, m.message);
        }
        for (auto& m : carry(server, client, toClient)) {
            responses.push_back(m.message[0]);
            waiting = false;
        }
        // The end of the client's service: without the ack delay its acknowledgements left here.
        for (auto& m : carry(client, server, toServer)) {
            requests.push_back(m.message[0]);
            server.sendReliable(0, m.message);
        }
        now += 1;
    }
    // Finishes without losses in steps of 50 ms, so that delayed acknowledgements and pending
    // resends can run out. It ends when neither session has anything left, or after 200 rounds.
    for (int round = 0; round < 200 && !(client.idle() && server.idle()); ++round) {
        now += 50;
        std::vector<Bytes> d;
        client.flush(now, d);
        std::vector<realtime::DeliveredMessage> out;
        for (const auto& x : d) server.receive(x.data(), x.size(), now, out);
        d.clear();
        server.flush(now, d);
        for (const auto& x : d) client.receive(x.data(), x.size(), now, out);
    }
    ASSERT_EQ(responses.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(requests[static_cast<std::size_t>(i)], i);
        EXPECT_EQ(responses[static_cast<std::size_t>(i)], i);
    }
    // A request that was resent because its acknowledgement got lost must not be delivered twice,
    // so 30 requests stay 30.
    EXPECT_EQ(requests.size(), 30u) << "each request handled once";
    EXPECT_TRUE(client.idle());
    EXPECT_TRUE(server.idle());
    EXPECT_GT(client.resentCommands() + server.resentCommands(), 0) << "the loss was felt";
    EXPECT_GT(riding, 2 * ackOnly) << riding << " riding, " << ackOnly << " alone";
}

}  // namespace
