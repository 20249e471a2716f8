/*
 * Reads the backend's JSON replies and encodes text for URLs. Both reply readers start from
 * loadBody, which yields a Jansson root they own: parseStatus releases it before returning, while
 * parseResponse hands it to a JsonDocument, because the object it returns lives inside that root.
 * The encoder and isUrlencoded share isKept, so the characters one leaves alone are the ones the
 * other accepts.
 */
#include "App/HttpUtils.h"

#include <cstdint>
#include <limits>

#include "App/Create.h"
#include "engine/HttpRequest.h"
#include "engine/Object.h"
#include "foundation/Hex.h"

namespace {

// Keeps a parsed reply document alive until the autorelease pool lets go of it.
class JsonDocument : public engine::Object {
public:
    // Takes over the caller's reference without adding one; the decref in the destructor is the
    // matching release.
    explicit JsonDocument(json_t* root) : root_(root) {}
    ~JsonDocument() override { json_decref(root_); }

private:
    json_t* root_;
};

// The body as a JSON object (a new reference), or null.
json_t* loadBody(engine::HttpResponse* response) {
    if (!response) return nullptr;
    const std::vector<char>* body = response->getResponseData();
    if (!body || body->empty()) return nullptr;
    json_error_t error;
    json_t* root = json_loadb(body->data(), body->size(), 0, &error);
    // A top-level array parses too, but the callers look members up by name, so it is released
    // here.
    if (root && !json_is_object(root)) {
        json_decref(root);
        return nullptr;
    }
    return root;
}

bool isKept(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '-':
        case '.':
        case '_':
        case '~':
            return true;
        default:
            return false;
    }
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

int HttpUtils::parseStatus(engine::HttpResponse* response) {
    json_t* root = loadBody(response);
    if (!root) return -1;
    int status = -1;
    json_t* value = json_object_get(root, "status");
    if (json_is_integer(value)) {
        json_int_t number = json_integer_value(value);
        // Jansson integers can be 64 bits wide: 4294967296 cast to int would come out as 0, so it
        // fails this test and status stays -1.
        if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max())
            status = static_cast<int>(number);
    }
    json_decref(root);
    return status;
}

json_t* HttpUtils::parseResponse(engine::HttpResponse* response) {
    json_t* root = loadBody(response);
    if (!root) return nullptr;
    json_t* member = json_object_get(root, "response");
    if (!json_is_object(member)) {
        json_decref(root);
        return nullptr;
    }
    // member is borrowed from root, so releasing root here would leave the caller a dangling
    // pointer.
    created(new JsonDocument(root));
    return member;
}

std::string HttpUtils::urlencode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (isKept(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            // "a b&c" becomes "a+b%26c". A literal "+" is not kept and turns into "%2b", so it
            // stays distinct from a space.
            out += '%';
            out += foundation::hexDigit(c >> 4);
            out += foundation::hexDigit(c);
        }
    }
    return out;
}

std::string HttpUtils::urlencode(const char* text) { return text ? urlencode(std::string(text)) : std::string(); }

bool HttpUtils::isUrlencoded(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (isKept(c) || c == '+') continue;
        // An escape needs two more characters: for "%2", 0 + 2 < 2 fails and the text is rejected.
        if (c == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}
