// The "social" controller: gifts among Facebook friends. The gift inbox and the friends who play
// are the fixture "social/gifts.json"; what a gift grants is what the server recorded for its
// request id there, never the client's "rewards" or "quantity". Each gift is claimed, and each
// request accepted, once per player.
#include <functional>
#include <string>

#include "Backend.h"
#include "servers/PlayerJson.h"

namespace servers::backend {

namespace {

constexpr int64_t kLastGiftKind = 5;

JsonPtr giftFixture(Backend& backend) {
    auto text = backend.readFixture("social/gifts.json");
    JsonPtr root = text ? parseJson(*text) : nullptr;
    return root && json_is_object(root.get()) ? std::move(root) : JsonPtr(json_object());
}

// The inbox entry of a request id, or null (borrowed from root).
json_t* inboxEntry(const JsonPtr& root, const std::string& requestId) {
    json_t* inbox = jsonArray(root.get(), "giftinbox");
    size_t i;
    json_t* entry;
    json_array_foreach(inbox, i, entry) {
        if (!requestId.empty() && jsonString(entry, "requestid") == requestId) return entry;
    }
    return nullptr;
}

// The entries the player has not yet claimed or accepted, without the server's own fields.
JsonPtr openEntries(const JsonPtr& root, const Player& player, bool requestsToo) {
    JsonPtr list(json_array());
    size_t i;
    json_t* entry;
    json_array_foreach(jsonArray(root.get(), "giftinbox"), i, entry) {
        if (player.claimedOnce.count("gift/" + jsonString(entry, "requestid"))) continue;
        if (!requestsToo && jsonBool(entry, "isrequest")) continue;
        JsonPtr copy(json_deep_copy(entry));
        json_object_del(copy.get(), "reward");
        json_object_del(copy.get(), "quantity");
        if (!requestsToo) json_object_del(copy.get(), "isrequest");
        json_array_append_new(list.get(), copy.release());
    }
    return list;
}

Handler giftList(const char* key, bool requestsToo) {
    return [key, requestsToo](RouteContext& ctx) {
        JsonPtr root = giftFixture(ctx.backend());
        const Player player = ctx.backend().store->find(ctx.playerId()).value_or(Player{});
        JsonPtr response(json_object());
        setValue(response.get(), key, openEntries(root, player, requestsToo));
        ctx.ok(std::move(response));
    };
}

// "giftsent" and "giftrequestsent": a request id, a known kind and at least one recipient.
void giftSent(RouteContext& ctx) {
    int64_t gift = -1;
    if (ctx.text("requestid").empty() || ctx.text("recipient").empty() || !parseSigned(ctx.text("gift"), gift) ||
        gift < 0 || gift > kLastGiftKind) {
        ctx.refuse(kBadRequest);
        return;
    }
    ctx.ok();
}

// Marks the entry used for the player; true the first time.
bool useOnce(RouteContext& ctx, const std::string& requestId, const std::function<void(Player&)>& grant,
             Player& after) {
    bool first = false;
    ctx.backend().store->modify(ctx.playerId(), [&](Player& player) {
        if (!player.claimedOnce.insert("gift/" + requestId).second) return;
        first = true;
        grant(player);
        after = player;
    });
    return first;
}

void claimGift(RouteContext& ctx) {
    JsonPtr root = giftFixture(ctx.backend());
    json_t* entry = inboxEntry(root, ctx.text("requestid"));
    if (!entry || jsonBool(entry, "isrequest")) {
        ctx.refuse(kBadRequest);
        return;
    }
    const std::string reward = jsonString(entry, "reward", "coin");
    const int64_t quantity = jsonInt(entry, "quantity");
    Player after;
    if (!useOnce(
            ctx, ctx.text("requestid"),
            [&](Player& player) { (reward == "diamond" ? player.game.diamond : player.game.coin) += quantity; },
            after)) {
        ctx.refuse(kAlreadyClaimed);
        return;
    }
    JsonPtr response(json_object());
    setString(response.get(), "reward", reward);
    setInt(response.get(), "quantity", quantity);
    setValue(response.get(), "gamedata", gameDataJson(after.game, ctx.backend().wallNow()));
    ctx.ok(std::move(response));
}

void giftRequestAccept(RouteContext& ctx) {
    JsonPtr root = giftFixture(ctx.backend());
    json_t* entry = inboxEntry(root, ctx.text("requestid"));
    if (!entry || !jsonBool(entry, "isrequest")) {
        ctx.refuse(kBadRequest);
        return;
    }
    Player after;
    if (!useOnce(
            ctx, ctx.text("requestid"), [](Player&) {}, after)) {
        ctx.refuse(kAlreadyClaimed);
        return;
    }
    ctx.ok();
}

void invitedList(RouteContext& ctx) {
    JsonPtr response(json_object());
    setValue(response.get(), "invitedlist", JsonPtr(json_array()));
    ctx.ok(std::move(response));
}

// The fixture's friends who play, keyed by Facebook id.
void facebookFriendInfo(RouteContext& ctx) {
    JsonPtr root = giftFixture(ctx.backend());
    json_t* friends = jsonObject(root.get(), "friends");
    ctx.ok(JsonPtr(friends ? json_deep_copy(friends) : json_object()));
}

}  // namespace

void addSocialRoutes(Router& router) {
    router.add({"POST", "social", "giftsent", Login::Required}, giftSent);
    router.add({"POST", "social", "giftrequestsent", Login::Required}, giftSent);
    router.add({"POST", "social", "claimgift", Login::Required, true}, claimGift);
    router.add({"POST", "social", "giftrequestaccept", Login::Required}, giftRequestAccept);
    router.add({"GET", "social", "giftinbox", Login::Required}, giftList("giftinbox", true));
    router.add({"GET", "social", "giftreceived", Login::Required}, giftList("giftreceived", false));
    router.add({"GET", "social", "invitedlist", Login::Required}, invitedList);
    router.add({"GET", "social", "facebookfriendinfo", Login::Required}, facebookFriendInfo);
}

}  // namespace servers::backend
