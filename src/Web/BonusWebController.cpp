/*
 * Asks the backend for bonuses and rewards and applies what comes back to the current user. Each
 * request is named by its action, and processReply uses that name to choose the reader. The
 * readers first update the user and then answer the caller, so a handler already finds the new
 * game data in place. Except for the daily info, a reply has to be both successful and a JSON
 * object before anything is taken from it.
 */
#include "Web/BonusWebController.h"

#include "App/Create.h"
#include "Data/User.h"
#include "Web/WebReplyValues.h"
#include "Web/WebSettings.h"

BonusWebController* BonusWebController::create() { return created(new BonusWebController()); }

// Has no target or handler, so the result is seen only through the user's login bonus, which
// processDailyInfo updates.
void BonusWebController::UpdateDailyBonus() {
    BonusWebController* controller = create();
    engine::HttpRequest* request = controller->newActionRequest("dailyinfo", engine::HttpRequest::Type::Get);
    send(request);
}

// Shared by the actions whose only field is the secret. The action name comes back as the tag in
// processReply, so a new one also needs a branch there, with its own reason text.
void BonusWebController::sendSecretAction(const char* action, engine::Object* target, WebHandler handler) {
    BonusWebController* controller = create();
    engine::HttpRequest* request = controller->newActionRequest(action, engine::HttpRequest::Type::Post);
    prepareHttpRequestInternalData(request, target, handler, nullptr);
    addPostData(request, "secret", kWebApiSecret.get());
    send(request);
}

void BonusWebController::MigrateRewards(engine::Object* target, WebHandler handler) {
    sendSecretAction("migraterewards", target, handler);
}

void BonusWebController::TesmirPromoRewards(engine::Object* target, WebHandler handler) {
    sendSecretAction("tesmirpromorewards", target, handler);
}

void BonusWebController::NewUserPromo(engine::Object* target, WebHandler handler) {
    sendSecretAction("newuserpromo", target, handler);
}

void BonusWebController::VideoAdReward(int quantity, const char* reward, engine::Object* target, WebHandler handler) {
    // With nothing to grant no request is made and the handler is never called, so a caller must
    // not wait for an answer in this case.
    if (quantity <= 0) return;
    BonusWebController* controller = create();
    engine::HttpRequest* request = controller->newActionRequest("videoadreward", engine::HttpRequest::Type::Post);
    prepareHttpRequestInternalData(request, target, handler, nullptr);
    addPostData(request, "secret", kWebApiSecret.get());
    addPostData(request, "quantity", std::to_string(quantity));
    addPostData(request, "reward", reward);
    send(request);
}

// Sends no fields of its own, which is why it does not go through sendSecretAction.
void BonusWebController::SuperDailyBonusClaim(engine::Object* target, WebHandler handler) {
    BonusWebController* controller = create();
    engine::HttpRequest* request =
        controller->newActionRequest("superdailybonusclaim", engine::HttpRequest::Type::Post);
    prepareHttpRequestInternalData(request, target, handler, nullptr);
    send(request);
}

// Unlike the account controller, this does not ask first whether there is a caller: rewards are
// applied even when nobody waits for the answer, and the daily info is requested without one.
void BonusWebController::processReply(const std::string& tag, const Reply& reply) {
    if (tag == "dailyinfo") {
        processDailyInfo(reply);
    } else if (tag == "migraterewards") {
        // The second argument is the reason handed to overwriteGameData, and it differs from the
        // action name.
        processReward(reply, "migrate");
    } else if (tag == "tesmirpromorewards") {
        processReward(reply, "crosspromo");
    } else if (tag == "newuserpromo") {
        processReward(reply, "newuser_promo");
    } else if (tag == "videoadreward") {
        processVideoAdReward(reply);
    } else if (tag == "superdailybonusclaim") {
        processSuperDailyBonus(reply);
    }
}

void BonusWebController::processDailyInfo(const Reply& reply) {
    // The login bonus is taken whatever the status, as long as the reply carries an object.
    if (json_is_object(reply.json)) User::getCurrentUser()->updateLoginBonus(reply.json);
}

// A failed reply answers with the empty values, whatever it carries.
void BonusWebController::processReward(const Reply& reply, const char* reason) {
    // Status and content are tested separately: a successful reply without an object leaves the
    // user alone and answers with true and 0.
    const bool object = reply.ok() && json_is_object(reply.json);
    if (object) User::getCurrentUser()->overwriteGameData(json_object_get(reply.json, "gamedata"), reason);
    reply.answer<bool, int>(reply.ok(), object ? webreply::intOf(reply.json, "bonus") : 0);
}

void BonusWebController::processVideoAdReward(const Reply& reply) {
    const bool object = reply.ok() && json_is_object(reply.json);
    // Applied before the answer, so a handler that reads the user sees the state after the reward.
    if (object) User::getCurrentUser()->overwriteGameData(json_object_get(reply.json, "gamedata"), "reward_video_ad");
    json_t* reward = object ? json_object_get(reply.json, "reward") : nullptr;
    // The quantity comes from the reply, not from the request. A reward that is missing or not a
    // string becomes null: an object with only "quantity": 5 answers true, 5, null.
    reply.answer<bool, int, const char*>(reply.ok(), object ? webreply::intOf(reply.json, "quantity") : 0,
                                         json_is_string(reward) ? json_string_value(reward) : nullptr);
}

void BonusWebController::processSuperDailyBonus(const Reply& reply) {
    // Answered as constructed here unless the reply brings a "superbonus", so a handler has to
    // look at ok before using it.
    _SuperDailyBonus bonus;
    if (reply.ok() && json_is_object(reply.json)) {
        User* user = User::getCurrentUser();
        json_t* gamedata = json_object_get(reply.json, "gamedata");
        // Game data and bonus are independent: either may be missing and the other is still
        // applied.
        if (gamedata) user->overwriteGameData(gamedata, "newuser_promo");
        json_t* superBonus = json_object_get(reply.json, "superbonus");
        if (superBonus) {
            bonus.endTime = webreply::int64Of(superBonus, "endtime");
            bonus.claimTime = webreply::int64Of(superBonus, "claimtime");
            bonus.diamondAmount = webreply::intOf(superBonus, "diamond");
            user->setSuperDailyBonus(bonus);
            // Saved after the bonus is set, so the new times are in the user by then. Without a
            // "superbonus" this function makes no save of its own.
            user->saveFile();
        }
    }
    // Passed by reference to a local variable, so a handler must copy whatever it wants to keep.
    reply.answer<bool, const _SuperDailyBonus&>(reply.ok(), bonus);
}
