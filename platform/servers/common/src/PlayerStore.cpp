/*
 * Keeps players and transfer codes in memory and, once open has set a path, writes the whole
 * snapshot file when changes are committed. create, modify and the transfer code methods push an
 * undo entry, change the maps under mutex_ and call commitLocked, which returns when a write has
 * carried the change or failed. Threads that change something during a write share the next one. A
 * failed write rolls back all uncommitted changes, so a change reported as failed is gone from
 * memory too. Without a path, changes stay in memory and count as committed.
 */
#include "servers/PlayerStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "PlayerSnapshot.h"
#include "engine/Clock.h"
#include "foundation/AtomicFile.h"
#include "servers/Crypto.h"

namespace servers {

namespace {

constexpr const char* kFormat = "bingo-player-store";
// loadJson takes exactly this version, so raising it makes existing snapshots fail to load unless
// loadJson also learns to read them.
constexpr int64_t kFormatVersion = 1;
// No 0/O or 1/I: the code is read off one screen and typed into another.
constexpr char kCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// modify returns false both for an unknown id and for a failed write; a caller that reads this
// counter before and after can tell them apart. Being per thread, it is not moved by other
// threads' failures.
thread_local uint64_t failedChanges = 0;

// The snapshot holds pass codes: it is created owner-only before the first write (the crash-safe
// write keeps an existing file's permissions).
bool writeOwnerOnly(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    return foundation::AtomicFile::write(path, text);
}

void clean(std::string& text) { text = validUtf8(text); }

void clean(std::vector<std::string>& texts) {
    for (auto& text : texts) clean(text);
}

void clean(std::set<std::string>& texts) {
    std::set<std::string> out;
    for (const auto& text : texts) out.insert(validUtf8(text));
    texts.swap(out);
}

// Keys that become equal after cleaning collapse into one entry, and the last in the old key order
// keeps its value.
template <typename Value>
void cleanKeys(std::map<std::string, Value>& map) {
    std::map<std::string, Value> out;
    for (auto& entry : map) out[validUtf8(entry.first)] = entry.second;
    map.swap(out);
}

void clean(std::vector<FriendEntry>& entries) {
    for (auto& entry : entries) {
        clean(entry.name);
        clean(entry.facebookId);
    }
}

}  // namespace

// Runs on each create, modify and snapshot load, because jansson refuses strings that are not
// UTF-8. New text members of Player have to be added here by hand.
void PlayerStore::cleanTexts(Player& p) {
    Account& a = p.account;
    for (std::string* text : {&a.passCode, &a.displayName, &a.facebookId, &a.platformPlayerId, &a.advertisingId,
                              &a.timezone, &a.deviceIdentifier, &a.appsflyerId, &a.mediaSource, &a.campaign, &a.pushId,
                              &a.pushToken, &p.boostPromoPack, &p.adSettings})
        clean(*text);
    clean(a.emails);
    cleanKeys(a.clicks);
    cleanKeys(p.consents);
    clean(p.claimedOnce);
    clean(p.consumedOrderIds);
    if (p.dailyChallenge) cleanKeys(p.dailyChallenge->rewards);
    clean(p.invited);
    clean(p.giftSent);
    clean(p.giftRequestSent);
    for (auto& test : p.abTests) clean(test.cdValue);
}

uint64_t PlayerStore::failedChangesOnThisThread() { return failedChanges; }

bool GameData::operator==(const GameData& o) const {
    return level == o.level && xp == o.xp && coin == o.coin && diamond == o.diamond && ruby == o.ruby &&
           scissors == o.scissors && trophy == o.trophy && eventTrophy == o.eventTrophy && spinLeft == o.spinLeft &&
           nextSpinTime == o.nextSpinTime && inviteCount == o.inviteCount && referralCount == o.referralCount &&
           inviteReward == o.inviteReward && referralReward == o.referralReward && fbLike == o.fbLike &&
           tesmirPromo == o.tesmirPromo && androidMigrate == o.androidMigrate && boost == o.boost;
}

bool PlayerStore::open(const std::string& snapshotPath, std::string* error) {
    // A missing file is accepted as a first start; one that exists but cannot be opened or read is
    // an error, so the write below does not replace it.
    std::ifstream in(snapshotPath, std::ios::binary);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        if (in.bad()) {
            if (error) *error = "cannot read " + snapshotPath;
            return false;
        }
        std::string why;
        // An empty file is a store that never got its first write.
        if (!text.str().empty() && !loadJson(text.str(), &why)) {
            if (error) *error = snapshotPath + ": " + why;
            return false;
        }
    } else if (::access(snapshotPath.c_str(), F_OK) == 0) {
        if (error) *error = "cannot open " + snapshotPath;
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = snapshotPath;
    undo_.clear();
    // Writing at once shows at startup whether the path is writable. On failure the path is
    // cleared again, which puts commitLocked back in memory-only mode.
    if (!writeSnapshot(toJsonLocked())) {
        if (error) *error = saveError_;
        path_.clear();
        return false;
    }
    return true;
}

// init runs under mutex_, so it must not call the store, and its changes to the id and pass code
// are overwritten. A failed write gives a default Player; the id is not handed out again, since
// rollback leaves nextId_ alone.
Player PlayerStore::create(const std::function<void(Player&)>& init) {
    int64_t now = engine::Clock::get()->wallSeconds();
    std::unique_lock<std::mutex> lock(mutex_);
    Player player;
    player.account.id = nextId_++;
    player.account.passCode = randomHex(16);
    player.account.dateCreated = now;
    const Account fresh = player.account;
    if (init) init(player);
    player.account.id = fresh.id;
    player.account.passCode = fresh.passCode;
    cleanTexts(player);
    players_[fresh.id] = player;
    undo_.push_back(Undo{fresh.id, std::nullopt, false, {}});
    if (!commitLocked(lock)) return Player();
    return player;
}

std::optional<Player> PlayerStore::find(uint64_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = players_.find(id);
    if (it == players_.end()) return std::nullopt;
    return it->second;
}

// An empty id is refused up front, as it would match every account that has none.
std::optional<Player> PlayerStore::findByFacebookId(const std::string& facebookId) const {
    if (facebookId.empty()) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    const Player* found = nullptr;
    for (const auto& entry : players_) {
        // The oldest account wins when several ever claimed the same id.
        if (entry.second.account.facebookId == facebookId && (!found || entry.first < found->account.id)) {
            found = &entry.second;
        }
    }
    if (!found) return std::nullopt;
    return *found;
}

bool PlayerStore::exists(uint64_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return players_.count(id) > 0;
}

// The comparison takes constant time so that its duration does not tell how much of the code
// matched; an unknown id gives false.
bool PlayerStore::checkPassCode(uint64_t id, const std::string& passCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = players_.find(id);
    return it != players_.end() && constantTimeEquals(it->second.account.passCode, passCode);
}

// change edits the stored player itself under mutex_, so it must not call the store. The undo copy
// is taken first, and the id and pass code are put back afterwards because the map key must stay
// equal to the id.
bool PlayerStore::modify(uint64_t id, const std::function<void(Player&)>& change) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = players_.find(id);
    if (it == players_.end()) return false;
    undo_.push_back(Undo{id, it->second, false, {}});
    std::string pass = it->second.account.passCode;
    change(it->second);
    it->second.account.id = id;
    it->second.account.passCode = pass;
    cleanTexts(it->second);
    return commitLocked(lock);
}

