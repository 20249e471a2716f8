/*
 * Overlays a JSON settings file onto a BackendConfig the caller has already filled. Each plain
 * setting is read with the config's present value as its fallback, so a key left out keeps what
 * was there. Reading stops at the first failure, and what was copied before it stays in the
 * config. The web API secret comes last, from a file of its own that the settings only name.
 */
#include "servers/backend/BackendConfig.h"

#include <fstream>
#include <sstream>

#include "servers/Json.h"
#include "servers/PlayerJson.h"

namespace servers::backend {

namespace {

// Success rests on the stream not being bad, so an empty file reads as empty text and true; only a
// failed open or a read error gives false.
bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return !in.bad();
}

// Cuts line ends and spaces from the end only, so "abc \r\n" becomes "abc" while leading spaces
// stay part of the value.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

GameData BackendConfig::defaultNewPlayer() {
    GameData game;
    game.level = 1;
    game.coin = 500;
    game.diamond = 100;
    game.ruby = 5;
    game.spinLeft = 1;
    game.boost.fill(1);
    return game;
}

bool loadConfigFile(const std::string& path, BackendConfig& config, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::string text;
    if (!readFile(path, text)) return fail("cannot read the file");
    std::string why;
    JsonPtr root = parseJson(text, &why);
    // A text that does not parse gives a null root, which also fails this test; the parser's own
    // message is then reported instead.
    if (!json_is_object(root.get())) return fail(root ? "not a JSON object" : why);
    json_t* o = root.get();

    config.host = jsonString(o, "host", config.host);
    config.port = static_cast<int>(jsonInt(o, "port", config.port));
    config.fixturesDir = jsonString(o, "fixturesDir", config.fixturesDir);
    config.stateFile = jsonString(o, "stateFile", config.stateFile);
    config.caBundlePath = jsonString(o, "caBundle", config.caBundlePath);
    config.networkTcp = jsonBool(o, "networkTcp", config.networkTcp);
    config.loginIdleSeconds = jsonInt(o, "loginIdleSeconds", config.loginIdleSeconds);
    config.transferCodeMinutes = jsonInt(o, "transferCodeMinutes", config.transferCodeMinutes);
    config.workerThreads = static_cast<int>(jsonInt(o, "workerThreads", config.workerThreads));
    config.maxWorkerThreads = static_cast<int>(jsonInt(o, "maxWorkerThreads", config.maxWorkerThreads));
    config.requestTimeoutMs = static_cast<int>(jsonInt(o, "requestTimeoutMs", config.requestTimeoutMs));
    config.maxHeaderBytes = static_cast<int>(jsonInt(o, "maxHeaderBytes", config.maxHeaderBytes));
    config.maxConnections = static_cast<int>(jsonInt(o, "maxConnections", config.maxConnections));
    config.plainImagesPort = static_cast<int>(jsonInt(o, "plainImagesPort", config.plainImagesPort));
    if (json_t* player = jsonObject(o, "newPlayer")) servers::readGameData(player, config.newPlayer);
    if (json_t* tests = jsonArray(o, "newPlayerABTests")) config.newPlayerABTests = servers::readABTests(tests);
    size_t i;
    json_t* user;
    // A missing list counts as length zero here, so the key is optional.
    json_array_foreach(jsonArray(o, "facebookUsers"), i, user) {
        FacebookUser entry{jsonString(user, "id"), jsonString(user, "token"), jsonString(user, "name")};
        if (entry.id.empty() || entry.token.empty()) {
            return fail("facebookUsers[" + std::to_string(i) + "] needs an id and a token");
        }
        // Entries are added to the users already in the config, unlike the settings above, which
        // replace theirs.
        config.facebookUsers.push_back(entry);
    }
    if (json_t* faults = jsonArray(o, "faults")) config.faultsJson = dumpJson(faults);

    std::string secretFile = jsonString(o, "webApiSecretFile");
    // Without a named file the secret already in the config stays. The path is opened as written,
    // not relative to the settings file.
    if (!secretFile.empty()) {
        std::string secret;
        if (!readFile(secretFile, secret)) return fail("cannot read " + secretFile);
        config.webApiSecret = trimmed(secret);
    }
    return true;
}

}  // namespace servers::backend
