#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ExitGames {
namespace Common {

// The SDK's wide string. Holds UTF-32 code units (wchar_t); converts from and to UTF-8 at the
// edges (the wire, logs, the game's own char strings). Invalid UTF-8 input becomes U+FFFD.
class JString {
public:
    JString() = default;
    JString(const wchar_t* text);  // NOLINT: implicit like a string literal
    JString(const char* utf8);     // NOLINT
    JString(const wchar_t* text, std::size_t length);
    JString(const std::wstring& text);      // NOLINT
    JString(std::wstring&& text) noexcept;  // NOLINT
    JString(const JString&) = default;
    JString(JString&&) noexcept = default;
    JString& operator=(const JString&) = default;
    JString& operator=(JString&&) noexcept = default;
    ~JString() = default;

    static JString fromUtf8(const std::string& utf8);
    static JString fromUtf8(const char* data, std::size_t length);

    const wchar_t* cstr() const { return text_.c_str(); }
    const std::wstring& wstring() const { return text_; }
    std::string toUtf8() const;
    int length() const { return static_cast<int>(text_.size()); }
    bool isEmpty() const { return text_.empty(); }
    wchar_t charAt(int index) const;

    // -1 when not found.
    int indexOf(const JString& what, int from = 0) const;
    int indexOf(wchar_t what, int from = 0) const;
    int lastIndexOf(const JString& what) const;
    bool contains(const JString& what) const { return indexOf(what) >= 0; }
    bool startsWith(const JString& prefix) const;
    bool endsWith(const JString& suffix) const;

    // Replaces every occurrence, left to right, without rescanning replaced text.
    JString replace(const JString& from, const JString& to) const;
    // Characters [begin, end); indexes are clamped to the string.
    JString substring(int begin, int end) const;
    JString substring(int begin) const { return substring(begin, length()); }
    JString trim() const;

    JString& toString(JString& retStr, bool withTypes = false) const;
    JString toString() const { return *this; }

    JString& operator+=(const JString& other);
    JString& operator+=(const wchar_t* other);
    JString& operator+=(const char* utf8);
    JString& operator+=(wchar_t ch);
    JString& operator+=(int value);
    JString& operator+=(unsigned int value);
    JString& operator+=(long value);
    JString& operator+=(unsigned long value);
    JString& operator+=(long long value);
    JString& operator+=(unsigned long long value);
    JString& operator+=(double value);

    template <class T>
    JString operator+(const T& other) const {
        JString result(*this);
        result += other;
        return result;
    }

    bool operator==(const JString& other) const { return text_ == other.text_; }
    bool operator!=(const JString& other) const { return text_ != other.text_; }
    bool operator<(const JString& other) const { return text_ < other.text_; }
    bool operator==(const wchar_t* other) const { return other != nullptr && text_ == other; }
    bool operator!=(const wchar_t* other) const { return !(*this == other); }

    std::size_t hash() const { return std::hash<std::wstring>()(text_); }

private:
    std::wstring text_;
};

inline JString operator+(const wchar_t* left, const JString& right) { return JString(left) + right; }

// UTF-8 helpers shared by the codec and the logger.
std::string wideToUtf8(const wchar_t* text, std::size_t length);
std::wstring utf8ToWide(const char* data, std::size_t length);

}  // namespace Common
}  // namespace ExitGames

namespace std {
template <>
struct hash<ExitGames::Common::JString> {
    std::size_t operator()(const ExitGames::Common::JString& s) const { return s.hash(); }
};
}  // namespace std
