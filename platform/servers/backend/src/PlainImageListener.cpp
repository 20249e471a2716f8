/*
 * Answers plain HTTP GET requests for two image routes by running the backend's own route
 * handlers. start() binds first and then listens on a separate thread; each request is recorded,
 * checked against the two permitted routes, run without a login, and its reply copied into
 * cpp-httplib's response. stop() has to end that thread before the server object is released.
 */
#include "PlainImageListener.h"

#include <chrono>

#include "Backend.h"
#include "engine/Clock.h"

namespace servers::backend {

namespace {

// This list alone decides what is reachable here: the router knows the other actions too, but they
// are never looked up.
bool servedOverPlainHttp(const RoutePath& path) {
    return (path.controller == "assets" && path.action == "images") ||
           (path.controller == "user" && path.action == "facebookprofilepic");
}

}  // namespace

PlainImageListener::PlainImageListener(Backend& backend) : backend_(backend) {}

PlainImageListener::~PlainImageListener() { stop(); }

bool PlainImageListener::start(const std::string& host, int port, std::string* error) {
    http_ = std::make_unique<httplib::Server>();
    // One request per connection, as on the HTTPS side.
    http_->set_keep_alive_max_count(1);
    http_->set_read_timeout(10);
    http_->set_write_timeout(10);
    http_->set_payload_max_length(1 << 16);
    http_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
    // Both ways of binding come down to one value: the bound port, or -1 on failure.
    port_ = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
    if (port_ <= 0) {
        if (error) *error = "cannot listen for plain HTTP on " + host + ":" + std::to_string(port);
        http_.reset();
        port_ = 0;
        return false;
    }
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // Waits for the server loop to run, so the caller can connect as soon as this returns, but for
    // ten seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!http_->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return true;
}

void PlainImageListener::stop() {
    // Stopping makes listen_after_bind() return, which lets the join finish; only then may the
    // server go, as the thread uses it. Without a started server nothing happens here.
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
    http_.reset();
    port_ = 0;
}

void PlainImageListener::handle(const httplib::Request& request, httplib::Response& response) {
    const std::string& target = request.target;
    std::string path = target.substr(0, target.find('?'));
    RoutePath routePath = parseRoutePath(path);

    Recorded entry;
    entry.time = engine::Clock::get()->monotonicMicros();
    entry.connection = static_cast<uint64_t>(request.remote_port);
    entry.method = request.method;
    entry.path = path;
    entry.userAgent = request.get_header_value("User-Agent");
    entry.encrypted = false;
    // Recorded before the route is looked up, so requests answered with 404 appear in the log too.
    backend_.log.add(std::move(entry));

    const Route* route =
        servedOverPlainHttp(routePath) ? backend_.router.find("GET", routePath.controller, routePath.action) : nullptr;
    if (!route) {
        response.status = 404;
        return;
    }
    Fields none;
    // The handler gets empty fields and player id 0, so it has only the path parameters to work
    // from; a query in the address is not passed on.
    RouteContext context(backend_, none, none, routePath.params, 0);
    route->handler(context);
    const Reply& reply = context.reply();
    response.status = reply.http;
    if (!reply.body.empty()) response.set_content(reply.body, reply.contentType);
}

}  // namespace servers::backend
