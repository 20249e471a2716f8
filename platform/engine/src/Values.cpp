/*
 * Creates the autoreleased boxes for numbers, text and rectangles, and converts loosely typed
 * values between numbers, text and truth values. Each create function passes a new object through
 * createAutoreleased. The conversions have no error result: text that does not start with a number
 * reads as 0, integers out of range are clamped, and a value of type None reads as 0, false or
 * empty text. Integer conversion of a Value goes through its double form, so text and numbers
 * share one set of range rules.
 */
#include "engine/Values.h"
#include "engine/standin/Create.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace engine {

Integer* Integer::create(int value) { return createAutoreleased(new Integer(value), true); }

Long* Long::create(int64_t value) { return createAutoreleased(new Long(value), true); }

String* String::create(const std::string& text) { return createAutoreleased(new String(text), true); }

String* String::create(std::string&& text) { return createAutoreleased(new String(std::move(text)), true); }

// Formats into a stack buffer first and allocates only for longer results: for 600 characters the
// first pass returns 600 and a second pass fills a string of 601 bytes.
String* String::createWithFormat(const char* format, ...) {
    if (!format) return create("");
    char buffer[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return create("");
    // The count leaves out the terminator, so 511 characters still fit here and 512 do not.
    if (static_cast<size_t>(n) < sizeof buffer) return create(std::string(buffer, static_cast<size_t>(n)));
    std::string text(static_cast<size_t>(n) + 1, '\0');
    // The first pass used up the argument list, so it has to be started again.
    va_start(args, format);
    std::vsnprintf(&text[0], text.size(), format, args);
    va_end(args);
    // Drops the extra byte that held the terminator.
    text.resize(static_cast<size_t>(n));
    return create(text);
}

int String::intValue() const {
    // strtol rather than atoi: out-of-range text saturates instead of being undefined.
    long v = std::strtol(text_.c_str(), nullptr, 10);
    // Matters where long is wider than int: "3000000000" gives 2147483647 instead of a wrapped
    // number.
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

float String::floatValue() const { return std::strtof(text_.c_str(), nullptr); }

// Matching is exact, so "0.0", "False" and a single space count as true.
bool String::boolValue() const { return !(text_.empty() || text_ == "0" || text_ == "false"); }

int String::compare(const char* other) const { return std::strcmp(text_.c_str(), other ? other : ""); }

RectValue* RectValue::create(const Rect& rect) { return createAutoreleased(new RectValue(rect), true); }

double Value::asDouble() const {
    switch (type_) {
        case Type::Number:
        case Type::Bool:
            return number_;
        case Type::String:
            return std::strtod(text_.c_str(), nullptr);
        case Type::None:
            break;
    }
    return 0;
}

int Value::asInt() const {
    double d = asDouble();
    // NaN is the one value unequal to itself, and casting it to int would be undefined.
    if (!(d == d)) return 0;
    if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

bool Value::asBool() const {
    switch (type_) {
        case Type::Number:
        case Type::Bool:
            return number_ != 0;
        case Type::String:
            return !(text_.empty() || text_ == "0" || text_ == "false");
        case Type::None:
            break;
    }
    return false;
}

std::string Value::asString() const {
    switch (type_) {
        case Type::String:
            return text_;
        case Type::Bool:
            return number_ != 0 ? "true" : "false";
        case Type::Number: {
            char buf[64];
            // Whole numbers keep their digits, as %g rounds to six: 1234567 gives "1234567", not
            // "1.23457e+06". The limit also keeps the cast to long long in range and sends
            // infinity to %g.
            if (std::floor(number_) == number_ && std::fabs(number_) < 1e15)
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(number_));
            else
                std::snprintf(buf, sizeof buf, "%g", number_);
            return buf;
        }
        case Type::None:
            break;
    }
    return "";
}

}  // namespace engine
