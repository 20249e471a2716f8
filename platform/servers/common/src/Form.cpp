/*
 * Decodes URL-encoded text, splits form bodies or query strings and Cookie headers into name and
 * value pairs, and looks a name up in the result. Pairs keep their order and duplicates are kept,
 * so lookup gives the first match. Malformed input does not fail: bad escapes stay as text and
 * unusable pieces are skipped.
 */
#include "servers/Form.h"

#include "foundation/Hex.h"

namespace servers {

namespace {

std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

std::string urlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && foundation::hexValue(text[i + 1]) >= 0 &&
                   foundation::hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(foundation::hexValue(text[i + 1]) * 16 + foundation::hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

Fields parseForm(const std::string& text) {
    Fields fields;
    size_t pos = 0;
    // The loop runs once more when pos equals the size, which substr allows, and ends when pos
    // passes it. Empty pieces, as in "a=1&&b=2", are skipped.
    while (pos <= text.size()) {
        size_t end = text.find('&', pos);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(pos, end - pos);
        if (!piece.empty()) {
            // Splitting comes before decoding, so an encoded "%26" or "%3D" stays inside its
            // value. Only the first "=" divides: "a=b=c" gives "a" and "b=c". Without one, the
            // value is empty.
            size_t eq = piece.find('=');
            if (eq == std::string::npos) {
                fields.emplace_back(urlDecode(piece), std::string());
            } else {
                fields.emplace_back(urlDecode(piece.substr(0, eq)), urlDecode(piece.substr(eq + 1)));
            }
        }
        pos = end + 1;
    }
    return fields;
}

Fields parseCookies(const std::string& header) {
    Fields cookies;
    size_t pos = 0;
    while (pos <= header.size()) {
        size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        std::string piece = trim(header.substr(pos, end - pos));
        size_t eq = piece.find('=');
        // A piece needs a name and an "="; "flag" and "=x" are dropped. Values are trimmed but not
        // URL-decoded.
        if (!piece.empty() && eq != std::string::npos && eq > 0) {
            cookies.emplace_back(trim(piece.substr(0, eq)), trim(piece.substr(eq + 1)));
        }
        pos = end + 1;
    }
    return cookies;
}

// The pointer refers into fields and is valid only while that list lives unchanged. Null means
// absent, which differs from a present but empty value.
const std::string* findField(const Fields& fields, const std::string& name) {
    for (const auto& field : fields) {
        if (field.first == name) return &field.second;
    }
    return nullptr;
}

}  // namespace servers
