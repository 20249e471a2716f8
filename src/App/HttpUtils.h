#pragma once

#include <jansson.h>

#include <string>

namespace engine {
class HttpResponse;
}

// The two ends of every web request: the reply envelope of the backend's JSON replies
// ({"status": integer, "response": object}) and the URL encoding of request text. Static, no
// state; main thread (reply handlers), except urlencode, which is safe anywhere.
class HttpUtils {
public:
    // The reply's "status": 0 success, 2 the login is no longer valid, anything else an error
    // code of the action. -1 when the response is null, the body is not a JSON object, or
    // "status" is absent, not a JSON integer (0.0, "0" and true all give -1) or outside the
    // 32-bit range (a huge number must never wrap round to 0 and read as success).
    static int parseStatus(engine::HttpResponse* response);

    // The reply's "response" member when the body is a JSON object whose "response" is an object;
    // null otherwise. The object belongs to a document that stays alive until the end of the
    // current frame (it is handed to the autorelease pool), so the reply's handler and whatever it
    // builds during the frame may read it; the caller never frees it.
    static json_t* parseResponse(engine::HttpResponse* response);

    // The URL-encoded copy of a byte string: "A"-"Z", "a"-"z", "0"-"9" and ! ' ( ) * - . _ ~ stay
    // as they are, a space becomes "+", every other byte "%" and two lowercase hex digits.
    static std::string urlencode(const std::string& text);
    // The same for a C string; null gives "".
    static std::string urlencode(const char* text);

    // True when text could be output of urlencode: only the kept characters, "+" and "%" with two
    // hex digits. Such text cannot hold a "&", "=" or "?" of its own.
    static bool isUrlencoded(const std::string& text);
};
