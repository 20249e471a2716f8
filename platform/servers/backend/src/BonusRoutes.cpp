// The "bonus" controller: the daily login bonus, the one-time rewards, the rewarded-video reward
// and the super daily bonus. The server decides every amount; the client's numbers are not read.
#include <algorithm>
#include <vector>

#include "Backend.h"
#include "servers/PlayerJson.h"

namespace servers::backend {

namespace {

constexpr int64_t kDaySeconds = 86400;
// The rewarded videos granted per player and UTC day.
constexpr int kVideoRewardsPerDay = 10;

// The reward of a rewarded-video placement: coins unless the placement names diamonds.
struct VideoReward {
    const char* kind;
    int64_t amount;
};
VideoReward videoReward(const std::string& placement) {
    if (placement == "diamond") return {"diamond", 2};
    return {"coin", 100};
}

// The one-time rewards: the coins granted and the game-data flag that records them.
struct OnceReward {
    const char* action;
    int64_t coins;
    bool GameData::*flag;
};
const OnceReward kOnceRewards[] = {
    {"migraterewards", 1000, &GameData::androidMigrate},
    {"tesmirpromorewards", 1000, &GameData::tesmirPromo},
    {"newuserpromo", 2000, nullptr},
};

JsonPtr withGameData(JsonPtr response, const Player& player, int64_t now) {
    setValue(response.get(), "gamedata", gameDataJson(player.game, now));
    return response;
}

void dailyInfo(RouteContext& ctx) {
    Backend& backend = ctx.backend();
    const int64_t now = backend.wallNow();
    DailyBonus bonus;
    backend.store->modify(ctx.playerId(), [&](Player& player) {
        if (!player.dailyBonus) player.dailyBonus = DailyBonus{now, kDailyBonusCoins, 0};
        bonus = *player.dailyBonus;
    });
    JsonPtr response(json_object());
    setInt(response.get(), "bonus", bonus.bonus);
    setInt(response.get(), "collection", bonus.collection);
    setInt(response.get(), "interval", bonus.nextClaim > now ? bonus.nextClaim - now : 0);
    ctx.ok(std::move(response));
}

Handler onceReward(const OnceReward& reward) {
    return [reward](RouteContext& ctx) {
        Backend& backend = ctx.backend();
        const std::optional<Player> after = ctx.grant(
            [&](Player& player) {
                if (!player.claimedOnce.insert(reward.action).second) return false;
                player.game.coin += reward.coins;
                if (reward.flag) player.game.*reward.flag = true;
                return true;
            },
            kAlreadyClaimed);
        if (!after) return;
        JsonPtr response(json_object());
        setInt(response.get(), "bonus", reward.coins);
        ctx.ok(withGameData(std::move(response), *after, backend.wallNow()));
    };
}

// The day's count of rewarded videos lives in the one-time claims as "videoadreward/<day>/<n>";
// earlier days' entries are dropped as the count is read.
int videoRewardsToday(Player& player, int64_t day) {
    const std::string prefix = "videoadreward/";
    const std::string today = prefix + std::to_string(day) + "/";
    int count = 0;
    for (auto it = player.claimedOnce.begin(); it != player.claimedOnce.end();) {
        if (it->compare(0, prefix.size(), prefix) != 0) {
            ++it;
        } else if (it->compare(0, today.size(), today) == 0) {
            ++count;
            ++it;
        } else {
            it = player.claimedOnce.erase(it);
        }
    }
    return count;
}

void videoAdReward(RouteContext& ctx) {
    Backend& backend = ctx.backend();
    const int64_t now = backend.wallNow();
    const VideoReward reward = videoReward(ctx.text("reward"));
    const std::optional<Player> after = ctx.grant(
        [&](Player& player) {
            const int64_t day = now / kDaySeconds;
            const int count = videoRewardsToday(player, day);
            if (count >= kVideoRewardsPerDay) return false;
            player.claimedOnce.insert("videoadreward/" + std::to_string(day) + "/" + std::to_string(count));
            (std::string(reward.kind) == "diamond" ? player.game.diamond : player.game.coin) += reward.amount;
            return true;
        },
        kAlreadyClaimed);
    if (!after) return;
    JsonPtr response(json_object());
    setInt(response.get(), "quantity", reward.amount);
    setString(response.get(), "reward", reward.kind);
    ctx.ok(withGameData(std::move(response), *after, now));
}

// The super daily bonus pays its diamonds once a day while its window is open.
void superDailyBonusClaim(RouteContext& ctx) {
    Backend& backend = ctx.backend();
    const int64_t now = backend.wallNow();
    const std::optional<Player> after = ctx.grant(
        [&](Player& player) {
            if (!player.superBonus) return false;
            SuperBonus& bonus = *player.superBonus;
            if (bonus.diamond <= 0 || now >= bonus.endTime || now < bonus.claimTime) return false;
            player.game.diamond += bonus.diamond;
            bonus.claimTime = now + kDaySeconds;
            return true;
        },
        kAlreadyClaimed);
    if (!after) return;
    JsonPtr response(json_object());
    JsonPtr bonus(json_object());
    setInt(bonus.get(), "endtime", after->superBonus->endTime);
    setInt(bonus.get(), "claimtime", after->superBonus->claimTime);
    setInt(bonus.get(), "diamond", after->superBonus->diamond);
    setValue(response.get(), "superbonus", std::move(bonus));
    ctx.ok(withGameData(std::move(response), *after, now));
}

}  // namespace

void addBonusRoutes(Router& router) {
    router.add({"GET", "bonus", "dailyinfo", Login::Required}, dailyInfo);
    for (const OnceReward& reward : kOnceRewards) {
        router.add({"POST", "bonus", reward.action, Login::Required, true}, onceReward(reward));
    }
    router.add({"POST", "bonus", "videoadreward", Login::Required, true}, videoAdReward);
    router.add({"POST", "bonus", "superdailybonusclaim", Login::Required}, superDailyBonusClaim);
}

}  // namespace servers::backend
