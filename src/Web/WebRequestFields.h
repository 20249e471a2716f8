#pragma once

#include <string>

namespace engine {
class Dictionary;
class HttpRequest;
}  // namespace engine

// The form body and URL parameters of a web request, shared by both web frames. Every value is
// URL-encoded on the way in, so outside text (a player's name, a typed code) can never add or
// change a field; bodies and URLs grow to whatever length their fields need. Names are the
// program's own field names and go as they are.
class WebRequestFields {
public:
    // Appends name=value to the form body, "&" first unless the body is empty. The value is raw
    // text. Nothing for a null request, name or value.
    static void addPostData(engine::HttpRequest* request, const char* name, const char* value);
    static void addPostData(engine::HttpRequest* request, const char* name, const std::string& value);
    // The same for a value already made with HttpUtils::urlencode: it goes as it is and is not
    // encoded twice. Text that urlencode could not have written is encoded first.
    static void addEncodedPostData(engine::HttpRequest* request, const char* name, const std::string& encoded);

    // Appends "?name=value" to the URL when it holds no "?" yet, else "&name=value"; the value
    // is URL-encoded. Nothing for a null argument.
    static void setURLParam(engine::HttpRequest* request, const char* name, const char* value);
    // Every entry of the dictionary whose value is an engine::String, in the dictionary's order
    // (integer keys in decimal); nothing for a null or empty dictionary.
    static void setURLParam(engine::HttpRequest* request, engine::Dictionary* params);

protected:
    WebRequestFields() = default;
    ~WebRequestFields() = default;
};
