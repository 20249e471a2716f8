#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace servers::backend {

// The backend's HTTPS listener: TLS with the backend's context, HTTP/1.1 with one request per
// connection, and the limits a hostile client meets. Every connection must bring its whole
// request (handshake, head and body) within the request time-out, however slowly it trickles;
// the head may not exceed maxHeaderBytes (431), the body maxBodyBytes (413). Connections are
// served by a pool that grows with them up to maxWorkers, so a few slow clients cannot take
// every thread; beyond maxConnections open at once a new connection is closed at once.
// The request and response are cpp-httplib's types, so the routes see what they always saw.
class HttpsFront {
public:
    struct Limits {
        std::size_t maxHeaderBytes = 64 * 1024;
        std::size_t maxBodyBytes = 1 << 20;
        int requestTimeoutMs = 10000;
        int writeTimeoutMs = 10000;
        int minWorkers = 8;
        int maxWorkers = 128;
        int maxConnections = 512;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Takes over the context.
    HttpsFront(SSL_CTX* context, Handler handler, Limits limits);
    ~HttpsFront();
    HttpsFront(const HttpsFront&) = delete;
    HttpsFront& operator=(const HttpsFront&) = delete;

    // Binds (port 0: a free one) and listens; the bound port, or -1.
    int bind(const std::string& host, int port);
    // Accepts and serves on threads of its own until stop().
    void start();
    // Closes the listener and waits for the connections being served.
    void stop();

private:
    void acceptLoop();
    void workerLoop();
    void serve(int fd);

    SSL_CTX* context_;
    Handler handler_;
    Limits limits_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::thread acceptor_;
    std::atomic<bool> stopping_{false};

    std::mutex mutex_;
    std::condition_variable work_;
    std::deque<int> queue_;
    std::vector<std::thread> workers_;
    int idle_ = 0;
    int open_ = 0;  // connections queued or being served
};

}  // namespace servers::backend
