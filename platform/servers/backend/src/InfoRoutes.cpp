// The "info" controller: the start-up information, the configuration downloads and the push
// switch.
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "Backend.h"
#include "Replies.h"

namespace servers::backend {

namespace {

// Each name serves both as the key of an armed override and as the fixture's file name. download()
// cuts the last four characters to build variant names, so the names must end in ".xml".
constexpr const char* kGameConfigs = "GameConfigs.xml";
constexpr const char* kLevelData = "LevelData.xml";
constexpr const char* kRoomData = "RoomData.xml";

// The served text of a configuration file: an armed override, else the fixture.
std::optional<std::string> configText(Backend& backend, const std::string& file) {
    if (auto text = backend.faults.xmlOverride(file)) return text;
    return backend.readFixture(file);
}

// The "fileVersion" element's number of a data file; 0 when there is none.
double fileVersion(const std::optional<std::string>& text) {
    if (!text) return 0;
    size_t at = 0;
    while ((at = text->find("<fileVersion", at)) != std::string::npos) {
        // Steps over the 12 characters of "<fileVersion". The next one must end the name, so a
        // longer element name such as "<fileVersionX>" is passed over and the search goes on.
        at += 12;
        if (at < text->size() && ((*text)[at] == '>' || std::isspace(static_cast<unsigned char>((*text)[at])))) {
            size_t close = text->find('>', at);
            // An unclosed tag or an empty "<fileVersion/>" has no number to read.
            if (close == std::string::npos || (*text)[close - 1] == '/') return 0;
            // atof stops at the first character that is not part of a number, so
            // "<fileVersion>12.5</fileVersion>" gives 12.5, and text that is no number gives 0.
            return std::atof(text->c_str() + close + 1);
        }
    }
    return 0;
}

// Whole versions go out as JSON integers and others as reals: 12.0 becomes 12, while 12.5 stays
// 12.5. The bound keeps the cast well inside int64_t and in the range where a double holds whole
// numbers exactly.
void setVersion(json_t* response, const char* key, double version) {
    if (std::floor(version) == version && std::fabs(version) < 1e15) {
        setInt(response, key, static_cast<int64_t>(version));
    } else {
        setReal(response, key, version);
    }
}

void mobileStart(RouteContext& ctx) {
    Backend& backend = ctx.backend();
    JsonPtr response(json_object());
    // o only borrows the object that response owns, so every key must be set before response is
    // moved into ctx.ok().
    json_t* o = response.get();
    if (auto prompt = backend.faults.updatePromptOverride()) {
        setBool(o, "update", true);
        setBool(o, "update_req", prompt->required);
        setString(o, "update_url", prompt->url);
        setString(o, "update_msg", prompt->message);
        if (!prompt->appVersion.empty()) setString(o, "appversion", prompt->appVersion);
    }
    std::optional<Player> player;
    // Login is optional on this route and id 0 means nobody is logged in. An id the store does not
    // find is treated alike: the reply then has neither "id" nor the sync keys.
    if (ctx.playerId() != 0) player = backend.store->find(ctx.playerId());
    if (player) setInt(o, "id", static_cast<int64_t>(player->account.id));
    setBool(o, "network_tcp", backend.faults.networkTcpOverride().value_or(backend.config.networkTcp));
    BackendFaults::Versions versions{};
    // A forced set replaces all three versions together and no file is read. Otherwise each comes
    // from the text that a download without test ids serves, so an armed override changes the
    // announced version along with the content.
    if (auto forced = backend.faults.versionOverride()) {
        versions = *forced;
    } else {
        versions.gameConfig = fileVersion(configText(backend, kGameConfigs));
        versions.levelConfig = fileVersion(configText(backend, kLevelData));
        versions.roomConfig = fileVersion(configText(backend, kRoomData));
    }
    setVersion(o, "gameconfigs", versions.gameConfig);
    setVersion(o, "levelconfigs", versions.levelConfig);
    setVersion(o, "roomconfigs", versions.roomConfig);
    const std::string* sync = ctx.queryValue("sync");
    if (player && sync && *sync == "1") addSyncKeys(o, *player, backend.wallNow());
    ctx.ok(std::move(response));
}

// A configuration download; with "/tid/T/gid/G" the test group's variant "<name>_T_G.xml"
// when there is one (an override of the file covers its variants too).
Handler download(const char* file, bool variants) {
    std::string name = file;
    // The handler is kept by the router after this function returns, so it holds its own copies of
    // the name and the flag.
    return [name, variants](RouteContext& ctx) {
        Backend& backend = ctx.backend();
        std::optional<std::string> text = backend.faults.xmlOverride(name);
        const std::string* tid = ctx.pathValue("tid");
        const std::string* gid = ctx.pathValue("gid");
        // With an override armed the ids are not even looked at, so malformed ones still get the
        // file.
        if (!text && variants && (tid || gid)) {
            int64_t test = 0, group = 0;
            // Both ids are needed and both must be numbers; one alone is a 404. Since they are
            // parsed and printed again, only digits and a sign from the path reach the file name.
            if (!tid || !gid || !parseSigned(*tid, test) || !parseSigned(*gid, group)) {
                ctx.notFound();
                return;
            }
            std::string stem = name.substr(0, name.size() - 4);
            // Test 3 and group 1 turn "GameConfigs.xml" into "GameConfigs_3_1.xml". Without such a
            // fixture, text stays empty and the base file is served below.
            text = backend.readFixture(stem + "_" + std::to_string(test) + "_" + std::to_string(group) + ".xml");
        }
        if (!text) text = backend.readFixture(name);
        if (!text) {
            ctx.notFound();
            return;
        }
        ctx.file("application/xml", std::move(*text));
    };
}

void notificationUpdate(RouteContext& ctx) {
    const std::string* enabled = ctx.queryValue("enabled");
    // Only "0" and "1" are accepted; a missing or different value is refused before the store is
    // touched.
    if (!enabled || (*enabled != "0" && *enabled != "1")) {
        ctx.refuse(kBadRequest);
        return;
    }
    bool on = *enabled == "1";
    ctx.backend().store->modify(ctx.playerId(), [on](Player& player) { player.pushEnabled = on; });
    ctx.ok();
}

}  // namespace

// The login levels follow what the handlers need: mobileStart copes with player id 0, the
// downloads never look at the player, and notificationUpdate changes the record of ctx.playerId(),
// so it needs one.
void addInfoRoutes(Router& router) {
    router.add({"GET", "info", "mobilestart", Login::Optional}, mobileStart);
    router.add({"GET", "info", "gameconfig", Login::None}, download(kGameConfigs, true));
    router.add({"GET", "info", "levelconfig", Login::None}, download(kLevelData, false));
    router.add({"GET", "info", "roomconfig", Login::None}, download(kRoomData, true));
    router.add({"POST", "info", "notificationupdate", Login::Required}, notificationUpdate);
}

}  // namespace servers::backend
