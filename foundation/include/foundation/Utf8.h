#pragma once

#include <string>

namespace foundation {

// UTF-8 reading and writing. Malformed input never stops a conversion: what is not a well-formed
// sequence (overlong forms, surrogates and values past U+10FFFF included) becomes U+FFFD.

constexpr char32_t kReplacementCharacter = 0xFFFD;

// How much of a malformed sequence one U+FFFD stands for.
enum class Utf8Errors {
    PerByte,      // the lead byte only; reading goes on at the next byte (the engine's text)
    PerSequence,  // the lead byte and the continuation bytes that follow it (the realtime SDK's)
};

// One character from p (before end; p < end); p moves past what was read.
char32_t decodeUtf8(const unsigned char*& p, const unsigned char* end, Utf8Errors errors = Utf8Errors::PerByte);
// Appends c; a surrogate or a value past U+10FFFF is written as U+FFFD.
void appendUtf8(std::string& out, char32_t c);

// UTF-16 (surrogate pairs joined; an unpaired surrogate becomes U+FFFD) to UTF-8 and back.
std::string utf16ToUtf8(const std::u16string& text);
std::u16string utf8ToUtf16(const std::string& text);

}  // namespace foundation
