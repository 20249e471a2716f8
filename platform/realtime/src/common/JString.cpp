/*
 * Stores text as a std::wstring and converts to and from UTF-8 at the edges. Narrow input passes
 * through utf8ToWide and toUtf8 goes back through wideToUtf8, while searching and slicing work
 * directly on wide characters. Positions are therefore counted in wchar_t units, not UTF-8 bytes,
 * and a failed search gives -1. Replacing, slicing and trimming return new strings; the +=
 * overloads change the string in place.
 */
#include "ExitGames/Common/JString.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "foundation/Utf8.h"

namespace ExitGames {
namespace Common {

namespace {

// Called with literal formats only ("%d", "%lld", "%g" ...).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <class T>
JString& appendNumber(JString& s, const char* format, T value) {
    // Ample for the formats passed in: a 64-bit integer needs at most 20 characters plus the
    // terminator, and %g prints six significant digits.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return s += buffer;
}
#pragma GCC diagnostic pop

}  // namespace

std::string wideToUtf8(const wchar_t* text, std::size_t length) {
    std::string out;
    // Exact for pure ASCII; other characters take several bytes and may make the string grow.
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto u = static_cast<uint32_t>(text[i]);
        if (u < 0x80)
            out.push_back(static_cast<char>(u));
        else
            foundation::appendUtf8(out, static_cast<char32_t>(u));
    }
    return out;
}

std::wstring utf8ToWide(const char* data, std::size_t length) {
    std::wstring out;
    // Every character uses at least one byte, so the byte count is enough room.
    out.reserve(length);
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + length;
    while (p < end) {
        if (*p < 0x80) {
            out.push_back(static_cast<wchar_t>(*p++));
            continue;
        }
        // Nothing else moves p on this path, so the loop relies on decodeUtf8 to advance it past
        // the sequence it reads.
        out.push_back(static_cast<wchar_t>(foundation::decodeUtf8(p, end, foundation::Utf8Errors::PerSequence)));
    }
    return out;
}

JString::JString(const wchar_t* text) : text_(text ? text : L"") {}
// Stops at the first zero byte because of strlen; the fromUtf8 overloads take a length and so keep
// embedded zeros.
JString::JString(const char* utf8) : text_(utf8 ? utf8ToWide(utf8, std::strlen(utf8)) : std::wstring()) {}
JString::JString(const wchar_t* text, std::size_t length) : text_(text ? std::wstring(text, length) : std::wstring()) {}
JString::JString(const std::wstring& text) : text_(text) {}
JString::JString(std::wstring&& text) noexcept : text_(std::move(text)) {}

JString JString::fromUtf8(const std::string& utf8) { return JString(utf8ToWide(utf8.data(), utf8.size())); }
JString JString::fromUtf8(const char* data, std::size_t length) { return JString(utf8ToWide(data, length)); }

std::string JString::toUtf8() const { return wideToUtf8(text_.data(), text_.size()); }

wchar_t JString::charAt(int index) const {
    // An index outside the text gives a zero character, which looks the same as a zero stored in
    // the text.
    if (index < 0 || index >= length()) return L'\0';
    return text_[static_cast<std::size_t>(index)];
}

int JString::indexOf(const JString& what, int from) const {
    if (from < 0) from = 0;
    // Starting exactly at the end is allowed, so an empty string is found there: in "abc" from 3
    // the result is 3.
    if (from > length()) return -1;
    auto pos = text_.find(what.text_, static_cast<std::size_t>(from));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int JString::indexOf(wchar_t what, int from) const {
    if (from < 0) from = 0;
    if (from >= length()) return -1;
    auto pos = text_.find(what, static_cast<std::size_t>(from));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int JString::lastIndexOf(const JString& what) const {
    // An empty argument matches at the end, so the result is then the length.
    auto pos = text_.rfind(what.text_);
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

bool JString::startsWith(const JString& prefix) const {
    // compare shortens the range to the text available, so a prefix longer than the text compares
    // unequal and does not throw.
    return text_.compare(0, prefix.text_.size(), prefix.text_) == 0 && text_.size() >= prefix.text_.size();
}

bool JString::endsWith(const JString& suffix) const {
    // The size test must come first, or the unsigned subtraction below would wrap and compare
    // would throw.
    return text_.size() >= suffix.text_.size() &&
           text_.compare(text_.size() - suffix.text_.size(), suffix.text_.size(), suffix.text_) == 0;
}

JString JString::replace(const JString& from, const JString& to) const {
    // An empty pattern matches without advancing start, so the loop would never end.
    if (from.text_.empty()) return *this;
    std::wstring out;
    out.reserve(text_.size());
    std::size_t start = 0;
    while (true) {
        auto pos = text_.find(from.text_, start);
        if (pos == std::wstring::npos) break;
        out.append(text_, start, pos - start);
        out += to.text_;
        // Resumes after the match in the source, so inserted text is not searched again and
        // matches do not overlap: replacing "aa" with "b" in "aaa" gives "ba".
        start = pos + from.text_.size();
    }
    out.append(text_, start, std::wstring::npos);
    return JString(std::move(out));
}

JString JString::substring(int begin, int end) const {
    if (begin < 0) begin = 0;
    if (end > length()) end = length();
    // Tested after clamping, so reversed or wholly outside ranges give an empty string. For
    // "hello", 1 to 3 gives "el", as end is exclusive.
    if (begin >= end) return JString();
    return JString(text_.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

JString JString::trim() const {
    const wchar_t* spaces = L" \t\r\n\f\v";
    auto first = text_.find_first_not_of(spaces);
    if (first == std::wstring::npos) return JString();
    auto last = text_.find_last_not_of(spaces);
    return JString(text_.substr(first, last - first + 1));
}

JString& JString::toString(JString& retStr, bool /*withTypes*/) const { return retStr += *this; }

JString& JString::operator+=(const JString& other) {
    text_ += other.text_;
    return *this;
}
JString& JString::operator+=(const wchar_t* other) {
    if (other) text_ += other;
    return *this;
}
JString& JString::operator+=(const char* utf8) {
    if (utf8) text_ += utf8ToWide(utf8, std::strlen(utf8));
    return *this;
}
JString& JString::operator+=(wchar_t ch) {
    text_.push_back(ch);
    return *this;
}
JString& JString::operator+=(int value) { return appendNumber(*this, "%d", value); }
JString& JString::operator+=(unsigned int value) { return appendNumber(*this, "%u", value); }
JString& JString::operator+=(long value) { return appendNumber(*this, "%ld", value); }
JString& JString::operator+=(unsigned long value) { return appendNumber(*this, "%lu", value); }
JString& JString::operator+=(long long value) { return appendNumber(*this, "%lld", value); }
JString& JString::operator+=(unsigned long long value) { return appendNumber(*this, "%llu", value); }
// Six significant digits at most, so 1234567.0 is appended as 1.23457e+06.
JString& JString::operator+=(double value) { return appendNumber(*this, "%g", value); }

}  // namespace Common
}  // namespace ExitGames