// Requests live in a set outside the snapshot: repeated ones count once until taken, and a restart
// drops them.
void PlayerStore::requestGameDataReload(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (players_.count(id)) reloads_.insert(id);
}

bool PlayerStore::takeGameDataReload(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return reloads_.erase(id) > 0;
}

std::vector<uint64_t> PlayerStore::ids() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint64_t> out;
    for (const auto& entry : players_) out.push_back(entry.first);
    std::sort(out.begin(), out.end());
    return out;
}

size_t PlayerStore::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return players_.size();
}

std::string PlayerStore::issueTransferCode(uint64_t id, int64_t expiresAt) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!players_.count(id)) return std::string();
    // Saves the whole table before the first erase, so one entry undoes both the removal of the
    // player's earlier codes and the new code.
    undo_.push_back(Undo{0, std::nullopt, true, codes_});
    for (auto it = codes_.begin(); it != codes_.end();) {
        it = it->second.id == id ? codes_.erase(it) : std::next(it);
    }
    std::string code;
    do {
        code.clear();
        // The alphabet has 32 characters and 256 is a multiple of 32, so the remainder favours
        // none; byte 37 gives index 5, F.
        for (uint8_t byte : randomBytes(8)) code += kCodeAlphabet[byte % (sizeof(kCodeAlphabet) - 1)];
    } while (codes_.count(code));
    codes_[code] = Code{id, expiresAt};
    if (!commitLocked(lock)) return std::string();
    return code;
}

