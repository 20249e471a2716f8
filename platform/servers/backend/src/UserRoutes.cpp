// The "user" controller: facts about the player that the backend records, and the players'
// profile pictures.
#include <zlib.h>

#include "Backend.h"
#include "foundation/Crc32.h"

namespace servers::backend {

namespace {

// Cuts the text at each comma and drops empty pieces, so "a,,b," gives "a" and "b" and an empty
// text gives an empty list. Spaces around a piece are kept.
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
    // The returned handler holds its own copy of change, because storing has long returned when a
    // request arrives. change runs under the store's lock, whose mutex is not recursive, so it
    // must not call back into the store.
    return [change](RouteContext& ctx) {
        ctx.backend().store->modify(ctx.playerId(), [&](Player& player) { change(ctx, player); });
        ctx.ok();
    };
}

// Checks every field before the store is touched, so a refused request changes nothing. version
// may be left out and then stays 0, but one that is present and does not parse is refused.
void acceptConsent(RouteContext& ctx) {
    const std::string acceptance = ctx.text("acceptance");
    const std::string type = ctx.text("consenttype");
    int64_t version = 0;
    const std::string* versionText = ctx.field("version");
    bool known = type == "GDPR_Ad" || type == "CCPA_Ad" || type == "terms_privacy";
    if (!known || (acceptance != "0" && acceptance != "1") || (versionText && !parseSigned(*versionText, version))) {
        ctx.refuse(kBadRequest);
        return;
    }
    // One entry per consent type: a later answer replaces the earlier one, and "0" is stored as a
    // refusal rather than removing the entry.
    ctx.backend().store->modify(ctx.playerId(), [&](Player& player) {
        player.consents[type] = Consent{acceptance == "1", version};
    });
    ctx.ok();
}

// A missing counter starts at 0 in the map, so the first click stores 1.
Handler countClick(const std::string& action) {
    return storing([action](const RouteContext&, Player& player) { ++player.account.clicks[action]; });
}

// PNG integers have the highest byte first: 50 becomes 00 00 00 32 in hexadecimal.
void appendBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts data alone, while the checksum covers kind and data together; kind must hold
// at least four characters.
void appendChunk(std::string& out, const char* kind, const std::string& data) {
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(kind, 4) + data;
    out += body;
    appendBigEndian(out, foundation::crc32(body.data(), body.size()));
}

// A square PNG of one colour (RGB, 8 bits), the colour taken from the id so that two players'
// pictures differ.
std::string profilePicture(uint64_t id, uint32_t side) {
    // Each row is one filter byte and three bytes per pixel, so side 50 makes 50 × 151 = 7550
    // bytes.
    std::string raw;
    // The casts keep the low eight bits: id 1 gives 143, 137 and 351 - 256 = 95.
    unsigned char colour[3] = {static_cast<unsigned char>(id * 53 + 90), static_cast<unsigned char>(id * 97 + 40),
                               static_cast<unsigned char>(id * 151 + 200)};
    for (uint32_t y = 0; y < side; ++y) {
        raw.push_back('\0');  // filter: none
        for (uint32_t x = 0; x < side; ++x) raw.append(reinterpret_cast<const char*>(colour), 3);
    }
    // compressBound gives the worst-case size for the buffer; compress then sets packedSize to the
    // bytes really written, and the resize below cuts off the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                 static_cast<uLong>(raw.size())) != Z_OK)
        return std::string();
    packed.resize(packedSize);
    std::string header;
    appendBigEndian(header, side);
    appendBigEndian(header, side);
    // The explicit length is needed because the literal contains NUL bytes, at the first of which
    // a plain conversion would stop. With width and height it makes the 13 bytes of IHDR.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

// "/user/facebookprofilepic/fbid/ID": a small picture for any numeric Facebook id.
void facebookProfilePicture(RouteContext& ctx) {
    const std::string* fbid = ctx.pathValue("fbid");
    uint64_t id = 0;
    // A missing id, one that does not parse and a failed compression all end as an empty text,
    // which is answered as not found.
    std::string png = fbid && parseUnsigned(*fbid, id) ? profilePicture(id, 50) : std::string();
    if (png.empty()) {
        ctx.notFound();
        return;
    }
    ctx.file("image/png", std::move(png));
}

}  // namespace

void addUserRoutes(Router& router) {
    router.add({"GET", "user", "facebookprofilepic", Login::None}, facebookProfilePicture);
    auto post = [&router](const char* action, Handler handler) {
        router.add({"POST", "user", action, Login::Required, false, "userid"}, std::move(handler));
    };
    post("updateadvertisingid", storing([](const RouteContext& ctx, Player& player) {
             player.account.advertisingId = ctx.text("advertiseid");
         }));
    post("uploadinfo", storing([](const RouteContext& ctx, Player& player) {
             // Replaces the whole list, so addresses from an earlier upload that are not sent
             // again are gone.
             player.account.emails = splitCommas(ctx.text("emails"));
         }));
    post("updatedeviceidentifier", storing([](const RouteContext& ctx, Player& player) {
             player.account.deviceIdentifier = ctx.text("identifier");
         }));
    post("acceptconsent", acceptConsent);
    post("updateappsflyer", storing([](const RouteContext& ctx, Player& player) {
             Account& account = player.account;
             // Only fields present in the request overwrite the stored values; a call with just
             // "campaign" keeps the other two.
             if (const std::string* id = ctx.field("appsflyerid")) account.appsflyerId = *id;
             if (const std::string* source = ctx.field("media_source")) account.mediaSource = *source;
             if (const std::string* campaign = ctx.field("campaign")) account.campaign = *campaign;
         }));
    // Each name serves both as the route's action and as the key of its counter.
    for (const char* click :
         {"updatetesmiriconclick", "updatetesmirdownloadclick", "updateandroidmigratedownloadclick"}) {
        post(click, countClick(click));
    }
}

}  // namespace servers::backend
