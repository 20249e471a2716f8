#include "servers/realtime/RealtimeServer.h"

#include "Core.h"

namespace servers::rt {

RealtimeServer::RealtimeServer(RealtimeConfig config, AccountVerifier verifier)
    : core_(std::make_unique<Core>(std::move(config), std::move(verifier))) {}

RealtimeServer::~RealtimeServer() = default;

bool RealtimeServer::open() { return core_->open(); }
void RealtimeServer::step(int waitMs) { core_->step(waitMs); }
bool RealtimeServer::start() { return core_->start(); }
void RealtimeServer::stop() { core_->stop(); }
bool RealtimeServer::running() const { return core_->running(); }
const std::string& RealtimeServer::lastError() const { return core_->lastError(); }
int RealtimeServer::masterPort() const { return core_->port(Role::Master); }
int RealtimeServer::gamePort() const { return core_->port(Role::Game); }
std::string RealtimeServer::masterAddress() const { return core_->address(Role::Master); }
std::string RealtimeServer::gameAddress() const { return core_->address(Role::Game); }
std::string RealtimeServer::identityPublicKeyHex() const { return core_->identityPublicKeyHex(); }
void RealtimeServer::setRoomModuleFactory(RoomModuleFactory factory) { core_->setRoomModuleFactory(std::move(factory)); }
RealtimeFaults& RealtimeServer::faults() { return core_->faults(); }
bool RealtimeServer::kickPlayer(const std::string& userId, uint16_t reason) { return core_->kickPlayer(userId, reason); }
void RealtimeServer::setSilent(bool silent) { core_->setSilent(silent); }
std::vector<RoomSnapshot> RealtimeServer::rooms() const { return core_->rooms(); }
std::vector<Recorded> RealtimeServer::recorded(Role role) const { return core_->recorded(role); }
std::vector<Recorded> RealtimeServer::takeRecorded(Role role) { return core_->takeRecorded(role); }
void RealtimeServer::clearRecorded() { core_->clearRecorded(); }
int RealtimeServer::connectionCount(Role role) const { return core_->connectionCount(role); }

}  // namespace servers::rt