std::optional<uint64_t> PlayerStore::redeemTransferCode(const std::string& code, int64_t now) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = codes_.find(upper(code));
    if (it == codes_.end()) return std::nullopt;
    undo_.push_back(Undo{0, std::nullopt, true, codes_});
    // Copied because the entry is erased next and commitLocked gives up the lock while writing.
    Code found = it->second;
    // The code is spent before its expiry is looked at, so an expired one is removed too; one
    // expiring at 1000 is already refused at now = 1000. A failed write puts the code back.
    codes_.erase(it);
    if (!commitLocked(lock)) return std::nullopt;
    if (found.expiresAt <= now || !players_.count(found.id)) return std::nullopt;
    return found.id;
}

std::string PlayerStore::toJson() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return toJsonLocked();
}

// Needs mutex_ held. Players and codes are sorted because unordered maps have no fixed order;
// equal contents then give equal text.
std::string PlayerStore::toJsonLocked() const {
    JsonPtr root(json_object());
    setString(root.get(), "format", kFormat);
    setInt(root.get(), "version", kFormatVersion);
    setInt(root.get(), "nextId", static_cast<int64_t>(nextId_));
    std::vector<uint64_t> order;
    for (const auto& entry : players_) order.push_back(entry.first);
    std::sort(order.begin(), order.end());
    JsonPtr list(json_array());
    for (uint64_t id : order) json_array_append_new(list.get(), playerToJson(players_.at(id)).release());
    setValue(root.get(), "players", std::move(list));
    std::vector<std::string> codeOrder;
    for (const auto& entry : codes_) codeOrder.push_back(entry.first);
    std::sort(codeOrder.begin(), codeOrder.end());
    JsonPtr codes(json_array());
    for (const std::string& code : codeOrder) {
        JsonPtr c(json_object());
        setString(c.get(), "code", code);
        setInt(c.get(), "id", static_cast<int64_t>(codes_.at(code).id));
        setInt(c.get(), "expires", codes_.at(code).expiresAt);
        json_array_append_new(codes.get(), c.release());
    }
    setValue(root.get(), "codes", std::move(codes));
    return dumpJson(root.get());
}

