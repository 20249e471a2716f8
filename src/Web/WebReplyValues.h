#pragma once

#include <jansson.h>

#include <cstdint>

// Numbers and texts of a reply's JSON object as the controllers' reply steps read them: the member's integer,
// or 0 when it is missing or of another type.
namespace webreply {

inline int64_t int64Of(json_t* object, const char* key) {
    json_t* value = json_object_get(object, key);
    return json_is_integer(value) ? static_cast<int64_t>(json_integer_value(value)) : 0;
}

inline int32_t intOf(json_t* object, const char* key) { return static_cast<int32_t>(int64Of(object, key)); }

// The member's text, or null when it is missing or not a string.
inline const char* textOf(json_t* object, const char* key) {
    json_t* value = json_object_get(object, key);
    return json_is_string(value) ? json_string_value(value) : nullptr;
}

}  // namespace webreply
