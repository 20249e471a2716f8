/*
 * Runs the HTTPS server: start() prepares store, certificates, armed faults and TLS, then hands
 * handle() to the front as its request handler. handle() parses and records a request, applies the
 * faults armed for its path, and otherwise lets route() check secret, login and user before
 * calling the route's handler. Delayed and hung replies block their thread in hold(), which shares
 * a condition variable with stop(), step() and the fault hooks. Every time here comes from
 * engine::Clock, so a manual clock moves delays and expiries alike.
 */
#include "Backend.h"

#include "HttpsFront.h"
#include "PlainImageListener.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "engine/Clock.h"
#include "servers/Crypto.h"

namespace servers::backend {

namespace {

// The longest hold() sleeps between checks. A client closing its connection or a manual clock
// being moved does not signal the condition variable, so these are noticed only by looking again.
constexpr auto kHoldPoll = std::chrono::milliseconds(2);

// Asks without waiting (timeout 0). POLLRDHUP also reports a peer that has only shut down its
// sending side, which counts as closed here. A negative descriptor counts as still open.
bool peerClosed(int fd) {
    if (fd < 0) return false;
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
}

// Shuts down both directions but does not close the descriptor, so its number stays valid for the
// server code that still holds it.
void dropConnection(int fd) {
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

// A request may carry several Cookie headers; their pairs are joined in header order.
Fields cookiesOf(const httplib::Request& request) {
    Fields cookies;
    size_t count = request.get_header_value_count("Cookie");
    for (size_t i = 0; i < count; ++i) {
        Fields more = parseCookies(request.get_header_value("Cookie", i));
        cookies.insert(cookies.end(), more.begin(), more.end());
    }
    return cookies;
}

// The meaning of a fault's members depends on its kind: number is an HTTP status or an envelope
// status, text is a body or a redirect target. Kinds not named here fall into the last branch, so
// callers filter with replacesReply() first.
Reply faultReply(const Fault& fault) {
    Reply reply;
    if (fault.kind == "httpStatus") {
        reply.http = static_cast<int>(fault.number);
        reply.body = fault.text;
        if (!reply.body.empty()) reply.contentType = "application/json";
    } else if (fault.kind == "redirect") {
        reply.http = static_cast<int>(fault.number);
        reply.headers.emplace_back("Location", fault.text);
    } else if (fault.kind == "envelopeStatus") {
        JsonPtr empty(json_object());
        reply.contentType = "application/json";
        reply.body = envelope(static_cast<int>(fault.number), fault.flag ? empty.get() : nullptr);
    } else {  // body
        // Labelled as JSON even when the text is not, so that the client really tries to parse it.
        reply.contentType = "application/json";
        reply.body = fault.text;
    }
    return reply;
}

// Must list the same kinds that faultReply() builds. A kind added only there would never be picked
// by handle().
bool replacesReply(const Fault& fault) {
    return fault.kind == "httpStatus" || fault.kind == "redirect" || fault.kind == "envelopeStatus" ||
           fault.kind == "body";
}

void writeReply(const Reply& reply, bool cutShort, httplib::Response& response) {
    response.status = reply.http;
    for (const auto& header : reply.headers) response.set_header(header.first, header.second);
    std::string type = reply.contentType.empty() ? "application/octet-stream" : reply.contentType;
    if (cutShort && reply.body.size() > 1) {
        // The provider runs after this function has returned and the Reply is gone, so the lambda
        // shares ownership of a copy of the body.
        auto body = std::make_shared<std::string>(reply.body);
        size_t half = body->size() / 2;
        // The full size is announced, but only the first half is written: of 101 bytes, 50 go out
        // before the provider gives up. A body of 0 or 1 bytes has no half to send and takes the
        // ordinary path below.
        response.set_content_provider(body->size(), type, [body, half](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset < half) sink.write(body->data() + offset, half - offset);
            return false;  // ends the connection with the rest unsent
        });
    } else if (!reply.body.empty()) {
        response.set_content(reply.body, type);
    }
}

}  // namespace

// sessions reads the config member, not the moved-from parameter. This works because config is
// declared before sessions in the class and so is initialised first.
Backend::Backend(BackendConfig configIn) : config(std::move(configIn)), sessions(config.loginIdleSeconds) {
    // A store brought by the configuration belongs to someone else; start() loads the state file
    // only into a store made here.
    ownsStore_ = !config.store;
    store = config.store ? config.store : std::make_shared<PlayerStore>();
    certificates = config.certificates;
    facebookUsers_ = config.facebookUsers;
    // Both hooks capture this, which is why the destructor takes them out again. The second one
    // wakes hold() so that a released hang ends without waiting for the next poll.
    faults.setHooks([this] { sessions.expireAll(); }, [this] { waitCv_.notify_all(); });
    addAccountRoutes(router);
    addUserRoutes(router);
    addInfoRoutes(router);
    addBonusRoutes(router);
    addChallengeRoutes(router);
    addPurchaseRoutes(router);
    addNotificationRoutes(router);
    addSocialRoutes(router);
    addCollectionRoutes(router);
    addResourceRoutes(router);
}

Backend::~Backend() {
    // Serving ends before the hooks go, so requests still running keep them until they are done.
    stop();
    faults.setHooks(nullptr, nullptr);
}

// Returns true at once when already running. On failure error holds the reason and running is
// false. Certificates made by an earlier call are kept, so a stop and a new start show clients the
// same CA.
bool Backend::start() {
    if (running) return true;
    error.clear();
    if (config.webApiSecret.empty()) {
        error = "no web-API secret is configured";
        return false;
    }
    std::string why;
    // A store that already has a snapshot path is not opened a second time.
    if (ownsStore_ && !config.stateFile.empty() && store->snapshotPath().empty() &&
        !store->open(config.stateFile, &why)) {
        error = "state file: " + why;
        return false;
    }
    if (!certificates) certificates = TestCertificates::generate("Bingo Test CA", &why);
    if (!untrustedCertificates) {
        untrustedCertificates = TestCertificates::generate("Bingo Untrusted CA", &why);
    }
    if (!certificates || !untrustedCertificates) {
        error = "certificates: " + why;
        return false;
    }
    if (!config.caBundlePath.empty() && !certificates->writeCaBundle(config.caBundlePath)) {
        error = "cannot write the CA bundle " + config.caBundlePath;
        return false;
    }
    // Runs on each start, so a restart arms the configured list again.
    if (!config.faultsJson.empty()) {
        JsonPtr list = parseJson(config.faultsJson, &why);
        if (!list || !faults.armFromJson(list.get(), &why)) {
            error = "faults: " + why;
            return false;
        }
    }

    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    // The context is freed here only if its setup fails. Once it is passed to HttpsFront this
    // function no longer frees it, not even when binding fails.
    if (!context || !setupTls(*context)) {
        if (context) SSL_CTX_free(context);
        error = "cannot set up TLS";
        return false;
    }
    HttpsFront::Limits limits;
    limits.minWorkers = config.workerThreads;
    // Keeps the maximum from falling below the minimum: 8 workers with a configured maximum of 4
    // give 8 for both.
    limits.maxWorkers = std::max(config.workerThreads, config.maxWorkerThreads);
    limits.requestTimeoutMs = config.requestTimeoutMs;
    // The floor of 1024 also keeps a negative setting from turning into a huge size_t.
    limits.maxHeaderBytes = static_cast<size_t>(std::max(1024, config.maxHeaderBytes));
    limits.maxConnections = config.maxConnections;
    limits.maxBodyBytes = 1 << 20;
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        try {
            handle(req, res);
        } catch (...) {
            // Starts from a fresh response so that no header or body set before the exception goes
            // out with the 500.
            res = httplib::Response();
            res.status = 500;
        }
    };
    // One request per connection: the game's client opens a new connection for every transfer.
    http_ = std::make_unique<HttpsFront>(context, handler, limits);
    port = http_->bind(config.host, config.port);
    if (port <= 0) {
        error = "cannot listen on " + config.host + ":" + std::to_string(config.port);
        http_.reset();
        port = 0;
        return false;
    }
    // stop() leaves this flag set. It must be cleared before the front serves again, or hold()
    // would end each delay and hang at once.
    stopping_ = false;
    http_->start();
    running = true;
    // A negative port turns the plain listener off. HTTPS is already serving at this point, so a
    // failure here has to go through stop().
    if (config.plainImagesPort >= 0) {
        plainImages_ = std::make_unique<PlainImageListener>(*this);
        std::string plainError;
        if (!plainImages_->start(config.host, config.plainImagesPort, &plainError)) {
            stop();
            error = plainError;
            return false;
        }
        plainImagesPort = plainImages_->port();
    }
    return true;
}

