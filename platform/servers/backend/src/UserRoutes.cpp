// The "user" controller: facts about the player that the backend records.
#include "Backend.h"

namespace servers::backend {

namespace {

std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (!text.empty() && pos <= text.size()) {
        size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        if (end > pos) parts.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

// A route that stores what change takes from the request and answers an empty envelope.
Handler storing(std::function<void(const RouteContext&, Player&)> change) {
    return [change](RouteContext& ctx) {
        ctx.backend().store->modify(ctx.playerId(), [&](Player& player) { change(ctx, player); });
        ctx.ok();
    };
}

void acceptConsent(RouteContext& ctx) {
    const std::string acceptance = ctx.text("acceptance");
    const std::string type = ctx.text("consenttype");
    int64_t version = 0;
    const std::string* versionText = ctx.field("version");
    bool known = type == "GDPR_Ad" || type == "CCPA_Ad" || type == "terms_privacy";
    if (!known || (acceptance != "0" && acceptance != "1") ||
        (versionText && !parseSigned(*versionText, version))) {
        ctx.refuse(kBadRequest);
        return;
    }
    ctx.backend().store->modify(ctx.playerId(), [&](Player& player) {
        player.consents[type] = Consent{acceptance == "1", version};
    });
    ctx.ok();
}

Handler countClick(const std::string& action) {
    return storing([action](const RouteContext&, Player& player) {
        ++player.account.clicks[action];
    });
}

}  // namespace

void addUserRoutes(Router& router) {
    auto post = [&router](const char* action, Handler handler) {
        router.add({"POST", "user", action, Login::Required, false, "userid"}, std::move(handler));
    };
    post("updateadvertisingid", storing([](const RouteContext& ctx, Player& player) {
             player.account.advertisingId = ctx.text("advertiseid");
         }));
    post("uploadinfo", storing([](const RouteContext& ctx, Player& player) {
             player.account.emails = splitCommas(ctx.text("emails"));
         }));
    post("updatedeviceidentifier", storing([](const RouteContext& ctx, Player& player) {
             player.account.deviceIdentifier = ctx.text("identifier");
         }));
    post("acceptconsent", acceptConsent);
    post("updateappsflyer", storing([](const RouteContext& ctx, Player& player) {
             Account& account = player.account;
             if (const std::string* id = ctx.field("appsflyerid")) account.appsflyerId = *id;
             if (const std::string* source = ctx.field("media_source")) account.mediaSource = *source;
             if (const std::string* campaign = ctx.field("campaign")) account.campaign = *campaign;
         }));
    for (const char* click : {"updatetesmiriconclick", "updatetesmirdownloadclick",
                              "updateandroidmigratedownloadclick"}) {
        post(click, countClick(click));
    }
}

}  // namespace servers::backend
