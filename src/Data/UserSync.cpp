// The player's synchronisation with the servers: the game data of web and realtime replies, the
// login and start-up synchronisation reply, the daily bonuses, the account switch and the logout.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "App/GameManager.h"
#include "App/HttpUtils.h"
#include "App/LoginManager.h"
#include "App/TimeUtils.h"
#include "BingoGame/CollectionManager.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "Data/UserSettings.h"
#include "Lobby/DailyChallengeInfo.h"
#include "Network/BingoGameRoom.h"
#include "Platform/android/EventLogging.h"
#include "Shop/AdManager.h"
#include "Web/DailyChallengeWebController.h"
#include "Web/SocialWebController.h"
#include "engine/HttpClient.h"
#include "engine/NotificationCenter.h"
#include "engine/Values.h"

namespace {

UserData* store() { return UserData::getInstance(); }

int64_t now() { return static_cast<int64_t>(TimeUtils::getCurrTimeInSec()); }

// A "gamedata" integer cut to 32 bits; absent or not an integer reads 0.
int intOf(json_t* object, const char* key) {
    json_t* value = json_object_get(object, key);
    return json_is_integer(value) ? static_cast<int>(static_cast<int32_t>(json_integer_value(value))) : 0;
}

int clampToInt(int64_t value) {
    // Saturates where intOf() wraps: 3000000000 becomes 2147483647 here. The callers add an
    // interval to the current time in 64 bits and then need an int.
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}

}  // namespace

// --- Game data

bool User::overwriteGameData(json_t* gamedata, const char* label) {
    // Absent integers are passed on as 0, and the other overload applies a 0 like any other value.
    // Only a negative number means "not given" there, so a partial object also resets the fields
    // it lacks.
    if (!json_is_object(gamedata)) return false;
    uint16_t boosts[kNumMagicBoostKinds] = {};
    json_t* list = json_object_get(gamedata, "boost");
    // The list counts only with exactly one element per boost kind. Otherwise the zeros stay and
    // set every boost count to 0. Each element is cut to 16 bits, so 65537 would read as 1.
    if (json_is_array(list) && json_array_size(list) == kNumMagicBoostKinds) {
        for (size_t i = 0; i < kNumMagicBoostKinds; ++i) {
            json_t* value = json_array_get(list, i);
            boosts[i] = json_is_integer(value) ? static_cast<uint16_t>(json_integer_value(value)) : 0;
        }
    }
    // The reply gives seconds from now, while the player's data holds a point in time: at 1000
    // with an interval of 60 the next spin is at 1060.
    const int nextSpin = clampToInt(now() + intOf(gamedata, "spin_interval"));
    return overwriteGameData(
        intOf(gamedata, "level"), intOf(gamedata, "xp"), intOf(gamedata, "coin"), intOf(gamedata, "diamond"),
        intOf(gamedata, "ruby"), intOf(gamedata, "scissors"), intOf(gamedata, "trophy"),
        intOf(gamedata, "event_trophy"), intOf(gamedata, "spinleft"), nextSpin, intOf(gamedata, "invitecount"),
        intOf(gamedata, "referralcount"), intOf(gamedata, "invitereward"), intOf(gamedata, "referralreward"),
        intOf(gamedata, "fblike"), intOf(gamedata, "androidmigrate"), intOf(gamedata, "tesmirpromo"), boosts, label);
}

