/*
 * Turns the game's data file into the records and tables that the features ask for. processData
 * runs one loader after another; each fetches the file through getDataFile, reads its own keys and
 * fills members or installs a new table. Some loaders also read the current user, so the
 * promotions are read again at each login notification. The lookups at the end, and the boost
 * getters beside their loader, work on the loaded members and not on the file, so they show what
 * the last load left.
 */
#include "Data/GameConfigs.h"
#include "Data/testing/GameConfigsTesting.h"

#include <cstdio>
#include <string>
#include <vector>

#include "App/TimeUtils.h"
#include "Data/User.h"
#include "Network/NetworkLogic.h"
#include "Web/WebSettings.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/Values.h"

namespace {

// The holder of the one instance: getInstance reads it and the testing purge destroys what it
// holds.
engine::Singleton<GameConfigs> gInstance("GameConfigs");

// Posted when another player has logged in.
constexpr const char* kUserLoginNotification = "BingoNotification_UserLogin";

// A numbered key: prefix, the decimal n, suffix ("Spin_" 3 "_Item" is "Spin_3_Item").
std::string numberedKey(const char* prefix, int n, const char* suffix) { return prefix + std::to_string(n) + suffix; }

// The purchase table's keys in reading order; text entries are marked.
struct PurchaseKey {
    // Serves twice: to look the value up in the file and to store it in the purchase table under
    // the same name.
    std::string key;
    // True stores the value as an engine::String with "" for a missing key, false as an
    // engine::Integer with 0. A reader must cast to the matching class.
    bool text;
};

// The lambda runs once, on the first call, and the list then lives as long as the program, so
// later loads walk the same 299 keys and the returned reference stays usable.
const std::vector<PurchaseKey>& purchaseKeys() {
    static const std::vector<PurchaseKey> keys = [] {
        std::vector<PurchaseKey> list;
        auto add = [&list](std::string key, bool text) { list.push_back({std::move(key), text}); };

        // Single sizes of each currency and of the boosts.
        struct Currency {
            const char* name;
            std::vector<const char*> sizes;
        };
        const Currency currencies[] = {
            {"Ruby",
             {"Pile", "Bag", "Sack", "Box", "Trunk", "Vault", "Vault2", "Sack_Promo", "Box_Promo", "Trunk_Promo",
              "Vault_Promo"}},
            {"Coin", {"Pile", "Bag", "Sack", "Box", "Trunk", "Vault"}},
            {"Diamond", {"Pile", "Bag", "Sack", "Box", "Trunk", "Vault"}},
            {"Boost", {"Direct", "Few", "Bag", "Sack", "Box", "Vault", "InGame"}},
        };
        // Thirty sizes with five keys each make 150 keys. Ruby and Pile give the stem
        // "Purchase_Ruby_Pile_" and so "Purchase_Ruby_Pile_Quantity", "Purchase_Ruby_Pile_SKU" and
        // the rest. A size added to the table above brings its five keys along without further
        // code.
        for (const Currency& currency : currencies) {
            for (const char* size : currency.sizes) {
                const std::string stem = std::string("Purchase_") + currency.name + "_" + size + "_";
                add(stem + "Quantity", false);
                add(stem + "PercentMore", false);
                add(stem + "SKU", true);
                add(stem + "Cost", false);
                add(stem + "Discount", false);
            }
        }

        // Better boosts of the boost sizes bought in the shop (none for the in-game size).
        for (const char* size : {"Direct", "Few", "Bag", "Sack", "Box", "Vault"})
            add(std::string("Purchase_Boost_") + size + "_BetterBoost", false);

        // Bundles: the combos and the third first-purchase offer's tiers.
        auto addBundle = [&add](const std::string& stem) {
            // Ten keys for each bundle. The stem must end in an underscore, as the suffixes are
            // appended directly. The Android discount and SKU have keys of their own beside the
            // plain ones, so both sets are kept in the table.
            add(stem + "Coin_Quantity", false);
            add(stem + "Diamond_Quantity", false);
            add(stem + "Ruby_Quantity", false);
            add(stem + "Boost_Quantity", false);
            add(stem + "SKU", true);
            add(stem + "PercentMore", false);
            add(stem + "Discount", false);
            add(stem + "BetterBoost", false);
            add(stem + "Discount_Android", false);
            add(stem + "SKU_Android", true);
        };
        // Ten combos, hence 100 keys, from "Purchase_Combo_Starter_Coin_Quantity" to
        // "Purchase_Combo_Diamond_Promo_SKU_Android".
        for (const char* tier : {"Starter", "Regular", "Bronze", "Silver", "Gold", "Diamond", "Bronze_Promo",
                                 "Silver_Promo", "Gold_Promo", "Diamond_Promo"})
            addBundle(std::string("Purchase_Combo_") + tier + "_");

        // These two keys lack the "Purchase_" prefix. loadFirstPromoConfig reads the same keys
        // into the discountSku of the first two offers, so a renamed key has to change in both
        // places.
        add("First_Promo_1_Discount_SKU_Android", true);
        add("First_Promo_2_Discount_SKU_Android", true);

        // The contents and products of the third offer are read here, 40 keys in four tiers;
        // loadFirstPromoConfig reads its discount, period, level and repeat days.
        for (const char* tier : {"Bronze", "Silver", "Gold", "Diamond"})
            addBundle(std::string("Purchase_First_Promo_3_") + tier + "_");

        add("Combo_ShowBestValue", false);
        return list;
    }();
    return keys;
}

// The configuration name of a tabled kind; null outside the table.
const char* boostName(_MagicBoostID id) {
    // The first entry with the id decides. An id cast from a number the table lacks falls through
    // to null, which boostKey passes on to its callers.
    for (const MagicBoostKind& kind : kMagicBoostKinds) {
        if (kind.id == id) return kind.name;
    }
    return nullptr;
}

// Writes prefix and name into the caller's buffer and returns that buffer; a kind outside the
// table gives null and leaves the buffer untouched. The parameter is a reference to an array of
// 64, so sizeof is 64 here; with a plain char pointer it would be the pointer's size and the key
// would be cut short. Text beyond 63 characters is cut off.
const char* boostKey(char (&buffer)[64], const char* prefix, _MagicBoostID id) {
    const char* name = boostName(id);
    if (!name) return nullptr;
    std::snprintf(buffer, sizeof buffer, "%s%s", prefix, name);
    return buffer;
}

// The result 0 stands for a missing table, a null key, an absent entry and an entry of another
// class as well as for a stored 0; callers cannot tell these apart. A null key arrives when the
// boost kind is outside the table.
int integerEntry(const engine::Dictionary* dictionary, const char* key) {
    if (!dictionary || !key) return 0;
    auto* value = dynamic_cast<engine::Integer*>(dictionary->objectForKey(key));
    return value ? value->getValue() : 0;
}

// A list of gifts from a dictionary of gift entries: entries that are not a dictionary with a
// reward kind 1 to 16, a quantity and a weight of at least 1 are left out.
engine::Array* readGifts(const engine::Dictionary* entries) {
    // Made before the null test, so missing entries give the caller an empty list and not null.
    engine::Array* gifts = engine::Array::create();
    if (!entries) return gifts;
    for (const engine::DictElement& element : *entries) {
        auto* entry = dynamic_cast<engine::Dictionary*>(element.getObject());
        if (!entry || entry->count() == 0) continue;
        const int reward = GameData::getIntegerFromDictionary(entry, "Reward");
        const int quantity = GameData::getIntegerFromDictionary(entry, "Quantity");
        const int prop = GameData::getIntegerFromDictionary(entry, "Prop");
        // Reward 17 with quantity 5 and weight 10 is left out, and so is reward 3 with weight 0.
        // The range test comes before the cast to _RewardType, so the gifts in the list carry
        // kinds within the known range, and a draw in proportion to the weights gets no zero or
        // negative one.
        if (reward < kRewardTypeFirst || reward > kRewardTypeLast || quantity < 1 || prop < 1) continue;
        GiftConfig* gift = GiftConfig::create();
        gift->setGiftItem(_RewardType(reward));
        gift->setGiftAmount(quantity);
        gift->setGiftProp(prop);
        gifts->addObject(gift);
    }
    return gifts;
}

// The current player's id; 0 while nobody is logged in.
uint64_t currentPlayerId() { return User::getCurrentUser()->getID(); }

}  // namespace

