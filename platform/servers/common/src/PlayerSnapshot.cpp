/*
 * Saves a whole player as one JSON object and restores it. Writing and reading are mirror images
 * that share key names, so a field added to one needs the same key in the other. Shared parts such
 * as game data and challenges go through the PlayerJson functions, and the helpers here cover
 * lists, sets and optional values. Optional parts are written only when set, and a missing key
 * reads back as unset. Restoring checks the account, id and pass code before it touches the
 * target, then fills a fresh player.
 */
#include "PlayerSnapshot.h"

#include "servers/PlayerJson.h"

namespace servers {

namespace {

JsonPtr object() { return JsonPtr(json_object()); }
JsonPtr array() { return JsonPtr(json_array()); }

void append(json_t* list, JsonPtr value) {
    if (value) json_array_append_new(list, value.release());
}

JsonPtr stringList(const std::vector<std::string>& texts) {
    JsonPtr list = array();
    // json_string takes a C string and refuses invalid UTF-8. Cleaning first removes both bad
    // bytes and NULs, so no entry is cut short or dropped.
    for (const auto& text : texts) append(list.get(), JsonPtr(json_string(validUtf8(text).c_str())));
    return list;
}

// A std::set is walked in sorted order, so equal sets produce the same JSON.
JsonPtr stringSet(const std::set<std::string>& texts) {
    return stringList(std::vector<std::string>(texts.begin(), texts.end()));
}

JsonPtr friends(const std::vector<FriendEntry>& entries) {
    JsonPtr list = array();
    for (const auto& entry : entries) {
        JsonPtr item = object();
        setString(item.get(), "name", entry.name);
        setString(item.get(), "fb_id", entry.facebookId);
        setInt(item.get(), "date", entry.date);
        append(list.get(), std::move(item));
    }
    return list;
}

// An unset value writes no key at all, which keeps "not answered" distinct from false.
// readOptionalBool is the counterpart.
void setOptionalBool(json_t* obj, const char* key, const std::optional<bool>& value) {
    if (value) setBool(obj, key, *value);
}

// The game data as "gamedata" has it, with the next free spin as a wall time in place of the
// seconds from now.
JsonPtr gameJson(const GameData& game) {
    // The 0 passed as the current time does not matter, since the interval computed from it is
    // deleted on the next line.
    JsonPtr out = gameDataJson(game, 0);
    json_object_del(out.get(), "spin_interval");
    // A wall time stays right however long the snapshot lies unused: a spin due at 5000 is due
    // when loaded at 6000, whereas a saved interval would start the wait again.
    setInt(out.get(), "next_spin", game.nextSpinTime);
    return out;
}

void readGame(const json_t* object, GameData& game) {
    readGameData(object, game);
    // Set on every call, so a missing key gives the fallback here, unlike the fields of
    // readGameData, which keep their value.
    game.nextSpinTime = jsonInt(object, "next_spin");
}

std::vector<std::string> readStrings(const json_t* list) {
    std::vector<std::string> out;
    size_t i;
    json_t* item;
    json_array_foreach(list, i, item) {
        // Elements that are not strings are skipped. Reading as a C string loses nothing from
        // lists written by stringList, which contain no NULs.
        if (json_is_string(item)) out.emplace_back(json_string_value(item));
    }
    return out;
}

std::vector<FriendEntry> readFriends(const json_t* list) {
    std::vector<FriendEntry> out;
    size_t i;
    json_t* item;
    json_array_foreach(list, i, item) {
        if (!json_is_object(item)) continue;
        // Filled by position, so the order must follow the members of FriendEntry.
        out.push_back(FriendEntry{jsonString(item, "name"), jsonString(item, "fb_id"), jsonInt(item, "date")});
    }
    return out;
}

std::optional<bool> readOptionalBool(const json_t* o, const char* key) {
    json_t* member = json_object_get(o, key);
    // A missing key and a value of another type both count as unset. A null object does too, as
    // json_object_get then returns null.
    if (!json_is_boolean(member)) return std::nullopt;
    return json_is_true(member);
}

}  // namespace

// Builds each section as its own object and moves it into the result when it is complete. The raw
// pointers o and a are borrowed shortcuts for the setters and own nothing.
JsonPtr playerToJson(const Player& p) {
    JsonPtr out = object();
    json_t* o = out.get();

    JsonPtr account = object();
    json_t* a = account.get();
    const Account& acc = p.account;
    // JSON integers are signed here, and playerFromJson refuses ids of zero or less, so an id must
    // fit in the positive int64 range to be restored.
    setInt(a, "id", static_cast<int64_t>(acc.id));
    setString(a, "pass", acc.passCode);
    setString(a, "displayname", acc.displayName);
    setInt(a, "device", acc.device);
    setInt(a, "datecreated", acc.dateCreated);
    setString(a, "fb_id", acc.facebookId);
    setString(a, "platformplayer_id", acc.platformPlayerId);
    setString(a, "advertiseid", acc.advertisingId);
    setString(a, "timezone", acc.timezone);
    setString(a, "identifier", acc.deviceIdentifier);
    setValue(a, "emails", stringList(acc.emails));
    setString(a, "appsflyerid", acc.appsflyerId);
    setString(a, "push_id", acc.pushId);
    setString(a, "push_token", acc.pushToken);
    setString(a, "media_source", acc.mediaSource);
    setString(a, "campaign", acc.campaign);
    JsonPtr clicks = object();
    for (const auto& click : acc.clicks) setInt(clicks.get(), click.first.c_str(), click.second);
    setValue(a, "clicks", std::move(clicks));
    // From here the result owns the account object, and the account pointer is empty.
    setValue(o, "account", std::move(account));

    setValue(o, "game", gameJson(p.game));

    JsonPtr consents = object();
    for (const auto& consent : p.consents) {
        JsonPtr c = object();
        setBool(c.get(), "accepted", consent.second.accepted);
        setInt(c.get(), "version", consent.second.version);
        // The key is cleaned because Jansson refuses keys that are not valid UTF-8, which would
        // lose the whole consent.
        setValue(consents.get(), validUtf8(consent.first).c_str(), std::move(c));
    }
    setValue(o, "consents", std::move(consents));
    setOptionalBool(o, "notification", p.pushEnabled);
    setOptionalBool(o, "boostunlock", p.boostUnlock);
    setOptionalBool(o, "tesmircrosspromo", p.tesmirCrossPromo);
    setBool(o, "purchase", p.hasPurchased);
    setString(o, "boostpack", p.boostPromoPack);
    setString(o, "adsettings", p.adSettings);
    // With no bonus the key is left out, and its absence is what tells the reader to leave
    // dailyBonus unset.
    if (p.dailyBonus) {
        JsonPtr d = object();
        setInt(d.get(), "next_claim", p.dailyBonus->nextClaim);
        setInt(d.get(), "bonus", p.dailyBonus->bonus);
        setInt(d.get(), "collection", p.dailyBonus->collection);
        setValue(o, "dailybonus", std::move(d));
    }
    setValue(o, "claimed", stringSet(p.claimedOnce));
    if (p.superBonus) setValue(o, "superbonus", superBonusJson(*p.superBonus));
    if (p.dailyChallenge) setValue(o, "dailychallenge", challengeJson(*p.dailyChallenge));
    // JSON object keys must be strings, so this map becomes an array whose elements carry the room
    // id as an integer. The allowances below are written the same way.
    JsonPtr collections = array();
    for (const auto& entry : p.collections) {
        JsonPtr c = object();
        setInt(c.get(), "roomid", entry.first);
        setInt(c.get(), "total", entry.second.total);
        JsonPtr items = array();
        // Items are known by their position alone, so zeros are written too and the order must be
        // kept.
        for (int64_t n : entry.second.items) append(items.get(), JsonPtr(json_integer(n)));
        setValue(c.get(), "items", std::move(items));
        append(collections.get(), std::move(c));
    }
    setValue(o, "collect", std::move(collections));
    JsonPtr allowances = array();
    for (const auto& entry : p.collectibleAllowance) {
        JsonPtr allowance = object();
        setInt(allowance.get(), "roomid", entry.first);
        setInt(allowance.get(), "finds", entry.second.finds);
        setInt(allowance.get(), "superrare", entry.second.superRare);
        append(allowances.get(), std::move(allowance));
    }
    setValue(o, "collectallowance", std::move(allowances));
    setValue(o, "invited", friends(p.invited));
    setValue(o, "giftsent", friends(p.giftSent));
    setValue(o, "giftrequestsent", friends(p.giftRequestSent));
    setValue(o, "abtests", abTestsJson(p.abTests));
    setValue(o, "orders", stringSet(p.consumedOrderIds));
    return out;
}

// On false, p is unchanged and the reason is in error, if that pointer was given. On true, p has
// been replaced completely.
bool playerFromJson(const json_t* element, Player& p, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!json_is_object(element)) return fail("a player is not an object");
    const json_t* a = jsonObject(element, "account");
    if (!a) return fail("a player has no account");
    // The fallback of 0 lets one test catch a missing id, one that is not an integer and one out
    // of range.
    int64_t id = jsonInt(a, "id", 0);
    if (id <= 0) return fail("a player has no valid id");
    json_t* pass = json_object_get(a, "pass");
    // An empty pass code is refused just like a missing one. The id has been checked by now, so
    // the message can name the player.
    if (!json_is_string(pass) || json_string_length(pass) == 0) {
        return fail("player " + std::to_string(id) + " has no pass code");
    }

