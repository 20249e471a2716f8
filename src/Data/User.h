#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "App/FileLog.h"
#include "Data/GameKinds.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

#include <jansson.h>

#include "Web/AccountWebController.h"

class DailyChallengeInfo;

namespace engine {
class Array;
class HttpClient;
class HttpResponse;
class Node;
}  // namespace engine

// The first-purchase promotions (1 to 3; 0 = none offered yet).
enum _FirstPromoID : int { kFirstPromoNone = 0, kFirstPromo1 = 1, kFirstPromo2 = 2, kFirstPromo3 = 3 };
// The tabs of the event pop-up (0 = none shown yet).
enum _EventTab : int { kEventTabNone = 0, kEventTabStageRewards = 1, kEventTabRanking = 2, kEventTabRules = 3 };
// The tabs of the invitation pop-up (0 = none shown yet).
enum _InviteTab : int { kInviteTabNone = 0 };

// The player's super daily bonus: the offer's end and claim times (seconds since the epoch) and
// its diamonds.
struct _SuperDailyBonus {
    int64_t endTime = 0;
    int64_t claimTime = 0;
    int32_t diamondAmount = 0;
};

// One invited Facebook friend: when the invitation went out (seconds since the epoch, UTC) and
// the friend's position among the backend's entries that had a valid date (from 0).
class FBInviteInfo : public engine::Object {
public:
    static FBInviteInfo* create(int64_t inviteTime, int32_t index);
    int64_t inviteTime = 0;
    int32_t index = 0;

private:
    FBInviteInfo() = default;
};

// The settings key of a boost kind's count: "MagicBoost_" + the kind's configuration name; null
// for a kind outside 0 to 7. The text stays valid for the whole run.
const char* magicBoostKey(_MagicBoostID kind);