// The text lives in a static buffer that the next call overwrites, so copy it before asking for
// another kind and do not call this from two threads at once. Null for a kind outside the table.
const char* magicBoostUnlockKey(_MagicBoostID id) {
    static char buffer[64];
    return boostKey(buffer, "Unlock_MagicBoost_", id);
}

// Has a static buffer of its own, so an unlock key and a weight key can be held at the same time;
// two weight keys cannot. Null for a kind outside the table.
const char* magicBoostPropKey(_MagicBoostID id) {
    static char buffer[64];
    return boostKey(buffer, "MagicBoost_Prop_", id);
}

GameConfigs* GameConfigs::getInstance() { return singleton(gInstance); }

// Registers for the login notification, which is how the promotions get reloaded when the player
// changes without another processData.
GameConfigs::GameConfigs() {
    engine::NotificationCenter::getInstance()->addObserver(this, engine::handler(&GameConfigs::onUserLogin),
                                                           kUserLoginNotification, nullptr);
}

// Undoes the constructor's registration, so that a login posted after the instance is destroyed
// does not reach it.
GameConfigs::~GameConfigs() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

// The new-user sale is dated from the current user's creation time, so a change of player makes
// the loaded dates stale. The sender is not needed, since loadPromoConfig asks for the current
// user itself.
void GameConfigs::onUserLogin(engine::Object* sender) {
    (void)sender;
    loadPromoConfig();
}

void GameConfigsTesting::purge() { gInstance.destroy(); }

// The loaders install a whole new object through these setters instead of emptying the old one, so
// a pointer fetched before a reload does not show the new values.
void GameConfigs::setMagicEggData(MagicEggData* value) { magicEggData_ = value; }
void GameConfigs::setPurchaseData(engine::Dictionary* value) { purchaseData_ = value; }
void GameConfigs::setBoostUnlockData(engine::Dictionary* value) { boostUnlockData_ = value; }
void GameConfigs::setBoostPropData(engine::Dictionary* value) { boostPropData_ = value; }
void GameConfigs::setSpinData(engine::Array* value) { spinData_ = value; }
void GameConfigs::setJackpotData(engine::Array* value) { jackpotData_ = value; }
void GameConfigs::setMysteryGiftData(engine::Array* value) { mysteryGiftData_ = value; }
void GameConfigs::setDiamondGiftData(engine::Array* value) { diamondGiftData_ = value; }

// --- Reading ---

void GameConfigs::processData() {
    // The loaders differ when there is no data file. The purchase, boost, spin and jackpot loaders
    // install tables of defaults and the gift loader an empty mystery list; the migration, daily
    // challenge and cross-promotion loaders switch their feature off; the rest keep what an
    // earlier run read. Keep that in mind when adding a loader or running processData again.
    loadScalars();
    loadAndroidMigrate();
    loadDailychallenge();
    loadInviteMessage();
    loadCrossPromoConfig();
    loadPromoConfig();
    loadFirstPromoConfig();
    loadBoostPromoConfig();
    loadDailyBonusPromoConfig();
    loadEvents();
    loadRealtimeTuning();
    loadMagicEgg();
    loadPurchaseTable();
    loadBoostUnlocks();
    loadSpinConfig();
    loadJackpotConfig();
    loadGiftConfig();
    loadPolicyConfig();
    loadSkuList();
}

