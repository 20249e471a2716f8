/*
 * Serves HTTPS with one request per connection: an acceptor thread takes non-blocking sockets off
 * the listener and queues them, and workers carry each one through handshake, head, body, handler,
 * reply and close. The queue, the worker list and the idle and open counts are shared under one
 * mutex, which is not held while a connection is served. Socket waits on a connection go through
 * one helper that watches both a deadline and the stop flag, so neither a silent peer nor a
 * shutdown leaves a worker blocked there. bind() must succeed before start(), and stop() ends the
 * acceptor before it collects the workers, because the acceptor adds to them.
 */
#include "HttpsFront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace servers::backend {

namespace {

using Clock = std::chrono::steady_clock;

// Waits are cut into slices of this, so stop() is never held up long by a slow peer.
constexpr int kSliceMs = 100;
// After an early refusal (431, 413 ...) what the client still sends is read away for this long,
// so that closing does not reset the connection before the client has read the refusal.
constexpr int kLingerMs = 1000;
// Reading away ends at this many bytes or after kLingerMs, whichever comes first, so a client that
// keeps sending cannot hold a worker.
constexpr std::size_t kLingerBytes = 1 << 20;

// Whole milliseconds left, never negative. The fraction is cut off, so 0.9 ms counts as 0 and as
// expired; the upper clamp, about 12 days, keeps the value within int.
int msLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left, 1 << 30));
}

// Whether fd became ready for events before the deadline (false: time-out, error or stopping).
bool waitFor(int fd, short events, Clock::time_point deadline, const std::atomic<bool>& stopping) {
    // With 250 ms left and a silent peer this polls for 100, 100 and about 50 ms, looking at the
    // stop flag before each slice. An interrupted poll just goes round again with the time
    // recomputed.
    for (;;) {
        int left = msLeft(deadline);
        if (left <= 0 || stopping.load()) return false;
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, std::min(left, kSliceMs));
        // A hang-up or socket error also counts as ready: the caller's next read or write then
        // meets the failure and reports it.
        if (r > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (r < 0 && errno != EINTR) return false;
    }
}

// Runs an OpenSSL call on the non-blocking socket until it completes or the deadline passes.
// The call's result when positive, else 0 (the peer closed) or -1 (failure or time-out).
template <typename Call>
int sslCall(SSL* ssl, int fd, Clock::time_point deadline, const std::atomic<bool>& stopping, Call call) {
    for (;;) {
        // SSL_get_error also looks at the thread's error queue, so an entry left there by an
        // earlier call on this worker could turn a plain "want read" into a failure.
        ERR_clear_error();
        int r = call();
        if (r > 0) return r;
        int e = SSL_get_error(ssl, r);
        // What OpenSSL wants need not match the call: a write may have to wait for input and a
        // read for output. After the wait the same call is repeated.
        if (e == SSL_ERROR_WANT_READ) {
            if (!waitFor(fd, POLLIN, deadline, stopping)) return -1;
        } else if (e == SSL_ERROR_WANT_WRITE) {
            if (!waitFor(fd, POLLOUT, deadline, stopping)) return -1;
        } else {
            // Only the peer's TLS close notify gives 0; a connection that simply breaks off gives
            // -1.
            return e == SSL_ERROR_ZERO_RETURN ? 0 : -1;
        }
    }
}