void Backend::stop() {
    if (plainImages_) plainImages_->stop();
    plainImages_.reset();
    plainImagesPort = 0;
    // Set and signalled before http_->stop(), so that threads inside hold() leave it. A hung reply
    // would otherwise keep its thread until the client gave up. The null checks let a second call
    // pass through without stopping anything twice.
    stopping_ = true;
    waitCv_.notify_all();
    if (http_) http_->stop();
    http_.reset();
    running = false;
}

// Wakes the held replies only to look at the clock again; one whose time has not come goes back to
// waiting.
void Backend::step() {
    sessions.purgeExpired();
    waitCv_.notify_all();
}

std::optional<FacebookUser> Backend::facebookUserByToken(const std::string& token) const {
    // An empty token stands for nobody, even if an identity was added with an empty one.
    if (token.empty()) return std::nullopt;
    std::lock_guard<std::mutex> lock(facebookMutex_);
    for (const auto& user : facebookUsers_) {
        // Returns a copy, so the caller needs no lock. If two identities share a token, the one
        // added first wins.
        if (constantTimeEquals(user.token, token)) return user;
    }
    return std::nullopt;
}

void Backend::addFacebookUser(const FacebookUser& user) {
    std::lock_guard<std::mutex> lock(facebookMutex_);
    facebookUsers_.push_back(user);
}

