#pragma once

#include <string>

#include "Web/WebControllerBase.h"

struct _SuperDailyBonus;

// The backend's "bonus" controller: reward claims whose replies carry the player's new game data.
// Every reply step runs whether or not a caller was given (the game data is applied either way);
// only the callback needs a caller. Handlers:
//   MigrateRewards, TesmirPromoRewards, NewUserPromo: (bool ok, int bonus)
//   VideoAdReward: (bool ok, int quantity, const char* reward or null)
//   SuperDailyBonusClaim: (bool ok, const _SuperDailyBonus&)
// UpdateDailyBonus has no caller: its reply goes to the player.
class BonusWebController : public WebControllerBase {
public:
    const char* controllerName() const override { return "bonus"; }

    // "dailyinfo" by GET.
    static void UpdateDailyBonus();
    // "migraterewards", "tesmirpromorewards", "newuserpromo": "secret".
    static void MigrateRewards(engine::Object* target, WebHandler handler);
    static void TesmirPromoRewards(engine::Object* target, WebHandler handler);
    static void NewUserPromo(engine::Object* target, WebHandler handler);
    // "videoadreward": "secret", "quantity", "reward" (when given). Nothing at all for a quantity
    // below 1.
    static void VideoAdReward(int quantity, const char* reward, engine::Object* target, WebHandler handler);
    // "superdailybonusclaim", no fields.
    static void SuperDailyBonusClaim(engine::Object* target, WebHandler handler);

protected:
    void processReply(const std::string& tag, const Reply& reply) override;

private:
    BonusWebController() = default;
    static BonusWebController* create();
    // Sends one action of this controller with the secret as its only field.
    static void sendSecretAction(const char* action, engine::Object* target, WebHandler handler);

    static void processDailyInfo(const Reply& reply);
    static void processReward(const Reply& reply, const char* reason);
    static void processVideoAdReward(const Reply& reply);
    static void processSuperDailyBonus(const Reply& reply);
};
