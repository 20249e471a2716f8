#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "servers/Certificates.h"
#include "servers/Crypto.h"
#include "servers/Player.h"
#include "servers/PlayerStore.h"

namespace servers::backend {

// A Facebook identity the stand-in accepts: the access token the Facebook side hands the game
// and the id and name it stands for. The real backend asks Facebook; this one asks this table.
struct FacebookUser {
    std::string id;
    std::string token;
    std::string name;
};

struct BackendConfig {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: a free port chosen by the system

    // The shared web-API secret the client sends as "secret" (required; 32 hex characters in
    // the game, any non-empty text here). Never logged.
    std::string webApiSecret;

    // Served files: "GameConfigs.xml", "LevelData.xml", "RoomData.xml", A/B variants
    // "GameConfigs_<tid>_<gid>.xml" and "RoomData_<tid>_<gid>.xml", room packs "rooms/<id>.zip",
    // room music "music/<id>.ogg", images "images/..." (served as "/assets/images/..."). Empty:
    // nothing to serve. The repository's platform/servers/backend/fixtures holds the packs and
    // images.
    std::string fixturesDir;

    // Snapshot of the player store; empty: in memory only. Ignored when a store is shared in.
    std::string stateFile;

    // Where to write the test CA's certificate (the client's "gd_bundle.crt"); empty: nowhere.
    std::string caBundlePath;

    bool networkTcp = false;          // "network_tcp" of the start-up reply
    int64_t loginIdleSeconds = 1800;  // a login cookie unused this long is forgotten
    int64_t transferCodeMinutes = 30;
    int workerThreads = 8;  // request threads kept ready (held replies occupy one each)
    // Limits for hostile clients: threads grow with the connections up to maxWorkerThreads; a
    // connection must bring its whole request within requestTimeoutMs however slowly it sends;
    // a request head over maxHeaderBytes is answered 431; beyond maxConnections open at once a
    // new connection is closed at once.
    int maxWorkerThreads = 128;
    int requestTimeoutMs = 10000;
    int maxHeaderBytes = 64 * 1024;
    int maxConnections = 512;

    // The plain-HTTP listener for images and profile pictures (for a deployment whose image
    // addresses begin with "http://"): -1 off, 0 a free port, else that port. Room packs, music
    // and the actions are never served over it.
    int plainImagesPort = -1;

    // The store's receipt signing key (the Java side signs its receipts with its private part):
    // "purchasecashitem" verifies each receipt's signature with it. Null: no receipt verifies.
    std::shared_ptr<KeyPair> receiptKey;

    GameData newPlayer = defaultNewPlayer();
    // The A/B tests every new account is assigned (sent with its logins as "abtests"); a test
    // with the game-config or room-config flag makes the client download that test group's
    // variant ("GameConfigs_<id>_<group>.xml", "RoomData_<id>_<group>.xml").
    std::vector<ABTestEntry> newPlayerABTests;
    std::vector<FacebookUser> facebookUsers;

    // Optional shared pieces: the store the realtime server also uses, certificates made by a
    // fixture. Made by the server when null.
    std::shared_ptr<PlayerStore> store;
    std::shared_ptr<TestCertificates> certificates;

    // Faults to arm at start, as the JSON list the standalone configuration's "faults" holds.
    std::string faultsJson;

    static GameData defaultNewPlayer();
};

// Reads the standalone configuration file (a JSON object; keys in `bingo-backend --help`) into
// config. The secret comes from "webApiSecretFile" when the file names one.
bool loadConfigFile(const std::string& path, BackendConfig& config, std::string* error);

}  // namespace servers::backend
