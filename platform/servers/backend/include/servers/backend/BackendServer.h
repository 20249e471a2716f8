#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "servers/Certificates.h"
#include "servers/PlayerStore.h"
#include "servers/RequestLog.h"
#include "servers/backend/BackendConfig.h"
#include "servers/backend/BackendFaults.h"

namespace servers::backend {

class Backend;

// The game's web backend stand-in: HTTPS (cpp-httplib with OpenSSL) with a certificate of a test
// CA, form-encoded requests, {"status", "response"} JSON replies and whole-file downloads.
// In-process: construct, start() (its own thread), ask port(), stop(). Every timer (login
// expiry, transfer codes, delays) reads engine::Clock, so a manual clock drives it in tests.
class BackendServer {
public:
    explicit BackendServer(BackendConfig config);
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Generates what is missing (certificates, store), loads the state file, binds and starts
    // serving on a thread of its own. False with lastError() when any of it fails.
    bool start();
    // Stops serving; held replies end at once. Safe to call twice.
    void stop();
    bool running() const;
    // One round of timer work on the caller's thread: wakes held replies whose time has come
    // and forgets expired logins. The server also does this by itself; fixtures that step both
    // servers per frame call it so delays end on the frame the clock reaches them.
    void step();

    int port() const;
    // "127.0.0.1:port", the value of the system's web server host setting.
    std::string hostAndPort() const;
    // "https://127.0.0.1:port".
    std::string baseUrl() const;
    // "http://127.0.0.1:port" of the plain-HTTP image listener; "" while it is off.
    std::string plainImagesBaseUrl() const;
    const std::string& lastError() const;

    // The player store (the shared one when the configuration brought one). With a state file
    // it holds the saved players once start() has loaded them.
    PlayerStore& store();
    std::shared_ptr<PlayerStore> sharedStore() const;
    // The CA and server certificate; null until start() has made them.
    std::shared_ptr<const TestCertificates> certificates() const;
    BackendFaults& faults();

    // Adds an identity that Facebook-linked requests may present.
    void addFacebookUser(const FacebookUser& user);

    // Requests received so far, in arrival order.
    std::vector<Recorded> recorded() const;
    std::vector<Recorded> recordedFor(const std::string& path) const;
    void clearRecorded();
    // The requests so far, leaving the record empty.
    std::vector<Recorded> takeRecorded();

    // Replies held right now by a delay or a hang.
    int heldReplies() const;
    // Login cookies currently known.
    size_t activeLogins() const;

private:
    std::unique_ptr<Backend> backend_;
};

}  // namespace servers::backend
