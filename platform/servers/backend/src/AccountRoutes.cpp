// The "account" controller: account creation, logins, transfer by code, platform and Facebook
// links.
#include "Backend.h"
#include "Replies.h"
#include "servers/Crypto.h"

namespace servers::backend {

namespace {

// The account keys and the sync keys go into one flat object. create() and completeLogin() both
// answer with it, so a new account and a returning one get the same keys.
JsonPtr loginReply(const Player& player, int64_t now) {
    JsonPtr response(json_object());
    addAccountKeys(response.get(), player.account);
    addSyncKeys(response.get(), player, now);
    return response;
}

// Records what a login says about the device and answers it with a new login cookie. A device
// number of 0 is a device the account was never on: it gets the account's next number.
void completeLogin(RouteContext& ctx, uint64_t id) {
    Backend& backend = ctx.backend();
    int64_t device = 0;
    parseSigned(ctx.text("device"), device);
    const std::string* timezone = ctx.field("timezone");
    backend.store->modify(id, [&](Player& player) {
        Account& account = player.account;
        // A number from 1 to INT32_MAX is taken as sent; 0, a negative or a larger one counts the
        // account's own number up. With the account at 2, a sent 2 stays 2 and a sent 0 becomes 3.
        account.device = device > 0 && device <= INT32_MAX ? static_cast<int32_t>(device) : account.device + 1;
        // A missing field keeps the stored time zone, while one sent empty overwrites it.
        if (timezone) account.timezone = *timezone;
    });
    // Read again after modify() so that the reply carries the device number just given. An id the
    // store does not hold is refused here, before a login cookie exists for it.
    auto player = backend.store->find(id);
    if (!player) {
        ctx.refuse(kBadLogin);
        return;
    }
    ctx.startLogin(id);
    ctx.ok(loginReply(*player, backend.wallNow()));
}

// The callback fills in the new player, and the Player that create() returns is what the reply is
// built from. The default name needs the id, so the store must have set it before the callback
// runs: id 57 without a name becomes "Player57".
void create(RouteContext& ctx) {
    Backend& backend = ctx.backend();
    std::string name = ctx.text("playername");
    Player player = backend.store->create([&](Player& p) {
        p.account.displayName = name.empty() ? "Player" + std::to_string(p.account.id) : name;
        // The creating device is number 1, so the next device that logs in with 0 becomes number
        // 2.
        p.account.device = 1;
        p.account.platformPlayerId = ctx.text("playerid");
        p.account.advertisingId = ctx.text("advertiseid");
        p.account.timezone = ctx.text("timezone");
        p.game = backend.config.newPlayer;
        p.abTests = backend.config.newPlayerABTests;
    });
    ctx.startLogin(player.account.id);
    ctx.ok(loginReply(player, backend.wallNow()));
}

void relogin(RouteContext& ctx) {
    uint64_t id = 0;
    // The pass code is checked only once the id has parsed. Both failures give the same status, so
    // the reply does not tell which one it was.
    if (!parseUnsigned(ctx.text("id"), id) || !ctx.backend().store->checkPassCode(id, ctx.text("pass"))) {
        ctx.refuse(kBadLogin);
        return;
    }
    completeLogin(ctx, id);
}

// A login by Facebook access token: the token must be one Facebook issued for the identity that
// the named account is linked to.
void login(RouteContext& ctx) {
    Backend& backend = ctx.backend();
    auto facebook = backend.facebookUserByToken(ctx.text("accesstoken"));
    auto player = facebook ? backend.store->findByFacebookId(facebook->id) : std::nullopt;
    uint64_t id = 0;
    // An unknown token, an identity no account is linked to, an unreadable id and the id of
    // another account all end in the same refusal. Past this point id is the linked account's own.
    if (!player || !parseUnsigned(ctx.text("userid"), id) || id != player->account.id) {
        ctx.refuse(kBadLogin);
        return;
    }
    completeLogin(ctx, id);
}

// The route requires a login, so playerId() is a stored player here. The reply echoes the id that
// was linked.
void linkPlayerId(RouteContext& ctx) {
    std::string platformId = ctx.text("playerid");
    ctx.backend().store->modify(ctx.playerId(), [&](Player& player) { player.account.platformPlayerId = platformId; });
    JsonPtr response(json_object());
    setString(response.get(), "playerid", platformId);
    ctx.ok(std::move(response));
}

void linkAccountByCode(RouteContext& ctx) {
    Backend& backend = ctx.backend();
    int64_t minutes = backend.config.transferCodeMinutes;
    // The store gets the end of validity in wall-clock seconds, the client the length in minutes:
    // 30 minutes are stored as now + 1800 and sent as 30.
    std::string code = backend.store->issueTransferCode(ctx.playerId(), backend.wallNow() + minutes * 60);
    JsonPtr response(json_object());
    setString(response.get(), "code", code);
    setInt(response.get(), "expire", minutes);
    ctx.ok(std::move(response));
}

// This only hands over the other account's id and pass code. The login of the request stays with
// the old player; the client has to log in with the pair through relogin() to change accounts.
void loadAccountByCode(RouteContext& ctx) {
    Backend& backend = ctx.backend();
    auto owner = backend.store->redeemTransferCode(ctx.text("code"), backend.wallNow());
    auto player = owner ? backend.store->find(*owner) : std::nullopt;
    if (!player) {
        ctx.refuse(kBadCode);
        return;
    }
    JsonPtr response(json_object());
    setInt(response.get(), "olduser", static_cast<int64_t>(ctx.playerId()));
    setInt(response.get(), "newuser", static_cast<int64_t>(player->account.id));
    setString(response.get(), "pass", player->account.passCode);
    ctx.ok(std::move(response));
}

void linkAccountByFacebook(RouteContext& ctx) {
    Backend& backend = ctx.backend();
    auto facebook = backend.facebookUserByToken(ctx.text("fb_token"));
    // The token decides who the identity is; the id sent beside it must agree with it.
    if (!facebook || facebook->id != ctx.text("fb_id")) {
        ctx.refuse(kBadLogin);
        return;
    }
    JsonPtr response(json_object());
    auto owner = backend.store->findByFacebookId(facebook->id);
    // An identity that belongs to another account is not moved: nothing is stored, and the reply
    // describes that account with the pass code needed to log in to it. An identity already linked
    // to this same player goes on below and is simply written again.
    if (owner && owner->account.id != ctx.playerId()) {
        JsonPtr account(json_object());
        setInt(account.get(), "id", static_cast<int64_t>(owner->account.id));
        setString(account.get(), "pass", owner->account.passCode);
        setString(account.get(), "displayname", owner->account.displayName);
        setInt(account.get(), "level", owner->game.level);
        setValue(response.get(), "account", std::move(account));
        ctx.ok(std::move(response));
        return;
    }
    backend.store->modify(ctx.playerId(), [&](Player& player) {
        player.account.facebookId = facebook->id;
        // An identity without a name leaves the player's display name as it was.
        if (!facebook->name.empty()) player.account.displayName = facebook->name;
    });
    auto player = backend.store->find(ctx.playerId());
    if (!player) {
        ctx.refuse(kLoginInvalid);
        return;
    }
    setValue(response.get(), "gamedata", gameDataJson(player->game, backend.wallNow()));
    setString(response.get(), "displayname", player->account.displayName);
    setString(response.get(), "fb_id", player->account.facebookId);
    ctx.ok(std::move(response));
}

}  // namespace

// After the login rule come the flag for the shared secret and the form field that must name the
// logged-in player. Backend::route() enforces all three before a handler runs, so the handlers do
// not repeat these checks.
void addAccountRoutes(Router& router) {
    router.add({"POST", "account", "create", Login::None, true}, create);
    router.add({"POST", "account", "relogin", Login::None}, relogin);
    router.add({"POST", "account", "login", Login::None}, login);
    router.add({"POST", "account", "linkplayerid", Login::Required, false, "id"}, linkPlayerId);
    router.add({"POST", "account", "linkaccountbycode", Login::Required, true, "userid"}, linkAccountByCode);
    router.add({"POST", "account", "loadaccountbycode", Login::Required, true}, loadAccountByCode);
    router.add({"POST", "account", "linkaccountbyfacebook", Login::Required, true, "userid"}, linkAccountByFacebook);
}

}  // namespace servers::backend