void GameConfigs::loadScalars() {
    DataStorage* file = getDataFile();
    if (!file) return;
    // With a file present, a missing key sets its member back to the default given here. Without a
    // file the method has already returned, and the earlier values stay.
    costOneScissor_ = file->getIntegerForKey("Cost_1_Scissor", 0);
    boostDrainDuration_ = file->getFloatForKey("Boost_Drain_Duration", 0);
    boostDrainIncrement_ = file->getFloatForKey("Boost_Drain_Increment", 0);
    extraBallWait_ = file->getIntegerForKey("ExtraBall_Wait", 0);
    extraNumSpin_ = file->getIntegerForKey("ExtraNumSpin", 0);
    extraSpinCost_ = file->getIntegerForKey("ExtraSpinCost", 0);
    facebookConnectRewards_ = file->getIntegerForKey("Facebook_ConnectRewards", 0);
    facebookIncreasedConnectRewards_ = file->getIntegerForKey("Facebook_IncreasedConnectRewards", 0);
    freeBoostUnlockLevel_ = file->getIntegerForKey("FreeBoostUnlockLevel", 0);
    megaUpgradeUnlockLevel_ = file->getIntegerForKey("MegaUpgradeUnlockLevel", 0);
    legendUpgradeUnlockLevel_ = file->getIntegerForKey("LegendUpgradeUnlockLevel", 0);
    legendJackpot_ = file->getIntegerForKey("LegendJackpot", 0);

    // The featured room; its times are kept as 32-bit values in the file.
    featuredRoomID = file->getIntegerForKey("Featured_RoomID", 0);
    featuredRoomStartTime = file->getIntegerForKey("Featured_Room_StartTime", 0);
    featuredRoomEndTime = file->getIntegerForKey("Featured_Room_EndTime", 0);
    featuredRoomMsg = file->getStringForKey("Featured_Room_Msg", "");

    webImageCachePath = file->getStringForKey("WebImageCachePath", "");

    // The number is cast without a check, so the member can hold a code that the enum does not
    // name; code that switches on it needs a default case.
    fbReinviteOrder_ = _FbReinviteOrder(file->getIntegerForKey("FbReinvite_Order", 0));
    fbInviteEnable_ = file->getBoolForKey("FbInvite_Enable", false);
    sendGiftEnable_ = file->getBoolForKey("SendGift_Enable", false);
    giftPromptEnable_ = file->getBoolForKey("GiftPrompt_Enable", false);
    diamondLowEnable_ = file->getBoolForKey("DiamondLowPrompt_Enable", false);
    resendGiftHour_ = file->getIntegerForKey("ResendGift_Hour", 0);
    resendGiftRequestHour_ = file->getIntegerForKey("ResendGiftRequest_Hour", 0);
}

void GameConfigs::loadAndroidMigrate() {
    // Both switches are cleared before the dictionary is looked up, so a configuration without
    // "Android_Migrate" turns the feature off. The texts, level and positions are not cleared and
    // may still hold values from an earlier load; test the switches first.
    androidMigrateDetectApp_ = false;
    androidMigrateSwitchApp_ = false;
    DataStorage* file = getDataFile();
    engine::Dictionary* migrate = file ? file->getDictionaryForKey("Android_Migrate") : nullptr;
    if (!migrate) return;
    // Two separate switches: "enabled" governs the detect flag and "enabled2" the switch flag, so
    // either can be on without the other.
    androidMigrateDetectApp_ = getBoolFromDictionary(migrate, "enabled");
    androidMigrateSwitchApp_ = getBoolFromDictionary(migrate, "enabled2");
    androidMigrateLevel_ = getIntegerFromDictionary(migrate, "level");
    androidMigrateAppID_ = getStringFromDictionary(migrate, "appid");
    androidMigrateUrl_ = getStringFromDictionary(migrate, "url");
    // A missing announcement leaves its fields, and for this first one the ruby flag too, as they
    // were.
    if (engine::Dictionary* first = getDictionaryFromDictionary(migrate, "announcement1")) {
        androidMigrateAnnouncement_ = getStringFromDictionary(first, "msg");
        androidMigrateButton_ = getStringFromDictionary(first, "button");
        androidMigrateCloseButton_ = getBoolFromDictionary(first, "allowclose");
        // The presence of the "ruby" dictionary is itself the flag.
        if (engine::Dictionary* ruby = getDictionaryFromDictionary(first, "ruby")) {
            androidMigrateRuby_ = true;
            androidMigrateRubyPos_ =
                engine::Point(getFloatFromDictionary(ruby, "xpos"), getFloatFromDictionary(ruby, "ypos"));
        } else {
            // The position is left alone here, so it means something only while the flag is true.
            androidMigrateRuby_ = false;
        }
    }
    if (engine::Dictionary* second = getDictionaryFromDictionary(migrate, "announcement2")) {
        androidMigrateAnnouncement2_ = getStringFromDictionary(second, "msg");
        androidMigrateButton2_ = getStringFromDictionary(second, "button");
        androidMigrateCloseButton2_ = getBoolFromDictionary(second, "allowclose");
    }
}

void GameConfigs::loadDailychallenge() {
    // Off and level 1 apply when the dictionary is missing. Once there is one, both values come
    // from it, and the level is no longer 1 unless the file says so.
    dailychallengeEnabled = false;
    dailychallengeLevel = 1;
    DataStorage* file = getDataFile();
    engine::Dictionary* daily = file ? file->getDictionaryForKey("Dailychallenge") : nullptr;
    if (!daily) return;
    dailychallengeEnabled = getBoolFromDictionary(daily, "enabled");
    dailychallengeLevel = getIntegerFromDictionary(daily, "level");
}

// Returns false only when the file or its "InviteMsg" dictionary is missing, and then leaves the
// output untouched. True can still come with an empty message. The callers depend on that
// difference: false keeps a message built earlier, while true replaces it.
bool GameConfigs::buildInviteMessage(std::string& out) const {
    DataStorage* file = const_cast<GameConfigs*>(this)->getDataFile();
    engine::Dictionary* invite = file ? file->getDictionaryForKey("InviteMsg") : nullptr;
    if (!invite) return false;
    const std::string text = getStringFromDictionary(invite, "text");
    std::string url = getStringFromDictionary(invite, "url");
    // Half a message is of no use, so a missing text or url gives an empty one. It counts as a
    // result, which lets a reload clear the former message.
    if (text.empty() || url.empty()) {
        out.clear();
        return true;
    }
    // Only the first "[ID]" is replaced: for player 42, "join/[ID]" becomes "join/42". A url
    // without the mark is used as it stands.
    const size_t at = url.find("[ID]");
    if (at != std::string::npos) {
        // Room enough for any 64-bit decimal: at most 20 characters and the closing zero.
        char id[32];
        std::snprintf(id, sizeof id, "%lld", static_cast<long long>(currentPlayerId()));
        // The 4 is the length of "[ID]"; change it together with the mark searched for above.
        url.replace(at, 4, id);
    }
    out = text + "\n" + url;
    return true;
}

// Waits for a player, because the message carries the player's id. With nobody logged in the
// method does nothing, and getInviteMessage builds the message when it is first asked for.
void GameConfigs::loadInviteMessage() {
    if (currentPlayerId() == 0) return;
    std::string message;
    if (buildInviteMessage(message)) inviteMessage = message;
}

