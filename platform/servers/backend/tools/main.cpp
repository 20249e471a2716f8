// bingo-backend: the web backend stand-in as a program of its own.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/AtomicFile.h"
#include "servers/Program.h"
#include "servers/backend/BackendServer.h"

namespace {

// A plain literal: an option or default changed in main has to be changed here by hand as well.
const char kHelp[] =
    "Usage: bingo-backend [options]\n"
    "\n"
    "The game's web backend stand-in: HTTPS on a certificate of a test CA generated at start,\n"
    "form-encoded requests, {\"status\", \"response\"} JSON replies, configuration files, room\n"
    "packs and room music from a fixtures folder. Runs until interrupted (SIGINT, SIGTERM).\n"
    "\n"
    "Options (each overrides the configuration file):\n"
    "  --config FILE       JSON configuration (keys below)\n"
    "  --host ADDRESS      address to listen on (default 127.0.0.1)\n"
    "  --port N            port to listen on (default 0: any free port)\n"
    "  --port-file FILE    write the port here once listening\n"
    "  --fixtures DIR      folder of served files (layout below)\n"
    "  --state FILE        player store snapshot: loaded at start, rewritten after each change;\n"
    "                      a file that is not a snapshot stops the start (it is never replaced)\n"
    "  --ca-bundle FILE    write the test CA certificate (PEM) here: the client's \"gd_bundle.crt\"\n"
    "  --secret-file FILE  file holding the shared web-API secret\n"
    "  --speed X           run the clock X times faster than real time (default 1)\n"
    "  --verbose           print one line per request (method and path only)\n"
    "  --help              this text\n"
    "\n"
    "The web-API secret is required. It comes from --secret-file, else from the environment\n"
    "variable BINGO_WEB_API_SECRET, else from the file named by \"webApiSecretFile\" in the\n"
    "configuration. It is never printed.\n"
    "\n"
    "Configuration keys: \"host\", \"port\", \"fixturesDir\", \"stateFile\", \"caBundle\",\n"
    "\"webApiSecretFile\", \"networkTcp\" (bool), \"loginIdleSeconds\" (1800),\n"
    "\"transferCodeMinutes\" (30), \"workerThreads\" (8), \"maxWorkerThreads\" (128),\n"
    "\"requestTimeoutMs\" (10000), \"maxHeaderBytes\" (65536), \"maxConnections\" (512),\n"
    "\"plainImagesPort\" (-1: off; 0: any\n"
    "free port; a plain-HTTP listener for images and profile pictures only), \"newPlayer\"\n"
    "(game data of new accounts: \"level\", \"xp\", \"coin\", \"diamond\", \"ruby\", \"scissors\", \"trophy\",\n"
    "\"event_trophy\", \"spinleft\", \"boost\" [8]), \"newPlayerABTests\" (the A/B tests of new\n"
    "accounts: [{\"id\", \"group\", \"cd_idx\", \"cd_value\", \"gameconfig\", \"roomconfig\",\n"
    "\"testroom\"}]), \"facebookUsers\" ([{\"id\", \"token\",\n"
    "\"name\"}]: the Facebook identities whose tokens are accepted), \"faults\" (a list of\n"
    "{\"fault\": kind, ...}: httpStatus {path, code, body}, redirect {path, location, code},\n"
    "envelopeStatus {path, status, withResponse}, body {path, text}, closeMidBody {path},\n"
    "delay {path, ms}, hang {path}, dropConnection {path} (each with \"times\", default 1,\n"
    "-1 for every request), untrustedCertificate {on}, rejectLoginsWith401 {on},\n"
    "versions {gameconfigs, levelconfigs, roomconfigs}, updatePrompt {required, message, url,\n"
    "appversion}, networkTcp {on}, xml {file, text}, zip {room, bytesBase64}).\n"
    "\n"
    "Fixtures folder: GameConfigs.xml, LevelData.xml, RoomData.xml (their \"fileVersion\" is\n"
    "announced by /info/mobilestart), A/B variants GameConfigs_<tid>_<gid>.xml and\n"
    "RoomData_<tid>_<gid>.xml, room art packs rooms/<room id>.zip, room music\n"
    "music/<room id>.ogg, images images/... (served as /assets/images/...); the repository's\n"
    "platform/servers/backend/fixtures holds the room packs and images.\n";

// Takes the first line only and strips carriage returns and spaces from its end, so "abc \r" gives
// "abc"; leading spaces stay. True means that the file could be opened, not that the secret is
// non-empty.
bool readSecret(const std::string& path, std::string& secret) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::getline(in, secret);
    while (!secret.empty() && (secret.back() == '\r' || secret.back() == ' ')) secret.pop_back();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // An empty text stands for an option that was not given, which is how the overrides below know
    // to leave the configuration's value alone.
    std::string configPath, host, port, portFile, fixtures, state, caBundle, secretFile, speed;
    bool verbose = false;
    servers::CommandLine options("bingo-backend", kHelp);
    options.value("--config", configPath)
        .value("--host", host)
        .value("--port", port)
        .value("--port-file", portFile)
        .value("--fixtures", fixtures)
        .value("--state", state)
        .value("--ca-bundle", caBundle)
        .value("--secret-file", secretFile)
        .value("--speed", speed)
        .flag("--verbose", verbose);
    // A result of zero or more is the exit code to end with at once; a negative one means carry
    // on.
    if (int exitCode = options.parse(argc, argv); exitCode >= 0) return exitCode;

