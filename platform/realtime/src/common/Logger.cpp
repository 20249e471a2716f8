/*
 * Formats printf-style messages into wide strings and hands them to a registered listener when
 * their level is enabled. A message goes from log to vlog, which checks the level and listener
 * before paying for formatString; logText skips formatting. formatString parses each conversion
 * itself, reads the matching argument, then sends numbers to appendFormatted and text to
 * appendPadded. The level and listener pointer are atomics, so they can be changed while other
 * threads log.
 */
#include "ExitGames/Common/Logger.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "engine/Clock.h"

namespace ExitGames {
namespace Common {

namespace {

// Length modifiers as parsed; they decide which C type is read from the argument list, and a wrong
// choice would misread that argument and those after it.
enum class Length { None, HH, H, L, LL, Z, J, T, BigL };

// Formats one numeric conversion through snprintf with a spec rebuilt from parsed parts, so no
// outside text ever reaches snprintf as a format.
// The spec is rebuilt from a conversion the parser has already checked (flags, width, precision,
// length and conversion letter), so it is not outside text; the compiler cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <class T>
void appendFormatted(std::wstring& out, const std::string& flags, int width, int precision, const char* lengthMod,
                     char conversion, T value) {
    std::string spec = "%" + flags;
    // Width and precision travel as int arguments through *, so no digits are written into the
    // spec. Flags "-", width 8 and precision 3 for a long long give "%-*.*lld".
    if (width >= 0) spec += "*";
    if (precision >= 0) spec += ".*";
    spec += lengthMod;
    spec += conversion;
    char stackBuffer[128];
    int n;
    // Each * takes one int ahead of the value, so the arguments must match exactly the stars added
    // above. A negative width or precision means it was not given.
    if (width >= 0 && precision >= 0)
        n = std::snprintf(stackBuffer, sizeof stackBuffer, spec.c_str(), width, precision, value);
    else if (width >= 0)
        n = std::snprintf(stackBuffer, sizeof stackBuffer, spec.c_str(), width, value);
    else if (precision >= 0)
        n = std::snprintf(stackBuffer, sizeof stackBuffer, spec.c_str(), precision, value);
    else
        n = std::snprintf(stackBuffer, sizeof stackBuffer, spec.c_str(), value);
    if (n < 0) return;
    // n excludes the terminator, so only a strictly smaller n means the whole text fitted.
    if (static_cast<std::size_t>(n) < sizeof stackBuffer) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(stackBuffer[i])));
        return;
    }
    // One extra byte for the terminator snprintf writes. The value is an ordinary parameter, not a
    // va_list, so it can be formatted a second time.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    if (width >= 0 && precision >= 0)
        std::snprintf(&big[0], big.size(), spec.c_str(), width, precision, value);
    else if (width >= 0)
        std::snprintf(&big[0], big.size(), spec.c_str(), width, value);
    else if (precision >= 0)
        std::snprintf(&big[0], big.size(), spec.c_str(), precision, value);
    else
        std::snprintf(&big[0], big.size(), spec.c_str(), value);
    for (int i = 0; i < n; ++i) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(big[i])));
}
#pragma GCC diagnostic pop

void appendPadded(std::wstring& out, const std::wstring& text, bool leftAlign, int width) {
    // Width is a minimum: longer text gets no padding and is not cut. The -1 used for no width
    // also ends up as zero padding.
    int pad = width > static_cast<int>(text.size()) ? width - static_cast<int>(text.size()) : 0;
    if (!leftAlign) out.append(static_cast<std::size_t>(pad), L' ');
    out += text;
    if (leftAlign) out.append(static_cast<std::size_t>(pad), L' ');
}

}  // namespace

