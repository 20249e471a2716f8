/*
 * Turns Object values into bytes and reads them back. A typed value is one type letter followed by
 * its payload, while arrays and dictionaries put their letters in a header so that entries can go
 * without. Control enters through encodeValue, decodeValue, encodeParameters and decodeParameters,
 * then recurses through the typed and payload functions, with one encoder and one decoder for each
 * shape. The two sides must agree byte for byte, so a change to one needs the same change in the
 * other. Failure travels up as false, and a depth count passed down the calls bounds the nesting
 * in both directions.
 */
#include "realtime/ValueCodec.h"

#include <limits>
#include <string>

#include "foundation/Utf8.h"

namespace realtime {

using ExitGames::Common::DictionaryBase;
using ExitGames::Common::Hashtable;
using ExitGames::Common::JString;
using ExitGames::Common::Object;
using ExitGames::Common::TypeLetter;
using ExitGames::Common::detail::ObjectAccess;

namespace {

// Stands where a type letter would, to announce an array. decodeTyped tests for it before looking
// at letters, so it must differ from each type letter in use.
constexpr uint8_t kArrayMarker = 'y';
// Tables, dictionaries and arrays store their count in 16 bits. A larger count would be cut short
// by the cast and the reader would lose its place, so the encoders refuse it.
constexpr std::size_t kMaxCount = 0xFFFF;

// Smallest payload of each kind, used to refuse counts the remaining input cannot hold before
// anything is allocated.
std::size_t minimumPayload(char letter) {
    // A string needs at least its 4-byte length, a table its 2-byte count, a dictionary two
    // letters and a 2-byte count. Any needs one byte, because a typed null is just its letter.
    switch (letter) {
        case TypeLetter::Byte:
        case TypeLetter::Bool:
            return 1;
        case TypeLetter::Short:
            return 2;
        case TypeLetter::Int:
            return 4;
        case TypeLetter::Long:
            return 8;
        case TypeLetter::String:
            return 4;
        case TypeLetter::Table:
            return 2;
        case TypeLetter::Dictionary:
            return 4;
        case TypeLetter::Any:
            return 1;
        default:
            // Zero would let any count pass the size check, so the decoders validate the letter
            // before they ask for its minimum.
            return 0;
    }
}

bool isScalar(char c) {
    return c == TypeLetter::Byte || c == TypeLetter::Short || c == TypeLetter::Int || c == TypeLetter::Long ||
           c == TypeLetter::Bool;
}
// Nulls, dictionaries and nested arrays are refused as elements: the array header has room for one
// element letter and nothing more.
bool isArrayElement(char c) { return isScalar(c) || c == TypeLetter::String || c == TypeLetter::Table; }
// A table key: a scalar or a string, never a container or the null object.
bool isTableKey(const Object& key) {
    // The array test is needed because an array reports the letter of its elements, so an array of
    // ints would otherwise pass as an int key.
    return !key.isArray() && (isScalar(key.type()) || key.type() == TypeLetter::String);
}
bool isDictionaryKey(char c) { return isScalar(c) || c == TypeLetter::String || c == TypeLetter::Any; }
// An array fits in a dictionary only under Any, where it brings its own marker; under a concrete
// letter encodeDictionary refuses it.
bool isDictionaryValue(char c) { return isArrayElement(c) || c == TypeLetter::Dictionary || c == TypeLetter::Any; }

// ------------------------------------------------------------------ encoding

bool encodeTyped(ByteWriter& out, const Object& value, int depth);

// The length, then the UTF-8 bytes, written in place (the length patched in after).
void encodeString(ByteWriter& out, const JString& s) {
    const std::wstring& text = s.wstring();
    const std::size_t at = out.size();
    // Holds the place of the length, which is unknown until the characters have been converted.
    out.u32(0);
    std::string wide;  // one character's bytes beyond ASCII (short: no allocation)
    for (wchar_t c : text) {
        const auto u = static_cast<uint32_t>(c);
        if (u < 0x80) {
            out.u8(static_cast<uint8_t>(u));
            continue;
        }
        // appendUtf8 adds to the end, so without this the bytes of earlier characters would be
        // written again.
        wide.clear();
        foundation::appendUtf8(wide, static_cast<char32_t>(u));
        out.text(wide);
    }
    // The length counts bytes, not characters, and leaves out its own 4 bytes. With at = 10 and
    // the text "abc", the size ends at 17 and 17 - 10 - 4 = 3 is stored.
    out.patchU32(at, static_cast<uint32_t>(out.size() - at - 4));
}

// Writes a 16-bit count, then each key and value as typed values. The depth given is that of the
// table itself, so callers add one before the call. On failure the bytes already written stay in
// out.
bool encodeTable(ByteWriter& out, const Hashtable& table, int depth) {
    // The cast to an unsigned type also turns a negative size into a huge one, which the same
    // comparison refuses.
    if (depth > kMaxValueDepth || static_cast<std::size_t>(table.getSize()) > kMaxCount) return false;
    out.u16(static_cast<uint16_t>(table.getSize()));
    for (const auto& e : table)
        if (!isTableKey(e.first) || !encodeTyped(out, e.first, depth) || !encodeTyped(out, e.second, depth))
            return false;
    return true;
}

bool encodePayload(ByteWriter& out, const Object& value, int depth);

// Writes the key letter, the value letter and a 16-bit count, then the entries. A concrete letter
// in the header covers each entry, so those parts are bare payloads; under Any each part carries
// its own letter.
bool encodeDictionary(ByteWriter& out, const DictionaryBase& dict, int depth) {
    if (depth > kMaxValueDepth || static_cast<std::size_t>(dict.getSize()) > kMaxCount) return false;
    const char kl = dict.keyType(), vl = dict.valueType();
    if (!isDictionaryKey(kl) || !isDictionaryValue(vl)) return false;
    out.u8(static_cast<uint8_t>(kl));
    out.u8(static_cast<uint8_t>(vl));
    out.u16(static_cast<uint16_t>(dict.getSize()));
    for (const auto& e : dict) {
        for (int part = 0; part < 2; ++part) {
            const Object& o = part == 0 ? e.first : e.second;
            const char letter = part == 0 ? kl : vl;
            if (letter == TypeLetter::Any) {
                if (!encodeTyped(out, o, depth)) return false;
            } else {
                // The reader will trust the header's letter, so an entry of another type must be
                // refused here. A short under an int header would be read as 4 bytes and shift all
                // that follows.
                if (o.isArray() || o.type() != letter || !encodePayload(out, o, depth)) return false;
            }
        }
    }
    return true;
}

// Writes the count and then each element through write, which returns false to stop. T must be the
// element type that matches the array's letter, as encodeArray's switch arranges.
template <class T, class Write>
bool encodeArrayOf(ByteWriter& out, const Object& value, Write write) {
    int count = 0;
    const T* items = ObjectAccess::arrayData<T>(value, count);
    if (static_cast<std::size_t>(count) > kMaxCount) return false;
    out.u16(static_cast<uint16_t>(count));
    for (int i = 0; i < count; ++i)
        if (!write(items[i])) return false;
    return true;
}

// Layout is marker, element letter, 16-bit count, bare elements. Three shorts take 1 + 1 + 2 + 6 =
// 10 bytes.
bool encodeArray(ByteWriter& out, const Object& value, int depth) {
    const char letter = value.type();
    out.u8(kArrayMarker);
    out.u8(static_cast<uint8_t>(letter));
    switch (letter) {
        case TypeLetter::Byte:
            // The comma expression writes first and then yields true, since writing a scalar has
            // no failure to report.
            return encodeArrayOf<uint8_t>(out, value, [&](uint8_t v) { return out.u8(v), true; });
        case TypeLetter::Short:
            return encodeArrayOf<int16_t>(out, value, [&](int16_t v) { return out.i16(v), true; });
        case TypeLetter::Int:
            return encodeArrayOf<int32_t>(out, value, [&](int32_t v) { return out.i32(v), true; });
        case TypeLetter::Long:
            return encodeArrayOf<int64_t>(out, value, [&](int64_t v) { return out.i64(v), true; });
        case TypeLetter::Bool:
            return encodeArrayOf<bool>(out, value, [&](bool v) { return out.u8(v ? 1 : 0), true; });
        case TypeLetter::String:
            return encodeArrayOf<JString>(out, value, [&](const JString& v) { return encodeString(out, v), true; });
        case TypeLetter::Table:
            // Each table in the array counts as one level deeper than the array, as decodeArray
            // also reckons.
            return encodeArrayOf<Hashtable>(out, value,
                                            [&](const Hashtable& v) { return encodeTable(out, v, depth + 1); });
        default:
            return false;
    }
}

// Writes the value without its letter, which the caller has already put in the output or in a
// dictionary header. It does not look at isArray, so arrays must be turned away or sent to
// encodeArray beforehand.
bool encodePayload(ByteWriter& out, const Object& value, int depth) {
    switch (value.type()) {
        case TypeLetter::Byte:
            out.u8(static_cast<uint8_t>(ObjectAccess::scalar(value)));
            return true;
        case TypeLetter::Short:
            out.i16(static_cast<int16_t>(ObjectAccess::scalar(value)));
            return true;
        case TypeLetter::Int:
            out.i32(static_cast<int32_t>(ObjectAccess::scalar(value)));
            return true;
        case TypeLetter::Long:
            out.i64(ObjectAccess::scalar(value));
            return true;
        case TypeLetter::Bool:
            // Reduced to exactly 0 or 1, because the decoder refuses any other byte for a bool.
            out.u8(ObjectAccess::scalar(value) ? 1 : 0);
            return true;
        case TypeLetter::String: {
            const JString* s = ObjectAccess::string(value);
            if (!s) return false;
            encodeString(out, *s);
            return true;
        }
        case TypeLetter::Table: {
            const Hashtable* t = ObjectAccess::table(value);
            return t && encodeTable(out, *t, depth + 1);
        }
        case TypeLetter::Dictionary: {
            const DictionaryBase* d = ObjectAccess::dictionary(value);
            return d && encodeDictionary(out, *d, depth + 1);
        }
        case TypeLetter::Null:
            // A null has no payload; its letter says everything.
            return true;
        default:
            return false;
    }
}

bool encodeTyped(ByteWriter& out, const Object& value, int depth) {
    // Must come before the letter is written: an array of ints reports the int letter and would go
    // out as a single int. The depth is checked here so that a refused array writes nothing.
    if (value.isArray()) return depth + 1 <= kMaxValueDepth && encodeArray(out, value, depth + 1);
    out.u8(static_cast<uint8_t>(value.type()));
    return encodePayload(out, value, depth);
}

// ------------------------------------------------------------------ decoding

bool decodeTyped(ByteReader& in, Object& value, int depth);
bool decodePayload(ByteReader& in, char letter, Object& value, int depth);

bool decodeString(ByteReader& in, JString& out) {
    uint32_t length = 0;
    const uint8_t* text;
    if (!in.u32(length) || !in.view(text, length)) return false;
    // The length is passed explicitly, since the bytes in the input have no terminator.
    out = JString::fromUtf8(reinterpret_cast<const char*>(text), length);
    return true;
}

// Fills the caller's table in place, so a failure can leave earlier entries in it. Callers pass a
// local table and drop it when this returns false.
bool decodeTable(ByteReader& in, Hashtable& table, int depth) {
    uint16_t count = 0;
    if (depth > kMaxValueDepth || !in.u16(count)) return false;
    // A key and a value take at least one letter byte each. A count of 3 with 5 bytes left needs 6
    // and is refused before any entry is read.
    if (static_cast<std::size_t>(count) * 2 > in.remaining()) return false;
    for (uint16_t i = 0; i < count; ++i) {
        Object key, value;
        if (!decodeTyped(in, key, depth) || !isTableKey(key) || !decodeTyped(in, value, depth)) return false;
        table.putObject(key, value);
    }
    return true;
}

// Reads the header, then each part either as a typed value under Any or as a bare payload of the
// header's letter. The result reaches value only once all entries are read.
bool decodeDictionary(ByteReader& in, Object& value, int depth) {
    uint8_t kl = 0, vl = 0;
    uint16_t count = 0;
    if (depth > kMaxValueDepth || !in.u8(kl) || !in.u8(vl) || !in.u16(count)) return false;
    if (!isDictionaryKey(static_cast<char>(kl)) || !isDictionaryValue(static_cast<char>(vl))) return false;
    const std::size_t entryMinimum = minimumPayload(static_cast<char>(kl)) + minimumPayload(static_cast<char>(vl));
    // With int keys and string values the minimum is 4 + 4 = 8, so a count of 100 needs at least
    // 800 bytes left.
    if (static_cast<std::size_t>(count) * entryMinimum > in.remaining()) return false;
    DictionaryBase dict(static_cast<char>(kl), static_cast<char>(vl));
    for (uint16_t i = 0; i < count; ++i) {
        Object parts[2];
        for (int part = 0; part < 2; ++part) {
            const char letter = static_cast<char>(part == 0 ? kl : vl);
            bool ok = letter == TypeLetter::Any ? decodeTyped(in, parts[part], depth)
                                                : decodePayload(in, letter, parts[part], depth);
            if (!ok) return false;
        }
        dict.put(parts[0], parts[1]);
    }
    value = ObjectAccess::makeDictionary(std::move(dict));
    return true;
}

// Collects count elements and hands them over only if each read succeeds. The caller must have
// checked count against the remaining input, because the reserve trusts it.
template <class T, class Read>
bool decodeArrayOf(uint16_t count, Object& value, Read read) {
    std::vector<T> items;
    items.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        // Scalars start uninitialised here, so read must set the item whenever it returns true.
        T item;
        if (!read(item)) return false;
        items.push_back(std::move(item));
    }
    value = ObjectAccess::makeArray<T>(std::move(items));
    return true;
}

// Starts after the marker, which decodeTyped has consumed. The element letter is checked before
// the size test, which relies on a nonzero minimum: 1000 longs need 8000 bytes left.
bool decodeArray(ByteReader& in, Object& value, int depth) {
    uint8_t letter = 0;
    uint16_t count = 0;
    if (depth > kMaxValueDepth || !in.u8(letter) || !in.u16(count)) return false;
    const char c = static_cast<char>(letter);
    if (!isArrayElement(c)) return false;
    if (static_cast<std::size_t>(count) * minimumPayload(c) > in.remaining()) return false;
    switch (c) {
        case TypeLetter::Byte:
            return decodeArrayOf<uint8_t>(count, value, [&](uint8_t& v) { return in.u8(v); });
        case TypeLetter::Short:
            return decodeArrayOf<int16_t>(count, value, [&](int16_t& v) { return in.i16(v); });
        case TypeLetter::Int:
            return decodeArrayOf<int32_t>(count, value, [&](int32_t& v) { return in.i32(v); });
        case TypeLetter::Long:
            return decodeArrayOf<int64_t>(count, value, [&](int64_t& v) { return in.i64(v); });
        case TypeLetter::Bool:
            return decodeArrayOf<bool>(count, value, [&](bool& v) {
                uint8_t b = 0;
                // Bytes above 1 are refused, so each bool has one valid encoding.
                if (!in.u8(b) || b > 1) return false;
                v = b != 0;
                return true;
            });
        case TypeLetter::String:
            return decodeArrayOf<JString>(count, value, [&](JString& v) { return decodeString(in, v); });
        case TypeLetter::Table:
            return decodeArrayOf<Hashtable>(count, value, [&](Hashtable& v) { return decodeTable(in, v, depth + 1); });
        default:
            return false;
    }
}

// Reads a bare payload whose letter comes from the caller: the byte just read by decodeTyped, or a
// dictionary header. Tables and dictionaries go one level deeper, matching encodePayload.
bool decodePayload(ByteReader& in, char letter, Object& value, int depth) {
    switch (letter) {
        case TypeLetter::Byte: {
            uint8_t v = 0;
            if (!in.u8(v)) return false;
            value = ObjectAccess::makeScalar(letter, v);
            return true;
        }
        case TypeLetter::Short: {
            int16_t v = 0;
            if (!in.i16(v)) return false;
            value = ObjectAccess::makeScalar(letter, v);
            return true;
        }
        case TypeLetter::Int: {
            int32_t v = 0;
            if (!in.i32(v)) return false;
            value = ObjectAccess::makeScalar(letter, v);
            return true;
        }
        case TypeLetter::Long: {
            int64_t v = 0;
            if (!in.i64(v)) return false;
            value = ObjectAccess::makeScalar(letter, v);
            return true;
        }
        case TypeLetter::Bool: {
            uint8_t v = 0;
            if (!in.u8(v) || v > 1) return false;
            value = ObjectAccess::makeScalar(letter, v);
            return true;
        }
        case TypeLetter::String: {
            JString s;
            if (!decodeString(in, s)) return false;
            value = ObjectAccess::makeString(std::move(s));
            return true;
        }
        case TypeLetter::Table: {
            Hashtable t;
            if (!decodeTable(in, t, depth + 1)) return false;
            value = ObjectAccess::makeTable(std::move(t));
            return true;
        }
        case TypeLetter::Dictionary:
            return decodeDictionary(in, value, depth + 1);
        case TypeLetter::Null:
            // Consumes no input, but must still overwrite whatever value held before.
            value = Object();
            return true;
        default:
            return false;
    }
}

bool decodeTyped(ByteReader& in, Object& value, int depth) {
    uint8_t letter = 0;
    if (!in.u8(letter)) return false;
    if (letter == kArrayMarker) return decodeArray(in, value, depth + 1);
    return decodePayload(in, static_cast<char>(letter), value, depth);
}

}  // namespace

