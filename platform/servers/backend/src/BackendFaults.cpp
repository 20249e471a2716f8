/*
 * Holds the misbehaviour a test asks of the backend, in two stores. Faults tied to a request path
 * go to registry_ with a count of times; server-wide switches and replacement content sit in
 * members guarded by mutex_ and last until they are set again or clearAll runs. armFromJson turns
 * a JSON list into calls of the same setters that code can use directly. The getters return copies
 * taken under the lock, so a caller holds no reference into the shared state.
 */
#include "servers/backend/BackendFaults.h"

#include <openssl/evp.h>

#include "Backend.h"
#include "servers/Json.h"

namespace servers::backend {

namespace {

// One Fault shape serves each path-bound kind: number carries a status code or milliseconds, text
// a body or redirect location, flag the withResponse choice. What a kind does not use stays 0,
// empty or false.
Fault make(const char* kind, int64_t number = 0, const std::string& text = "", bool flag = false) {
    Fault fault;
    fault.kind = kind;
    fault.number = number;
    fault.text = text;
    fault.flag = flag;
    return fault;
}

}  // namespace

// Strict about length: the text must come in groups of four characters. On failure bytes is left
// as it was, because decoding goes into a local buffer first.
bool decodeBase64(const std::string& text, std::string& bytes) {
    if (text.size() % 4 != 0) return false;
    // Four characters decode to three bytes, so this is the largest size EVP_DecodeBlock can
    // write.
    std::string out(text.size() / 4 * 3, '\0');
    int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                               reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (size < 0) return false;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut here. "TQ==" reports 3
    // bytes, has two '=' signs and leaves 1 byte, "M".
    size_t pad = 0;
    if (!text.empty() && text.back() == '=') pad = text.size() > 1 && text[text.size() - 2] == '=' ? 2 : 1;
    out.resize(static_cast<size_t>(size) - pad);
    bytes = out;
    return true;
}

void BackendFaults::httpStatus(const std::string& path, int code, const std::string& body, int times) {
    registry_.arm(path, make("httpStatus", code, body), times);
}

void BackendFaults::redirect(const std::string& path, const std::string& location, int code, int times) {
    registry_.arm(path, make("redirect", code, location), times);
}

// The status travels in number and withResponse in flag; whoever reads the fault has to use the
// same pairing.
void BackendFaults::envelopeStatus(const std::string& path, int status, bool withResponse, int times) {
    registry_.arm(path, make("envelopeStatus", status, "", withResponse), times);
}

void BackendFaults::body(const std::string& path, const std::string& text, int times) {
    registry_.arm(path, make("body", 0, text), times);
}

void BackendFaults::closeMidBody(const std::string& path, int times) {
    registry_.arm(path, make("closeMidBody"), times);
}

void BackendFaults::delay(const std::string& path, int64_t ms, int times) {
    registry_.arm(path, make("delay", ms), times);
}

void BackendFaults::hang(const std::string& path, int times) { registry_.arm(path, make("hang"), times); }

void BackendFaults::dropConnection(const std::string& path, int times) {
    registry_.arm(path, make("dropConnection"), times);
}

// Raises the generation before calling the hook, so a waiter that wakes and compares it with the
// number it noted earlier sees the change. The hook is copied under the lock but called after it
// is dropped: mutex_ is not recursive, and a hook that calls hangGeneration() would otherwise
// deadlock.
void BackendFaults::releaseHangs() {
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++hangGeneration_;
        wake = wakeHook_;
    }
    if (wake) wake();
}

// Touches only the registry's faults for this path. Server-wide overrides stay, and the hang
// generation does not move.
void BackendFaults::clear(const std::string& path) { registry_.clear(path); }

// Returns both stores to no faults, with receipts back to Valid, and keeps the installed hooks.
void BackendFaults::clearAll() {
    registry_.clearAll();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        untrusted_ = false;
        reject401_ = false;
        versions_.reset();
        prompt_.reset();
        networkTcp_.reset();
        xml_.clear();
        zip_.clear();
        receiptMode_ = ReceiptMode::Valid;
    }
    // Has to come after the block above, since releaseHangs takes mutex_ itself. It also follows
    // the registry's clearing, so the hang faults are disarmed before waiters are woken.
    releaseHangs();
}

void BackendFaults::untrustedCertificate(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    untrusted_ = on;
}

// A single event that leaves no state here, unlike rejectLoginsWith401, which holds until it is
// switched off. Nothing happens while no hook is set. The hook runs outside the lock for the same
// reason as in releaseHangs.
void BackendFaults::expireLogins() {
    std::function<void()> expire;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        expire = expireHook_;
    }
    if (expire) expire();
}

void BackendFaults::rejectLoginsWith401(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    reject401_ = on;
}

// The three numbers are replaced together; one cannot be overridden while the other two keep their
// normal values.
void BackendFaults::versions(double gameConfig, double levelConfig, double roomConfig) {
    std::lock_guard<std::mutex> lock(mutex_);
    versions_ = Versions{gameConfig, levelConfig, roomConfig};
}

void BackendFaults::updatePrompt(bool required, const std::string& message, const std::string& url,
                                 const std::string& appVersion) {
    std::lock_guard<std::mutex> lock(mutex_);
    prompt_ = UpdatePrompt{required, message, url, appVersion};
}

// Stored as an optional, so an override of false differs from no override at all.
void BackendFaults::networkTcp(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    networkTcp_ = on;
}

void BackendFaults::xml(const std::string& file, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    xml_[file] = text;
}

