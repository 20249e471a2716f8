/*
 * Public face of the realtime server: it owns one RealtimeService and forwards each call to it,
 * turning the master and game variants into a Role argument. The caller either drives the server
 * with open and step, or calls start, which opens it if needed and steps it on a thread of its own
 * until stop.
 */
#include "servers/realtime/RealtimeServer.h"

#include "RealtimeService.h"

namespace servers::rt {

RealtimeServer::RealtimeServer(RealtimeConfig config, AccountVerifier verifier)
    : service_(std::make_unique<RealtimeService>(std::move(config), std::move(verifier))) {}

// Defaulted here because unique_ptr needs the complete RealtimeService type to delete it. That
// destructor also stops the thread, so a caller need not call stop first.
RealtimeServer::~RealtimeServer() = default;

bool RealtimeServer::open() { return service_->open(); }
void RealtimeServer::step(int waitMs) { service_->step(waitMs); }
bool RealtimeServer::start() { return service_->start(); }
void RealtimeServer::stop() { service_->stop(); }
bool RealtimeServer::running() const { return service_->running(); }
// The reference points into the service, so it must not outlive this object.
const std::string& RealtimeServer::lastError() const { return service_->lastError(); }
// Both ports are 0, and both addresses empty, until open has succeeded.
int RealtimeServer::masterPort() const { return service_->port(Role::Master); }
int RealtimeServer::gamePort() const { return service_->port(Role::Game); }
std::string RealtimeServer::masterAddress() const { return service_->address(Role::Master); }
std::string RealtimeServer::gameAddress() const { return service_->address(Role::Game); }
std::string RealtimeServer::identityPublicKeyHex() const { return service_->identityPublicKeyHex(); }
void RealtimeServer::setRoomModuleFactory(RoomModuleFactory factory) {
    service_->setRoomModuleFactory(std::move(factory));
}
RealtimeFaults& RealtimeServer::faults() { return service_->faults(); }
bool RealtimeServer::kickPlayer(const std::string& userId, uint16_t reason) {
    return service_->kickPlayer(userId, reason);
}
void RealtimeServer::setSilent(bool silent) { service_->setSilent(silent); }
std::vector<RoomSnapshot> RealtimeServer::rooms() const { return service_->rooms(); }
std::vector<Recorded> RealtimeServer::recorded(Role role) const { return service_->recorded(role); }
std::vector<Recorded> RealtimeServer::takeRecorded(Role role) { return service_->takeRecorded(role); }
void RealtimeServer::clearRecorded() { service_->clearRecorded(); }
int RealtimeServer::connectionCount(Role role) const { return service_->connectionCount(role); }

}  // namespace servers::rt
