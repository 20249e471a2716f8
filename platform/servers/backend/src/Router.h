#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "servers/Form.h"
#include "servers/Json.h"

namespace servers {
struct Player;
}  // namespace servers

namespace servers::backend {

class Backend;

// Status codes of the envelope. 0 and 2 are the game's; the others are this backend's own.
enum Status : int {
    kOk = 0,
    kBadRequest = 1,
    kLoginInvalid = 2,
    kBadSecret = 3,
    kUserMismatch = 4,
    kBadLogin = 5,
    kBadCode = 6,
    kAlreadyClaimed = 8,      // a one-time reward granted before, or a daily cap reached
    kBadReceipt = 9,          // a receipt whose signature does not hold, or an order id used before
    kNotEnoughCurrency = 10,  // a purchase with game currency the player does not have
    kNotAllowed = 11,         // finds beyond what the player's rounds allow
};

// A reply as the server will send it.
struct Reply {
    int http = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The JSON envelope text {"status": status, "response": response}; response is left out when
// null.
std::string envelope(int status, const json_t* response);

// What a route handler sees of one request, and how it answers.
class RouteContext {
public:
    RouteContext(Backend& backend, const Fields& query, const Fields& form, const Fields& pathParams, uint64_t playerId)
        : backend_(backend), query_(query), form_(form), pathParams_(pathParams), playerId_(playerId) {}

    Backend& backend() { return backend_; }
    // The login cookie's player; 0 without a valid login.
    uint64_t playerId() const { return playerId_; }
    const std::string* field(const std::string& name) const { return findField(form_, name); }
    // The form field, or "" when it is missing.
    std::string text(const std::string& name) const;
    const std::string* queryValue(const std::string& name) const { return findField(query_, name); }
    // "/room/7/w/640": {"room", "7"}, {"w", "640"}.
    const std::string* pathValue(const std::string& name) const { return findField(pathParams_, name); }
    const Fields& pathParams() const { return pathParams_; }

    void ok(JsonPtr response = nullptr);
    void refuse(int status, JsonPtr response = nullptr);
    void file(const std::string& contentType, std::string bytes);
    void notFound();
    // Gives the player a new login cookie with this reply.
    void startLogin(uint64_t playerId);
    // A grant to the login's player under the store's lock: change returns true when it granted
    // something, and the player is given as it then stood. Otherwise nothing is given and the
    // request is refused with refusal.
    std::optional<Player> grant(const std::function<bool(Player&)>& change, int refusal);

    Reply& reply() { return reply_; }

private:
    Backend& backend_;
    const Fields& query_;
    const Fields& form_;
    const Fields& pathParams_;
    uint64_t playerId_;
    Reply reply_;
};

enum class Login {
    None,      // no login needed (start-up files, account creation and logins)
    Optional,  // the login cookie's player when there is one
    Required,  // status 2 (or HTTP 401 when armed) without a valid login cookie
};

struct RouteSpec {
    const char* method;      // "GET" or "POST"
    const char* controller;  // "account"
    const char* action;      // "login"
    Login login = Login::Required;
    bool secret = false;              // the form's "secret" must be the web-API secret
    const char* userField = nullptr;  // a form field that must name the login's player
};

using Handler = std::function<void(RouteContext&)>;

struct Route {
    RouteSpec spec;
    Handler handler;
};

// The routes by method, controller and action. Adding one is a spec and a handler.
class Router {
public:
    void add(const RouteSpec& spec, Handler handler);
    const Route* find(const std::string& method, const std::string& controller, const std::string& action) const;

private:
    std::map<std::tuple<std::string, std::string, std::string>, Route> routes_;
};

// Parsing of a path into controller, action and the key/value pairs after them.
struct RoutePath {
    std::string controller;
    std::string action;
    Fields params;
    // "/controller/action", the key of routes and faults.
    std::string key() const { return "/" + controller + "/" + action; }
};
RoutePath parseRoutePath(const std::string& path);

// Strict decimal parsing of ids and numbers from the outside.
bool parseUnsigned(const std::string& text, uint64_t& value);
bool parseSigned(const std::string& text, int64_t& value);

}  // namespace servers::backend
