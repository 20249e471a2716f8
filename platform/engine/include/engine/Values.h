#pragma once

#include <cstdint>
#include <string>

#include "engine/Geometry.h"
#include "engine/Object.h"

namespace engine {

// A boxed 32-bit signed integer.
class Integer : public Object {
public:
    static Integer* create(int value);
    int getValue() const { return value_; }

private:
    explicit Integer(int value) : value_(value) {}
    int value_;
};

// A boxed 64-bit integer (the keys of integer-keyed dictionaries).
class Long : public Object {
public:
    static Long* create(int64_t value);
    int64_t getValue() const { return value_; }

private:
    explicit Long(int64_t value) : value_(value) {}
    int64_t value_;
};

// The engine's string object.
class String : public Object {
public:
    static String* create(const std::string& text);
    static String* create(std::string&& text);
    // Formats like printf; the format must be a literal (outside text goes in as an argument).
    static String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    const char* getCString() const { return text_.c_str(); }
    const std::string& getString() const { return text_; }
    unsigned length() const { return static_cast<unsigned>(text_.size()); }
    // The leading decimal number (atoi rules); 0 when there is none.
    int intValue() const;
    float floatValue() const;
    bool boolValue() const;
    // <0, 0, >0 like strcmp.
    int compare(const char* other) const;
    bool isEqual(const String* other) const { return other && other->text_ == text_; }

private:
    explicit String(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// A boxed rectangle.
class RectValue : public Object {
public:
    static RectValue* create(const Rect& rect);
    const Rect& getValue() const { return rect_; }

private:
    explicit RectValue(const Rect& rect) : rect_(rect) {}
    Rect rect_;
};

// A plain value (number, text or flag): custom layout properties.
class Value {
public:
    enum class Type { None, Number, String, Bool };

    Value() = default;
    Value(double number) : type_(Type::Number), number_(number) {}
    Value(int number) : type_(Type::Number), number_(number) {}
    Value(bool flag) : type_(Type::Bool), number_(flag ? 1 : 0) {}
    Value(const char* text) : type_(Type::String), text_(text ? text : "") {}
    Value(std::string text) : type_(Type::String), text_(std::move(text)) {}

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::None; }
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    int asInt() const;
    bool asBool() const;
    std::string asString() const;
    bool operator==(const Value& o) const { return type_ == o.type_ && number_ == o.number_ && text_ == o.text_; }

private:
    Type type_ = Type::None;
    double number_ = 0;
    std::string text_;
};

}  // namespace engine
