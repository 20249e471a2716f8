#pragma once

#include <memory>
#include <string>

#include "servers/PlayerStore.h"
#include "servers/backend/BackendServer.h"

namespace host {

// The served fixtures of a first launch: the app's own configuration files with a "fileVersion"
// one above the shipped one (so the start-up information names newer files and the client
// downloads them), beside the repository's room packs, room music and images. Made in `dir`;
// false with the reason when a file cannot be read or written.
bool prepareBackendFixtures(const std::string& assetsRoot, const std::string& backendFixtures, const std::string& dir,
                            std::string& error);

// The in-process web backend over HTTPS on a free loopback port, sharing the realtime server's
// player store, with a fresh web-API secret, its test CA written as the writable folder's
// "gd_bundle.crt", and the system's settings pointed at it (host and secret). Null, with the
// reason, when it cannot start.
// How the host runs the backend: the level new accounts start at (0: the backend's own new-player
// record, level 1), with no experience into it.
struct BackendRunOptions {
    int newPlayerLevel = 0;
};

std::unique_ptr<servers::backend::BackendServer> startBackend(std::shared_ptr<servers::PlayerStore> store,
                                                              const std::string& fixturesDir,
                                                              const std::string& caBundlePath, std::string& error,
                                                              const BackendRunOptions& run = BackendRunOptions());

}  // namespace host