// Builds the message on demand and keeps it, so later calls return the stored text. An empty
// result is not remembered as built: the next call tries again. Text already stored stays until
// loadInviteMessage replaces it.
std::string GameConfigs::getInviteMessage() {
    if (inviteMessage.empty()) {
        std::string message;
        if (!buildInviteMessage(message)) return std::string();
        inviteMessage = message;
    }
    return inviteMessage;
}

// --- Promotions ---

void GameConfigs::loadCrossPromoConfig() {
    // Cleared first, so that a configuration without "CrossPromo" ends a promotion that an earlier
    // load had switched on.
    crossPromo.enabled = false;
    DataStorage* file = getDataFile();
    engine::Dictionary* cross = file ? file->getDictionaryForKey("CrossPromo") : nullptr;
    if (!cross) return;
    // The switch comes from the user and not from the file; the file takes part only by having the
    // dictionary at all. It is read at load time, so a later change in the user shows after the
    // next load.
    crossPromo.enabled = User::getCurrentUser()->getTesmirCrossPromoEnabled();
    crossPromo.popupPercent = getIntegerFromDictionary(cross, "popup_percent");
    crossPromo.maxLevel = getIntegerFromDictionary(cross, "maxlevel");
    crossPromo.level = getIntegerFromDictionary(cross, "level");
    crossPromo.userType = getIntegerFromDictionary(cross, "usertype");
    crossPromo.maxLevel2 = getIntegerFromDictionary(cross, "maxlevel2");
    crossPromo.level2 = getIntegerFromDictionary(cross, "level2");
    crossPromo.userType2 = getIntegerFromDictionary(cross, "usertype2");
    crossPromo.appName = getStringFromDictionary(cross, "appname");
    crossPromo.appID = getStringFromDictionary(cross, "appid_android");
    crossPromo.url = getStringFromDictionary(cross, "url_android");
    crossPromo.title = getStringFromDictionary(cross, "title");
    // Without a poster entry the former address and position stay.
    if (engine::Dictionary* poster = getDictionaryFromDictionary(cross, "poster")) {
        crossPromo.posterUrl = getStringFromDictionary(poster, "url");
        crossPromo.posterPos =
            engine::Point(getFloatFromDictionary(poster, "xpos"), getFloatFromDictionary(poster, "ypos"));
    }
}

namespace {

// A point from a sub-dictionary's "x" and "y"; unchanged when the sub-dictionary is missing.
void readPoint(const engine::Dictionary* dictionary, const char* key, engine::Point& point) {
    if (engine::Dictionary* entry = GameData::getDictionaryFromDictionary(dictionary, key))
        point =
            engine::Point(GameData::getFloatFromDictionary(entry, "x"), GameData::getFloatFromDictionary(entry, "y"));
}

}  // namespace

// Fills two records: the general sale from flat "Promo_" keys and the new-user sale from the
// "NewUserPromo" dictionary. Runs from processData and again at each login, so it must stay
// repeatable. It needs a current user once the dictionary is present.
void GameConfigs::loadPromoConfig() {
    DataStorage* file = getDataFile();
    if (!file) return;

    promoInfo.discount = file->getIntegerForKey("Promo_Discount", 0);
    promoInfo.startTime = file->getLongForKey("Promo_StartTime", 0);
    promoInfo.endTime = file->getLongForKey("Promo_EndTime", 0);
    promoInfo.layout = file->getIntegerForKey("Promo_Layout", 0);
    promoInfo.poster = file->getStringForKey("Promo_Poster", "");
    promoInfo.pos1 = engine::Point(file->getFloatForKey("Promo_Pos1X", 0), file->getFloatForKey("Promo_Pos1Y", 0));
    promoInfo.pos2 = engine::Point(file->getFloatForKey("Promo_Pos2X", 0), file->getFloatForKey("Promo_Pos2Y", 0));
    promoInfo.pos3 = engine::Point(file->getFloatForKey("Promo_Pos3X", 0), file->getFloatForKey("Promo_Pos3Y", 0));
    promoInfo.purchaseLayout = file->getIntegerForKey("Promo_Purchase_Layout", 0);
    promoInfo.purchaseTitle = file->getStringForKey("Promo_Purchase_Title", "");
    promoInfo.purchaseImg1 = file->getStringForKey("Promo_Purchase_Img1", "");
    promoInfo.purchaseImg2 = file->getStringForKey("Promo_Purchase_Img2", "");
    // The type is set by the code and not read from the file, so whoever receives a record from
    // getValidPromotion can tell the two sales apart.
    promoInfo.promoType = PromoInfo::kRegular;

    PromoInfo& fresh = newUserPromoInfo;
    fresh.promoType = PromoInfo::kNewUser;
    engine::Dictionary* newUser = file->getDictionaryForKey("NewUserPromo");
    // Only the discount is reset when the dictionary is missing; the dates, poster and layout keep
    // their earlier values.
    if (!newUser) {
        fresh.discount = 0;
        return;
    }
    fresh.discount = getIntegerFromDictionary(newUser, "discount");
    fresh.poster = getStringFromDictionary(newUser, "poster");
    fresh.layout = getIntegerFromDictionary(newUser, "poster_layout");
    readPoint(newUser, "pos1", fresh.pos1);
    readPoint(newUser, "pos2", fresh.pos2);
    readPoint(newUser, "pos3", fresh.pos3);
    const int64_t duration = getIntegerFromDictionary(newUser, "duration");
    // The sale starts when the account was made, or now for a creation time still to come.
    const int64_t now = static_cast<int64_t>(TimeUtils::getCurrTimeInSec());
    // Seconds, on the same scale as the current time, since the two are compared directly in the
    // next step.
    const int64_t created = User::getCurrentUser()->getDateCreated();
    // For an account made at 1000 the sale starts at 1000 if it is now 5000, but at 900 if it is
    // now 900. Without this limit a creation time ahead of the clock would push the start into the
    // future.
    fresh.startTime = created > now ? now : created;
    // The duration is in minutes: a start of 1000 and a duration of 30 give an end of 1000 + 1800
    // = 2800. The duration is held in 64 bits, so the product does not overflow for any int in the
    // file.
    fresh.endTime = fresh.startTime + duration * 60;
    fresh.purchaseLayout = getIntegerFromDictionary(newUser, "purchase_layout");
    fresh.purchaseTitle = getStringFromDictionary(newUser, "title");
    fresh.purchaseImg1 = getStringFromDictionary(newUser, "left_img");
    fresh.purchaseImg2 = getStringFromDictionary(newUser, "right_img");
}

