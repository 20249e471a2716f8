/*
 * Pins down how the ExitGames::Common strings, typed values, containers, logger and clock behave.
 * A C++ value becomes an Object carrying a type letter, Hashtable and Dictionary store such
 * values, and TypedValue reads them back, giving zero or an empty value when the kind does not
 * match. Most container tests follow that path: put, look up, wrap the pointer found, compare. The
 * logger tests gather output in a listener, which for Base is shared by the whole process and so
 * has to be detached before it goes away. The clock test runs on a manual clock.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ExitGames/Common.h"
#include "testsupport/ManualClockFixture.h"

using namespace ExitGames::Common;

namespace {

// ---------------------------------------------------------------- JString

struct Utf8Case {
    // Becomes the suffix of the test's name, so it must be unique within the list and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    std::string utf8;
    std::wstring wide;
};

class JStringUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

// Goes both ways, so decoding and encoding cannot share a mistake unnoticed: the wide text is
// checked against a literal before it is turned back into bytes.
TEST_P(JStringUtf8Test, DecodesAndEncodesBack) {
    const auto& c = GetParam();
    JString s = JString::fromUtf8(c.utf8);
    EXPECT_EQ(s.wstring(), c.wide);
    EXPECT_EQ(s.toUtf8(), c.utf8);
}

// The euro literal is split before the 5 because a hex escape takes all the hex digits that follow
// it and would swallow the 5. The four-byte row expects one wchar_t for U+1F600, which needs a
// wchar_t of 32 bits.
INSTANTIATE_TEST_SUITE_P(Valid, JStringUtf8Test,
                         ::testing::Values(Utf8Case{"ascii", "Bingo 75", L"Bingo 75"}, Utf8Case{"empty", "", L""},
                                           Utf8Case{"twoByte", "Jos\xc3\xa9", L"Jos\u00e9"},
                                           Utf8Case{"threeByte",
                                                    "\xe2\x82\xac"
                                                    "5",
                                                    L"\u20ac5"},
                                           Utf8Case{"fourByte", "\xf0\x9f\x98\x80",
                                                    std::wstring(1, static_cast<wchar_t>(0x1F600))}),
                         [](const ::testing::TestParamInfo<Utf8Case>& row) { return row.param.name; });

TEST(JStringTest, InvalidUtf8BecomesReplacementCharacters) {
    // A malformed sequence gives one replacement character as a whole, not one per byte: the three
    // surrogate bytes become a single U+FFFD. The valid character after a broken sequence is kept,
    // as the b and the x show.
    struct Case {
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"a\xff"
         "b",
         L"a\uFFFDb"},        // byte that never starts a sequence
        {"\xc3", L"\uFFFD"},  // truncated at the end
        {"\xe2\x82"
         "x",
         L"\uFFFDx"},                     // truncated before an ASCII byte
        {"\xc0\xaf", L"\uFFFD"},          // overlong form of '/'
        {"\xed\xa0\x80", L"\uFFFD"},      // UTF-16 surrogate
        {"\xf4\x90\x80\x80", L"\uFFFD"},  // above U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(JString::fromUtf8(c.bytes).wstring(), c.expected) << c.bytes;
}

TEST(JStringTest, EncodingNeverEmitsInvalidUtf8) {
    std::wstring bad;
    // Neither value is a character that UTF-8 may carry: the first is a lone surrogate and the
    // second is one past the highest code point. Each is written as U+FFFD, the bytes ef bf bd.
    bad.push_back(static_cast<wchar_t>(0xD800));
    bad.push_back(static_cast<wchar_t>(0x110000));
    EXPECT_EQ(JString(bad).toUtf8(), "\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(JStringTest, SearchReplaceAndSubstring) {
    JString id = L"a1b2-c3d4-e5f6";
    EXPECT_EQ(id.replace(L"-", L""), JString(L"a1b2c3d4e5f6"));           // every occurrence
    EXPECT_EQ(JString(L"aaa").replace(L"a", L"aa"), JString(L"aaaaaa"));  // no rescan of replaced text
    // An empty pattern matches nothing, so the text comes back unchanged and the call cannot loop
    // forever.
    EXPECT_EQ(id.replace(L"", L"x"), id);
    EXPECT_EQ(JString(L"127.0.0.1:5055").indexOf(L":"), 9);
    EXPECT_EQ(JString(L"master.example").indexOf(L":"), -1);
    // The second argument is the end index, not a length, and is not included: 5 to 9 gives the
    // four characters c3d4. Indexes outside the text are pulled back to its ends, so -3 acts as 0
    // and 99 as the length, 14; an end before the start gives an empty string.
    EXPECT_EQ(id.substring(5, 9), JString(L"c3d4"));
    EXPECT_EQ(id.substring(-3, 2), JString(L"a1"));
    EXPECT_EQ(id.substring(10, 99), JString(L"e5f6"));
    EXPECT_TRUE(id.substring(9, 3).isEmpty());
    // The last prefix is one character longer than the text itself and must simply not match.
    EXPECT_TRUE(id.startsWith(L"a1") && id.endsWith(L"f6") && !id.startsWith(L"a1b2-c3d4-e5f6-"));
}

TEST(JStringTest, ConcatenatesNumbersAndStrings) {
    // The separator and the minus sign of the number both appear, hence the two dashes. The number
    // does not fit in 32 bits, so a narrowing on the way would show.
    JString s = JString(L"L") + 5 + L"-" + int64_t(-9000000000LL) + "/" + 3u;
    EXPECT_EQ(s, JString(L"L5--9000000000/3"));
    JString t;
    t += L'x';
    // Narrow text is decoded as UTF-8 when appended, so these two bytes add one character.
    t += "\xc3\xa9";
    EXPECT_EQ(t.wstring(), L"x\u00e9");
    EXPECT_TRUE(JString(L"a") < JString(L"b"));
    EXPECT_NE(JString(L"a"), JString(L"A"));
}

// ---------------------------------------------------------------- typed values

TEST(ObjectTest, DefaultObjectIsTheNullObject) {
    Object o;
    EXPECT_TRUE(o.isNull());
    EXPECT_EQ(o.type(), TypeLetter::Null);
    EXPECT_FALSE(o.isArray());
    EXPECT_EQ(o, Object());
    // No value and the number zero are different things, and comparing them must say so.
    EXPECT_NE(o, TypedValue<int32_t>(0));
    EXPECT_EQ(o.toString(), JString(L"null"));
}

TEST(ObjectTest, TypeLettersFollowTheCppType) {
    EXPECT_EQ(toObject(uint8_t(1)).type(), 'b');
    EXPECT_EQ(toObject(int16_t(1)).type(), 'k');
    EXPECT_EQ(toObject(int32_t(1)).type(), 'i');
    EXPECT_EQ(toObject(int64_t(1)).type(), 'l');
    EXPECT_EQ(toObject(true).type(), 'o');
    EXPECT_EQ(toObject(L"x").type(), 's');
    EXPECT_EQ(toObject(Hashtable()).type(), 'h');
    EXPECT_EQ(toObject(Dictionary<uint8_t, Object>()).type(), 'D');
    int16_t shorts[] = {1, 2};
    // An array reports the letter of its element type. Whether it is an array is a separate
    // property, so code that looks only at the letter cannot tell a short from a list of shorts.
    Object arr = TypedValue<int16_t*>(shorts, 2);
    EXPECT_EQ(arr.type(), 'k');
    EXPECT_TRUE(arr.isArray());
    EXPECT_EQ(arr.arrayLength(), 2);
}

TEST(ObjectTest, EqualityComparesKindAndContent) {
    EXPECT_EQ(TypedValue<int32_t>(7), TypedValue<int32_t>(7));
    EXPECT_NE(TypedValue<int32_t>(7), TypedValue<int64_t>(7));  // same number, other kind
    EXPECT_NE(TypedValue<uint8_t>(1), TypedValue<bool>(true));
    EXPECT_EQ(TypedValue<JString>(L"a"), TypedValue<JString>(JString("a")));
    int32_t a[] = {1, 2, 3}, b[] = {1, 2, 4};
    EXPECT_EQ(TypedValue<int32_t*>(a, 3), TypedValue<int32_t*>(a, 3));
    EXPECT_NE(TypedValue<int32_t*>(a, 3), TypedValue<int32_t*>(b, 3));
    // Both sides start with the same elements, so only the length makes them differ.
    EXPECT_NE(TypedValue<int32_t*>(a, 3), TypedValue<int32_t*>(a, 2));
}

TEST(TypedValueTest, ReadingRulesForScalars) {
    int32_t ints[] = {5};
    const Object asInt = TypedValue<int32_t>(42);
    const Object asArray = TypedValue<int32_t*>(ints, 1);
    const Object asString = TypedValue<JString>(L"42");

    EXPECT_EQ(TypedValue<int32_t>(asInt).value(), 42);
    // Reading does not convert between number types, even when the value would fit: 42 stored as a
    // 32-bit integer reads as 0 through a 64-bit one. Callers must ask for exactly the kind that
    // was stored.
    EXPECT_EQ(TypedValue<int64_t>(asInt).value(), 0);  // an 'i' read as 'l'
    EXPECT_EQ(TypedValue<int16_t>(asInt).value(), 0);
    EXPECT_EQ(TypedValue<int32_t>(asArray).value(), 0);  // an array read as a scalar
    EXPECT_EQ(TypedValue<int32_t>(asString).value(), 0);
    // A null pointer is what a table lookup returns for an absent key, so a lookup can be wrapped
    // without a check and reads as 0.
    EXPECT_EQ(TypedValue<int32_t>(static_cast<const Object*>(nullptr)).value(), 0);  // missing
    EXPECT_FALSE(TypedValue<bool>(asInt).value());
    EXPECT_TRUE(TypedValue<JString>(asInt).value().isEmpty());
    EXPECT_EQ(TypedValue<Hashtable>(asInt).value().getSize(), 0);
    // What was read carries the kind that was asked for.
    EXPECT_EQ(TypedValue<int64_t>(asInt).type(), 'l');
}

TEST(TypedValueTest, ReadingRulesForArrays) {
    uint8_t bytes[] = {3, 1, 4};
    const Object arr = TypedValue<uint8_t*>(bytes, 3);
    TypedValue<uint8_t*> read(arr);
    ASSERT_EQ(read.arrayLength(), 3);
    EXPECT_EQ(read.data()[2], 4);
    EXPECT_EQ(read.value(), (std::vector<uint8_t>{3, 1, 4}));
    EXPECT_EQ(read.at(3), 0);  // past the end reads as 0, never out of bounds

    EXPECT_EQ(TypedValue<int32_t*>(arr).arrayLength(), 0);                     // other element kind
    // A single value is not treated as an array of one; it reads as an empty array.
    EXPECT_EQ(TypedValue<uint8_t*>(TypedValue<uint8_t>(3)).arrayLength(), 0);  // a scalar
    EXPECT_EQ(TypedValue<uint8_t*>(static_cast<const Object*>(nullptr)).data(), nullptr);
    // A null pointer or a negative length makes an empty array whatever the other argument says.
    EXPECT_EQ(TypedValue<uint8_t*>(nullptr, 4).arrayLength(), 0);
    EXPECT_EQ(TypedValue<uint8_t*>(bytes, -1).arrayLength(), 0);
}

TEST(TypedValueTest, ArraysOfEveryElementKind) {
    bool flags[] = {true, false};
    JString names[] = {L"a", L"b"};
    Hashtable t;
    t.put(uint8_t(1), 2);
    Hashtable tables[] = {t, Hashtable()};
    // The smallest 64-bit value would be lost if the elements passed through a narrower type.
    int64_t longs[] = {INT64_MIN, INT64_MAX};
    EXPECT_EQ(TypedValue<bool*>(TypedValue<bool*>(flags, 2)).value(), (std::vector<bool>{true, false}));
    EXPECT_EQ(TypedValue<JString*>(TypedValue<JString*>(names, 2)).value()[1], JString(L"b"));
    EXPECT_EQ(TypedValue<Hashtable*>(TypedValue<Hashtable*>(tables, 2)).value()[0], t);
    EXPECT_EQ(TypedValue<int64_t*>(TypedValue<int64_t*>(longs, 2)).value()[0], INT64_MIN);
}

TEST(ObjectTest, TextForms) {
    Hashtable t;
    t.put(uint8_t(249), uint8_t(3));
    t.put(L"name", L"Ann");
    int32_t ints[] = {1, 2};
    t.put(uint8_t(1), ints, 2);
    // Entries print in the order they were put in. Strings are quoted, which keeps the text "1"
    // apart from the number 1.
    EXPECT_EQ(Object(toObject(t)).toString(), JString(L"{249=3, \"name\"=\"Ann\", 1=[1, 2]}"));
    // With the flag set, the type letter follows each key and value, and an array adds brackets to
    // the letter of its elements.
    EXPECT_EQ(Object(toObject(t)).toString(true), JString(L"{249(b)=3(b), \"name\"(s)=\"Ann\"(s), 1(b)=[1, 2](i[])}"));
    EXPECT_EQ(TypedValue<bool>(true).toString(true), JString(L"true(o)"));
}

// ---------------------------------------------------------------- Hashtable

TEST(HashtableTest, KeepsInsertionOrderAndReplacesInPlace) {
    Hashtable t;
    t.put(L"z", 1);
    t.put(uint8_t(5), 2);
    t.put(L"a", 3);
    // Only the value changes. The key keeps its first place, so the order read below is still z,
    // 5, a.
    t.put(L"z", 9);  // replaced where it stands
    JVector<Object> keys = t.getKeys();
    ASSERT_EQ(keys.getSize(), 3);
    EXPECT_EQ(keys[0], toObject(L"z"));
    EXPECT_EQ(keys[1], toObject(uint8_t(5)));
    EXPECT_EQ(keys[2], toObject(L"a"));
    EXPECT_EQ(TypedValue<int32_t>(t.getValue(L"z")).value(), 9);
}

TEST(HashtableTest, KeysOfDifferentKindsAreDifferentKeys) {
    Hashtable t;
    // The kind is part of the key: the number 1 as byte, int and long makes three entries. A
    // lookup with a short finds none of them, and removing the byte key leaves the others in
    // place.
    t.put(uint8_t(1), L"byte");
    t.put(int32_t(1), L"int");
    t.put(int64_t(1), L"long");
    EXPECT_EQ(t.getSize(), 3);
    EXPECT_EQ(TypedValue<JString>(t.getValue(int32_t(1))).value(), JString(L"int"));
    EXPECT_EQ(t.getValue(int16_t(1)), nullptr);
    EXPECT_TRUE(t.remove(uint8_t(1)));
    EXPECT_FALSE(t.contains(uint8_t(1)));
    EXPECT_TRUE(t.contains(int64_t(1)));
}

TEST(HashtableTest, EqualityIgnoresOrder) {
    Hashtable a, b;
    a.put(L"x", 1);
    a.put(uint8_t(2), true);
    b.put(uint8_t(2), true);
    b.put(L"x", 1);
    EXPECT_EQ(a, b);
    // The same number as a 64-bit value makes the tables unequal. Putting the 32-bit one back
    // below restores that entry, so the next difference comes from the null entry alone.
    b.put(L"x", int64_t(1));
    EXPECT_NE(a, b);
    b.put(L"x", 1);
    b.put(L"y", Object());  // a null value is still an entry
    EXPECT_NE(a, b);
    // Tables nested as values compare the same way.
    Hashtable outerA, outerB;
    outerA.put(uint8_t(1), a);
    outerB.put(uint8_t(1), b);
    b.remove(L"y");
    // The outer table holds a copy of b from before the null entry was removed, so b has to be put
    // in again for the two to match.
    outerB.put(uint8_t(1), b);
    EXPECT_EQ(outerA, outerB);
}

TEST(HashtableTest, LargeTablesStayConsistentAcrossPutAndRemove) {
    // Past a dozen entries lookups go through an index; removing must keep it right.
    Hashtable t;
    for (int i = 0; i < 200; ++i) t.put(int32_t(i), i * 2);
    // Removes 0, 3, 6 and so on up to 198, which is 67 entries spread over the table. The entries
    // behind each gap move up, and their index positions must follow.
    for (int i = 0; i < 200; i += 3) EXPECT_TRUE(t.remove(int32_t(i)));
    for (int i = 0; i < 200; ++i) {
        const Object* v = t.getValue(int32_t(i));
        if (i % 3 == 0) {
            EXPECT_EQ(v, nullptr) << i;
        } else {
            ASSERT_NE(v, nullptr) << i;
            EXPECT_EQ(TypedValue<int32_t>(v).value(), i * 2);
        }
    }
    // Key 0 was removed, so 1 is now the oldest entry and comes first.
    EXPECT_EQ(TypedValue<int32_t>(t.getKeys()[0]).value(), 1);
    t.removeAllElements();
    EXPECT_EQ(t.getSize(), 0);
    EXPECT_EQ(t.getValue(int32_t(1)), nullptr);
}

TEST(HashtableTest, CopiesAreIndependent) {
    Hashtable a;
    a.put(L"k", 1);
    // Wrapping the table copies it, so the later change to a does not reach the carried value.
    Object carried = toObject(a);
    a.put(L"k", 2);
    EXPECT_EQ(TypedValue<int32_t>(TypedValue<Hashtable>(carried).value().getValue(L"k")).value(), 1);
}

TEST(HashtableTest, CopiedAndMovedLargeTablesKeepTheirOwnIndex) {
    // Past a dozen entries a table looks keys up through an index of its own: a copy (made or
    // assigned) must answer from its entries, not from the original's, and a moved-from table
    // must be empty and usable.
    Hashtable original;
    for (int i = 0; i < 20; ++i) original.put(int32_t(i), i);
    Hashtable copy(original);
    Hashtable assigned;
    // Assignment must replace what was there, in the entries and in the index; this key is looked
    // up again below to prove it.
    assigned.put(L"gone", 1);
    assigned = original;
    // The original is changed after the copies were made. A copy that still used the original's
    // index would miss key 3 or look in the wrong place for the keys behind it.
    original.remove(int32_t(3));
    original.put(int32_t(5), 500);
    for (Hashtable* t : {&copy, &assigned}) {
        EXPECT_EQ(t->getSize(), 20);
        ASSERT_NE(t->getValue(int32_t(3)), nullptr);
        EXPECT_EQ(TypedValue<int32_t>(t->getValue(int32_t(5))).value(), 5);
        EXPECT_EQ(t->getValue(L"gone"), nullptr);
        t->put(int32_t(42), 42);
        EXPECT_EQ(TypedValue<int32_t>(t->getValue(int32_t(42))).value(), 42);
    }
    EXPECT_EQ(original.getValue(int32_t(3)), nullptr);
    // Key 19 was the last of 20 entries and moved up one place when key 3 was removed, so finding
    // it shows that the original's own index was corrected.
    EXPECT_EQ(TypedValue<int32_t>(original.getValue(int32_t(19))).value(), 19);

    Hashtable moved(std::move(original));
    EXPECT_EQ(TypedValue<int32_t>(moved.getValue(int32_t(5))).value(), 500);
    original = Hashtable();
    EXPECT_EQ(original.getSize(), 0);
    original.put(int32_t(1), 1);
    EXPECT_EQ(TypedValue<int32_t>(original.getValue(int32_t(1))).value(), 1);
}

// ---------------------------------------------------------------- Dictionary

TEST(DictionaryTest, TypedAccessAndKinds) {
    Dictionary<JString, int32_t> d;
    d.put(L"one", 1);
    d.put(L"two", 2);
    // The replaced key keeps its place, which is why the second key below is still "two".
    d.put(L"one", 11);
    ASSERT_NE(d.getValue(L"one"), nullptr);
    EXPECT_EQ(*d.getValue(L"one"), 11);
    EXPECT_EQ(d.getValue(L"three"), nullptr);
    EXPECT_EQ(d.getKeys()[1], JString(L"two"));
    EXPECT_EQ(d.keyType(), 's');
    EXPECT_EQ(d.valueType(), 'i');
    // A dictionary whose values may be of any kind reports a letter of its own for them instead of
    // that of a concrete type.
    EXPECT_EQ((Dictionary<uint8_t, Object>::valueType()), 'z');
    EXPECT_TRUE(d.remove(L"one"));
    EXPECT_EQ(d.getSize(), 1);
}

TEST(DictionaryTest, CarriedAsAValueAndReadBack) {
    Dictionary<JString, int32_t> d;
    d.put(L"a", 1);
    Object carried = toObject(d);
    EXPECT_EQ(carried.type(), 'D');
    EXPECT_EQ((TypedValue<Dictionary<JString, int32_t>>(carried).value()), d);
    // Other kinds read as empty, an Object-valued target takes any values.
    EXPECT_EQ((TypedValue<Dictionary<JString, int64_t>>(carried).value().getSize()), 0);
    EXPECT_EQ((TypedValue<Dictionary<uint8_t, int32_t>>(carried).value().getSize()), 0);
    auto any = TypedValue<Dictionary<JString, Object>>(carried).value();
    ASSERT_EQ(any.getSize(), 1);
    EXPECT_EQ(*any.getValue(L"a"), toObject(1));
}

TEST(DictionaryTest, ParameterTableTakesAnyValue) {
    Dictionary<uint8_t, Object> p;
    // The key type is fixed by the dictionary, so a plain literal becomes a byte key here, unlike
    // in Hashtable, where an int literal would make an int key.
    p.put(255, L"room");
    p.put(249, TypedValue<uint8_t>(3));
    int64_t actors[] = {1, 2};
    p.put(252, actors, 2);
    EXPECT_EQ(TypedValue<JString>(p.getValue(255)).value(), JString(L"room"));
    EXPECT_EQ(TypedValue<uint8_t>(p.getValue(249)).value(), 3);
    EXPECT_EQ(TypedValue<int64_t*>(p.getValue(252)).arrayLength(), 2);
}

// ---------------------------------------------------------------- JVector

TEST(JVectorTest, ElementOperations) {
    JVector<JString> v;
    v.addElement(L"a");
    v.addElement(L"c");
    v.insertElementAt(L"b", 1);
    // An index past the end is ignored, so the size checked next is still 3.
    v.removeElementAt(7);  // ignored
    EXPECT_EQ(v.getSize(), 3);
    EXPECT_EQ(v[1], JString(L"b"));
    EXPECT_EQ(v.indexOf(L"c"), 2);
    v.removeElementAt(0);
    EXPECT_EQ(v, (JVector<JString>{L"b", L"c"}));
    // Strings in a vector print without quotes, unlike those in a Hashtable.
    EXPECT_EQ(v.toStringCopy(), JString(L"[b, c]"));
    v.removeAllElements();
    EXPECT_TRUE(v.isEmpty());
}

// ---------------------------------------------------------------- Logger

class LinesListener : public BaseListener {
public:
    // Keeps the level next to the text, so a test can check both what got through and how it was
    // marked.
    void debugReturn(int level, const JString& text) override { lines.push_back({level, text}); }
    std::vector<std::pair<int, JString>> lines;
};

TEST(LoggerTest, WritesOnlyLinesAtOrBelowTheOutputLevel) {
    LinesListener listener;
    Logger logger(DebugLevel::Warning);
    logger.setListener(listener);
    logger.log(DebugLevel::Error, L"e");
    logger.log(DebugLevel::Warning, L"w");
    logger.log(DebugLevel::Info, L"i");
    // None works as an output setting that silences everything, not as a level for a line, so a
    // line logged with it is dropped.
    logger.log(DebugLevel::None, L"never");
    ASSERT_EQ(listener.lines.size(), 2u);
    EXPECT_EQ(listener.lines[0].first, DebugLevel::Error);
    EXPECT_EQ(listener.lines[1].second, JString(L"w"));

    // A level outside the range is refused and the old one stays in force, as the getter confirms.
    EXPECT_FALSE(logger.setDebugOutputLevel(5));
    EXPECT_FALSE(logger.setDebugOutputLevel(-1));
    EXPECT_EQ(logger.getDebugOutputLevel(), DebugLevel::Warning);
    EXPECT_TRUE(logger.setDebugOutputLevel(DebugLevel::None));
    logger.log(DebugLevel::Error, L"silent");
    EXPECT_EQ(listener.lines.size(), 2u);
}

TEST(LoggerTest, FormatsThePrintfConversions) {
    // Plain %s takes narrow UTF-8 text and %ls wide text; a null of either kind prints as (null).
    // A star takes the width from the arguments, so 4, 1 prints 1 in four columns. An unknown
    // conversion and a lone percent sign at the end are copied as they are.
    struct Case {
        JString got;
        const wchar_t* expected;
    } cases[] = {
        {formatString(L"%d|%5d|%-3d|", -7, 42, 1), L"-7|   42|1  |"},
        {formatString(L"%u %x %X %o", 4000000000u, 255u, 255u, 8u), L"4000000000 ff FF 10"},
        {formatString(L"%ld %lld", -5L, -9000000000LL), L"-5 -9000000000"},
        {formatString(L"%.2f %e", 3.14159, 1000.0), L"3.14 1.000000e+03"},
        {formatString(L"%s|%ls|%.2s", "Jos\xc3\xa9", L"wide", "abc"), L"Jos\u00e9|wide|ab"},
        {formatString(L"%s %ls", static_cast<const char*>(nullptr), static_cast<const wchar_t*>(nullptr)),
         L"(null) (null)"},
        {formatString(L"100%% %c %q", 'A'), L"100% A %q"},
        {formatString(L"%*d|%-*d|", 4, 1, 3, 2), L"   1|2  |"},
        {formatString(L"trailing %"), L"trailing %"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, JString(c.expected));
}

TEST(LoggerTest, BaseCarriesTheProcessWideListener) {
    LinesListener listener;
    Base::setListener(&listener);
    EXPECT_TRUE(Base::setDebugOutputLevel(DebugLevel::Info));
    EXPECT_EQ(Base::getDebugOutputLevel(), DebugLevel::Info);
    Base::getLogger().log(DebugLevel::Info, L"%ls=%d", L"level", 3);
    // The listener is a local and Base would go on pointing to it, so it is detached before the
    // test ends. Lines logged without a listener are dropped.
    Base::setListener(nullptr);
    Base::getLogger().log(DebugLevel::Info, L"dropped");
    ASSERT_EQ(listener.lines.size(), 1u);
    EXPECT_EQ(listener.lines[0].second, JString(L"level=3"));
}

TEST(BaseTest, TypeToStringNamesTheDerivedClass) {
    Hashtable t;
    EXPECT_EQ(t.typeToString(), JString(L"ExitGames::Common::Hashtable"));
}

// ---------------------------------------------------------------- clock

class TimeUnixTest : public testsupport::ManualClockTest {};

TEST_F(TimeUnixTest, ReadsTheEngineClockInMillisecondsTruncatedTo32Bits) {
    int start = getTimeUnix();
    clock->advanceMicros(1500 * 1000);
    EXPECT_EQ(getTimeUnix() - start, 1500);
    // Past 2^32 ms the reading wraps, and differences stay right in 32-bit arithmetic.
    uint32_t before = static_cast<uint32_t>(getTimeUnix());
    // Moves the clock by one full turn of 2^32 ms plus 250 ms, computed in 64 bits. The reading
    // comes back to where it was plus 250, and unsigned subtraction gives 250 even if the wrap
    // falls between the two readings.
    clock->advanceMicros(int64_t(0x100000000LL) * 1000 + 250 * 1000);
    EXPECT_EQ(static_cast<uint32_t>(getTimeUnix()) - before, 250u);
}

}  // namespace
