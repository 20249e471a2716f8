/*
 * Runs each HTTP request as a libcurl transfer of its own and gathers the outcome in an
 * HttpResult. get() and post() both go through perform(), whose callbacks append body bytes and
 * header lines while the transfer runs. Cookies outlive a transfer because they sit in the share
 * handle; clearCookies() and cookie() reach them by attaching a short-lived handle to that share.
 */
#include "HttpsClient.h"

#include <cstring>
#include <mutex>

namespace backendtest {

namespace {

// libcurl may deliver a body in several pieces, so each is appended. Returning a count other than
// the one received would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

size_t collectHeader(char* data, size_t size, size_t count, void* out) {
    auto* headers = static_cast<std::vector<std::string>*>(out);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // A new status line starts the headers of the next reply (after a redirect).
    if (line.rfind("HTTP/", 0) == 0) headers->clear();
    // The blank line that ends the headers is empty once stripped and is dropped; the status line
    // is kept as the first entry.
    if (!line.empty()) headers->push_back(line);
    return size * count;
}

}  // namespace

int HttpResult::envelopeStatus() const {
    servers::JsonPtr root = json();
    json_t* value = json_is_object(root.get()) ? json_object_get(root.get(), "status") : nullptr;
    return json_is_integer(value) ? static_cast<int>(json_integer_value(value)) : -1;
}

std::string HttpResult::header(const std::string& name) const {
    for (const auto& line : headers) {
        // The colon must follow the name directly, so "Content" does not match "Content-Type: x".
        // The size check comes first because it keeps line[name.size()] in range. The first
        // matching line wins.
        if (line.size() > name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0 &&
            line[name.size()] == ':') {
            // Skips the spaces after the colon; a header with nothing behind them gives npos and
            // so an empty value.
            size_t start = line.find_first_not_of(' ', name.size() + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    }
    return std::string();
}

HttpsClient::HttpsClient(std::string baseUrl, std::string caFile)
    : baseUrl_(std::move(baseUrl)), caFile_(std::move(caFile)) {
    // Global setup runs once per process, however many clients are made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Cookies pass between the transfers through a share, as they pass through the cookie file
    // in the game; connections are never reused.
    share_ = curl_share_init();
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

// A share can only be freed when no handle uses it; the methods clean up their own handles before
// they return, so none is attached by now.
HttpsClient::~HttpsClient() { curl_share_cleanup(share_); }

HttpResult HttpsClient::get(const std::string& path) { return perform(path, false, ""); }

HttpResult HttpsClient::post(const std::string& path, const std::string& body) { return perform(path, true, body); }

HttpResult HttpsClient::perform(const std::string& path, bool post, const std::string& body) {
    HttpResult result;
    CURL* curl = curl_easy_init();
    std::string url = baseUrl_ + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_SHARE, share_);
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    // Keeps libcurl from using signals for its timeouts, which would disturb a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs_);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs_);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "identity");
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    if (!caFile_.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
    if (post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer and does not copy the bytes; body outlives the transfer
        // because perform() blocks until it ends. The explicit size lets a body with NUL bytes go
        // out whole.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    }
    // A failed transfer is reported through code, not thrown; status stays 0 when no reply
    // arrived. The status must be read before the handle is cleaned up.
    result.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_cleanup(curl);
    return result;
}

void HttpsClient::clearCookies() {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_SHARE, share_);
    // "ALL" erases every cookie in memory, and through the share that covers the ones later
    // requests would send.
    curl_easy_setopt(curl, CURLOPT_COOKIELIST, "ALL");
    curl_easy_cleanup(curl);
}

std::string HttpsClient::cookie(const std::string& name) const {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_SHARE, share_);
    curl_slist* cookies = nullptr;
    curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &cookies);
    std::string value;
    for (curl_slist* item = cookies; item; item = item->next) {
        // Netscape format: domain, flag, path, secure, expiry, name, value (tab-separated).
        std::string line = item->data;
        std::vector<std::string> parts;
        size_t pos = 0;
        for (size_t tab; (tab = line.find('\t', pos)) != std::string::npos; pos = tab + 1) {
            parts.push_back(line.substr(pos, tab - pos));
        }
        // The last field has no tab after it, so it is added after the loop. A cookie with an
        // empty value therefore still has seven parts.
        parts.push_back(line.substr(pos));
        if (parts.size() == 7 && parts[5] == name) value = parts[6];
    }
    // The list belongs to the caller, and the values were copied out of it above.
    curl_slist_free_all(cookies);
    curl_easy_cleanup(curl);
    return value;
}

}  // namespace backendtest