// The player's values, one row each: type, accessor name, settings key, default, setter rule.
//   Floor   the stored value is floored at 0; a value equal to the field writes nothing
//   Same    stored unchanged; a value equal to the field writes nothing
//   Always  stored and written even when unchanged
//   Custom  kept under its key, the setter has rules of its own (see below)
//   IdText  a 64-bit account id kept as decimal text ("%lld"); equal writes nothing
//   Secret  kept in the credential store, never in the settings file
//   Memory  not persisted
// Strings compare by content, bools by truth value. All keys are global keys of the settings
// store. The list is in the order of the accessor table.
#define BINGO_USER_FIELDS(X)                                                     \
    X(int, XP, "CurrXP", 0, Floor)                                               \
    X(int, Level, "CurrLevel", 0, Custom)                                        \
    X(int, Coins, "NumCoins", 0, Floor)                                          \
    X(int, Diamonds, "NumDiamonds", 0, Floor)                                    \
    X(int, Ruby, "NumRuby", 0, Floor)                                            \
    X(int, Scissors, "NumScissors", 0, Floor)                                    \
    X(int, TotalTrophy, "TotalNumTrophy", 0, Floor)                              \
    X(int, EventTrophy, "EventNumTrophy", 0, Floor)                              \
    X(int64_t, LevelUpTime, "LevelUp_Time", 0, Same)                             \
    X(int, BonusAmount, "BonusAmount", 0, Floor)                                 \
    X(int, CollectionBonus, "CollectionBonus", 0, Floor)                         \
    X(int, BonusNextClaimTime, "BonusNextClaim", 0, Same)                        \
    X(int, BoostTipsLeft, "BoostTipsLeft", 0, Floor)                             \
    X(int, CardScrollTipsLeft, "CardScrollTipsLeft", 0, Floor)                   \
    X(int, ReinviteTipsLeft, "ReinviteTipsLeft", 0, Floor)                       \
    X(int, VideoBonusTipsLeft, "VideoBonusTipsLeft", 2, Floor)                   \
    X(int, CardLimit, nullptr, 2, Memory)                                        \
    X(int, FirstPromo1EndTime, "FirstPromo1EndTime", 0, Floor)                   \
    X(int, FirstPromo2EndTime, "FirstPromo2EndTime", 0, Floor)                   \
    X(int, FirstPromo3EndTime, "FirstPromo3EndTime", 0, Floor)                   \
    X(bool, FirstPromo1Shown, "FirstPromo1Shown", false, Same)                   \
    X(bool, FirstPromo2Shown, "FirstPromo2Shown", false, Same)                   \
    X(bool, FirstPromo3Shown, "FirstPromo3Shown", false, Same)                   \
    X(_FirstPromoID, LastFirstPromoID, "LastFirstPromoID", 0, Floor)             \
    X(bool, HasPurchased, "HasPurchased", false, Same)                           \
    X(bool, HasPurchaseSync, "HasPurchaseSync", false, Same)                     \
    X(int, DailyBonusPromoEndTime, "DailyBonusPromoEndTime", 0, Floor)           \
    X(int, NextSpinTime, "NextSpinTime", 0, Same)                                \
    X(int, SpinLeft, "SpinLeft", 0, Floor)                                       \
    X(int, FirstPromoShownDay, "FirstPromoShownDay", 0, Same)                    \
    X(bool, TutorialCompleted, "tutorialCompleted", false, Same)                 \
    X(bool, TutorialSkipped, "tutorialSkipped", false, Same)                     \
    X(bool, MusicOff, "MusicOff", false, Custom)                                 \
    X(bool, EffectsOff, "EffectsOff", false, Same)                               \
    X(float, MusicVolume, "MusicVolume", 0.5f, Custom)                           \
    X(uint64_t, ID, "UserID", 0, IdText)                                         \
    X(std::string, NickName, "NickName", "", Same)                               \
    X(std::string, DisplayName, "DisplayName", "", Same)                         \
    X(int, DateCreated, "DateCreated", 0, Same)                                  \
    X(int, Age, "UserAge", 0, Same)                                              \
    X(int, Grade, "UserGrade", 0, Same)                                          \
    X(std::string, ThumbnailUrl, "UserThumbnail", "", Same)                      \
    X(std::string, PassCode, nullptr, "", Secret)                                \
    X(std::string, FacebookID, "FacebookID", "", Same)                           \
    X(uint64_t, PrevID, "Prev_UserID", 0, IdText)                                \
    X(std::string, PrevFacebookID, "Prev_FacebookID", "", Same)                  \
    X(std::string, PrevNickName, "Prev_NickName", "", Same)                      \
    X(bool, PushNotification, "PushNotification_Enabled", true, Same)            \
    X(bool, ClaimRateBonus, "Claim_RateBonus", false, Same)                      \
    X(bool, LikedFb, "Liked_Fb", false, Same)                                    \
    X(bool, ClaimedFbLikeBonus, "Claimed_FbLike_Bonus", false, Same)             \
    X(std::string, EventRankData, "EventRankData", "", Same)                     \
    X(int64_t, EventRewardClaimTime, "EventRewardClaimTime", 0, Floor)           \
    X(_EventTab, EventLastShownTab, "EventLastShownTab", 0, Floor)               \
    X(bool, EventShownRank, "EventShownRank", false, Same)                       \
    X(int, NumFriendsInvited, "NumFriendsInvited", 0, Floor)                     \
    X(int, NumFriendsJoined, "NumFriendsJoined", 0, Floor)                       \
    X(int, FriendsInvitedClaimed, "FriendsInvitedClaimed", 0, Floor)             \
    X(int, FriendsJoinedClaimed, "FriendsJoinedClaimed", 0, Floor)               \
    X(bool, FBInvitationChecked, "FBInvitationCheck", false, Same)               \
    X(_InviteTab, FBInviteLastShownTab, "FBInviteLastShownTab", 0, Floor)        \
    X(int, FBInviteTransition, "FBInviteList_Transition", 0, Same)               \
    X(int64_t, SocialNextPrompt, "SocialNextPrompt", 0, Floor)                   \
    X(bool, PlayerAccountLinked, "PlayerAccount_Link", false, Same)              \
    X(std::string, PlatformPlayerID, "PlatformPlayerID", "", Same)               \
    X(std::string, PlatformPlayerID_Ignore, "PlatformPlayerID_Ignore", "", Same) \
    X(bool, ShouldPromptNotification, "Should_Prompt_Notification", true, Same)  \
    X(bool, PromptNotificationShown, "Prompt_Notification_Shown", false, Same)   \
    X(int64_t, FileLogLastCleanupTime, "FileLog_LastCleanup", 0, Floor)          \
    X(std::string, Push_OneSignalID, "Push_OneSignalID", "", Same)               \
    X(std::string, Push_DeviceToken, "Push_DeviceToken", "", Same)               \
    X(std::string, AdvertisingID, "AdvertisingID", "", Same)                     \
    X(bool, DidUploadEmail, "UploadEmailDone", false, Same)                      \
    X(bool, TesmirClicked, "TesmirClicked", false, Same)                         \
    X(bool, TesmirPromoted, "TesmirPromoted", false, Same)                       \
    X(bool, CrossAppInstalled, "CrossAppInstalled", false, Same)                 \
    X(bool, TesmirCrossPromoEnabled, "TesmirCrossPromoEnable", false, Same)      \
    X(bool, AndroidMigrated, "AndroidMigrated", false, Same)                     \
    X(bool, DidUploadDeviceID, "UploadDeviceIDDone", false, Same)                \
    X(bool, DailyChallengeFirstTime, "DailyChallengeFirstTime", false, Same)     \
    X(_MagicBoostID, LastUnusedBoost, "LastUnusedBoost", -1, Same)               \
    X(bool, BgMusicPopUpShown, "BackgroundMusicPopUpShown", false, Same)         \
    X(bool, AdEnabled, "AdEnabled", false, Always)                               \
    X(int, AdDailyShownCount, "AdDailyShownCount", 0, Always)                    \
    X(int, AdSessionShownCount, "AdSessionShownCount", 0, Always)                \
    X(int64_t, LastSessionTime, "LastSessionTime", 0, Always)                    \
    X(bool, PressedLobbyAdBtn, "PressedLobbyAdBtn", false, Same)                 \
    X(int, PrivacyTermsVersion, "PrivacyTermsVersion", 0, Same)                  \
    X(bool, ATTConsentPrompted, "ATTConsentPrompted", false, Same)               \
    X(bool, IsBoostUnlock, "BoostUnlock", false, Same)                           \
    X(std::string, BoostPromoPack, "BoostPromoPack", "", Same)                   \
    X(bool, SuperDailyBonusShowPromo, "SuperBonus_Enabled", false, Same)