bool User::overwriteGameData(int level, int xp, int coins, int diamonds, int ruby, int scissors, int trophy,
                             int eventTrophy, int spinLeft, int nextSpinTime, int friendsInvited, int friendsJoined,
                             int friendsInvitedClaimed, int friendsJoinedClaimed, int fbLikeClaimed,
                             int androidMigrated, int tesmirPromoted, const uint16_t* boosts, const char* label) {
    // Must be read before the level and XP are overwritten. It marks a player still in the
    // starting state, whose count of joined friends is being filled in for the first time and is
    // no progress for the daily challenge.
    const bool brandNew = mLevel == 1 && mXP == 0;
    const int boostsBefore = totalBoostCount_;
    bool changed = false;

    // Kept apart from the general change flag because the notification at the end tells its
    // listeners whether the level was part of the update.
    const bool levelChanged = level != mLevel;
    if (levelChanged) {
        setLevel(level);
        changed = true;
    }

    // Setters run only for values that differ, so an update that brings nothing new neither saves
    // nor notifies.
    auto apply = [&changed](int value, int current, auto setter) {
        if (value == current) return;
        setter(value);
        changed = true;
    };
    // Losses count as 0: going from 100 to 150 gains 50, from 150 to 100 nothing. Each gain is
    // taken before the matching apply(), since the setter replaces the old value it is measured
    // against.
    auto gain = [](int value, int current) { return value > current ? value - current : 0; };
    apply(xp, mXP, [this](int v) { setXP(v); });
    const int coinsGained = gain(coins, mCoins);
    apply(coins, mCoins, [this](int v) { setCoins(v); });
    const int diamondsGained = gain(diamonds, mDiamonds);
    apply(diamonds, mDiamonds, [this](int v) { setDiamonds(v); });
    const int rubiesGained = gain(ruby, mRuby);
    apply(ruby, mRuby, [this](int v) { setRuby(v); });
    apply(scissors, mScissors, [this](int v) { setScissors(v); });
    apply(trophy, mTotalTrophy, [this](int v) { setTotalTrophy(v); });
    apply(eventTrophy, mEventTrophy, [this](int v) { setEventTrophy(v); });

    // The counters below are left alone when not given (negative).
    auto applyGiven = [&apply](int value, int current, auto setter) {
        if (value >= 0) apply(value, current, setter);
    };
    applyGiven(spinLeft, mSpinLeft, [this](int v) { setSpinLeft(v); });
    applyGiven(nextSpinTime, mNextSpinTime, [this](int v) { setNextSpinTime(v); });
    applyGiven(friendsInvited, mNumFriendsInvited, [this](int v) { setNumFriendsInvited(v); });
    // Runs before the stored count is replaced, because the task advances by the difference: from
    // 3 to 5 friends it moves by 2. A lower count does not take progress back, though it is still
    // stored below.
    if (friendsJoined >= 0 && friendsJoined > mNumFriendsJoined && !brandNew)
        DailyChallengeTask::incrementTask(DailyChallengeTask::InviteFriend, friendsJoined - mNumFriendsJoined);
    applyGiven(friendsJoined, mNumFriendsJoined, [this](int v) { setNumFriendsJoined(v); });
    applyGiven(friendsInvitedClaimed, mFriendsInvitedClaimed, [this](int v) { setFriendsInvitedClaimed(v); });
    applyGiven(friendsJoinedClaimed, mFriendsJoinedClaimed, [this](int v) { setFriendsJoinedClaimed(v); });

    // The flags, given as 0 or 1.
    auto applyFlag = [&changed](int value, bool current, auto setter) {
        // Any number other than 0 or 1 leaves the flag as it is, so a caller can pass -1 for a
        // flag it does not know.
        if ((value != 0 && value != 1) || (value == 1) == current) return;
        setter(value == 1);
        changed = true;
    };
    applyFlag(fbLikeClaimed, mClaimedFbLikeBonus, [this](bool v) { setClaimedFbLikeBonus(v); });
    applyFlag(tesmirPromoted, mTesmirPromoted, [this](bool v) { setTesmirPromoted(v); });
    applyFlag(androidMigrated, mAndroidMigrated, [this](bool v) { setAndroidMigrated(v); });

    for (int kind = 0; kind < kNumMagicBoostKinds; ++kind) {
        const auto id = static_cast<_MagicBoostID>(kind);
        // Without an array every kind is set to 0; unlike the counters above, boosts have no "not
        // given" value.
        const int count = boosts ? boosts[kind] : 0;
        if (count != getBoostCount(id)) {
            setBoostCount(id, count);
            changed = true;
        }
    }

    // Saving and notifying wait until all setters have run, so listeners find the complete new
    // state and the data is saved once here, not once per field.
    if (changed) {
        saveFile();
        engine::NotificationCenter::getInstance()->postNotification("BingoNotification_GameDataUpdate",
                                                                    engine::Integer::create(levelChanged ? 1 : 0));
    }
    // Without a label no gains are logged. The synchronisation below passes null, so balances
    // brought in by a login do not show up as rewards.
    if (label) {
        if (coinsGained >= 1) EventLogging::logCurrencyEvent(EventLogging::Currency_CoinRewarded, coinsGained, label);
        if (rubiesGained >= 1) EventLogging::logCurrencyEvent(EventLogging::Currency_RubyRewarded, rubiesGained, label);
        if (diamondsGained >= 1)
            EventLogging::logCurrencyEvent(EventLogging::Currency_DiamondRewarded, diamondsGained, label);
        // This is the net change over all kinds: 3 more of one and 2 fewer of another count as 1,
        // and a net loss logs nothing.
        const int boostsGained = totalBoostCount_ - boostsBefore;
        if (boostsGained >= 1)
            EventLogging::logCurrencyEvent(EventLogging::Currency_BoostRewarded, boostsGained, label);
    }
    return changed;
}

// --- The synchronisation reply

