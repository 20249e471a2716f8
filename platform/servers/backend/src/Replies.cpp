#include "Replies.h"

#include <ctime>

namespace servers::backend {

namespace {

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
    time_t t = static_cast<time_t>(seconds);
    tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

JsonPtr gameDataJson(const GameData& g, int64_t now) {
    JsonPtr out(json_object());
    json_t* o = out.get();
    setInt(o, "level", g.level);
    setInt(o, "xp", g.xp);
    setInt(o, "coin", g.coin);
    setInt(o, "diamond", g.diamond);
    setInt(o, "ruby", g.ruby);
    setInt(o, "scissors", g.scissors);
    setInt(o, "trophy", g.trophy);
    setInt(o, "event_trophy", g.eventTrophy);
    setInt(o, "spinleft", g.spinLeft);
    setInt(o, "spin_interval", g.nextSpinTime > now ? g.nextSpinTime - now : 0);
    setInt(o, "invitecount", g.inviteCount);
    setInt(o, "referralcount", g.referralCount);
    setInt(o, "invitereward", g.inviteReward);
    setInt(o, "referralreward", g.referralReward);
    setInt(o, "fblike", g.fbLike ? 1 : 0);
    setInt(o, "tesmirpromo", g.tesmirPromo ? 1 : 0);
    setInt(o, "androidmigrate", g.androidMigrate ? 1 : 0);
    JsonPtr boosts(json_array());
    for (int64_t b : g.boost) append(boosts.get(), JsonPtr(json_integer(b)));
    setValue(o, "boost", std::move(boosts));
    return out;
}

JsonPtr challengeJson(const DailyChallenge& c) {
    JsonPtr out(json_object());
    setInt(out.get(), "endtime", c.endTime);
    setBool(out.get(), "claimed", c.claimed);
    setBool(out.get(), "completed", c.completed);
    JsonPtr rewards(json_object());
    for (const auto& r : c.rewards) setInt(rewards.get(), validUtf8(r.first).c_str(), r.second);
    setValue(out.get(), "rewards", std::move(rewards));
    JsonPtr tasks(json_array());
    for (const auto& t : c.tasks) {
        JsonPtr task(json_object());
        setInt(task.get(), "id", t.id);
        setInt(task.get(), "target", t.target);
        setInt(task.get(), "count", t.count);
        append(tasks.get(), std::move(task));
    }
    setValue(out.get(), "tasks", std::move(tasks));
    return out;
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
        JsonPtr settings = parseJson(p.adSettings);
        if (json_is_object(settings.get())) setValue(o, "adsettings", std::move(settings));
    }
    if (p.superBonus) {
        JsonPtr s(json_object());
        setBool(s.get(), "showpromo", p.superBonus->showPromo);
        setInt(s.get(), "endtime", p.superBonus->endTime);
        setInt(s.get(), "claimtime", p.superBonus->claimTime);
        setInt(s.get(), "diamond", p.superBonus->diamond);
        setValue(o, "superbonus", std::move(s));
    }
    if (p.dailyChallenge) setValue(o, "dailychallenge", challengeJson(*p.dailyChallenge));
    if (!p.collections.empty()) {
        JsonPtr list(json_array());
        for (const auto& entry : p.collections) {
            JsonPtr c(json_object());
            setInt(c.get(), "roomid", entry.first);
            setInt(c.get(), "total", entry.second.total);
            JsonPtr items(json_object());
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
        setInt(d.get(), "interval", p.dailyBonus->nextClaim > now ? p.dailyBonus->nextClaim - now : 0);
        setValue(o, "dailybonus", std::move(d));
    }
    if (p.hasPurchased) setBool(o, "purchase", true);
    if (p.boostUnlock) setBool(o, "boostunlock", *p.boostUnlock);
    if (p.pushEnabled) setBool(o, "notification", *p.pushEnabled);
    if (!p.account.facebookId.empty()) setString(o, "fb_id", p.account.facebookId);
    if (!p.account.platformPlayerId.empty()) {
        setString(o, "platformplayer_id", p.account.platformPlayerId);
    }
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
    if (!p.abTests.empty()) {
        JsonPtr list(json_array());
        for (const auto& t : p.abTests) {
            JsonPtr e(json_object());
            setInt(e.get(), "id", t.id);
            setInt(e.get(), "group", t.group);
            setInt(e.get(), "cd_idx", t.cdIndex);
            setString(e.get(), "cd_value", t.cdValue);
            setBool(e.get(), "gameconfig", t.gameConfig);
            setBool(e.get(), "roomconfig", t.roomConfig);
            setBool(e.get(), "testroom", t.testRoom);
            append(list.get(), std::move(e));
        }
        setValue(o, "abtests", std::move(list));
    }
}

}  // namespace servers::backend