// The phrase is for people reading the reply, since clients go by the number. A status not listed
// still yields a valid status line, such as "HTTP/1.1 418 Status".
const char* reasonPhrase(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 307:
            return "Temporary Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// Strips spaces and tabs at both ends only: " a b " gives "a b". All-blank text must return early,
// because substr throws when it starts at npos.
std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Takes digits only, so an empty value, a sign or an inner space is refused. Eighteen digits stay
// below 10^18, which a 64-bit size_t holds, so the sum cannot overflow. "120" builds up as 1, 12,
// 120. On false, value may hold a partial number and must not be used.
bool parseLength(const std::string& text, std::size_t& value) {
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

// The request line and header fields of a head (without its blank line); false when malformed.
bool parseHead(const std::string& head, httplib::Request& request) {
    size_t lineEnd = head.find("\r\n");
    std::string line = head.substr(0, lineEnd);
    // The line is split at its first two spaces and the rest is the version. A target with a space
    // in it therefore fails the version test: "GET /a b HTTP/1.1" leaves "b HTTP/1.1".
    size_t first = line.find(' ');
    size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos || first == 0) return false;
    request.method = line.substr(0, first);
    request.target = line.substr(first + 1, second - first - 1);
    request.version = line.substr(second + 1);
    if (request.target.empty() || request.version.rfind("HTTP/1.", 0) != 0) return false;
    // The path is the target up to '?', or all of it when find gives npos; the query stays in
    // target.
    request.path = request.target.substr(0, request.target.find('?'));
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        // The last field has no line end of its own, as the caller cut the head before the blank
        // line. pos then passes the size and ends the loop.
        if (end == std::string::npos) end = head.size();
        std::string field = head.substr(pos, end - pos);
        pos = end + 2;
        size_t colon = field.find(':');
        // Blanks before the colon are refused, which covers "Name : value" as well as continuation
        // lines that begin with a space or tab. Without blanks the search gives npos, which is
        // never below colon.
        if (colon == std::string::npos || colon == 0 || field.find_first_of(" \t") < colon) return false;
        request.headers.emplace(field.substr(0, colon), trim(field.substr(colon + 1)));
    }
    return true;
}

}  // namespace

HttpsFront::HttpsFront(SSL_CTX* context, Handler handler, Limits limits)
    : context_(context), handler_(std::move(handler)), limits_(limits) {}

// The threads must be gone before anything is closed: the acceptor polls the listener and the
// pipe, and the workers make their SSL objects from the context.
HttpsFront::~HttpsFront() {
    stop();
    if (listener_ >= 0) ::close(listener_);
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
    SSL_CTX_free(context_);
}

int HttpsFront::bind(const std::string& host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // inet_pton reads dotted IPv4 addresses and resolves no names, so "localhost" is translated by
    // hand and other host names give -1.
    if (::inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.c_str(), &address.sin_addr) != 1) return -1;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    socklen_t length = sizeof address;
    // getsockname fills in the port the system chose when port was 0. The pipe comes last in the
    // chain, so after a failure only the socket needs closing.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 512) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(fd);
        return -1;
    }
    listener_ = fd;
    return ntohs(address.sin_port);
}

void HttpsFront::start() {
    stopping_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // At least one worker starts even when minWorkers is 0 or less. The lock is needed because
        // the first workers already run while the list is still growing.
        for (int i = 0; i < std::max(1, limits_.minWorkers); ++i) workers_.emplace_back([this] { workerLoop(); });
    }
    acceptor_ = std::thread([this] { acceptLoop(); });
}

void HttpsFront::stop() {
    // No acceptor means never started or already stopped, so a repeated call, such as the
    // destructor's, does nothing.
    if (!acceptor_.joinable()) return;
    stopping_ = true;
    // The acceptor polls without a time-out; the byte in the pipe is what wakes it to see the
    // flag.
    char byte = 1;
    (void)!::write(wake_[1], &byte, 1);
    acceptor_.join();
    std::vector<std::thread> workers;
    {
        // Taking the mutex after setting the flag also prevents a lost wake-up: a worker that
        // tested the flag too early is already waiting when the notify comes, and a later one sees
        // it set. The threads are joined outside the lock, since they need it to finish.
        std::lock_guard<std::mutex> lock(mutex_);
        workers.swap(workers_);
    }
    work_.notify_all();
    for (auto& worker : workers) worker.join();
    for (int fd : queue_) ::close(fd);
    queue_.clear();
    open_ = 0;
}

