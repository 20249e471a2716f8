#pragma once

#include <jansson.h>

#include <cstdint>
#include <memory>
#include <string>

namespace servers {

struct JsonDeleter {
    void operator()(json_t* value) const { json_decref(value); }
};
// An owned jansson value.
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

// Parses a whole JSON document; null (and a message in *error when given) when it is not one.
JsonPtr parseJson(const std::string& text, std::string* error = nullptr);

// Compact text with the keys in insertion order; reals with up to 15 significant digits, so a
// version of 20.3 reads "20.3". An empty text for null.
std::string dumpJson(const json_t* value);

// Typed reads of an object's member; the fallback when the object is not an object, the member is
// missing or of another type. jsonInt accepts JSON integers only.
int64_t jsonInt(const json_t* object, const char* key, int64_t fallback = 0);
double jsonNumber(const json_t* object, const char* key, double fallback = 0);
std::string jsonString(const json_t* object, const char* key, const std::string& fallback = "");
bool jsonBool(const json_t* object, const char* key, bool fallback = false);
// The member when it is an object (or array), else null; borrowed from the object.
json_t* jsonObject(const json_t* object, const char* key);
json_t* jsonArray(const json_t* object, const char* key);

// The text with every byte that is not part of valid UTF-8 (and every NUL) replaced by U+FFFD;
// JSON strings must be valid UTF-8 and form values need not be.
std::string validUtf8(const std::string& text);

// Builders: add a member to an object (the value reference is taken over).
void setInt(json_t* object, const char* key, int64_t value);
void setString(json_t* object, const char* key, const std::string& value);
void setBool(json_t* object, const char* key, bool value);
void setReal(json_t* object, const char* key, double value);
void setValue(json_t* object, const char* key, JsonPtr value);

}  // namespace servers
