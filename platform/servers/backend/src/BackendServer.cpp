/*
 * Puts a narrow public face on Backend, which does the work and owns the state; most methods here
 * simply forward. The constructor builds the Backend from the config without starting it, so
 * start() is a separate step whose result must be checked, with lastError() giving the backend's
 * error text.
 */
#include "servers/backend/BackendServer.h"

#include "Backend.h"

namespace servers::backend {

BackendServer::BackendServer(BackendConfig config) : backend_(std::make_unique<Backend>(std::move(config))) {}

// Runs even after an explicit stop() or when start() was never called, so Backend::stop has to
// accept both.
BackendServer::~BackendServer() { stop(); }

bool BackendServer::start() { return backend_->start(); }
void BackendServer::stop() { backend_->stop(); }
bool BackendServer::running() const { return backend_->running; }
void BackendServer::step() { backend_->step(); }
int BackendServer::port() const { return backend_->port; }

// Takes the port from the backend rather than from its config, so the address follows the port the
// backend reports.
std::string BackendServer::hostAndPort() const { return backend_->config.host + ":" + std::to_string(backend_->port); }

std::string BackendServer::baseUrl() const { return "https://" + hostAndPort(); }

std::string BackendServer::plainImagesBaseUrl() const {
    // An empty string tells the caller there is no plain HTTP image listener to address.
    if (backend_->plainImagesPort <= 0) return std::string();
    return "http://" + backend_->config.host + ":" + std::to_string(backend_->plainImagesPort);
}
const std::string& BackendServer::lastError() const { return backend_->error; }

PlayerStore& BackendServer::store() { return *backend_->store; }

// Shares ownership, so the store can outlive this server, unlike the reference from store().
std::shared_ptr<PlayerStore> BackendServer::sharedStore() const { return backend_->store; }

std::shared_ptr<const TestCertificates> BackendServer::certificates() const { return backend_->certificates; }
BackendFaults& BackendServer::faults() { return backend_->faults; }

void BackendServer::addFacebookUser(const FacebookUser& user) { backend_->addFacebookUser(user); }

std::vector<Recorded> BackendServer::recorded() const { return backend_->log.recorded(); }

std::vector<Recorded> BackendServer::recordedFor(const std::string& path) const {
    return backend_->log.recordedFor(path);
}

void BackendServer::clearRecorded() { backend_->log.clear(); }
std::vector<Recorded> BackendServer::takeRecorded() { return backend_->log.take(); }
int BackendServer::heldReplies() const { return backend_->held; }
size_t BackendServer::activeLogins() const { return backend_->sessions.size(); }

}  // namespace servers::backend
