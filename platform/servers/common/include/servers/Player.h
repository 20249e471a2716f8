#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace servers {

// The player's game data: what the web replies carry as "gamedata" and the realtime server's
// claim replies carry as player properties.
struct GameData {
    int64_t level = 1;
    int64_t xp = 0;
    int64_t coin = 0;
    int64_t diamond = 0;
    int64_t ruby = 0;
    int64_t scissors = 0;
    int64_t trophy = 0;
    int64_t eventTrophy = 0;
    int64_t spinLeft = 0;
    int64_t nextSpinTime = 0;  // wall seconds of the next free spin
    int64_t inviteCount = 0;
    int64_t referralCount = 0;
    int64_t inviteReward = 0;    // claimed invitation reward stages (bit mask)
    int64_t referralReward = 0;  // claimed joined-friend reward stages (bit mask)
    bool fbLike = false;
    bool tesmirPromo = false;
    bool androidMigrate = false;
    std::array<int64_t, 8> boost{};

    bool operator==(const GameData& other) const;
    bool operator!=(const GameData& other) const { return !(*this == other); }
};

// The account itself and the facts the user actions record about it.
struct Account {
    uint64_t id = 0;
    std::string passCode;  // 32 lowercase hexadecimal characters
    std::string displayName;
    int32_t device = 0;  // the device number the account was last logged in from
    int64_t dateCreated = 0;
    std::string facebookId;
    std::string platformPlayerId;
    std::string advertisingId;
    std::string timezone;
    std::string deviceIdentifier;
    std::vector<std::string> emails;
    std::string appsflyerId;
    std::string mediaSource;
    std::string campaign;
    std::map<std::string, int64_t> clicks;  // per click action
    std::string pushId;                     // the push service's user id ("updatetoken")
    std::string pushToken;                  // and its device token
};

struct Consent {
    bool accepted = false;
    int64_t version = 0;
};

// Next daily claim, the level bonus and the collection bonus ("dailybonus").
struct DailyBonus {
    int64_t nextClaim = 0;  // wall seconds
    int64_t bonus = 0;
    int64_t collection = 0;
};

struct SuperBonus {
    bool showPromo = false;
    int64_t endTime = 0;
    int64_t claimTime = 0;
    int64_t diamond = 0;
};

struct ChallengeTask {
    int64_t id = 0;  // 0 to 11
    int64_t target = 0;
    int64_t count = 0;
};

struct DailyChallenge {
    int64_t endTime = 0;
    bool claimed = false;
    bool completed = false;
    std::map<std::string, int64_t> rewards;  // reward type -> amount
    std::vector<ChallengeTask> tasks;
};

struct Collection {
    int64_t total = 0;
    std::array<int64_t, 12> items{};
};

// The finds of a room that collection/add still accepts: what the realtime server's rounds
// recorded (a collectible per magic egg, a Super Rare after a legend jackpot). A Super Rare
// find takes a Super Rare allowance first.
struct CollectibleAllowance {
    int64_t finds = 0;
    int64_t superRare = 0;
};

struct FriendEntry {
    std::string name;
    std::string facebookId;
    int64_t date = 0;  // wall seconds
};

struct ABTestEntry {
    int64_t id = 0;
    int64_t group = 0;
    int64_t cdIndex = 0;
    std::string cdValue;
    bool gameConfig = false;
    bool roomConfig = false;
    bool testRoom = false;
};

// Everything the servers keep about one player.
struct Player {
    Account account;
    GameData game;
    std::map<std::string, Consent> consents;  // by consent type
    std::optional<bool> pushEnabled;
    std::optional<bool> boostUnlock;
    std::optional<bool> tesmirCrossPromo;
    bool hasPurchased = false;
    std::string boostPromoPack;
    std::string adSettings;  // JSON object text sent as "adsettings"; empty: none
    std::optional<DailyBonus> dailyBonus;
    std::set<std::string> claimedOnce;  // one-time rewards already granted
    std::optional<SuperBonus> superBonus;
    std::optional<DailyChallenge> dailyChallenge;
    std::map<int64_t, Collection> collections;                     // by room id
    std::map<int64_t, CollectibleAllowance> collectibleAllowance;  // by room id
    std::vector<FriendEntry> invited;
    std::vector<FriendEntry> giftSent;
    std::vector<FriendEntry> giftRequestSent;
    std::vector<ABTestEntry> abTests;
    std::set<std::string> consumedOrderIds;
};

}  // namespace servers
