/*
 * Sets up and starts a backend server for the host program. prepareBackendFixtures() fills a
 * folder with data files whose fileVersion is one above the assets' copies, and links the media
 * folders beside them. startBackend() configures a server, starts it and then publishes its
 * address and secret through the web settings. Both describe a failure in error, and the caller
 * owns the returned server.
 */
#include "HostBackend.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Web/WebSettings.h"
#include "foundation/AtomicFile.h"
#include "servers/Crypto.h"

namespace host {

namespace {

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The text with its "fileVersion" raised by one; false when it has none.
bool raiseFileVersion(std::string& text) {
    const std::string open = "<fileVersion>", close = "</fileVersion>";
    const size_t at = text.find(open);
    if (at == std::string::npos) return false;
    const size_t from = at + open.size();
    const size_t to = text.find(close, from);
    if (to == std::string::npos) return false;
    const double version = std::atof(text.substr(from, to - from).c_str());
    char raised[32];
    // %g drops trailing zeros, so 1.20 is written back as 2.2. Text that is not a number reads as
    // 0 and becomes 1.
    std::snprintf(raised, sizeof raised, "%g", version + 1);
    text.replace(from, to - from, raised);
    return true;
}

}  // namespace

bool prepareBackendFixtures(const std::string& assetsRoot, const std::string& backendFixtures, const std::string& dir,
                            std::string& error) {
    for (const char* name : {"GameConfigs.xml", "LevelData.xml", "RoomData.xml"}) {
        std::string text;
        // An unreadable file and one without a fileVersion element end in the same error; files
        // written in earlier rounds stay in dir.
        if (!readFile(assetsRoot + "/xml/" + name, text) || !raiseFileVersion(text)) {
            error = std::string("cannot read the fileVersion of ") + assetsRoot + "/xml/" + name;
            return false;
        }
        if (!foundation::AtomicFile::write(dir + "/" + name, text)) {
            error = "cannot write " + dir + "/" + name;
            return false;
        }
    }
    for (const char* folder : {"rooms", "music", "images"}) {
        // symlink() fails if the name exists, so a link from an earlier run is removed first. The
        // result of unlink() is ignored because there may be none; a real folder of that name
        // stays and makes symlink() fail.
        const std::string link = dir + "/" + folder;
        ::unlink(link.c_str());
        if (::symlink((backendFixtures + "/" + folder).c_str(), link.c_str()) != 0) {
            error = "cannot link " + link;
            return false;
        }
    }
    return true;
}

std::unique_ptr<servers::backend::BackendServer> startBackend(std::shared_ptr<servers::PlayerStore> store,
                                                              const std::string& fixturesDir,
                                                              const std::string& caBundlePath, std::string& error,
                                                              const BackendRunOptions& run) {
    servers::backend::BackendConfig config;
    // Zero or a negative level keeps the configuration's own new-player values.
    if (run.newPlayerLevel > 0) {
        config.newPlayer.level = run.newPlayerLevel;
        config.newPlayer.xp = 0;
    }
    config.webApiSecret = servers::randomHex(16);
    config.fixturesDir = fixturesDir;
    config.caBundlePath = caBundlePath;
    config.store = std::move(store);
    auto server = std::make_unique<servers::backend::BackendServer>(config);
    if (!server->start()) {
        error = server->lastError();
        return nullptr;
    }
    // Published after start() succeeds, so a failed start leaves the previous settings in place.
    // The secret must be the one the server was configured with.
    kWebServerHost.set(server->hostAndPort());
    kWebApiSecret.set(config.webApiSecret);
    return server;
}

}  // namespace host