void BackendFaults::zip(int64_t roomId, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    zip_[roomId] = bytes;
}

bool BackendFaults::untrusted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return untrusted_;
}

bool BackendFaults::loginsRejectedWith401() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reject401_;
}

std::optional<BackendFaults::Versions> BackendFaults::versionOverride() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return versions_;
}

std::optional<BackendFaults::UpdatePrompt> BackendFaults::updatePromptOverride() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return prompt_;
}

std::optional<bool> BackendFaults::networkTcpOverride() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return networkTcp_;
}

// An override with empty text still counts as one and comes back as an empty string; only a file
// never set gives nullopt. The room table lookup in the collection routes relies on this to decide
// when to read the fixture.
std::optional<std::string> BackendFaults::xmlOverride(const std::string& file) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = xml_.find(file);
    if (it == xml_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> BackendFaults::zipOverride(int64_t roomId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = zip_.find(roomId);
    if (it == zip_.end()) return std::nullopt;
    return it->second;
}

void BackendFaults::receiptMode(ReceiptMode mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    receiptMode_ = mode;
}

BackendFaults::ReceiptMode BackendFaults::receiptModeNow() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return receiptMode_;
}

// A rising count rather than a flag: a release shows as a change from a number noted earlier, and
// nobody has to reset it before the next hang.
uint64_t BackendFaults::hangGeneration() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hangGeneration_;
}

// Replaces both hooks at once; an empty function turns its hook off, as the callers test before
// calling.
void BackendFaults::setHooks(std::function<void()> expireLogins, std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(mutex_);
    expireHook_ = std::move(expireLogins);
    wakeHook_ = std::move(wake);
}

// Applies the entries in list order and stops at the first bad one, with its index counted from 0
// in the error. Entries before it stay armed, so a false return does not mean nothing changed.
bool BackendFaults::armFromJson(const json_t* list, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!json_is_array(list)) return fail("the fault list is not an array");
    size_t index;
    json_t* item;
    json_array_foreach(list, index, item) {
        std::string where = "fault " + std::to_string(index);
        if (!json_is_object(item)) return fail(where + " is not an object");
        std::string kind = jsonString(item, "fault");
        std::string path = jsonString(item, "path");
        // Passed on only by the path-bound kinds, which fire once unless told otherwise; the
        // server-wide kinds ignore it.
        int times = static_cast<int>(jsonInt(item, "times", 1));
        // A new path-bound kind must be added here as well as to the chain below, or an entry
        // without a path would be armed under an empty one.
        bool needsPath = kind == "httpStatus" || kind == "redirect" || kind == "envelopeStatus" || kind == "body" ||
                         kind == "closeMidBody" || kind == "delay" || kind == "hang" || kind == "dropConnection";
        if (needsPath && path.empty()) return fail(where + " (" + kind + ") needs a path");
        if (kind == "httpStatus") {
            httpStatus(path, static_cast<int>(jsonInt(item, "code", 500)), jsonString(item, "body"), times);
        } else if (kind == "redirect") {
            redirect(path, jsonString(item, "location"), static_cast<int>(jsonInt(item, "code", 302)), times);
        } else if (kind == "envelopeStatus") {
            envelopeStatus(path, static_cast<int>(jsonInt(item, "status", 1)), jsonBool(item, "withResponse"), times);
        } else if (kind == "body") {
            body(path, jsonString(item, "text"), times);
        } else if (kind == "closeMidBody") {
            closeMidBody(path, times);
        } else if (kind == "delay") {
            delay(path, jsonInt(item, "ms"), times);
        } else if (kind == "hang") {
            hang(path, times);
        } else if (kind == "dropConnection") {
            dropConnection(path, times);
        } else if (kind == "untrustedCertificate") {
            // Naming the fault is enough to switch it on; "on": false switches it off again.
            untrustedCertificate(jsonBool(item, "on", true));
        } else if (kind == "rejectLoginsWith401") {
            rejectLoginsWith401(jsonBool(item, "on", true));
        } else if (kind == "versions") {
            versions(jsonNumber(item, "gameconfigs"), jsonNumber(item, "levelconfigs"),
                     jsonNumber(item, "roomconfigs"));
        } else if (kind == "updatePrompt") {
            updatePrompt(jsonBool(item, "required"), jsonString(item, "message"), jsonString(item, "url"),
                         jsonString(item, "appversion"));
        } else if (kind == "receiptMode") {
            const std::string mode = jsonString(item, "mode");
            if (mode == "valid") {
                receiptMode(ReceiptMode::Valid);
            } else if (mode == "invalid") {
                receiptMode(ReceiptMode::Invalid);
            } else if (mode == "replayed") {
                receiptMode(ReceiptMode::Replayed);
            } else {
                return fail(where + " (receiptMode) needs a mode of valid, invalid or replayed");
            }
        } else if (kind == "networkTcp") {
            networkTcp(jsonBool(item, "on", true));
        } else if (kind == "xml") {
            std::string file = jsonString(item, "file");
            if (file.empty()) return fail(where + " (xml) needs a file");
            xml(file, jsonString(item, "text"));
        } else if (kind == "zip") {
            // Decoded into a local first, so a malformed text is refused before any override for
            // the room is replaced.
            std::string bytes;
            if (!decodeBase64(jsonString(item, "bytesBase64"), bytes)) {
                return fail(where + " (zip) has no valid bytesBase64");
            }
            zip(jsonInt(item, "room"), bytes);
        } else {
            return fail(where + " has an unknown kind \"" + kind + "\"");
        }
    }
    return true;
}

}  // namespace servers::backend