// The first two offers share a record type and a key pattern and are read in one loop; the third
// has repeat days and no SKU of its own, so it is read separately.
void GameConfigs::loadFirstPromoConfig() {
    DataStorage* file = getDataFile();
    if (!file) return;
    struct Offer {
        // A reference, so the loop writes into the members firstPromo1 and firstPromo2 even though
        // it walks const offers.
        FirstPromoType1& record;
        _FirstPromoID id;
    };
    for (const Offer& offer : {Offer{firstPromo1, kFirstPromo1}, Offer{firstPromo2, kFirstPromo2}}) {
        // The enum's value becomes the number in the key, so the enum values and the file's
        // numbering have to agree: an id of 1 gives "First_Promo_1_" and then
        // "First_Promo_1_Period".
        const std::string stem = numberedKey("First_Promo_", offer.id, "_");
        offer.record.discount = file->getIntegerForKey((stem + "Discount_Android").c_str(), 0);
        offer.record.period = file->getIntegerForKey((stem + "Period").c_str(), 0);
        offer.record.level = file->getIntegerForKey((stem + "Level").c_str(), 0);
        offer.record.quantity = file->getIntegerForKey((stem + "Quantity_Android").c_str(), 0);
        offer.record.promoID = offer.id;
        offer.record.sku = file->getStringForKey((stem + "SKU_Android").c_str(), "");
        offer.record.discountSku = file->getStringForKey((stem + "Discount_SKU_Android").c_str(), "");
    }
    firstPromo3.discount = file->getIntegerForKey("First_Promo_3_Discount_Android", 0);
    firstPromo3.period = file->getIntegerForKey("First_Promo_3_Period", 0);
    firstPromo3.level = file->getIntegerForKey("First_Promo_3_Level", 0);
    firstPromo3.repeatMinDay = file->getIntegerForKey("First_Promo_3_Repeat_Min_Day", 0);
    firstPromo3.repeatMaxDay = file->getIntegerForKey("First_Promo_3_Repeat_Max_Day", 0);
    firstPromo3.promoID = kFirstPromo3;
}

// Copies one pack out of its dictionary and tells whether it can be offered. False for a null
// argument too, which the caller treats like an unusable pack.
bool GameConfigs::loadBoostPromoPack(BoostPromoPack* pack, engine::Dictionary* dictionary) {
    if (!pack || !dictionary) return false;
    const int special = getIntegerFromDictionary(dictionary, "Special_Boost_Quantity");
    const int regular = getIntegerFromDictionary(dictionary, "Regular_Boost_Quantity");
    const int discount = getIntegerFromDictionary(dictionary, "Discount");
    const std::string banner = getStringFromDictionary(dictionary, "BannerStr");
    const std::string sku = getStringFromDictionary(dictionary, "SKU");
    const std::string discountSku = getStringFromDictionary(dictionary, "Discount_SKU");
    // The pack is filled before it is judged, so a false result still leaves the values read in
    // it.
    pack->setSpecialBoostQuantity(special);
    pack->setRegularBoostQuantity(regular);
    pack->setBannerStr(banner);
    pack->setDiscount(discount);
    pack->setSKU(sku);
    pack->setDiscountSKU(discountSku);
    // Both quantities must be at least 1 and the discounted SKU must be there: 3 special and 0
    // regular boosts fail. The plain SKU and the discount are not part of the test.
    return special >= 1 && regular >= 1 && !discountSku.empty();
}

// Replaces the promotions only if the file has a "Boost_Promo" dictionary; otherwise the earlier
// ones stay. The packs end up two levels deep: promotion id, then user type, then a gold and a
// silver pack.
void GameConfigs::loadBoostPromoConfig() {
    DataStorage* file = getDataFile();
    engine::Dictionary* boost = file ? file->getDictionaryForKey("Boost_Promo") : nullptr;
    if (!boost) return;

    // Installed before anything is checked, so a configuration that fails a test below leaves an
    // empty or shorter set and not the promotions of an earlier load.
    engine::Dictionary* promos = engine::Dictionary::create();
    boostPromosConfig.setPromos(promos);
    boostPromosConfig.setStartTime(getLongFromDictionary(boost, "StartTime"));
    boostPromosConfig.setEndTime(getLongFromDictionary(boost, "EndTime"));
    boostPromosConfig.setMinLevel(getIntegerFromDictionary(boost, "MinLevel"));
    boostPromosConfig.setPromoID(_BoostPromoID(getIntegerFromDictionary(boost, "PromoID")));

    engine::Dictionary* entries = getDictionaryFromDictionary(boost, "Promos");
    // An id, a start, an end and a minimum level below 1 each count as missing. The header values
    // are already stored by now; only the reading of the packs is skipped.
    if (boostPromosConfig.getPromoID() < 1 || boostPromosConfig.getStartTime() < 1 ||
        boostPromosConfig.getEndTime() < 1 || boostPromosConfig.getMinLevel() < 1 || !entries || entries->count() == 0)
        return;

    // The entries' keys only name the promotions; each carries its id and packs by user type.
    for (const engine::DictElement& element : *entries) {
        auto* value = dynamic_cast<engine::Dictionary*>(element.getObject());
        if (!value || value->count() == 0) continue;
        BoostPromo* promo = BoostPromo::create();
        engine::Dictionary* byUserType = promo->getPromosByUserType();
        for (const engine::DictElement& entry : *value) {
            // The id sits among the user types in the same dictionary, so it is picked out by its
            // key; any other key is taken for a user type. It may come at any point of the walk,
            // which is why it is tested only after the loop.
            if (entry.getStrKey() == "id") {
                if (auto* id = dynamic_cast<engine::String*>(entry.getObject()))
                    promo->setPromoID(_BoostPromoID(convertToInteger(id)));
                continue;
            }
            BoostPromoPacks* packs = BoostPromoPacks::create();
            // Stored under the user type first and filled afterwards through the same pointer.
            byUserType->setObject(packs, entry.getStrKey());
            auto* sizes = dynamic_cast<engine::Dictionary*>(entry.getObject());
            engine::Dictionary* gold = getDictionaryFromDictionary(sizes, "GoldPack");
            engine::Dictionary* silver = getDictionaryFromDictionary(sizes, "SilverPack");
            // Both packs must be present and usable. One bad pack ends the whole read: the
            // promotion being built is not added, those added before it stay, and those after it
            // are not looked at.
            if (!sizes || sizes->count() == 0 || !gold || gold->count() == 0 || !silver || silver->count() == 0 ||
                !loadBoostPromoPack(packs->getGoldPack(), gold) || !loadBoostPromoPack(packs->getSilverPack(), silver))
                return;
        }
        // A promotion without an id cannot be filed under one, so it ends the read just as a bad
        // pack does.
        if (promo->getPromoID() == kBoostPromoNone) return;
        // Filed under the id as a number, not under the entry's name, so lookups must use an
        // integer key.
        promos->setObject(promo, static_cast<int64_t>(promo->getPromoID()));
    }
}

