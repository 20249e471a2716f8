#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "servers/Player.h"

namespace servers {

// The players both servers share in one process. In memory; with a snapshot file, loaded at open
// and rewritten (temporary file + rename, owner-only permissions: it holds pass codes) for the
// changes. A change returns only once the file holds it: the changes that arrive while one write
// is under way are written together by the next (group commit), so many callers share one write.
// When a write fails, every change it carried (and those made on top of them since) is undone in
// memory and reported as failed, so memory and file agree; ids are never handed out twice in one
// life. Text fields are kept as valid UTF-8 without NUL (anything else becomes U+FFFD), so
// every snapshot the store writes it can read again. Every member is thread-safe; readers get
// copies.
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
    // init fills in the rest (it must not change id or pass code). A player with id 0 when the
    // new account could not be stored.
    Player create(const std::function<void(Player&)>& init);

    std::optional<Player> find(uint64_t id) const;
    std::optional<Player> findByFacebookId(const std::string& facebookId) const;
    bool exists(uint64_t id) const;
    // True when the account exists and the pass code is its own.
    bool checkPassCode(uint64_t id, const std::string& passCode) const;

    // Changes a player under the store's lock; false when there is no such player or the change
    // could not be stored (it is undone then). The id and pass code stay as they are.
    bool modify(uint64_t id, const std::function<void(Player&)>& change);

    std::vector<uint64_t> ids() const;
    size_t size() const;

    // A change of the player's game data that the realtime server should tell the player about
    // (event 105, "reload your game data"). Kept in memory only, once per player until taken;
    // the realtime server takes it for a player in one of its rooms.
    void requestGameDataReload(uint64_t id);
    bool takeGameDataReload(uint64_t id);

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
    // How many changes made on the calling thread (of any store) were refused because they could
    // not be stored: a server compares it before and after a request to answer a server error.
    static uint64_t failedChangesOnThisThread();

    // Text as the store keeps it: valid UTF-8 without NUL.
    static void cleanTexts(Player& player);

private:
    struct Code {
        uint64_t id;
        int64_t expiresAt;
    };
    // What undoes one change: the player as it was (none: it did not exist), or the codes.
    struct Undo {
        uint64_t id = 0;
        std::optional<Player> before;
        bool codes = false;
        std::unordered_map<std::string, Code> codesBefore;
    };
    struct Batch {
        bool done = false;
        bool ok = false;
    };

    // Makes the changes so far durable; false (with them undone) when the write failed.
    bool commitLocked(std::unique_lock<std::mutex>& lock);
    bool writeSnapshot(const std::string& text);
    void rollbackLocked();
    std::string toJsonLocked() const;

    mutable std::mutex mutex_;
    std::string path_;
    uint64_t nextId_ = kFirstId;
    std::unordered_map<uint64_t, Player> players_;
    std::unordered_map<std::string, Code> codes_;
    std::set<uint64_t> reloads_;
    std::string saveError_;
    std::vector<Undo> undo_;  // the changes not yet known to be in the file, oldest first
    std::shared_ptr<Batch> open_ = std::make_shared<Batch>();  // changes waiting for a write
    bool writing_ = false;
    std::condition_variable written_;
};

}  // namespace servers