// The current player: account identity, currencies, level and experience, boost counts, bonus
// and promotion timers, social counters, settings and one-off flags. Every value is read from the
// settings store once, when the player is first asked for; every setter writes through to the
// store at once (the file catches up at saveFile or any other flush). The pass code is kept in the
// credential store, never in the settings file. The player is also the error log's keeper of
// "FileLog_LastCleanup". Main thread only.
class User : public engine::Object {
public:
    template <class T>
    using In = std::conditional_t<std::is_same<T, std::string>::value, const std::string&, T>;

    static User* getCurrentUser();
    ~User() override;

#define BINGO_USER_DECLARE(Type, Name, Key, Default, Rule) \
    virtual Type get##Name() const { return m##Name; }     \
    virtual void set##Name(In<Type> value);
    BINGO_USER_FIELDS(BINGO_USER_DECLARE)
#undef BINGO_USER_DECLARE

    // Today's daily challenge from the backend (retained; null until one arrives).
    virtual DailyChallengeInfo* getDailyChallenge() const;
    virtual void setDailyChallenge(DailyChallengeInfo* challenge);

    // Flushes the settings store.
    void saveFile();

    // "DeviceID": the device number the backend gave the account (0 when none). A different value
    // is stored and passed to the game room.
    int getDeviceID();
    void setDeviceID(int deviceID);

    // The room last played. While none is stored (-1) the highest unlocked room whose art is
    // available answers (kept in memory only). Setting an id below 1 or beyond the room count
    // stores 1.
    int getLastPlayRooomID();
    void setLastPlayRooomID(int roomID);

    // First-time markers: global bool keys that read true until the item is done.
    bool isFirstTime(const char* name, bool markDone);
    void markItemDone(const char* name);
    // As isFirstTime for a player of level 2 or more; below it answers false (still marking).
    bool isFirstTimeAfterUpdate(const char* name, bool markDone);