// Expands format from left to right, taking arguments in the order the conversions name them. A
// null format gives an empty string. %s takes UTF-8 and %ls takes wide text, whatever the
// platform's own wide printf does.
JString formatString(const wchar_t* format, va_list args) {
    std::wstring out;
    if (!format) return JString();
    va_list ap;
    // Arguments are read from a copy, so the caller's args stays where it was and the caller still
    // ends it.
    va_copy(ap, args);
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') {
            out.push_back(*p);
            continue;
        }
        // Remembers the % so that an incomplete or unknown conversion can be copied out as
        // written.
        const wchar_t* start = p;
        ++p;
        if (*p == L'%') {
            out.push_back(L'%');
            continue;
        }
        std::string flags;
        // Zeros are taken here as flags, so "%08d" yields flag 0 and width 8.
        while (*p == L'-' || *p == L'+' || *p == L' ' || *p == L'#' || *p == L'0')
            flags.push_back(static_cast<char>(*p++));
        int width = -1;
        if (*p == L'*') {
            width = va_arg(ap, int);
            // As in C, a negative * width means left alignment with the absolute value: -5 becomes
            // flag - and width 5.
            if (width < 0) {
                flags.push_back('-');
                width = -width;
            }
            ++p;
        } else if (*p >= L'0' && *p <= L'9') {
            width = 0;
            while (*p >= L'0' && *p <= L'9') width = width * 10 + (*p++ - L'0');
        }
        int precision = -1;
        if (*p == L'.') {
            ++p;
            // A dot without digits means precision zero, so "%.f" prints no decimals.
            precision = 0;
            if (*p == L'*') {
                precision = va_arg(ap, int);
                // A negative * precision counts as none given.
                if (precision < 0) precision = -1;
                ++p;
            } else {
                while (*p >= L'0' && *p <= L'9') precision = precision * 10 + (*p++ - L'0');
            }
        }
        Length length = Length::None;
        if (*p == L'h') {
            ++p;
            length = Length::H;
            if (*p == L'h') ++p, length = Length::HH;
        } else if (*p == L'l') {
            ++p;
            length = Length::L;
            if (*p == L'l') ++p, length = Length::LL;
        } else if (*p == L'z') {
            ++p, length = Length::Z;
        } else if (*p == L'j') {
            ++p, length = Length::J;
        } else if (*p == L't') {
            ++p, length = Length::T;
        } else if (*p == L'L') {
            ++p, length = Length::BigL;
        }
        wchar_t conv = *p;
        // The format ended inside a conversion, so the rest is copied as it stands: "50%" stays
        // "50%". Leaving the loop here matters, because its ++p would step past the terminator.
        if (conv == L'\0') {
            out.append(start);
            break;
        }
        // Read after width parsing, so it also sees the - added for a negative * width.
        bool leftAlign = flags.find('-') != std::string::npos;
        switch (conv) {
            case L'd':
            case L'i': {
                // Every signed size is widened to long long, which lets one "ll" spec print them
                // all.
                long long v;
                switch (length) {
                    case Length::L:
                        v = va_arg(ap, long);
                        break;
                    case Length::LL:
                        v = va_arg(ap, long long);
                        break;
                    case Length::Z:
                        // Read as size_t and then reinterpreted as signed, so the largest size_t
                        // prints as -1 where it is 64 bits wide.
                        v = static_cast<long long>(va_arg(ap, std::size_t));
                        break;
                    case Length::J:
                        v = va_arg(ap, intmax_t);
                        break;
                    case Length::T:
                        v = va_arg(ap, ptrdiff_t);
                        break;
                    case Length::HH:
                        // Small types arrive promoted to int, so the value is narrowed back: 300
                        // with %hhd prints 44.
                        v = static_cast<signed char>(va_arg(ap, int));
                        break;
                    case Length::H:
                        v = static_cast<short>(va_arg(ap, int));
                        break;
                    default:
                        v = va_arg(ap, int);
                        break;
                }
                appendFormatted(out, flags, width, precision, "ll", 'd', v);
                break;
            }
            case L'u':
            case L'o':
            case L'x':
            case L'X': {
                unsigned long long v;
                switch (length) {
                    case Length::L:
                        v = va_arg(ap, unsigned long);
                        break;
                    case Length::LL:
                        v = va_arg(ap, unsigned long long);
                        break;
                    case Length::Z:
                        v = va_arg(ap, std::size_t);
                        break;
                    case Length::J:
                        v = va_arg(ap, uintmax_t);
                        break;
                    case Length::T:
                        v = static_cast<unsigned long long>(va_arg(ap, ptrdiff_t));
                        break;
                    case Length::HH:
                        // Narrowing drops the sign extension left by promotion, so -1 passed for
                        // %hhu prints 255.
                        v = static_cast<unsigned char>(va_arg(ap, unsigned int));
                        break;
                    case Length::H:
                        v = static_cast<unsigned short>(va_arg(ap, unsigned int));
                        break;
                    default:
                        v = va_arg(ap, unsigned int);
                        break;
                }
                appendFormatted(out, flags, width, precision, "ll", static_cast<char>(conv), v);
                break;
            }
            case L'f':
            case L'F':
            case L'e':
            case L'E':
            case L'g':
            case L'G': {
                // long double may have a different size and be passed differently from double, so
                // it needs its own va_arg type and the L modifier.
                if (length == Length::BigL) {
                    long double v = va_arg(ap, long double);
                    appendFormatted(out, flags, width, precision, "L", static_cast<char>(conv), v);
                } else {
                    double v = va_arg(ap, double);
                    appendFormatted(out, flags, width, precision, "", static_cast<char>(conv), v);
                }
                break;
            }
            case L'p': {
                void* v = va_arg(ap, void*);
                // Precision and flags such as 0 and # have no defined meaning for p, so only the
                // width is passed on.
                appendFormatted(out, "", width, -1, "", 'p', v);
                break;
            }
            case L'c': {
                std::wstring text;
                if (length == Length::L)
                    text.push_back(static_cast<wchar_t>(va_arg(ap, wint_t)));
                else
                    text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(va_arg(ap, int))));
                appendPadded(out, text, leftAlign, width);
                break;
            }
            case L's': {
                std::wstring text;
                if (length == Length::L) {
                    const wchar_t* s = va_arg(ap, const wchar_t*);
                    if (!s) s = L"(null)";
                    // wcslen runs even when a precision is given, so the argument must be
                    // terminated.
                    std::size_t n = std::wcslen(s);
                    if (precision >= 0 && static_cast<std::size_t>(precision) < n)
                        n = static_cast<std::size_t>(precision);
                    text.assign(s, n);
                } else {
                    const char* s = va_arg(ap, const char*);
                    if (!s) s = "(null)";
                    text = utf8ToWide(s, std::strlen(s));
                    // Precision is applied after decoding and counts wide characters, so a cut
                    // never splits a UTF-8 sequence.
                    if (precision >= 0 && static_cast<std::size_t>(precision) < text.size())
                        text.resize(static_cast<std::size_t>(precision));
                }
                appendPadded(out, text, leftAlign, width);
                break;
            }
            default:
                // Not a conversion we know: keep the text as written, consume no argument.
                out.append(start, p + 1);
                break;
        }
    }
    va_end(ap);
    return JString(std::move(out));
}