// Without the dictionary the former offer stays; nothing is cleared.
void GameConfigs::loadDailyBonusPromoConfig() {
    DataStorage* file = getDataFile();
    engine::Dictionary* bonus = file ? file->getDictionaryForKey("SuperDailyBonusPromo") : nullptr;
    if (!bonus) return;
    dailyBonusPromo.discount = getIntegerFromDictionary(bonus, "Discount");
    dailyBonusPromo.period = getIntegerFromDictionary(bonus, "Period");
    dailyBonusPromo.quantity = getIntegerFromDictionary(bonus, "Quantity");
    dailyBonusPromo.repeatDay = getIntegerFromDictionary(bonus, "Repeat_Day");
    dailyBonusPromo.sku = getStringFromDictionary(bonus, "SKU");
    dailyBonusPromo.discountSku = getStringFromDictionary(bonus, "Discount_SKU");
}

// The general sale wins when both are valid. The pointer is to a member of this object, which a
// reload rewrites in place; callers must not delete it and should expect its contents to change.
// Null when neither sale is valid.
PromoInfo* GameConfigs::getValidPromotion() {
    if (promoInfo.Valid()) return &promoInfo;
    if (newUserPromoInfo.Valid()) return &newUserPromoInfo;
    return nullptr;
}

// Reads the mini event, the trophy event and the invitation event. With a file present the stage
// lists are built in full even if their keys are missing, so a list's length says nothing about
// whether an event is configured.
void GameConfigs::loadEvents() {
    DataStorage* file = getDataFile();
    if (!file) return;

    simpleEventInfo.startTime = file->getLongForKey("Mini_Event_StartTime", 0);
    simpleEventInfo.endTime = file->getLongForKey("Mini_Event_EndTime", 0);
    // Room ids default to 1 and not to 0, here as well as for the trophy event and its stages.
    simpleEventInfo.roomID = file->getIntegerForKey("Mini_Event_RoomID", 1);
    simpleEventInfo.title = file->getStringForKey("Mini_Event_Title", "");
    simpleEventInfo.story = file->getStringForKey("Mini_Event_Story", "");
    simpleEventInfo.rewardType = file->getIntegerForKey("Mini_Event_Reward_Type", 0);

    eventInfo.startTime = file->getLongForKey("Event_StartTime", 0);
    eventInfo.endTime = file->getLongForKey("Event_EndTime", 0);
    eventInfo.type = file->getIntegerForKey("Event_Type", 0);
    eventInfo.tag = file->getStringForKey("Event_Tag", "");
    eventInfo.poster = file->getStringForKey("Event_Poster", "");
    eventInfo.story1 = file->getStringForKey("Event_Story1", "");
    eventInfo.story2 = file->getStringForKey("Event_Story2", "");
    eventInfo.title = file->getStringForKey("Event_Title", "");
    eventInfo.rewardExpireDays = file->getIntegerForKey("Event_Reward_Expire_Days", 0);
    eventInfo.bronzeJackpot = file->getStringForKey("Event_Bronze_Jackpot", "");
    eventInfo.unlockRoomID = file->getIntegerForKey("Event_Unlock_RoomID", 1);
    eventInfo.trophyRankRequirement = file->getIntegerForKey("Event_TrophyRank_Requirement", 5);

    engine::Array* stages = engine::Array::createWithCapacity(kNumEventStages);
    // Stage n goes in at index n - 1, so the order of insertion and the stage's own number agree.
    // getEventStage and the lookups of EventStage find a stage by that position.
    for (int n = 1; n <= kNumEventStages; ++n) {
        EventStage* stage = EventStage::create(n);
        stage->rule = file->getStringForKey(numberedKey("Event_Stage", n, "_Rule").c_str(), "");
        // The key for n = 2 is "Event_Stage2_Trophy". The lookups expect rising thresholds and
        // nothing here sorts them: with 10, 20 and 30, a count of 15 is in stage 2. A missing key
        // gives 0, a threshold that a count of 0 has already passed.
        stage->trophy = file->getIntegerForKey(numberedKey("Event_Stage", n, "_Trophy").c_str(), 0);
        stage->rewardsType = file->getIntegerForKey(numberedKey("Event_Stage", n, "_Rewards_Type").c_str(), 0);
        stage->rewardsNum = file->getIntegerForKey(numberedKey("Event_Stage", n, "_Rewards_Num").c_str(), 0);
        stage->roomID = file->getIntegerForKey(numberedKey("Event_Stage", n, "_RoomID").c_str(), 1);
        stages->addObject(stage);
    }
    // Assigned once the list is complete, so the static lookups of EventStage, which read this
    // member, do not meet a half-filled list.
    eventInfo.stages = stages;

    // Serves both invitation lists, whose keys differ only in the prefix: "Invite" and n = 3 give
    // "Invite_Stage3_Friends", and "Joined" gives "Joined_Stage3_Friends". As with the trophy
    // stages, position n - 1 holds number n and the thresholds should rise.
    auto readStages = [file](const char* prefix) {
        Stages* list = Stages::create();
        list->reserve(kNumInviteStages);
        for (int n = 1; n <= kNumInviteStages; ++n) {
            Stage* stage = Stage::create(n);
            const std::string stem = prefix + numberedKey("_Stage", n, "_");
            stage->friends = file->getIntegerForKey((stem + "Friends").c_str(), 0);
            stage->rewardsType = file->getIntegerForKey((stem + "Rewards_Type").c_str(), 0);
            stage->rewardsNum = file->getIntegerForKey((stem + "Rewards_Num").c_str(), 0);
            list->addObject(stage);
        }
        return list;
    };
    inviteEventInfo.resendInDays = file->getIntegerForKey("Invite_Resend_In_Days", 0);
    inviteEventInfo.invitedStages = readStages("Invite");
    inviteEventInfo.joinedStages = readStages("Joined");
}