bool encodeValue(ByteWriter& out, const Object& value) { return encodeTyped(out, value, 0); }

// On failure the caller gets an empty Object, not a leftover. The reader is marked failed even
// when the bytes were present but refused, such as a bool byte of 2.
bool decodeValue(ByteReader& in, Object& value) {
    bool ok = decodeTyped(in, value, 0);
    if (!ok) {
        in.fail();
        value = Object();
    }
    return ok;
}

// Writes a 16-bit count, then each key as a raw byte without a letter, followed by a typed value.
// Byte keys keep the count far below the 16-bit limit, so it needs no check. A false return leaves
// partial output behind.
bool encodeParameters(ByteWriter& out, const ExitGames::Photon::ParameterTable& table) {
    out.u16(static_cast<uint16_t>(table.getSize()));
    for (const auto& e : table) {
        out.u8(e.first);
        if (!encodeTyped(out, e.second, 0)) return false;
    }
    return true;
}

// Replaces the table's contents: it is emptied first and emptied again on failure, so the caller
// sees either the full list or nothing.
bool decodeParameters(ByteReader& in, ExitGames::Photon::ParameterTable& table) {
    table.removeAllElements();
    uint16_t count = 0;
    // Each entry takes at least a key byte and a type letter, so a count of 5 needs 10 bytes left.
    if (!in.u16(count) || static_cast<std::size_t>(count) * 2 > in.remaining()) {
        in.fail();
        return false;
    }
    // Keys are bytes: however long the list, the table holds at most 256 entries.
    table.reserve(count < 256 ? count : 256);
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t key = 0;
        // Each value is read in its place in the table (a repeated key keeps the last value).
        if (!in.u8(key) || !decodeTyped(in, table.slot(key), 0)) {
            in.fail();
            // Values are decoded straight into the table, so the slot that failed and the entries
            // before it have to be removed.
            table.removeAllElements();
            return false;
        }
    }
    return true;
}

}  // namespace realtime
