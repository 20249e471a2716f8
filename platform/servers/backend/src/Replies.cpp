/*
 * Builds the parts of JSON replies that describe a player: the account keys and the larger set of
 * synchronisation keys. Both functions write into an object the caller owns, and nested values are
 * built separately and then moved into it. Optional state becomes a key only when present, so a
 * client must read a missing key as "no value". The caller passes in the current time, which keeps
 * all time-dependent values of one reply consistent.
 */
#include "Replies.h"

#include <ctime>

#include "foundation/Calendar.h"
#include "servers/PlayerJson.h"

namespace servers::backend {

namespace {

// Takes over the value: release() hands its reference to the list, which json_array_append_new
// then owns. A null value is skipped.
void append(json_t* list, JsonPtr value) {
    if (value) json_array_append_new(list, value.release());
}

JsonPtr friendList(const std::vector<FriendEntry>& entries, bool withFacebookId, bool dateAsText) {
    JsonPtr list(json_array());
    for (const auto& entry : entries) {
        JsonPtr item(json_object());
        setString(item.get(), "name", entry.name);
        if (withFacebookId) setString(item.get(), "fb_id", entry.facebookId);
        if (dateAsText) {
            setString(item.get(), "date", formatDate(entry.date));
        } else {
            setInt(item.get(), "date", entry.date);
        }
        append(list.get(), std::move(item));
    }
    return list;
}

}  // namespace

std::string formatDate(int64_t seconds) {
    tm parts{};
    foundation::utcBreakdown(seconds, parts);
    // The format needs 19 characters and a terminator for a four-digit year, so 32 leaves room.
    char text[32];
    strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

void addAccountKeys(json_t* response, const Account& account) {
    setInt(response, "id", static_cast<int64_t>(account.id));
    setString(response, "pass", account.passCode);
    setString(response, "displayname", account.displayName);
    setInt(response, "device", account.device);
    setInt(response, "datecreated", account.dateCreated);
}

void addSyncKeys(json_t* o, const Player& p, int64_t now) {
    if (!p.adSettings.empty()) {
        // The settings are stored as text and parsed here so that they nest as an object. Text
        // that does not parse to an object is left out without failing the reply.
        JsonPtr settings = parseJson(p.adSettings);
        if (json_is_object(settings.get())) setValue(o, "adsettings", std::move(settings));
    }
    if (p.superBonus) setValue(o, "superbonus", superBonusJson(*p.superBonus));
    if (p.dailyChallenge) setValue(o, "dailychallenge", challengeJson(*p.dailyChallenge));
    if (!p.collections.empty()) {
        JsonPtr list(json_array());
        for (const auto& entry : p.collections) {
            JsonPtr c(json_object());
            setInt(c.get(), "roomid", entry.first);
            setInt(c.get(), "total", entry.second.total);
            JsonPtr items(json_object());
            // Items are an object keyed by index, not an array: counts 2 and 0 become {"0": {"c":
            // 2}, "1": {"c": 0}}.
            for (size_t i = 0; i < entry.second.items.size(); ++i) {
                JsonPtr item(json_object());
                setInt(item.get(), "c", entry.second.items[i]);
                setValue(items.get(), std::to_string(i).c_str(), std::move(item));
            }
            setValue(c.get(), "items", std::move(items));
            append(list.get(), std::move(c));
        }
        setValue(o, "collect", std::move(list));
    }
    if (p.dailyBonus) {
        JsonPtr d(json_object());
        setInt(d.get(), "bonus", p.dailyBonus->bonus);
        setInt(d.get(), "collection", p.dailyBonus->collection);
        // nextClaim is a point in time, but the reply carries the time left: 1000 at now 940 gives
        // 60, and from 1000 on it gives 0, never a negative number.
        setInt(d.get(), "interval", p.dailyBonus->nextClaim > now ? p.dailyBonus->nextClaim - now : 0);
        setValue(o, "dailybonus", std::move(d));
    }
    if (p.hasPurchased) setBool(o, "purchase", true);
    // Tests whether the optional is set, not its value, so a stored false is sent too, unlike
    // "purchase" above, which is sent only as true.
    if (p.boostUnlock) setBool(o, "boostunlock", *p.boostUnlock);
    if (p.pushEnabled) setBool(o, "notification", *p.pushEnabled);
    if (!p.account.facebookId.empty()) setString(o, "fb_id", p.account.facebookId);
    if (!p.account.platformPlayerId.empty()) {
        setString(o, "platformplayer_id", p.account.platformPlayerId);
    }
    // The three lists differ in form: invitations carry the date as text, the gift lists as a
    // number, and only gift requests include "fb_id".
    if (!p.invited.empty()) setValue(o, "invited", friendList(p.invited, false, true));
    if (!p.giftSent.empty()) setValue(o, "giftsent", friendList(p.giftSent, false, false));
    if (!p.giftRequestSent.empty()) {
        setValue(o, "giftrequestsent", friendList(p.giftRequestSent, true, false));
    }
    if (!p.boostPromoPack.empty()) {
        JsonPtr promo(json_object());
        setString(promo.get(), "boostpack", p.boostPromoPack);
        setValue(o, "boostpromo", std::move(promo));
    }
    if (p.tesmirCrossPromo) setBool(o, "tesmircrosspromo", *p.tesmirCrossPromo);
    setValue(o, "gamedata", gameDataJson(p.game, now));
    if (!p.abTests.empty()) setValue(o, "abtests", abTestsJson(p.abTests));
}

}  // namespace servers::backend
