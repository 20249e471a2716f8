#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace servers::backend {

class Backend;

// The optional plain-HTTP listener, for a deployment whose image addresses begin with "http://".
// It answers two routes of the backend, "GET /assets/images/..." and
// "GET /user/facebookprofilepic/fbid/ID", and nothing else: room packs, music and every action
// stay on HTTPS. Requests are recorded like the TLS listener's, unencrypted.
class PlainImageListener {
public:
    explicit PlainImageListener(Backend& backend);
    ~PlainImageListener();

    // Binds (port 0: a free one) and serves on a thread of its own.
    bool start(const std::string& host, int port, std::string* error);
    void stop();
    int port() const { return port_; }

private:
    void handle(const httplib::Request& request, httplib::Response& response);

    Backend& backend_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace servers::backend