void HttpsFront::acceptLoop() {
    while (!stopping_.load()) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (stopping_.load()) return;
        // One wake-up may stand for several clients, so connections are accepted until the
        // non-blocking listener has none left.
        for (;;) {
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) break;
            std::lock_guard<std::mutex> lock(mutex_);
            // open_ counts queued connections as well as those being served, so the limit bounds
            // descriptors and not just busy threads.
            if (open_ >= limits_.maxConnections) {
                ::close(fd);  // full: the client sees its connection closed at once
                continue;
            }
            ++open_;
            queue_.push_back(fd);
            // Every connection finds a thread while there are fewer than maxWorkers: slow ones
            // hold theirs until their time-out, the others are not kept waiting behind them.
            if (idle_ <= static_cast<int>(queue_.size()) - 1 && static_cast<int>(workers_.size()) < limits_.maxWorkers)
                workers_.emplace_back([this] { workerLoop(); });
            work_.notify_one();
        }
    }
}

void HttpsFront::workerLoop() {
    // A peer that goes away while a reply is written must end that write with an error, not end
    // the process.
    sigset_t pipe;
    // The mask belongs to this thread alone; with SIGPIPE blocked, writing to a closed socket
    // fails with EPIPE.
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idle_;
        // The wait gives up the mutex, so the acceptor sees this worker in idle_ while it sleeps.
        work_.wait(lock, [this] { return stopping_.load() || !queue_.empty(); });
        --idle_;
        // A stopping worker leaves only once the queue is empty. Connections still queued are
        // taken up too, but end at their first wait because of the stop flag.
        if (queue_.empty()) return;
        int fd = queue_.front();
        queue_.pop_front();
        lock.unlock();
        serve(fd);
        lock.lock();
        --open_;
    }
}

