#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace detail {

// One value of an XML property list.
struct PlistValue {
    enum class Kind { None, Dict, Array, String, Integer, Real, Bool, Data, Date };
    Kind kind = Kind::None;
    std::string text;  // strings, numbers as written, data and dates
    bool flag = false;
    std::vector<std::pair<std::string, PlistValue>> dict;  // in document order
    std::vector<PlistValue> array;

    // The value of a dictionary key, or null (also for non-dictionaries).
    const PlistValue* find(const std::string& key) const;
    bool isNumber() const { return kind == Kind::Integer || kind == Kind::Real; }
    // Numbers and numeric strings; `fallback` for anything else.
    double number(double fallback = 0) const;
    // Bools, numbers (non-zero) and the strings "true"/"YES".
    bool boolean(bool fallback = false) const;
};

// Parses an XML property list (root <plist> holding one value, or the value itself) without
// network access or entity expansion. False for malformed documents and nesting deeper than 64.
bool parsePropertyList(const char* data, size_t size, PlistValue& out);

// The numbers in a property-list geometry string such as "{{1,2},{3,4}}" or "{5, 6}". False
// unless exactly `count` finite numbers are found.
bool parseNumbers(const std::string& text, float* out, int count);

}  // namespace detail
}  // namespace engine