    // --- Level and experience
    // The experience rule: addXP on currXP at currLevel carries over into as many levels as it
    // fills, and is capped at the last level's maximum. A level without a record in the level
    // table (0, or beyond the table) keeps its level and just adds. Changes nothing.
    static void getXPStatsAfterAdd(int addXP, int currXP, int currLevel, int& newXP, int& newLevel);
    // Applies the rule to the player's own experience and level (no other effect of setLevel).
    void incrementXP(int addXP);
    // From the current level down to 1, the first level record with a card limit of 1 or more
    // gives the card limit; without one it keeps its value.
    void updateNumCardLimit();
    // The attribution event a level change from oldLevel to newLevel sends, or null: the first
    // milestone (3, 4, 5, 10, 15, 20, 25, 30, 35) reached by the change, none from level 1 before
    // the tutorial is completed.
    static const char* levelMilestoneEvent(int oldLevel, int newLevel, bool tutorialCompleted);

    // --- Currencies and counters (through the setters, so their floors apply)
    void incrementCoins(int delta);
    void incrementDiamonds(int delta);
    void incrementRuby(int delta);
    void incrementScissors(int delta);
    void incrementBonusAmount(int delta);
    void incrementSpinLeft(int delta);
    void decrementBoostTips();
    void decrementVideoBonusTips();
    void decrementCardScrollTipsLeft();
    void decrementReinviteTipsLeft();
    // n of 1 or more is added to the videos shown today and this session.
    void addAdShownCount(int n);

    // Amounts of each currency bought with money and not yet counted as spent ("TrackRubyBought",
    // "TrackCoinBought", "TrackDiamondBought", "TrackBoostBought"). add... adds a signed delta,
    // floored at 0, and writes the key; a delta of 0 does nothing.
    int getRubyBought() const { return rubyBought_; }
    int getCoinBought() const { return coinBought_; }
    int getDiamondBought() const { return diamondBought_; }
    int getBoostBought() const { return boostBought_; }
    void addRubyBought(int delta);
    void addCoinBought(int delta);
    void addDiamondBought(int delta);
    void addBoostBought(int delta);

    // --- Boosts: counts kept only in the settings store under magicBoostKey(kind); the total is
    // kept in memory beside them. Kinds outside 0 to 7 read 0 and change nothing.
    int getBoostCount(_MagicBoostID kind);
    // Writes n as it is (no floor).
    void setBoostCount(_MagicBoostID kind, int n);
    void incrementBoostCount(_MagicBoostID kind, int n);
    // n is cut to the stored count, so a count never goes below 0.
    void decrementBoostCount(_MagicBoostID kind, int n);
    int getTotalBoostCount() const { return totalBoostCount_; }
    // The player's level reaches the kind's unlock level, or the backend unlocks every boost.
    bool isBoostUnlockedCurrLevel(_MagicBoostID kind);

    // --- First-purchase promotions by id (1 to 3)
    int getFirstPromoEndTime(_FirstPromoID id) const;  // -1 for another id
    void setFirstPromoEndTime(_FirstPromoID id, int time);
    bool getFirstPromoShown(_FirstPromoID id) const;  // true for another id
    void setFirstPromoShown(_FirstPromoID id, bool shown);

    // --- Stages
    int getCurrentEventStage();
    bool hasPassedAllEventStages();
    int getCurrFriendsInvitedStage();
    int getCurrFriendsJoinedStage();

    // --- Per-room collection counters (room id; item 0 to 11). A room beyond the room count or
    // an item beyond 11 reads 0 and writes nothing. Writes are not flushed, except the last-visit
    // copy.
    virtual int getCollectionCount(int room);
    virtual void setCollectionCount(int room, int count);
    virtual int getCollection(int room, short item);
    virtual void setCollection(int room, short item, int count);
    int getCollectionLastVisitCount(int room);
    void setCollectionLastVisitCount(int room);

    // A new dictionary of the level, total boosts, diamonds, coins, scissors and rubies as "%d"
    // text ("level", "Boost", "Diamond", "Coin", "Scissors", "Ruby").
    engine::Dictionary* getAnalyticPlayerStats();

