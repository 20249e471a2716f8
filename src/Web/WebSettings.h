#pragma once

#include <mutex>
#include <string>

// A text setting of the web backend connection: a built-in default, replaced at start-up by the
// host's configuration (or a test) before the first request. Any thread may read it (the
// connectivity check resolves the host from its own thread).
class WebSetting {
public:
    explicit WebSetting(const char* defaultValue) : default_(defaultValue) {}
    WebSetting(const WebSetting&) = delete;
    WebSetting& operator=(const WebSetting&) = delete;

    std::string get() const;
    void set(const std::string& value);
    // Back to the built-in default.
    void reset();

private:
    const char* const default_;
    mutable std::mutex mutex_;
    bool overridden_ = false;
    std::string value_;
};

// The web backend's host name (and port, when not 443). "https://" + host begins every web API
// URL.
extern WebSetting kWebServerHost;

// The shared web-API secret the backend checks (the form field "secret" of some actions): 32
// lowercase hex characters that must match the backend's. It has no built-in value: the
// deployment's configuration supplies it. Never logged or shown.
extern WebSetting kWebApiSecret;

// The scheme of the server's image addresses (GameConfigs::getWebImagePath): "https" unless the
// deployment serves its images over another one.
extern WebSetting kWebImageScheme;