// Builds new maps on the side and moves them in only after the whole text has passed, so a failed
// load leaves the store as it was. Locks mutex_ itself, so callers must not hold it.
bool PlayerStore::loadJson(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::string why;
    JsonPtr root = parseJson(text, &why);
    if (!root) return fail("not JSON: " + why);
    if (jsonString(root.get(), "format") != kFormat) return fail("not a player store snapshot");
    if (jsonInt(root.get(), "version") != kFormatVersion) return fail("unknown snapshot version");
    json_t* list = jsonArray(root.get(), "players");
    if (!list) return fail("no player list");

    std::unordered_map<uint64_t, Player> players;
    uint64_t highest = 0;
    size_t i;
    json_t* element;
    json_array_foreach(list, i, element) {
        Player player;
        if (!playerFromJson(element, player, &why)) return fail(why);
        cleanTexts(player);  // a snapshot of an older version may hold what is not kept now
        uint64_t id = player.account.id;
        if (!players.emplace(id, std::move(player)).second) {
            return fail("player " + std::to_string(id) + " appears twice");
        }
        highest = std::max(highest, id);
    }
    std::unordered_map<std::string, Code> codes;
    json_array_foreach(jsonArray(root.get(), "codes"), i, element) {
        std::string code = jsonString(element, "code");
        int64_t id = jsonInt(element, "id");
        if (!code.empty() && id > 0) {
            codes[code] = Code{static_cast<uint64_t>(id), jsonInt(element, "expires")};
        }
    }
    int64_t nextId = jsonInt(root.get(), "nextId", static_cast<int64_t>(kFirstId));

    std::lock_guard<std::mutex> lock(mutex_);
    players_ = std::move(players);
    codes_ = std::move(codes);
    // New ids must lie above every loaded one: a stored 50 with a highest id of 120 gives at least
    // 121. The clamp to 1 comes before the cast, which would turn a negative number into a huge
    // one.
    nextId_ = std::max<uint64_t>({static_cast<uint64_t>(std::max<int64_t>(nextId, 1)), highest + 1, kFirstId});
    return true;
}

std::string PlayerStore::lastSaveError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return saveError_;
}

bool PlayerStore::writeSnapshot(const std::string& text) {
    if (writeOwnerOnly(path_, text)) {
        saveError_.clear();
        return true;
    }
    saveError_ = "cannot write " + path_;
    return false;
}

// Newest first, so that the oldest saved state wins: coins going 10, 20, 30 leave 10 and 20 in
// undo_, and restoring 20, then 10, ends at 10.
void PlayerStore::rollbackLocked() {
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
        if (it->codes) {
            codes_ = std::move(it->codesBefore);
        } else if (it->before) {
            players_[it->id] = std::move(*it->before);
        } else {
            players_.erase(it->id);
        }
    }
    undo_.clear();
}

// Needs mutex_ held and the undo entry already pushed. The lock is given up during waits and the
// write, so iterators from before the call may be stale after it. If A is writing when B and C
// make changes, both join the next batch, and whichever gets the lock first writes for the two.
bool PlayerStore::commitLocked(std::unique_lock<std::mutex>& lock) {
    if (path_.empty()) {
        undo_.clear();
        return true;
    }
    std::shared_ptr<Batch> mine = open_;
    while (!mine->done) {
        if (writing_) {
            written_.wait(lock);
            continue;
        }
        // This caller writes for everyone waiting: every change made so far goes in one write.
        writing_ = true;
        std::shared_ptr<Batch> batch = open_;
        open_ = std::make_shared<Batch>();
        // Entries up to here belong to this snapshot; those pushed during the write come after
        // them and stay for the next batch.
        const size_t carried = undo_.size();
        const std::string text = toJsonLocked();
        const std::string path = path_;
        lock.unlock();
        const bool ok = writeOwnerOnly(path, text);
        lock.lock();
        writing_ = false;
        batch->done = true;
        batch->ok = ok;
        if (ok) {
            saveError_.clear();
            undo_.erase(undo_.begin(), undo_.begin() + static_cast<std::ptrdiff_t>(carried));
        } else {
            // The changes made during the write stand on the failed ones: they go too.
            saveError_ = "cannot write " + path;
            rollbackLocked();
            // The batch that gathered during the write has lost its changes too, so its waiters
            // are released with failure instead of writing a snapshot without them.
            open_->done = true;
            open_->ok = false;
            open_ = std::make_shared<Batch>();
        }
        written_.notify_all();
    }
    if (!mine->ok) ++failedChanges;
    return mine->ok;
}

}  // namespace servers