void User::userInfoSyncWithServer(json_t* reply) {
    // Keys are optional, and most sections are skipped when theirs is absent. Those called without
    // a test, such as the ad settings and the collections, are handed null in that case.
    if (!json_is_object(reply)) return;
    auto member = [reply](const char* key) { return json_object_get(reply, key); };
    // A boolean key counts as true only when it is the literal true.
    auto isTrue = [&member](const char* key) { return json_is_true(member(key)); };

    AdManager::getInstance()->updateAdSettings(member("adsettings"));
    // Needs no test here: the method itself ignores anything that is not an object, null included.
    parseSuperDailyBonus(member("superbonus"));
    if (DailyChallengeInfo* challenge = DailyChallengeWebController::parseDailyChallenge(member("dailychallenge")))
        setDailyChallenge(challenge);
    CollectionManager::getInstance()->updateAllCollections(member("collect"));
    if (member("dailybonus")) updateLoginBonus(member("dailybonus"));
    // This one only ever switches on: a false or missing "purchase" does not take back a purchase
    // already recorded. The two keys after it work both ways, and any value but true, even 1 or
    // null, switches them off.
    if (isTrue("purchase")) setHasPurchased(true);
    if (member("boostunlock")) setIsBoostUnlock(isTrue("boostunlock"));
    if (member("notification")) setPushNotification(isTrue("notification"));
    // Kept in a variable because the readiness test at the end asks again whether it was a string.
    json_t* fbID = member("fb_id");
    if (json_is_string(fbID)) setFacebookID(json_string_value(fbID));
    if (json_t* player = member("platformplayer_id"); json_is_string(player))
        setPlatformPlayerID(json_string_value(player));
    if (json_t* invited = member("invited")) setFacebookInvitedList(invited);
    if (json_t* sent = member("giftsent")) setFacebookGiftSentList(sent);
    // The whole reply is passed, not one member. A null result leaves the stored requests
    // untouched.
    if (engine::Array* requests = SocialWebController::getGiftRequestSentList(reply))
        setFacebookGiftRequestSentList(requests);
    if (json_t* promo = member("boostpromo")) {
        json_t* pack = json_object_get(promo, "boostpack");
        if (json_is_string(pack)) setBoostPromoPack(json_string_value(pack));
    }
    if (member("tesmircrosspromo")) {
        setTesmirCrossPromoEnabled(isTrue("tesmircrosspromo"));
        // The configuration's cross-promotion follows the flag without waiting for its next reading.
        GameConfigs::getInstance()->crossPromo.enabled = getTesmirCrossPromoEnabled();
    }
    // Saves on its own when something changed; the save at the end also covers the values set by
    // the other sections.
    if (json_t* gamedata = member("gamedata")) overwriteGameData(gamedata, nullptr);

    // What marks the player's data as in place; the super daily bonus alone does not.
    static const char* const kReadyKeys[] = {"boostpromo", "adsettings",   "giftsent", "collect", "dailybonus",
                                             "purchase",   "notification", "invited",  "gamedata"};
    // For the Facebook id a string is required, while the keys in the table only have to be there,
    // whatever their value. A reply with just "superbonus" and a null "fb_id" is therefore not
    // ready.
    bool ready = json_is_string(fbID);
    for (const char* key : kReadyKeys) ready = ready || member(key) != nullptr;
    if (ready) {
        // The data is saved before readiness is announced, so whatever starts on that signal does
        // so after the save.
        saveFile();
        GameManager::getInstance()->setDataReady();
    }
}

void User::parseSuperDailyBonus(json_t* superBonus) {
    if (!json_is_object(superBonus)) return;
    // The promotion flag is taken over even if the bonus itself is turned down below for lack of
    // an amount.
    setSuperDailyBonusShowPromo(json_is_true(json_object_get(superBonus, "showpromo")));
    _SuperDailyBonus bonus;
    json_t* value = json_object_get(superBonus, "endtime");
    // A missing time reads as 0. Both times stay in 64 bits, unlike the amount, which goes through
    // intOf().
    bonus.endTime = json_is_integer(value) ? static_cast<int64_t>(json_integer_value(value)) : 0;
    value = json_object_get(superBonus, "claimtime");
    bonus.claimTime = json_is_integer(value) ? static_cast<int64_t>(json_integer_value(value)) : 0;
    bonus.diamondAmount = intOf(superBonus, "diamond");
    setSuperDailyBonus(bonus);
}

void User::setSuperDailyBonus(const _SuperDailyBonus& bonus) {
    // A bonus without a positive amount is ignored as a whole: the earlier one stays, both in
    // memory and in the store.
    if (bonus.diamondAmount < 1) return;
    superDailyBonus = bonus;
    // The three values belong together and are written in one go. They are not flushed here.
    store()->setLongForKey("SuperBonus_Endtime", bonus.endTime);
    store()->setLongForKey("SuperBonus_Claimtime", bonus.claimTime);
    store()->setIntForKey("SuperBonus_Amount", bonus.diamondAmount);
}

