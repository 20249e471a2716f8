#pragma once

#include <curl/curl.h>

#include <string>
#include <vector>

#include "servers/Json.h"

namespace backendtest {

struct HttpResult {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::vector<std::string> headers;  // raw header lines of the final reply

    // The parsed body; null when it is not JSON.
    servers::JsonPtr json() const { return servers::parseJson(body); }
    // The envelope's "status", -1 when the body is not an envelope with an integer status.
    int envelopeStatus() const;
    // The value of a header of the reply ("" when absent).
    std::string header(const std::string& name) const;
};

// A libcurl client that talks to the stand-in the way the game's HTTP client does: a fresh
// transfer per request, TLS verified against a CA file, cookies kept between requests (in
// memory), "identity" encoding, GET following redirects and POST not.
class HttpsClient {
public:
    // An empty caFile leaves libcurl with its default store (which knows nothing of the test CA).
    HttpsClient(std::string baseUrl, std::string caFile);
    ~HttpsClient();
    HttpsClient(const HttpsClient&) = delete;
    HttpsClient& operator=(const HttpsClient&) = delete;

    HttpResult get(const std::string& path);
    HttpResult post(const std::string& path, const std::string& body);

    void setTimeoutMs(long ms) { timeoutMs_ = ms; }
    void clearCookies();
    // The value of a cookie the client holds; "" when none.
    std::string cookie(const std::string& name) const;

private:
    HttpResult perform(const std::string& path, bool post, const std::string& body);

    std::string baseUrl_;
    std::string caFile_;
    long timeoutMs_ = 20000;
    CURLSH* share_;
};

}  // namespace backendtest