    // Starts from defaults so that nothing of an earlier player survives. This matters most for
    // game data, whose reader keeps the current value for each missing key.
    p = Player();
    Account& acc = p.account;
    acc.id = static_cast<uint64_t>(id);
    acc.passCode = json_string_value(pass);
    acc.displayName = jsonString(a, "displayname");
    acc.device = static_cast<int32_t>(jsonInt(a, "device"));
    acc.dateCreated = jsonInt(a, "datecreated");
    acc.facebookId = jsonString(a, "fb_id");
    acc.platformPlayerId = jsonString(a, "platformplayer_id");
    acc.advertisingId = jsonString(a, "advertiseid");
    acc.timezone = jsonString(a, "timezone");
    acc.deviceIdentifier = jsonString(a, "identifier");
    acc.emails = readStrings(jsonArray(a, "emails"));
    acc.pushId = jsonString(a, "push_id");
    acc.pushToken = jsonString(a, "push_token");
    acc.appsflyerId = jsonString(a, "appsflyerid");
    acc.mediaSource = jsonString(a, "media_source");
    acc.campaign = jsonString(a, "campaign");
    const char* key;
    json_t* value;
    // A player without "clicks" is accepted, since the loop does nothing over null. Entries that
    // are not integers are skipped.
    json_object_foreach(jsonObject(a, "clicks"), key, value) {
        if (json_is_integer(value)) acc.clicks[key] = json_integer_value(value);
    }

