/*
 * Wraps Jansson for reading and writing JSON. Text becomes an owned tree, getters look up one
 * member and use a fallback when it is missing or of the wrong type, and setters add members to an
 * object the caller holds. Getters accept a null object, so lookups can be chained without checks.
 * Text that is not valid UTF-8 is repaired on writing, because Jansson refuses such strings.
 */
#include "servers/Json.h"

namespace servers {

// The root must be an array or an object, since the flag for bare values is not given. The error
// text is written only on failure.
JsonPtr parseJson(const std::string& text, std::string* error) {
    json_error_t err;
    // "\u0000" inside a string is read (as the writer writes a NUL that reached a value): a
    // document this code wrote is always one it can read back.
    json_t* root = json_loadb(text.data(), text.size(), JSON_ALLOW_NUL, &err);
    if (!root && error) *error = std::string(err.text) + " (line " + std::to_string(err.line) + ")";
    return JsonPtr(root);
}

std::string dumpJson(const json_t* value) {
    if (!value) return std::string();
    // JSON_ENCODE_ANY also allows a bare value as the root. Fifteen digits keep reals short: 0.1
    // is written as 0.1, not 0.10000000000000001.
    char* text = json_dumps(value, JSON_COMPACT | JSON_PRESERVE_ORDER | JSON_REAL_PRECISION(15) | JSON_ENCODE_ANY);
    if (!text) return std::string();
    std::string out(text);
    // json_dumps hands over a malloc'ed buffer, so it is released once copied.
    free(text);
    return out;
}

// Works for a null object too, as Jansson's type tests are false for null. A real is not
// converted: 3.0 gives the fallback.
int64_t jsonInt(const json_t* object, const char* key, int64_t fallback) {
    json_t* member = json_is_object(object) ? json_object_get(object, key) : nullptr;
    return json_is_integer(member) ? static_cast<int64_t>(json_integer_value(member)) : fallback;
}

// Unlike jsonInt this takes integers and reals alike, so both 3 and 3.0 give 3.0.
double jsonNumber(const json_t* object, const char* key, double fallback) {
    json_t* member = json_is_object(object) ? json_object_get(object, key) : nullptr;
    return json_is_number(member) ? json_number_value(member) : fallback;
}

std::string jsonString(const json_t* object, const char* key, const std::string& fallback) {
    json_t* member = json_is_object(object) ? json_object_get(object, key) : nullptr;
    if (!json_is_string(member)) return fallback;
    // The explicit length keeps a NUL inside the text, which parseJson allows.
    return std::string(json_string_value(member), json_string_length(member));
}

bool jsonBool(const json_t* object, const char* key, bool fallback) {
    json_t* member = json_is_object(object) ? json_object_get(object, key) : nullptr;
    return json_is_boolean(member) ? json_is_true(member) : fallback;
}

// The result is borrowed from the parent: do not release it, and do not use it after the parent is
// gone.
json_t* jsonObject(const json_t* object, const char* key) {
    json_t* member = json_is_object(object) ? json_object_get(object, key) : nullptr;
    return json_is_object(member) ? member : nullptr;
}

json_t* jsonArray(const json_t* object, const char* key) {
    json_t* member = json_is_object(object) ? json_object_get(object, key) : nullptr;
    return json_is_array(member) ? member : nullptr;
}

void setInt(json_t* object, const char* key, int64_t value) {
    // json_object_set_new takes over the new value's reference, so there is nothing to release
    // here.
    json_object_set_new(object, key, json_integer(static_cast<json_int_t>(value)));
}

// Copies valid sequences and puts U+FFFD in place of each bad byte, NUL included. Having no NUL
// makes the result fit for calls that take a C string, such as object keys.
std::string validUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = bytes[i];
        // The top bits of the lead byte give the sequence length; 0 marks a stray continuation
        // byte or an impossible lead.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= n && c != 0;
        for (size_t k = 1; ok && k < len; ++k) ok = (bytes[i + k] & 0xC0) == 0x80;
        if (ok && len > 1) {
            // Reject overlong forms, surrogates and code points past U+10FFFF.
            uint32_t cp = c & (0x7F >> len);
            // Each continuation byte adds six bits. For E2 82 AC the lead leaves 2, then 0x82,
            // then 0x20AC.
            for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (bytes[i + k] & 0x3F);
            // Smallest code point that needs each length. C0 80 decodes to 0, below 0x80, so it is
            // rejected as overlong.
            static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= kMin[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (ok) {
            out.append(text, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte only, so a valid character right after a broken lead byte is
            // still found.
            ++i;
        }
    }
    return out;
}

void setString(json_t* object, const char* key, const std::string& value) {
    // The text is tried unchanged first and cleaned only when Jansson refuses it, so valid text
    // keeps even its NULs.
    json_t* text = json_stringn(value.data(), value.size());
    if (!text) {
        std::string clean = validUtf8(value);
        text = json_stringn(clean.data(), clean.size());
    }
    json_object_set_new(object, key, text);
}

void setBool(json_t* object, const char* key, bool value) { json_object_set_new(object, key, json_boolean(value)); }

void setReal(json_t* object, const char* key, double value) { json_object_set_new(object, key, json_real(value)); }

void setValue(json_t* object, const char* key, JsonPtr value) {
    // A null pointer leaves the object unchanged. Otherwise release() passes ownership to the
    // object.
    if (value) json_object_set_new(object, key, value.release());
}

}  // namespace servers