void HttpsFront::serve(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // One deadline spans handshake, head and body, so trickling bytes gains no extra time. It runs
    // from when a worker takes the connection up, not from when it was accepted.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limits_.requestTimeoutMs);
    SSL* ssl = SSL_new(context_);
    if (!ssl || SSL_set_fd(ssl, fd) != 1) {
        if (ssl) SSL_free(ssl);
        ::close(fd);
        return;
    }
    // Each way out after this point must call finish() exactly once: it frees the SSL object and
    // closes the socket, which SSL_free does not do for a descriptor given by SSL_set_fd.
    auto finish = [&](bool linger) {
        if (linger) {
            // The client may still be sending what was refused: read it away for a moment.
            ::shutdown(fd, SHUT_WR);
            const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kLingerMs);
            std::size_t drained = 0;
            char sink[16384];
            while (drained < kLingerBytes && waitFor(fd, POLLIN, until, stopping_)) {
                ssize_t n = ::recv(fd, sink, sizeof sink, 0);
                if (n <= 0) break;
                drained += static_cast<std::size_t>(n);
            }
        }
        SSL_free(ssl);
        ::close(fd);
    };
    // Every call gets a fresh writeTimeoutMs, so head and body are timed separately. Empty text
    // succeeds without touching the socket.
    auto write = [&](const std::string& bytes) {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(limits_.writeTimeoutMs);
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            int n = sslCall(ssl, fd, until, stopping_, [&] {
                // sent changes only after success, so a retry passes the same pointer and length,
                // as OpenSSL requires. The cap keeps the length within int.
                return SSL_write(ssl, bytes.data() + sent,
                                 static_cast<int>(std::min<std::size_t>(bytes.size() - sent, 1 << 20)));
            });
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    };
    auto refuse = [&](int status) {
        std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
                            "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        write(reply);
        finish(true);
    };

    if (sslCall(ssl, fd, deadline, stopping_, [&] { return SSL_accept(ssl); }) <= 0) {
        finish(false);
        return;
    }

    // The head: at most maxHeaderBytes, within the request's time.
    std::string in;
    char buffer[16384];
    size_t headEnd;
    while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
        if (in.size() >= limits_.maxHeaderBytes) {
            refuse(431);
            return;
        }
        // in is still below the limit here, so at least 5 bytes are asked for, and in never grows
        // beyond maxHeaderBytes + 4.
        const int most = static_cast<int>(std::min(sizeof buffer, limits_.maxHeaderBytes + 4 - in.size()));
        int n = sslCall(ssl, fd, deadline, stopping_, [&] { return SSL_read(ssl, buffer, most); });
        if (n <= 0) {
            finish(false);  // closed, failed, or too slow
            return;
        }
        in.append(buffer, static_cast<size_t>(n));
    }
    // The blank line counts towards the limit: with 65536, a headEnd of 65532 passes and 65533 is
    // refused.
    if (headEnd + 4 > limits_.maxHeaderBytes) {
        refuse(431);
        return;
    }
    httplib::Request request;
    if (!parseHead(in.substr(0, headEnd), request)) {
        refuse(400);
        return;
    }
    // The body is measured by Content-Length alone, so one sent in a transfer coding could not be
    // delimited here.
    if (request.has_header("Transfer-Encoding")) {
        refuse(411);  // the game's client always sends the length
        return;
    }
    std::size_t length = 0;
    if (request.has_header("Content-Length") && !parseLength(request.get_header_value("Content-Length"), length)) {
        refuse(400);
        return;
    }
    if (length > limits_.maxBodyBytes) {
        refuse(413);
        return;
    }
    // Asked only after the length checks, so a client waiting for permission is never invited to
    // send a body that would be refused.
    if (strcasecmp(request.get_header_value("Expect").c_str(), "100-continue") == 0 &&
        !write("HTTP/1.1 100 Continue\r\n\r\n")) {
        finish(false);
        return;
    }
    // Part of the body may have arrived with the head. Anything beyond length is dropped, and
    // without a Content-Length the body is empty.
    request.body = in.substr(headEnd + 4, length);
    while (request.body.size() < length) {
        const int most = static_cast<int>(std::min(sizeof buffer, length - request.body.size()));
        int n = sslCall(ssl, fd, deadline, stopping_, [&] { return SSL_read(ssl, buffer, most); });
        if (n <= 0) {
            finish(false);
            return;
        }
        request.body.append(buffer, static_cast<size_t>(n));
    }

    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0) {
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        request.remote_addr = text;
        request.remote_port = ntohs(peer.sin_port);
    }
    request.ssl = ssl;

    httplib::Response response;
    // Several workers may be in the handler at the same time, so it must bear concurrent calls.
    handler_(request, response);
    if (response.status < 0) {  // the handler gave no reply (a dropped connection)
        finish(false);
        return;
    }

    std::string body = response.body;
    bool cut = false;
    std::size_t announced = body.size();
    if (response.content_provider_) {
        announced = response.content_length_;
        body.clear();
        httplib::DataSink sink;
        sink.write = [&body](const char* data, size_t size) {
            body.append(data, size);
            return true;
        };
        sink.is_writable = [] { return true; };
        sink.done = [] {};
        // A provider's whole reply is gathered in memory before the head goes out. A call that
        // adds nothing ends the loop, which would otherwise never finish.
        while (body.size() < announced) {
            const std::size_t before = body.size();
            if (!response.content_provider_(before, announced - before, sink)) {
                cut = true;  // the provider ended the reply early: what it gave goes, then the close
                break;
            }
            if (body.size() == before) break;
        }
    }
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    for (const auto& header : response.headers) {
        // Both fields are written below with this listener's own values; copying the handler's
        // would send them twice.
        if (strcasecmp(header.first.c_str(), "Content-Length") == 0 ||
            strcasecmp(header.first.c_str(), "Connection") == 0)
            continue;
        head += header.first + ": " + header.second + "\r\n";
    }
    head += "Content-Length: " + std::to_string(announced) + "\r\nConnection: close\r\n\r\n";
    // A cut reply still announces its full length, say 1000 with 400 bytes sent, and gets no close
    // notify, so the client can tell it from a complete one.
    if (write(head) && write(body) && !cut) {
        ERR_clear_error();
        SSL_shutdown(ssl);  // the close notify, without waiting for the client's
    }
    finish(false);
}

}  // namespace servers::backend