void GameConfigs::loadRealtimeTuning() {
    DataStorage* file = getDataFile();
    if (!file) return;
    const int pingInterval = file->getIntegerForKey("Network_PingInterval", 0);
    const int sentCountAllowance = file->getIntegerForKey("Network_SentCountAllowance", 0);
    const int sentTimeAllowance = file->getIntegerForKey("Network_SentTimeAllowance", 0);
    // A value of 0 (or a missing key) leaves the room client's setting as it is.
    NetworkLogic::getInstance()->setPhotonSettings(pingInterval, sentCountAllowance, sentTimeAllowance);
}

// Builds a complete new record and then installs it; without a file the earlier record stays.
void GameConfigs::loadMagicEgg() {
    DataStorage* file = getDataFile();
    if (!file) return;
    const int coinsPerBoost = file->getIntegerForKey("MagicEgg_CoinsPerBoost", 0);
    const int diamondsPerBoost = file->getIntegerForKey("MagicEgg_DiamondsPerBoost", 0);
    const int xpPerBoost = file->getIntegerForKey("MagicEgg_XPPerBoost", 0);
    const int coinProp = file->getIntegerForKey("MagicEgg_Prop_Coin", 0);
    const int diamondProp = file->getIntegerForKey("MagicEgg_Prop_Diamond", 0);
    const int xpProp = file->getIntegerForKey("MagicEgg_Prop_XP", 0);
    const int bombProp = file->getIntegerForKey("MagicEgg_Prop_Bomb", 0);
    const int instantWinProp = file->getIntegerForKey("MagicEgg_Prop_InstantWin", 0);
    const int electricProp = file->getIntegerForKey("MagicEgg_Prop_Electric", 0);
    const int doublePayoutProp = file->getIntegerForKey("MagicEgg_Prop_DoublePayout", 0);
    const int freeDaubProp = file->getIntegerForKey("MagicEgg_Prop_FreeDaub", 0);
    const int collectionProp = file->getIntegerForKey("MagicEgg_Prop_Collection", 0);
    // Twelve ints passed by position: the named values above are what keeps the order checkable,
    // as the compiler would accept two of them swapped.
    setMagicEggData(MagicEggData::create(coinsPerBoost, diamondsPerBoost, xpPerBoost, coinProp, diamondProp, xpProp,
                                         bombProp, instantWinProp, electricProp, doublePayoutProp, freeDaubProp,
                                         collectionProp));
}

// Copies one number from the file into the purchase table, or 0 when the file or the key is
// missing, so the entry exists either way. Does nothing until setPurchaseData has supplied a
// table.
void GameConfigs::addPurchaseInfo(const char* key) {
    DataStorage* file = getDataFile();
    if (!key || !purchaseData_) return;
    purchaseData_->setObject(engine::Integer::create(file ? file->getIntegerForKey(key, 0) : 0), key);
}

// The counterpart for texts, with "" for a missing value. The class stored differs from
// addPurchaseInfo's, so a key has to go through the one that purchaseKeys marks it for.
void GameConfigs::addPurchaseInfoString(const char* key) {
    DataStorage* file = getDataFile();
    if (!key || !purchaseData_) return;
    purchaseData_->setObject(engine::String::create(file ? file->getStringForKey(key, "") : ""), key);
}

void GameConfigs::loadPurchaseTable() {
    // The new table must be in place before the loop, since both add methods write into the
    // member. Starting from an empty one also drops keys added by other means.
    setPurchaseData(engine::Dictionary::create());
    for (const PurchaseKey& entry : purchaseKeys()) {
        if (entry.text) {
            addPurchaseInfoString(entry.key.c_str());
        } else {
            addPurchaseInfo(entry.key.c_str());
        }
    }
}

// Fills two dictionaries, one of unlock levels and one of weights, with an entry for each kind in
// the table, 0 where the file has none.
void GameConfigs::loadBoostUnlocks() {
    DataStorage* file = getDataFile();
    engine::Dictionary* unlocks = engine::Dictionary::create();
    engine::Dictionary* props = engine::Dictionary::create();
    setBoostUnlockData(unlocks);
    setBoostPropData(props);
    for (const MagicBoostKind& kind : kMagicBoostKinds) {
        const _MagicBoostID id = kind.id;
        // Copied into a std::string at once because the key functions reuse their static buffers.
        // The ids come from the very table that the name is looked up in, so the result is not
        // null here.
        const std::string unlockKey = magicBoostUnlockKey(id);
        const std::string propKey = magicBoostPropKey(id);
        unlocks->setObject(engine::Integer::create(file ? file->getIntegerForKey(unlockKey.c_str(), 0) : 0), unlockKey);
        props->setObject(engine::Integer::create(file ? file->getIntegerForKey(propKey.c_str(), 0) : 0), propKey);
    }
}

// Builds the key with the same function that loadBoostUnlocks stored it under, so the two stay in
// step. An unknown kind, a missing entry and a level of 0 all give 0.
int GameConfigs::getBoostUnlockLevel(_MagicBoostID id) {
    return integerEntry(boostUnlockData_, magicBoostUnlockKey(id));
}

// The weight, found in the same way; again 0 covers an unknown kind as well as a stored 0.
int GameConfigs::getBoostProp(_MagicBoostID id) { return integerEntry(boostPropData_, magicBoostPropKey(id)); }

