/*
 * Holds the connection's settings, each a default that an override can replace under the setting's
 * own lock.
 */
#include "Web/WebSettings.h"

WebSetting kWebServerHost("bingo.quenbrix.com");
WebSetting kWebApiSecret("");
WebSetting kWebImageScheme("https");

std::string WebSetting::get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The flag decides, not the text, so an override with empty text still hides the default.
    return overridden_ ? value_ : std::string(default_);
}

void WebSetting::set(const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = value;
    overridden_ = true;
}

void WebSetting::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    value_.clear();
    overridden_ = false;
}
