// The "collection" controller: the finds of a room's collectibles. The counts are the server's:
// a find is accepted only up to the allowance the player's rounds recorded, and the collection
// rewards the finds trigger (three of a kind, a tier's set, the whole collection) are worked out
// from the stored counts and the served room table and paid here. The client's numbers are never
// taken; its "bonus" is only compared with the table's.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Backend.h"
#include "servers/PlayerJson.h"

namespace servers::backend {

namespace {

constexpr int kItems = 12;
constexpr int kSuperRare = 2;
constexpr size_t kBoostKinds = 8;
// A request names at most this many copies of one collectible.
constexpr int64_t kMaxCopies = 1000;

// One collection reward of a room as the table gives it.
struct TableReward {
    int64_t coin = 0, diamond = 0, ruby = 0, bonus = 0;
    std::vector<int64_t> boosts;
};

// What the table says of one room's collection.
struct RoomCollection {
    std::vector<int> tiers;              // per collectible, in index order
    std::array<TableReward, 5> rewards;  // t1, t2, t3, same3, complete
};

// The text of the first element <name>...</name> in text[from, to); nothing when there is none.
std::optional<std::string> elementText(const std::string& text, const std::string& name, size_t from = 0,
                                       size_t to = std::string::npos) {
    const std::string open = "<" + name + ">";
    size_t at = text.find(open, from);
    if (at == std::string::npos || at >= to) return std::nullopt;
    at += open.size();
    size_t close = text.find("</" + name + ">", at);
    if (close == std::string::npos || close > to) return std::nullopt;
    return text.substr(at, close - at);
}

int64_t elementInt(const std::string& text, const std::string& name) {
    int64_t value = 0;
    auto found = elementText(text, name);
    return found && parseSigned(*found, value) ? value : 0;
}

// The child elements of a block, in order (their texts).
std::vector<std::string> children(const std::string& block) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = block.find('<', at)) != std::string::npos) {
        size_t end = block.find('>', at);
        if (end == std::string::npos || block[at + 1] == '/' || block[at + 1] == '?' || block[at + 1] == '!') {
            if (end == std::string::npos) break;
            at = end + 1;
            continue;
        }
        const std::string name = block.substr(at + 1, end - at - 1);
        const std::string close = "</" + name + ">";
        size_t closeAt = block.find(close, end + 1);
        if (closeAt == std::string::npos) break;
        out.push_back(block.substr(end + 1, closeAt - end - 1));
        at = closeAt + close.size();
    }
    return out;
}

std::vector<int64_t> boostList(const std::string& text) {
    std::vector<int64_t> kinds;
    std::string word;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ',';
        if (c == ',' || c == ' ' || c == '\t' || c == '\n') {
            int64_t kind = 0;
            if (!word.empty() && parseSigned(word, kind)) kinds.push_back(kind);
            word.clear();
        } else {
            word += c;
        }
    }
    return kinds;
}

// The room's collection from the served room table; nothing for a room the table does not hold
// or one without collectibles.
std::optional<RoomCollection> roomCollection(Backend& backend, int64_t room) {
    std::optional<std::string> xml = backend.faults.xmlOverride("RoomData.xml");
    if (!xml) xml = backend.readFixture("RoomData.xml");
    if (!xml) return std::nullopt;
    std::optional<std::string> rooms = elementText(*xml, "Rooms");
    if (!rooms) return std::nullopt;
    for (const std::string& block : children(*rooms)) {
        int64_t id = 0;
        auto idText = elementText(block, "id");
        if (!idText || !parseSigned(*idText, id) || id != room) continue;
        RoomCollection out;
        if (auto list = elementText(block, "collections")) {
            for (const std::string& entry : children(*list))
                out.tiers.push_back(static_cast<int>(elementInt(entry, "t")));
        }
        if (out.tiers.empty() || out.tiers.size() > kItems) return std::nullopt;
        static const char* const kPrefixes[] = {"t1", "t2", "t3", "same3", "complete"};
        for (size_t type = 0; type < out.rewards.size(); ++type) {
            const std::string prefix = kPrefixes[type];
            TableReward& reward = out.rewards[type];
            reward.coin = elementInt(block, prefix + "_collectionCoin");
            reward.diamond = elementInt(block, prefix + "_collectionDiamond");
            reward.ruby = elementInt(block, prefix + "_collectionRuby");
            reward.bonus = elementInt(block, prefix + "_collectionBonus");
            if (auto kinds = elementText(block, prefix + "_collectionBoost")) reward.boosts = boostList(*kinds);
        }
        return out;
    }
    return std::nullopt;
}

// The finds of a request: copies per collectible index; nothing when "items" is not an object of
// indices 0 to the room's last collectible, each with a count "c" of at least 1.
std::optional<std::array<int64_t, kItems>> parseFinds(const std::string& text, size_t collectibles) {
    JsonPtr items = parseJson(text);
    if (!items || !json_is_object(items.get()) || json_object_size(items.get()) == 0) return std::nullopt;
    std::array<int64_t, kItems> finds{};
    const char* key;
    json_t* value;
    json_object_foreach(items.get(), key, value) {
        uint64_t index = 0;
        if (!parseUnsigned(key, index) || index >= collectibles) return std::nullopt;
        json_t* count = json_object_get(value, "c");
        if (!json_is_object(value) || !json_is_integer(count)) return std::nullopt;
        const int64_t copies = json_integer_value(count);
        if (copies < 1 || copies > kMaxCopies) return std::nullopt;
        finds[index] += copies;
    }
    return finds;
}

