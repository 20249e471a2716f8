#pragma once

#include <jansson.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "servers/FaultRegistry.h"

namespace servers::backend {

// Misbehaviour on demand. Per-route faults take the route's path without parameters or query
// ("/account/login", "/info/gameconfig") and fire for the next `times` requests to it
// (kPersistent: until cleared). Several faults on one request combine: the wait first (delay,
// hang), then a dropped connection, then a replaced reply (HTTP status, envelope status, body),
// else the route's own reply, cut short when closeMidBody is armed. A replaced reply means the
// route did not run. The other members change the whole server until changed back.
class BackendFaults {
public:
    static constexpr int kPersistent = FaultRegistry::kPersistent;

    // HTTP status code with the given body ("" for none) instead of the route's reply.
    void httpStatus(const std::string& path, int code, const std::string& body = "", int times = 1);
    // A redirect to location (a path on this server or a whole URL).
    void redirect(const std::string& path, const std::string& location, int code = 302, int times = 1);
    // HTTP 200 with {"status": status} and, when asked, an empty "response" object.
    void envelopeStatus(const std::string& path, int status, bool withResponse = false, int times = 1);
    // HTTP 200 with exactly this body (not JSON, truncated JSON, wrong types ...).
    void body(const std::string& path, const std::string& text, int times = 1);
    // The full Content-Length is announced, half the body is sent, the connection is closed.
    void closeMidBody(const std::string& path, int times = 1);
    // The reply is held until the engine clock has moved on by ms.
    void delay(const std::string& path, int64_t ms, int times = 1);
    // No reply at all: held until the client gives up, releaseHangs() or the server stops, then
    // the connection is closed.
    void hang(const std::string& path, int times = 1);
    // The connection is closed before anything of the reply is sent; the route does not run.
    void dropConnection(const std::string& path, int times = 1);
    void releaseHangs();
    void clear(const std::string& path);
    // Clears every fault and override of this class.
    void clearAll();

    // New TLS handshakes get a server certificate from another CA (one the client never trusts).
    void untrustedCertificate(bool on = true);
    // Every login cookie given so far becomes unknown.
    void expireLogins();
    // Requests without a valid login get HTTP 401 (empty body) instead of status 2.
    void rejectLoginsWith401(bool on = true);

    // How "purchasecashitem" judges receipts: Valid checks the signature and the order id;
    // Invalid refuses every receipt as badly signed; Replayed refuses every order id as used.
    enum class ReceiptMode { Valid, Invalid, Replayed };
    void receiptMode(ReceiptMode mode);

    // Start-up reply contents.
    void versions(double gameConfig, double levelConfig, double roomConfig);
    void updatePrompt(bool required, const std::string& message, const std::string& url,
                      const std::string& appVersion = "");
    void networkTcp(bool on);
    // Served configuration text for "GameConfigs.xml", "LevelData.xml" or "RoomData.xml"
    // (its A/B variants included), unparsable text allowed.
    void xml(const std::string& file, const std::string& text);
    // Served bytes of a room's art pack (a damaged zip, one with "../" names ...).
    void zip(int64_t roomId, const std::string& bytes);

    // Arms the faults of a JSON list: objects with "fault" (a member name above) and its
    // arguments by name ("path", "code", "body", "location", "status", "withResponse", "text",
    // "ms", "times", "on", "gameconfigs", "levelconfigs", "roomconfigs", "required", "message",
    // "url", "appversion", "file", "room", "bytesBase64", "mode": "valid", "invalid" or
    // "replayed" for receiptMode).
    bool armFromJson(const json_t* list, std::string* error);

    // ---- read by the server ----
    struct Versions {
        double gameConfig, levelConfig, roomConfig;
    };
    struct UpdatePrompt {
        bool required;
        std::string message, url, appVersion;
    };
    std::vector<Fault> fire(const std::string& path) { return registry_.fire(path); }
    bool untrusted() const;
    bool loginsRejectedWith401() const;
    std::optional<Versions> versionOverride() const;
    std::optional<UpdatePrompt> updatePromptOverride() const;
    std::optional<bool> networkTcpOverride() const;
    std::optional<std::string> xmlOverride(const std::string& file) const;
    std::optional<std::string> zipOverride(int64_t roomId) const;
    uint64_t hangGeneration() const;
    ReceiptMode receiptModeNow() const;

    // The server's hooks for the members that act on it at once.
    void setHooks(std::function<void()> expireLogins, std::function<void()> wake);

private:
    FaultRegistry registry_;
    mutable std::mutex mutex_;
    bool untrusted_ = false;
    bool reject401_ = false;
    std::optional<Versions> versions_;
    std::optional<UpdatePrompt> prompt_;
    std::optional<bool> networkTcp_;
    std::map<std::string, std::string> xml_;
    std::map<int64_t, std::string> zip_;
    uint64_t hangGeneration_ = 0;
    ReceiptMode receiptMode_ = ReceiptMode::Valid;
    std::function<void()> expireHook_;
    std::function<void()> wakeHook_;
};

}  // namespace servers::backend
