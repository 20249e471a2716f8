#pragma once

#include <array>
#include <cstdint>

#include "Web/WebSettings.h"

// Settings of the player's addresses and of the old pass-code form, each with its built-in value
// and replaceable by the deployment's configuration (or a test) before first use.

// The Facebook Graph picture base: the https address of the Graph API host followed by "/".
extern WebSetting kFacebookGraphPictureBase;
// The marker of a Graph picture address: the Graph API host followed by "/".
extern WebSetting kFacebookGraphHostMarker;
// The backend's picture host (plain http, no trailing "/").
extern WebSetting kBackendPictureBase;

// The 32 one-byte offsets that a pass code of exactly 32 characters, kept under "UserPass" by
// earlier versions, had added byte by byte (modulo 256): 64 hexadecimal digits, one pair per
// character position. Only the one-off move of "UserPass" into the credential store reads it.
extern WebSetting kLegacyPassCodeOffsets;

// kLegacyPassCodeOffsets as bytes; false when it is not 64 hexadecimal digits.
bool legacyPassCodeOffsets(std::array<uint8_t, 32>& out);