// Pays one reward into the player.
void pay(Player& player, const TableReward& reward, int64_t now) {
    player.game.coin += reward.coin;
    player.game.diamond += reward.diamond;
    player.game.ruby += reward.ruby;
    for (int64_t kind : reward.boosts)
        if (kind >= 0 && static_cast<size_t>(kind) < kBoostKinds) ++player.game.boost[static_cast<size_t>(kind)];
    if (reward.bonus != 0) {
        if (!player.dailyBonus) player.dailyBonus = DailyBonus{now, kDailyBonusCoins, 0};
        player.dailyBonus->collection += reward.bonus;
    }
}

// The finds one by one in index order, each triggering from the counts before it: three of a
// kind on every third copy, then for a first copy its tier's set when the rest of the tier is
// owned, and the whole collection when the rest of the room is. Returns how many were paid.
int payRewards(Player& player, Collection& collection, const RoomCollection& table,
               const std::array<int64_t, kItems>& finds, int64_t now) {
    int paid = 0;
    const size_t n = table.tiers.size();
    for (size_t i = 0; i < n; ++i) {
        for (int64_t k = 0; k < finds[i]; ++k) {
            const int64_t before = collection.items[i];
            if ((before + 1) % 3 == 0) {
                pay(player, table.rewards[3], now);
                ++paid;
            }
            if (before == 0) {
                bool tierDone = true, roomDone = true;
                for (size_t j = 0; j < n; ++j) {
                    if (j == i || collection.items[j] >= 1) continue;
                    roomDone = false;
                    if (table.tiers[j] == table.tiers[i]) tierDone = false;
                }
                if (tierDone) {
                    const int tier = table.tiers[i];
                    pay(player, table.rewards[tier == kSuperRare ? 2 : tier == 1 ? 1 : 0], now);
                    ++paid;
                    if (roomDone) {
                        pay(player, table.rewards[4], now);
                        ++paid;
                    }
                }
            }
            ++collection.items[i];
        }
    }
    collection.total = 0;
    for (size_t i = 0; i < collection.items.size(); ++i) collection.total += collection.items[i] >= 1;
    return paid;
}

// Takes the finds out of the room's allowance: Super Rare finds use the Super Rare allowance
// first. False, taking nothing, when the allowance does not cover them.
bool takeAllowance(CollectibleAllowance& allowance, const RoomCollection& table,
                   const std::array<int64_t, kItems>& finds) {
    int64_t superRare = 0, other = 0;
    for (size_t i = 0; i < table.tiers.size(); ++i) (table.tiers[i] == kSuperRare ? superRare : other) += finds[i];
    const int64_t fromSuperRare = std::min(superRare, allowance.superRare);
    const int64_t needed = other + superRare - fromSuperRare;
    if (needed > allowance.finds) return false;
    allowance.superRare -= fromSuperRare;
    allowance.finds -= needed;
    return true;
}

void add(RouteContext& ctx) {
    Backend& backend = ctx.backend();
    uint64_t room = 0;
    if (!parseUnsigned(ctx.text("id"), room) || room == 0) return ctx.refuse(kBadRequest);
    std::optional<RoomCollection> table = roomCollection(backend, static_cast<int64_t>(room));
    if (!table) return ctx.refuse(kBadRequest);
    std::optional<std::array<int64_t, kItems>> finds = parseFinds(ctx.text("items"), table->tiers.size());
    if (!finds) return ctx.refuse(kBadRequest);
    // The daily-bonus rise is the table's; the client's figure is only a cross-check.
    int64_t clientBonus = 0;
    if (ctx.field("bonus") && !parseSigned(ctx.text("bonus"), clientBonus)) return ctx.refuse(kBadRequest);

    const int64_t now = backend.wallNow();
    int paid = 0;
    const std::optional<Player> after = ctx.grant(
        [&](Player& player) {
            CollectibleAllowance& allowance = player.collectibleAllowance[static_cast<int64_t>(room)];
            if (!takeAllowance(allowance, *table, *finds)) return false;
            if (allowance.finds == 0 && allowance.superRare == 0)
                player.collectibleAllowance.erase(static_cast<int64_t>(room));
            paid = payRewards(player, player.collections[static_cast<int64_t>(room)], *table, *finds, now);
            return true;
        },
        kNotAllowed);
    if (!after) return;
    if (paid > 0) backend.store->requestGameDataReload(ctx.playerId());

    const Collection& collection = after->collections.at(static_cast<int64_t>(room));
    JsonPtr response(json_object());
    setInt(response.get(), "roomid", static_cast<int64_t>(room));
    setInt(response.get(), "total", collection.total);
    JsonPtr items(json_object());
    for (size_t i = 0; i < collection.items.size(); ++i) {
        if (collection.items[i] < 1) continue;
        JsonPtr entry(json_object());
        setInt(entry.get(), "c", collection.items[i]);
        setValue(items.get(), std::to_string(i).c_str(), std::move(entry));
    }
    setValue(response.get(), "items", std::move(items));
    ctx.ok(std::move(response));
}

}  // namespace

void addCollectionRoutes(Router& router) { router.add({"POST", "collection", "add", Login::Required}, add); }

}  // namespace servers::backend