// Installs kNumSpinSlots slots whatever the file holds, so code that goes by slot position finds
// the full number.
void GameConfigs::loadSpinConfig() {
    DataStorage* file = getDataFile();
    engine::Array* slots = engine::Array::createWithCapacity(kNumSpinSlots);
    setSpinData(slots);
    for (int n = 1; n <= kNumSpinSlots; ++n) {
        SpinConfig* slot = SpinConfig::create();
        // Without a file the slot is still added below, with everything at 0. With one, n = 3
        // reads "Spin_3_Item", "Spin_3_Amount" and "Spin_3_Prop".
        if (file) {
            slot->setSpinItem(_SpinItemID(file->getIntegerForKey(numberedKey("Spin_", n, "_Item").c_str(), 0)));
            slot->setItemAmount(file->getIntegerForKey(numberedKey("Spin_", n, "_Amount").c_str(), 0));
            slot->setItemProp(file->getIntegerForKey(numberedKey("Spin_", n, "_Prop").c_str(), 0));
        }
        slots->addObject(slot);
    }
}

// Works like loadSpinConfig, with kNumJackpots entries read from "Jackpot_1_Reward_Type" onward.
void GameConfigs::loadJackpotConfig() {
    DataStorage* file = getDataFile();
    engine::Array* jackpots = engine::Array::createWithCapacity(kNumJackpots);
    setJackpotData(jackpots);
    for (int n = 1; n <= kNumJackpots; ++n) {
        JackpotConfig* jackpot = JackpotConfig::create();
        if (file) {
            // Cast without a range test, unlike the gifts, so a jackpot may carry a code outside
            // the enum.
            jackpot->setRewardType(
                _JackpotRewardID(file->getIntegerForKey(numberedKey("Jackpot_", n, "_Reward_Type").c_str(), 0)));
            jackpot->setJackpotAmount(file->getIntegerForKey(numberedKey("Jackpot_", n, "_Amount").c_str(), 0));
            jackpot->setJackpotProp(file->getIntegerForKey(numberedKey("Jackpot_", n, "_Prop").c_str(), 0));
        }
        jackpots->addObject(jackpot);
    }
}

void GameConfigs::loadGiftConfig() {
    DataStorage* file = getDataFile();
    // Emptied first: when "Gifting" is missing or empty, mystery gifts from an earlier load must
    // not remain.
    setMysteryGiftData(engine::Array::create());
    engine::Dictionary* mystery = file ? file->getDictionaryForKey("Gifting") : nullptr;
    // Without mystery gifts the diamond gifts are left as they are.
    if (!mystery || mystery->count() == 0) return;
    // The list can still come out empty, if no entry passes the tests in readGifts.
    setMysteryGiftData(readGifts(mystery));
    // A mystery dictionary can only have come from a file, so the file is not null here. If
    // "DiamondGifting" is missing, readGifts turns the null into an empty list.
    setDiamondGiftData(readGifts(file->getDictionaryForKey("DiamondGifting")));
}

void GameConfigs::loadPolicyConfig() {
    DataStorage* file = getDataFile();
    if (!file) return;
    privacyPath_ = file->getStringForKey("Privacy_Path", "");
    termsPath_ = file->getStringForKey("Terms_Path", "");
    showPolicy_ = file->getBoolForKey("Show_Policy", false);
    privacyTermsVersion_ = file->getIntegerForKey("Privacy_Terms_Version", 0);
}

// Keeps the former list when the file or "Sku_List" is missing. Only the values of the dictionary
// are collected; its keys are dropped.
void GameConfigs::loadSkuList() {
    DataStorage* file = getDataFile();
    engine::Dictionary* skus = file ? file->getDictionaryForKey("Sku_List") : nullptr;
    if (!skus) return;
    // The count is only the room reserved; the list is shorter when nested elements are skipped.
    engine::Array* list = engine::Array::createWithCapacity(skus->count());
    for (const engine::DictElement& element : *skus) {
        // Only texts name products; a nested element is not a SKU.
        if (auto* sku = dynamic_cast<engine::String*>(element.getObject())) list->addObject(sku);
    }
    skuList = list;
}

// --- Lookups ---

const char* GameConfigs::getWebImagePath() {
    // The folder is brought to a form with exactly the separator it needs: "large" becomes
    // "large/", "large/" stays, and an empty one becomes "small/". The finished path therefore
    // ends in a slash and an image's file name can be appended directly.
    std::string folder = engine::EngineFileUtils::getInstance()->getArtFolder();
    if (folder.empty()) {
        folder = "small/";
    } else if (folder.back() != '/') {
        folder += '/';
    }
    const std::string path = "assets/images/" + folder;
    // The configured cache path takes the place of the web server's host when it is set; the
    // scheme comes from the web settings in both cases.
    const std::string host = webImageCachePath.empty() ? kWebServerHost.get() : webImageCachePath;
    const std::string scheme = kWebImageScheme.get();
    // The text returned belongs to the String object made here and not to the caller, so copy it
    // if it has to be kept. The local strings could not be returned, as they end with the method.
    return engine::String::createWithFormat("%s://%s/%s", scheme.c_str(), host.c_str(), path.c_str())->getCString();
}

// The user's level is looked up at each call, so the challenge opens as soon as the level is
// reached, without a reload. The level itself counts: with a requirement of 5, level 5 is enough.
bool GameConfigs::getDailychallengeEnable() {
    return dailychallengeEnabled && User::getCurrentUser()->getLevel() >= dailychallengeLevel;
}

// Stage n counted from 1: with six stages, 6 reads index 5 and 7 gives null. The test for n <= 0
// must stay, because 0 would pass the count test and then wrap round to a huge unsigned index.
EventStage* GameConfigs::getEventStage(int n) {
    engine::Array* stages = eventInfo.stages;
    if (!stages || n <= 0 || unsigned(n) > stages->count()) return nullptr;
    return dynamic_cast<EventStage*>(stages->objectAtIndex(unsigned(n - 1)));
}

namespace {

// The same 1-based lookup for the invitation lists. A list not yet loaded is null and gives null.
Stage* stageAt(const Stages* stages, int n) {
    if (!stages || n <= 0 || unsigned(n) > stages->count()) return nullptr;
    return dynamic_cast<Stage*>(stages->objectAtIndex(unsigned(n - 1)));
}

}  // namespace

// Goes by stage number, not by a number of friends; to find the stage for a friend count, use
// getStageByScore on the list.
Stage* GameConfigs::getFriendInvitedStage(int n) { return stageAt(inviteEventInfo.invitedStages, n); }

// Reads the list for friends who joined, which has thresholds and rewards separate from those for
// friends invited.
Stage* GameConfigs::getFriendJoinedStage(int n) { return stageAt(inviteEventInfo.joinedStages, n); }