    // --- Synchronisation with the servers
    // Applies a "gamedata" object (null or not an object: false, nothing done). The label names
    // the source in the currency events (null: none). True when anything changed; then the
    // settings are flushed and "BingoNotification_GameDataUpdate" posted (1 when the level
    // changed, else 0).
    bool overwriteGameData(json_t* gamedata, const char* label);
    // The same on plain values. Not given: a negative spinLeft to friendsJoinedClaimed, any flag
    // other than 0 and 1; level to eventTrophy and the boosts are always applied (boosts: eight
    // counts in kind order, null for eight zeros).
    bool overwriteGameData(int level, int xp, int coins, int diamonds, int ruby, int scissors, int trophy,
                           int eventTrophy, int spinLeft, int nextSpinTime, int friendsInvited, int friendsJoined,
                           int friendsInvitedClaimed, int friendsJoinedClaimed, int fbLikeClaimed, int androidMigrated,
                           int tesmirPromoted, const uint16_t* boosts, const char* label);
    // The player's keys of the login and start-up synchronisation reply.
    void userInfoSyncWithServer(json_t* reply);
    // "showpromo" (JSON true) and the bonus of "endtime", "claimtime" and "diamond".
    void parseSuperDailyBonus(json_t* superBonus);
    // Stores the record and its three keys when it has diamonds; otherwise nothing.
    void setSuperDailyBonus(const _SuperDailyBonus& bonus);
    // "bonus", "collection" and "interval" (all integers): the daily bonus, its collection part
    // and the next claim (now + interval); false with no change when one is missing.
    bool updateLoginBonus(json_t* dailyBonus);
    // The account of a login becomes the player's (null or id 0: nothing).
    void switchUser(const AccountWebController::AccountInfo* account);
    // Forgets the account (and its Facebook id and friend lists); currencies and level stay.
    void logoutUser();
    // A web reply that says the login is no longer valid (status 2) starts a new login.
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);

    // --- Friend lists, keyed by the friend's name: invited friends (FBInviteInfo), gifts sent and
    // gift requests sent (the time as decimal text). Loaded from the settings on the first read;
    // each setter replaces the whole list and stores it ("FBInvitedList", "FBGiftSentList",
    // "FBGiftRequestSentList": entries joined by ";", fields by "^").
    void setFacebookInvitedList(json_t* list);
    void setFacebookGiftSentList(json_t* list);
    void setFacebookGiftRequestSentList(engine::Array* requests);
    engine::Dictionary* getFacebookInvitedList();
    engine::Dictionary* getFacebookGiftSentList();
    engine::Dictionary* getFacebookGiftRequestSentList();

    // The player's picture: the avatar without a Facebook id, the Graph picture for an id of more
    // than 10 characters, the backend's picture otherwise.
    std::string getProfilePicURL();

    // The super daily bonus, read by the lobby and the purchase manager.
    _SuperDailyBonus superDailyBonus;

protected:
    User();

private:
    static void addBought(int& counter, const char* key, int delta);
    void loadPassCode();
    void forgetFriendLists();

#define BINGO_USER_MEMBER(Type, Name, Key, Default, Rule) Type m##Name = static_cast<Type>(Default);
    BINGO_USER_FIELDS(BINGO_USER_MEMBER)
#undef BINGO_USER_MEMBER

    // The error log's keeper of "FileLog_LastCleanup": the player's own accessors and saveFile.
    class CleanupTimes : public FileLog::CleanupTimeStore {
    public:
        explicit CleanupTimes(User& player) : player_(player) {}
        int64_t getFileLogLastCleanupTime() const override { return player_.getFileLogLastCleanupTime(); }
        void setFileLogLastCleanupTime(int64_t seconds) override { player_.setFileLogLastCleanupTime(seconds); }
        void saveFile() override { player_.saveFile(); }

    private:
        User& player_;
    };
    CleanupTimes cleanupTimes_{*this};

    int lastPlayRoomID_ = 1;
    engine::RefPtr<DailyChallengeInfo> dailyChallenge_;
    engine::RefPtr<engine::Dictionary> invitedList_;
    engine::RefPtr<engine::Dictionary> giftSentList_;
    engine::RefPtr<engine::Dictionary> giftRequestSentList_;
    int rubyBought_ = 0;
    int coinBought_ = 0;
    int diamondBought_ = 0;
    int boostBought_ = 0;
    int totalBoostCount_ = 0;
};
