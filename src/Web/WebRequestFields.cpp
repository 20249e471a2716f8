/*
 * Adds fields to a request by reading its current form body or URL back, appending one name=value
 * pair and storing the whole text again. The public methods encode raw values and hand them to one
 * of two helpers, one for the body and one for the URL, and both format the pair the same way.
 * Nothing is kept between calls, so fields stand in the order in which they were added.
 */
#include "Web/WebRequestFields.h"

#include "App/HttpUtils.h"
#include "engine/Dictionary.h"
#include "engine/HttpRequest.h"
#include "engine/Values.h"

namespace {

// name=value with a value that is surely URL-encoded.
std::string fieldText(const char* name, const std::string& encoded) {
    std::string text(name);
    text += '=';
    // Encoding twice would turn the "%" of an escape into "%25", so text that already passes as
    // encoded is left alone.
    text += HttpUtils::isUrlencoded(encoded) ? encoded : HttpUtils::urlencode(encoded);
    return text;
}

void appendFormField(engine::HttpRequest* request, const char* name, const std::string& encoded) {
    if (!request || !name) return;
    // The body is copied by its size, not up to a terminator.
    std::string body(request->getRequestData(), request->getRequestDataSize());
    if (!body.empty()) body += '&';
    body += fieldText(name, encoded);
    request->setRequestData(body.data(), body.size());
}

void appendUrlParam(engine::HttpRequest* request, const char* name, const std::string& encoded) {
    if (!request || !name) return;
    std::string url = request->getUrl();
    // A URL ending in "/a" becomes "/a?x=1" with the first parameter and "/a?x=1&y=2" with the
    // second.
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += fieldText(name, encoded);
    request->setUrl(url.c_str());
}

}  // namespace

void WebRequestFields::addPostData(engine::HttpRequest* request, const char* name, const char* value) {
    if (value) appendFormField(request, name, HttpUtils::urlencode(value));
}

void WebRequestFields::addPostData(engine::HttpRequest* request, const char* name, const std::string& value) {
    appendFormField(request, name, HttpUtils::urlencode(value));
}

void WebRequestFields::addEncodedPostData(engine::HttpRequest* request, const char* name, const std::string& encoded) {
    appendFormField(request, name, encoded);
}

void WebRequestFields::setURLParam(engine::HttpRequest* request, const char* name, const char* value) {
    if (value) appendUrlParam(request, name, HttpUtils::urlencode(value));
}

void WebRequestFields::setURLParam(engine::HttpRequest* request, engine::Dictionary* params) {
    if (!request || !params) return;
    // One key type holds for the whole dictionary, and any type but Integer is read as text.
    bool textKeys = params->getKeyType() != engine::Dictionary::KeyType::Integer;
    for (const engine::DictElement& entry : *params) {
        // The cast gives null for a value of another class; that entry is skipped and the rest
        // still go in.
        auto* value = dynamic_cast<engine::String*>(entry.getObject());
        if (!value) continue;
        std::string key = textKeys ? entry.getStrKey() : std::to_string(entry.getIntKey());
        appendUrlParam(request, key.c_str(), HttpUtils::urlencode(value->getString()));
    }
}
