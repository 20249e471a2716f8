/*
 * Defines the built-in values of the web settings and decodes one of them from hexadecimal text to
 * bytes.
 */
#include "Data/UserSettings.h"

#include <string>

#include "foundation/Hex.h"

WebSetting kFacebookGraphPictureBase("https://graph.facebook.com/");
WebSetting kFacebookGraphHostMarker("graph.facebook.com/");
WebSetting kBackendPictureBase("http://bingo.quenbrix.com");
WebSetting kLegacyPassCodeOffsets("3a1f07c25e9d4b8e13f6a0572dc8b4196e02f35a8c47d1b0259e6f3ac8174db2");

bool legacyPassCodeOffsets(std::array<uint8_t, 32>& out) {
    std::string text = kLegacyPassCodeOffsets.get();
    if (text.size() != 64) return false;
    for (size_t i = 0; i < 32; ++i) {
        int high = foundation::hexValue(text[2 * i]), low = foundation::hexValue(text[2 * i + 1]);
        // On a bad digit the earlier bytes are already written, so use the array only when the
        // result is true.
        if (high < 0 || low < 0) return false;
        out[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}
