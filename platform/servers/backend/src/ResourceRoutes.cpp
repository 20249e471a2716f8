// The "resource" controller: room art packs and room music.
#include "Backend.h"

namespace servers::backend {

namespace {

// The room id of "/room/<id>", or nothing when it is not a plain number.
std::optional<int64_t> roomOf(const RouteContext& ctx) {
    const std::string* room = ctx.pathValue("room");
    int64_t id = 0;
    if (!room || !parseSigned(*room, id) || id < 0) return std::nullopt;
    return id;
}

// "/roomassets/room/R/w/W/h/H/s/S": the room's pack, whatever the screen size and art folder.
void roomAssets(RouteContext& ctx) {
    auto room = roomOf(ctx);
    std::optional<std::string> bytes;
    if (room) bytes = ctx.backend().faults.zipOverride(*room);
    if (room && !bytes) bytes = ctx.backend().readFixture("rooms/" + std::to_string(*room) + ".zip");
    if (!bytes) {
        ctx.notFound();
        return;
    }
    ctx.file("application/zip", std::move(*bytes));
}

void backgroundMusic(RouteContext& ctx) {
    auto room = roomOf(ctx);
    auto bytes = room ? ctx.backend().readFixture("music/" + std::to_string(*room) + ".ogg")
                      : std::nullopt;
    if (!bytes) {
        ctx.notFound();
        return;
    }
    ctx.file("audio/ogg", std::move(*bytes));
}

}  // namespace

void addResourceRoutes(Router& router) {
    router.add({"GET", "resource", "roomassets", Login::None}, roomAssets);
    router.add({"GET", "resource", "bkgmusic", Login::None}, backgroundMusic);
}

}  // namespace servers::backend