// Without a fixtures folder nothing is found. A file that exists but is empty gives an empty
// string, which is not the same as nothing.
std::optional<std::string> Backend::readFixture(const std::string& relativePath) const {
    if (config.fixturesDir.empty()) return std::nullopt;
    std::ifstream in(config.fixturesDir + "/" + relativePath, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int64_t Backend::wallNow() const { return engine::Clock::get()->wallSeconds(); }

// The context stays the caller's, who frees it when this returns false.
bool Backend::setupTls(SSL_CTX& ctx) {
    SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
    // No session resumption: every handshake shows the certificate the server has now, so a
    // switch to the untrusted one is seen by a client that connected before.
    SSL_CTX_set_session_cache_mode(&ctx, SSL_SESS_CACHE_OFF);
    SSL_CTX_set_options(&ctx, SSL_OP_NO_TICKET | SSL_OP_NO_COMPRESSION);
    // Under TLS 1.3 SSL_OP_NO_TICKET still lets the server send tickets backed by its session
    // cache; a count of 0 stops those too.
    SSL_CTX_set_num_tickets(&ctx, 0);
    if (SSL_CTX_use_certificate(&ctx, certificates->serverCertificate()) != 1 ||
        SSL_CTX_use_PrivateKey(&ctx, certificates->serverKey()) != 1) {
        return false;
    }
    // Called during each handshake, where it replaces the certificate set above. The context keeps
    // this pointer, so the Backend has to outlive it.
    SSL_CTX_set_cert_cb(&ctx, &Backend::selectCertificate, this);
    return true;
}

// Returning 1 lets the handshake go on, 0 ends it with an error. Both certificate sets are
// dereferenced unchecked; start() has made them before it listens.
int Backend::selectCertificate(SSL* ssl, void* self) {
    auto* backend = static_cast<Backend*>(self);
    const TestCertificates& certs =
        backend->faults.untrusted() ? *backend->untrustedCertificates : *backend->certificates;
    return SSL_use_certificate(ssl, certs.serverCertificate()) == 1 && SSL_use_PrivateKey(ssl, certs.serverKey()) == 1
               ? 1
               : 0;
}

// Blocks the calling thread until the reply may go on. With a due time it is a delay, which
// releasing hangs does not end; without one it is a hang, which ends when the generation moves on
// from the value read here. A release made before this call therefore does not count.
Backend::HoldEnd Backend::hold(int fd, std::optional<int64_t> dueMicros) {
    uint64_t generation = faults.hangGeneration();
    ++held;
    HoldEnd end;
    std::unique_lock<std::mutex> lock(waitMutex_);
    for (;;) {
        if (stopping_) {
            end = HoldEnd::Stopping;
            break;
        }
        if (dueMicros) {
            // Checked before the client's state, so a delay that is over ends as Due even if the
            // client has just left.
            if (engine::Clock::get()->monotonicMicros() >= *dueMicros) {
                end = HoldEnd::Due;
                break;
            }
        } else if (faults.hangGeneration() != generation) {
            end = HoldEnd::Released;
            break;
        }
        if (peerClosed(fd)) {
            end = HoldEnd::ClientGone;
            break;
        }
        // Ends on a signal or after the poll interval; either way the loop checks each condition
        // again, so a needless wake-up does no harm.
        waitCv_.wait_for(lock, kHoldPoll);
    }
    --held;
    return end;
}

void Backend::handle(const httplib::Request& request, httplib::Response& response) {
    const std::string& target = request.target;
    size_t question = target.find('?');
    // Without a question mark find() gives npos and the whole target is the path.
    // "/info/gameconfig?v=3" splits into "/info/gameconfig" and "v=3".
    std::string path = target.substr(0, question);
    Fields query = question == std::string::npos ? Fields() : parseForm(target.substr(question + 1));
    Fields form = request.method == "POST" ? parseForm(request.body) : Fields();
    Fields cookies = cookiesOf(request);

    Recorded entry;
    entry.time = engine::Clock::get()->monotonicMicros();
    entry.connection = static_cast<uint64_t>(request.remote_port);
    entry.method = request.method;
    entry.path = path;
    entry.query = query;
    entry.form = form;
    entry.cookies = cookies;
    entry.body = request.body;
    entry.userAgent = request.get_header_value("User-Agent");
    entry.encrypted = true;
    // Recorded before the faults are looked at, so requests that are hung, dropped or refused show
    // up in the log too.
    log.add(std::move(entry));

    RoutePath routePath = parseRoutePath(path);
    std::vector<Fault> fired = faults.fire(routePath.key());
    // Without a TLS connection this is -1, which peerClosed() and dropConnection() both accept and
    // ignore.
    int fd = request.ssl ? SSL_get_fd(request.ssl) : -1;

    std::optional<int64_t> due;
    bool hang = false, drop = false, cut = false;
    const Fault* replacement = nullptr;
    for (const Fault& fault : fired) {
        if (fault.kind == "delay") {
            int64_t at = engine::Clock::get()->monotonicMicros() + fault.number * 1000;
            // Several delays do not add up, the latest end counts: 200 ms and 500 ms hold the
            // reply for 500 ms.
            due = due ? std::max(*due, at) : at;
        } else if (fault.kind == "hang") {
            hang = true;
        } else if (fault.kind == "dropConnection") {
            drop = true;
        } else if (fault.kind == "closeMidBody") {
            cut = true;
        } else if (!replacement && replacesReply(fault)) {
            // The first replacing fault wins. The pointer refers into fired, which must stay
            // unchanged until the reply is built.
            replacement = &fault;
        }
    }
    // A hang outranks a delay on the same request, and whatever ends it, the connection is dropped
    // without a reply.
    if (hang) {
        hold(fd, std::nullopt);
        dropConnection(fd);
        return;
    }
    // Only a delay that ran its full time goes on to a reply; a stopping server or a departed
    // client ends the request here, before the route can change anything.
    if (due && hold(fd, due) != HoldEnd::Due) {
        dropConnection(fd);
        return;
    }
    if (drop) {
        dropConnection(fd);
        return;
    }
    Reply reply = replacement ? faultReply(*replacement) : route(request.method, routePath, query, form, cookies);
    writeReply(reply, cut, response);
}

// Checks go from the outside in: route, shared secret, login, named user, then the handler. Each
// refusal returns before the handler runs, so a refused request leaves the player store as it was.
Reply Backend::route(const std::string& method, const RoutePath& path, const Fields& query, const Fields& form,
                     const Fields& cookies) {
    const Route* route = router.find(method, path.controller, path.action);
    Reply refused;
    refused.contentType = "application/json";
    JsonPtr empty(json_object());
    if (!route) {
        refused.http = 404;
        refused.contentType.clear();
        return refused;
    }
    const RouteSpec& spec = route->spec;
    if (spec.secret) {
        const std::string* secret = findField(form, "secret");
        if (!secret || !constantTimeEquals(*secret, config.webApiSecret)) {
            refused.body = envelope(kBadSecret, empty.get());
            return refused;
        }
    }
    uint64_t player = 0;
    if (spec.login != Login::None) {
        if (const std::string* sid = findField(cookies, "sid")) player = sessions.find(*sid);
        // A cookie may outlive its player. One whose player the store no longer has counts as no
        // login.
        if (player && !store->exists(player)) player = 0;
        // Routes that read the login without requiring it go on with player 0.
        if (spec.login == Login::Required && player == 0) {
            if (faults.loginsRejectedWith401()) {
                refused.http = 401;
                refused.contentType.clear();
                return refused;
            }
            refused.body = envelope(kLoginInvalid, empty.get());
            return refused;
        }
    }
    if (spec.userField) {
        uint64_t named = 0;
        const std::string* value = findField(form, spec.userField);
        // The field may be missing, but if sent it must parse and equal the logged-in player: with
        // player 12 logged in, "13" and "abc" are both refused.
        if (value && (!parseUnsigned(*value, named) || named != player)) {
            refused.body = envelope(kUserMismatch, empty.get());
            return refused;
        }
    }
    RouteContext context(*this, query, form, path.params, player);
    // The count belongs to this thread, so a difference after the handler comes from this request
    // and not from one served in parallel.
    const uint64_t failedBefore = PlayerStore::failedChangesOnThisThread();
    route->handler(context);
    if (PlayerStore::failedChangesOnThisThread() != failedBefore) {
        // A change the store could not keep was undone: the request failed, whatever the route
        // made of it (a login cookie it gave included).
        Reply failed;
        failed.http = 500;
        failed.contentType = "application/json";
        failed.body = envelope(kBadRequest, nullptr);
        return failed;
    }
    return context.reply();
}

}  // namespace servers::backend