JString formatString(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    JString result = formatString(format, args);
    va_end(args);
    return result;
}

Logger::Logger(int debugLevel)
    : level_(debugLevel >= DebugLevel::None && debugLevel <= DebugLevel::All ? debugLevel : DebugLevel::Warning) {}

// Keeps only the address, without ownership: the listener must live until it is replaced or
// cleared and no log call is still using it. The release store pairs with the acquire loads in
// vlog and logText, so a thread that sees the pointer also sees the listener as set up before this
// call.
void Logger::setListener(const BaseListener& listener) {
    // The listener interface is non-const (it is told things), the setter takes it by const
    // reference as the SDK always has.
    listener_.store(const_cast<BaseListener*>(&listener), std::memory_order_release);
}

void Logger::clearListener() { listener_.store(nullptr, std::memory_order_release); }

bool Logger::setDebugOutputLevel(int debugLevel) {
    if (debugLevel < DebugLevel::None || debugLevel > DebugLevel::All) return false;
    // Relaxed is enough because the level is a lone number that publishes no other data.
    level_.store(debugLevel, std::memory_order_relaxed);
    return true;
}

bool Logger::isEnabled(int debugLevel) const {
    // Messages pass when their number is no higher than the output level. Anything below Error is
    // refused whatever the setting.
    return debugLevel >= DebugLevel::Error && debugLevel <= getDebugOutputLevel();
}

void Logger::log(int debugLevel, const wchar_t* format, ...) const {
    if (!isEnabled(debugLevel)) return;
    va_list args;
    va_start(args, format);
    vlog(debugLevel, format, args);
    va_end(args);
}

void Logger::vlog(int debugLevel, const wchar_t* format, va_list args) const {
    if (!isEnabled(debugLevel)) return;
    // Loaded once into a local, so the null test and the call use the same pointer even if another
    // thread clears the listener in between.
    BaseListener* listener = listener_.load(std::memory_order_acquire);
    if (!listener) return;
    listener->debugReturn(debugLevel, formatString(format, args));
}

// Passes the text on unformatted, so percent signs in it have no special meaning.
void Logger::logText(int debugLevel, const JString& text) const {
    if (!isEnabled(debugLevel)) return;
    BaseListener* listener = listener_.load(std::memory_order_acquire);
    if (listener) listener->debugReturn(debugLevel, text);
}

// Returns monotonic milliseconds cut to 32 bits, suited to measuring intervals and not to calendar
// time. The result turns negative after about 24.9 days and repeats every 49.7: 3000000000 ms
// comes back as -1294967296. Compare two readings by their unsigned 32-bit difference.
int getTimeUnix() {
    int64_t ms = engine::Clock::get()->monotonicMicros() / 1000;
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
}

}  // namespace Common
}  // namespace ExitGames
