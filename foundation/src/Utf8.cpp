/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Malformed bytes and unpaired
 * surrogates become kReplacementCharacter instead of an error, so a conversion runs to the end of
 * its input. decodeUtf8() moves the caller's pointer by at least one byte per call, and the loop
 * in utf8ToUtf16() depends on that to finish.
 */
#include "foundation/Utf8.h"

namespace foundation {

namespace {

bool validScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

// Needs p < end on entry, because the lead byte is read before any bounds check.
char32_t decodeUtf8(const unsigned char*& p, const unsigned char* end, Utf8Errors errors) {
    const unsigned c = *p;
    const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra <= 0) {
        ++p;
        return extra == 0 ? c : kReplacementCharacter;
    }
    static const unsigned kLeadMask[] = {0x7F, 0x1F, 0x0F, 0x07};
    // The smallest value each length may carry; anything lower is an overlong form. C0 80 yields
    // 0, below 0x80, and is replaced.
    static const char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    const bool perSequence = errors == Utf8Errors::PerSequence;
    char32_t value = c & kLeadMask[extra];
    for (int i = 1; i <= extra; ++i) {
        if (p + i >= end || (p[i] & 0xC0) != 0x80) {  // truncated
            // For E2 82 41 the loop stops at i = 2: PerSequence skips both bytes and gives one
            // replacement, otherwise only E2 is skipped and 82 gives a second one.
            p += perSequence ? i : 1;
            return kReplacementCharacter;
        }
        value = (value << 6) | (p[i] & 0x3F);
    }
    if (value < kMinimum[extra] || !validScalar(value)) {
        p += perSequence ? extra + 1 : 1;
        return kReplacementCharacter;
    }
    p += extra + 1;
    return value;
}

void appendUtf8(std::string& out, char32_t c) {
    if (!validScalar(c)) c = kReplacementCharacter;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        appendUtf8(out, c);  // an unpaired surrogate is written as U+FFFD
    }
    return out;
}

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        char32_t c = decodeUtf8(p, end);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

}  // namespace foundation