    servers::backend::BackendConfig config;
    std::string error;
    // Loaded before the options are applied, since each option given on the command line has to
    // win over the file.
    if (!configPath.empty() && !servers::backend::loadConfigFile(configPath, config, &error)) {
        std::fprintf(stderr, "bingo-backend: %s\n", error.c_str());
        return 1;
    }
    if (!host.empty()) config.host = host;
    if (!port.empty()) config.port = std::atoi(port.c_str());
    if (!fixtures.empty()) config.fixturesDir = fixtures;
    if (!state.empty()) config.stateFile = state;
    if (!caBundle.empty()) config.caBundlePath = caBundle;
    // A secret file named on the command line settles the matter: when it cannot be read the
    // program ends instead of falling back to the environment, so a wrong path does not go
    // unnoticed behind another secret.
    if (!secretFile.empty()) {
        if (!readSecret(secretFile, config.webApiSecret)) {
            std::fprintf(stderr, "bingo-backend: cannot read %s\n", secretFile.c_str());
            return 1;
        }
    } else if (const char* env = std::getenv("BINGO_WEB_API_SECRET")) {
        // A variable that is set but empty is ignored, so it does not wipe out a secret already in
        // config.
        if (*env) config.webApiSecret = env;
    }
    // Comes before the server is constructed, so the server does not begin on one clock and go on
    // with another. Failure here exits with 2, where the other start failures exit with 1.
    if (!options.installClock(speed)) return 2;

    // Before any thread starts, so only the wait below sees the stop signals.
    servers::StopSignals stopSignals;

    servers::backend::BackendServer server(config);
    if (!server.start()) {
        std::fprintf(stderr, "bingo-backend: %s\n", server.lastError().c_str());
        return 1;
    }
    // Written only after start has succeeded, because with port 0 the real port is not known
    // earlier. A script can therefore wait for the file and then connect. The content is the
    // decimal number and a newline.
    if (!portFile.empty() && !foundation::AtomicFile::write(portFile, std::to_string(server.port()) + "\n")) {
        std::fprintf(stderr, "bingo-backend: cannot write %s\n", portFile.c_str());
        // The server is already running here, so it is stopped before the program gives up.
        server.stop();
        return 1;
    }
    std::printf("bingo-backend: serving %s\n", server.baseUrl().c_str());
    // Output to a pipe or file is buffered in blocks; without the flush, a parent process waiting
    // for this line could wait for as long as the server runs.
    std::fflush(stdout);

    for (;;) {
        // The answer is kept and acted on only at the end of the round, so requests recorded up to
        // the stop signal are still taken and printed before the loop ends.
        const bool stop = stopSignals.wait(200);
        server.step();
        // The requests are taken in every round, whether or not they are printed; moving this
        // under the verbose test would leave them untaken in the server.
        for (const auto& request : server.takeRecorded()) {
            // Form fields are left out on purpose of the line's format: only method and path go to
            // the output, as the help text promises.
            if (verbose) std::printf("%s %s\n", request.method.c_str(), request.path.c_str());
        }
        std::fflush(stdout);
        if (stop) break;
    }
    server.stop();
    std::printf("bingo-backend: stopped\n");
    return 0;
}
