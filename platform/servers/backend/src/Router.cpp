/*
 * Holds the route table, the path and number parsing, and the methods by which a handler fills its
 * reply. A path is split into controller and action, which together with the HTTP method select a
 * route; the remaining segments become key/value pairs. Handlers answer through RouteContext,
 * where a later answer replaces the status, type and body of an earlier one but keeps added
 * headers.
 */
#include "Router.h"

#include <cerrno>
#include <cstdlib>

#include "Backend.h"

namespace servers::backend {

std::string envelope(int status, const json_t* response) {
    JsonPtr root(json_object());
    setInt(root.get(), "status", status);
    // json_object_set takes its own reference, so the caller still owns response; the cast is
    // needed because that count is changed through a non-const pointer.
    if (response) json_object_set(root.get(), "response", const_cast<json_t*>(response));
    return dumpJson(root.get());
}

std::string RouteContext::text(const std::string& name) const {
    const std::string* value = field(name);
    return value ? *value : std::string();
}

void RouteContext::ok(JsonPtr response) {
    if (!response) response.reset(json_object());
    reply_.http = 200;
    reply_.contentType = "application/json";
    reply_.body = envelope(kOk, response.get());
}

// A refusal still travels as HTTP 200; the client learns of it from the envelope's status.
void RouteContext::refuse(int status, JsonPtr response) {
    if (!response) response.reset(json_object());
    reply_.http = 200;
    reply_.contentType = "application/json";
    reply_.body = envelope(status, response.get());
}

std::optional<Player> RouteContext::grant(const std::function<bool(Player&)>& change, int refusal) {
    std::optional<Player> after;
    backend_.store->modify(playerId_, [&](Player& player) {
        // The copy is made inside the locked change, so it shows this grant and no later one. If
        // change returns false, after stays empty and the refusal is written.
        if (change(player)) after = player;
    });
    if (!after) refuse(refusal);
    return after;
}

void RouteContext::file(const std::string& contentType, std::string bytes) {
    reply_.http = 200;
    reply_.contentType = contentType;
    reply_.body = std::move(bytes);
}

void RouteContext::notFound() {
    reply_.http = 404;
    reply_.contentType.clear();
    reply_.body.clear();
}

void RouteContext::startLogin(uint64_t playerId) {
    std::string sid = backend_.sessions.start(playerId);
    reply_.headers.emplace_back("Set-Cookie", "sid=" + sid + "; Path=/; Secure; HttpOnly");
    // Later calls in the same request, such as grant(), then act for the new player.
    playerId_ = playerId;
}

void Router::add(const RouteSpec& spec, Handler handler) {
    // Adding the same method, controller and action again replaces the earlier route.
    routes_[std::make_tuple(std::string(spec.method), std::string(spec.controller), std::string(spec.action))] =
        Route{spec, std::move(handler)};
}

const Route* Router::find(const std::string& method, const std::string& controller, const std::string& action) const {
    auto it = routes_.find(std::make_tuple(method, controller, action));
    return it == routes_.end() ? nullptr : &it->second;
}

RoutePath parseRoutePath(const std::string& path) {
    std::vector<std::string> segments;
    size_t pos = path.empty() || path[0] != '/' ? 0 : 1;
    // The "<=" keeps an empty last segment after a trailing slash. "/assets/images/a/b/c.png"
    // gives controller "assets", action "images" and the pairs {"a", "b"} and {"c.png", ""}.
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        segments.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    RoutePath out;
    if (!segments.empty()) out.controller = segments[0];
    if (segments.size() > 1) out.action = segments[1];
    for (size_t i = 2; i < segments.size(); i += 2) {
        out.params.emplace_back(segments[i], i + 1 < segments.size() ? segments[i + 1] : "");
    }
    return out;
}

bool parseUnsigned(const std::string& text, uint64_t& value) {
    // The largest 64-bit value has 20 digits; a 20-digit number can still overflow, which strtoull
    // reports through errno, so errno is cleared first.
    if (text.empty() || text.size() > 20) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    errno = 0;
    unsigned long long parsed = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    value = parsed;
    return true;
}

bool parseSigned(const std::string& text, int64_t& value) {
    bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    if (!parseUnsigned(negative ? text.substr(1) : text, magnitude)) return false;
    // The range is symmetric: the lowest int64_t is refused, since its magnitude is above
    // INT64_MAX. On failure value is left unchanged.
    if (magnitude > static_cast<uint64_t>(INT64_MAX)) return false;
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

}  // namespace servers::backend
