#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "servers/Player.h"

namespace servers {

// The players both servers share in one process. In memory; with a snapshot file, loaded at open
// and rewritten (temporary file + rename, owner-only permissions: it holds pass codes) after
// every change. Every member is thread-safe; readers get copies.
class PlayerStore {
public:
    static constexpr uint64_t kFirstId = 100001;

    PlayerStore() = default;
    PlayerStore(const PlayerStore&) = delete;
    PlayerStore& operator=(const PlayerStore&) = delete;

    // Loads the snapshot when the file exists and keeps it current from now on. A file that
    // cannot be read as a snapshot is left alone and false is returned with the reason, so a
    // damaged file never gets overwritten by an empty store.
    bool open(const std::string& snapshotPath, std::string* error = nullptr);
    const std::string& snapshotPath() const { return path_; }

    // Creates a player with a fresh id and pass code and the creation date of the engine clock;
    // init fills in the rest (it must not change id or pass code).
    Player create(const std::function<void(Player&)>& init);

    std::optional<Player> find(uint64_t id) const;
    std::optional<Player> findByFacebookId(const std::string& facebookId) const;
    bool exists(uint64_t id) const;
    // True when the account exists and the pass code is its own.
    bool checkPassCode(uint64_t id, const std::string& passCode) const;

    // Changes a player under the store's lock; false when there is no such player. The id and
    // pass code stay as they are.
    bool modify(uint64_t id, const std::function<void(Player&)>& change);

    std::vector<uint64_t> ids() const;
    size_t size() const;

    // Transfer codes: 8 characters from an alphabet without look-alikes, valid until the given
    // wall time, one per account (a new code replaces the old). Redeeming consumes the code;
    // codes are matched without regard to case.
    std::string issueTransferCode(uint64_t id, int64_t expiresAt);
    std::optional<uint64_t> redeemTransferCode(const std::string& code, int64_t now);

    // The whole store as snapshot JSON, and a store from such a text (for the snapshot file and
    // for fixtures).
    std::string toJson() const;
    bool loadJson(const std::string& text, std::string* error = nullptr);

    // The last failure to write the snapshot; empty after a successful write.
    std::string lastSaveError() const;

private:
    struct Code {
        uint64_t id;
        int64_t expiresAt;
    };

    void saveLocked();
    std::string toJsonLocked() const;

    mutable std::mutex mutex_;
    std::string path_;
    uint64_t nextId_ = kFirstId;
    std::unordered_map<uint64_t, Player> players_;
    std::unordered_map<std::string, Code> codes_;
    std::string saveError_;
};

}  // namespace servers