bool User::updateLoginBonus(json_t* dailyBonus) {
    if (!json_is_object(dailyBonus)) return false;
    json_t* bonus = json_object_get(dailyBonus, "bonus");
    json_t* collection = json_object_get(dailyBonus, "collection");
    json_t* interval = json_object_get(dailyBonus, "interval");
    // All three numbers are checked before the first setter runs, so a false result means that
    // nothing was changed and the bonus is never half updated.
    if (!json_is_integer(bonus) || !json_is_integer(collection) || !json_is_integer(interval)) return false;
    setBonusAmount(static_cast<int32_t>(json_integer_value(bonus)));
    setCollectionBonus(static_cast<int32_t>(json_integer_value(collection)));
    // The interval is relative to the current time: at 1000 with an interval of 86400 the next
    // claim is due at 87400. A sum too large for an int stops at INT_MAX instead of turning
    // negative.
    setBonusNextClaimTime(clampToInt(now() + static_cast<int32_t>(json_integer_value(interval))));
    saveFile();
    return true;
}

// --- Account switch and logout

void User::switchUser(const AccountWebController::AccountInfo* account) {
    if (!account || account->id == 0) return;
    // Remembered because setID() replaces it, while the last line still has to tell a real switch
    // from a repeated login.
    const uint64_t old = mID;
    // Only a direct change between two accounts records the outgoing one here. After logoutUser()
    // the id is 0, so this block is skipped and the previous id stored by the logout survives.
    if (old != 0 && old != account->id) {
        setPrevID(old);
        setPrevNickName(mNickName);
        // Cleared first, so that an outgoing account without a Graph picture does not keep the
        // Facebook id of an even earlier one.
        setPrevFacebookID("");
        // A Graph picture address names the outgoing account's Facebook id between the marker
        // and "/picture".
        const std::string marker = kFacebookGraphHostMarker.get();
        const std::string& url = mThumbnailUrl;
        // The address must be read before it is cleared further down. An empty marker would be
        // found at position 0 of any text, so it is treated as not found.
        size_t at = marker.empty() ? std::string::npos : url.find(marker);
        size_t picture = url.find("/picture");
        if (at != std::string::npos && picture != std::string::npos) {
            size_t begin = at + marker.size();
            // With 8 characters before the built-in marker of 19, the id begins at 27; if
            // "/picture" is at 38, the id is the 11 characters between. When "/picture" comes
            // before the id's start, everything up to the end of the address is taken.
            size_t end = picture >= begin ? picture : url.size();
            std::string fbID = url.substr(begin, end - begin);
            if (!fbID.empty()) setPrevFacebookID(fbID);
        }
        setCrossAppInstalled(false);
    }

    setID(account->id);
    setNickName(account->displayName);
    setDisplayName(account->displayName);
    setThumbnailUrl("");
    setPassCode(account->pass);
    setDeviceID(account->device);
    setDateCreated(account->dateCreated);
    saveFile();

    // Comes after the setters because it hands on the new id and pass code from the members, not
    // from the account.
    if (mID != 0) BingoGameNetwork::BingoGameRoom::getInstance()->setUserLoginInfo(mID, mPassCode.c_str());
    // Logging in again to the same account refreshes its data without this notification.
    if (mID != old) engine::NotificationCenter::getInstance()->postNotification("BingoNotification_UserLogin");
}

void User::logoutUser() {
    // Has to precede setID(0), or the previous id would be stored as 0. switchUser() relies on it,
    // as it does not record an account that has already been logged out.
    setPrevID(mID);
    setID(0);
    setNickName("");
    setDisplayName("");
    setAge(0);
    setGrade(0);
    setThumbnailUrl("");
    setPassCode("");
    if (getDeviceID() != 0) setDeviceID(0);
    setDateCreated(0);
    setPush_OneSignalID("");
    setPush_DeviceToken("");
    setAdvertisingID("");
    // What belongs to the Facebook account goes with the account: the next account's
    // synchronisation brings its own.
    setFacebookID("");
    // Placed before saveFile() because it does not flush the emptied lists itself.
    forgetFriendLists();
    saveFile();

    auto* room = BingoGameNetwork::BingoGameRoom::getInstance();
    // The room connection holds login details of its own, so it is reset separately from the
    // fields above.
    room->setUserLoginInfo(0, "");
    room->setDeviceID(0);
    // Cookies are kept by the HTTP client and not by the player's data; left in place, they would
    // go out with the next account's requests.
    engine::HttpClient::getInstance()->clearCookies();
}

void User::onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response) {
    (void)client;
    if (!response || !response->isSucceed()) return;
    // Of all parsed statuses only 2 has an effect: it starts a login with no arguments of its own.
    // Failed requests have been dropped before, so a lost connection does not trigger one.
    if (HttpUtils::parseStatus(response) == 2) LoginManager::getInstance()->login(nullptr, 0, nullptr, false);
}
