// The "resource" controller (room art packs and room music) and the "assets" controller (poster
// and room images).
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
    auto bytes = room ? ctx.backend().readFixture("music/" + std::to_string(*room) + ".ogg") : std::nullopt;
    if (!bytes) {
        ctx.notFound();
        return;
    }
    ctx.file("audio/ogg", std::move(*bytes));
}

// A segment of an image path: letters, digits, ".", "_" and "-", and not "." or "..".
bool isPlainSegment(const std::string& segment) {
    if (segment.empty() || segment == "." || segment == "..") return false;
    for (char c : segment) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

// "/assets/images/a/b/c.png": fixture "images/a/b/c.png". Only plain segments; anything else
// (an escape, an encoded character, an empty segment) is not found.
void image(RouteContext& ctx) {
    std::vector<std::string> segments;
    const Fields& params = ctx.pathParams();
    for (size_t i = 0; i < params.size(); ++i) {
        segments.push_back(params[i].first);
        if (i + 1 < params.size() || !params[i].second.empty()) segments.push_back(params[i].second);
    }
    std::string relative = "images";
    bool plain = !segments.empty();
    for (const std::string& segment : segments) {
        plain = plain && isPlainSegment(segment);
        relative += "/" + segment;
    }
    auto bytes = plain ? ctx.backend().readFixture(relative) : std::nullopt;
    if (!bytes) {
        ctx.notFound();
        return;
    }
    bool jpeg = relative.size() > 4 && relative.compare(relative.size() - 4, 4, ".jpg") == 0;
    ctx.file(jpeg ? "image/jpeg" : "image/png", std::move(*bytes));
}

}  // namespace

void addResourceRoutes(Router& router) {
    router.add({"GET", "resource", "roomassets", Login::None}, roomAssets);
    router.add({"GET", "resource", "bkgmusic", Login::None}, backgroundMusic);
    router.add({"GET", "assets", "images", Login::None}, image);
}

}  // namespace servers::backend