    // Without a "game" object the fields keep the defaults of the new player, and the next spin
    // time gets its fallback.
    readGame(jsonObject(element, "game"), p.game);

    json_object_foreach(jsonObject(element, "consents"), key, value) {
        // A consent whose value is not an object is still recorded under its key, with fallback
        // values.
        p.consents[key] = Consent{jsonBool(value, "accepted"), jsonInt(value, "version")};
    }
    p.pushEnabled = readOptionalBool(element, "notification");
    p.boostUnlock = readOptionalBool(element, "boostunlock");
    p.tesmirCrossPromo = readOptionalBool(element, "tesmircrosspromo");
    p.hasPurchased = jsonBool(element, "purchase");
    p.boostPromoPack = jsonString(element, "boostpack");
    p.adSettings = jsonString(element, "adsettings");
    // The presence of the object decides whether the bonus is set; fields missing inside it only
    // take fallbacks. The super bonus and the daily challenge below follow the same rule.
    if (json_t* d = jsonObject(element, "dailybonus")) {
        p.dailyBonus = DailyBonus{jsonInt(d, "next_claim"), jsonInt(d, "bonus"), jsonInt(d, "collection")};
    }
    // The loop keeps the temporary vector alive until it ends. Repeated texts collapse into one on
    // insertion.
    for (auto& text : readStrings(jsonArray(element, "claimed"))) p.claimedOnce.insert(text);
    if (json_t* s = jsonObject(element, "superbonus")) p.superBonus = readSuperBonus(s);
    if (json_t* c = jsonObject(element, "dailychallenge")) p.dailyChallenge = readChallenge(c);
    size_t i;
    json_t* item;
    json_array_foreach(jsonArray(element, "collect"), i, item) {
        Collection c;
        c.total = jsonInt(item, "total");
        json_t* items = jsonArray(item, "items");
        // Runs over the slots of the struct, not the array: [4, 1] fills the first two slots and
        // sets the rest to 0, and surplus elements are ignored.
        for (size_t k = 0; k < c.items.size(); ++k) {
            json_t* n = items ? json_array_get(items, k) : nullptr;
            c.items[k] = json_is_integer(n) ? json_integer_value(n) : 0;
        }
        // If a room id occurs twice, the later element replaces the earlier one. The allowances
        // below behave alike.
        p.collections[jsonInt(item, "roomid")] = c;
    }
    json_array_foreach(jsonArray(element, "collectallowance"), i, item) {
        p.collectibleAllowance[jsonInt(item, "roomid")] =
            CollectibleAllowance{jsonInt(item, "finds"), jsonInt(item, "superrare")};
    }
    p.invited = readFriends(jsonArray(element, "invited"));
    p.giftSent = readFriends(jsonArray(element, "giftsent"));
    p.giftRequestSent = readFriends(jsonArray(element, "giftrequestsent"));
    p.abTests = readABTests(jsonArray(element, "abtests"));
    // Repeated order ids collapse here too, so only membership is restored, not how often an id
    // was listed.
    for (auto& text : readStrings(jsonArray(element, "orders"))) p.consumedOrderIds.insert(text);
    return true;
}

}  // namespace servers
