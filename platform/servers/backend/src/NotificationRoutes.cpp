// The "notification" controller: the player's push ids.
#include "Backend.h"

namespace servers::backend {

namespace {

// "push_id" and "token" (both needed; "newformat" says the token is the push service's own).
void updateToken(RouteContext& ctx) {
    const std::string* pushId = ctx.field("push_id");
    const std::string* token = ctx.field("token");
    if (!pushId || !token || pushId->empty() || token->empty()) {
        ctx.refuse(kBadRequest);
        return;
    }
    ctx.backend().store->modify(ctx.playerId(), [&](Player& player) {
        player.account.pushId = *pushId;
        player.account.pushToken = *token;
    });
    ctx.ok();
}

}  // namespace

void addNotificationRoutes(Router& router) {
    router.add({"POST", "notification", "updatetoken", Login::Required}, updateToken);
}

}  // namespace servers::backend
