/*
 * Sends the account actions as form posts and turns their replies into typed handler calls. Each
 * public function gets a request from newAction, which ties the target and handler to it, then
 * adds its fields and sends it. When the reply arrives, processReply picks a reader by the
 * action's name, and that reader unpacks the JSON and answers the caller. Most readers only pass
 * values on; the one for linking Facebook also changes the current user before it answers.
 */
#include "Web/AccountWebController.h"

#include "App/Create.h"
#include "Data/User.h"
#include "Platform/android/Appsflyer.h"
#include "Platform/android/PlatformSettings.h"
#include "Web/WebReplyValues.h"
#include "Web/WebSettings.h"
#include "engine/NotificationCenter.h"

namespace {

using webreply::textOf;

// Ids are written as signed numbers, so one above the signed 64-bit range comes out negative:
// 18446744073709551615 becomes "-1". createFromResponse casts from signed back to unsigned in the
// same way.
std::string decimal(uint64_t accountId) { return std::to_string(static_cast<long long>(accountId)); }

// Null and empty count alike as not set, and the callers then leave the field out instead of
// sending it empty.
bool isSet(const char* text) { return text && *text; }

}  // namespace

AccountWebController::AccountInfo* AccountWebController::AccountInfo::create() { return created(new AccountInfo()); }

AccountWebController::AccountInfo* AccountWebController::AccountInfo::createFromResponse(json_t* response) {
    // The jansson test is false for a null pointer too, so a reply without JSON ends here and the
    // caller gets a null record.
    if (!json_is_object(response)) return nullptr;
    AccountInfo* info = create();
    info->id = static_cast<uint64_t>(webreply::int64Of(response, "id"));
    info->device = static_cast<int32_t>(webreply::int64Of(response, "device"));
    info->dateCreated = static_cast<int32_t>(webreply::int64Of(response, "datecreated"));
    info->response = response;
    // A null text must not be assigned to a std::string, so a missing key skips the assignment and
    // leaves the string empty.
    if (const char* pass = textOf(response, "pass")) info->pass = pass;
    if (const char* name = textOf(response, "displayname")) info->displayName = name;
    return info;
}

AccountWebController::AccountInfo_Short* AccountWebController::AccountInfo_Short::createFromObject(json_t* account) {
    if (!json_is_object(account)) return nullptr;
    auto* info = created(new AccountInfo_Short());
    // Kept signed here, while AccountInfo holds its id unsigned; mind the difference when
    // comparing the two.
    info->id = static_cast<int64_t>(webreply::int64Of(account, "id"));
    if (const char* pass = textOf(account, "pass")) info->pass = pass;
    if (const char* name = textOf(account, "displayname")) info->displayName = name;
    info->level = static_cast<int32_t>(webreply::int64Of(account, "level"));
    return info;
}

AccountWebController* AccountWebController::create() { return created(new AccountWebController()); }

// The common start of every action: a new controller for each request, always a POST, with target
// and handler attached before the caller adds its fields. The action string is also what
// processReply compares with its tag, so a new action needs a matching branch there.
engine::HttpRequest* AccountWebController::newAction(const char* action, engine::Object* target, WebHandler handler) {
    engine::HttpRequest* request = create()->newActionRequest(action, engine::HttpRequest::Type::Post);
    prepareHttpRequestInternalData(request, target, handler, nullptr);
    return request;
}

void AccountWebController::Login(uint64_t accountId, const char* accessToken, int device, bool purchaseSync,
                                 engine::Object* target, WebHandler handler) {
    engine::HttpRequest* request = newAction("login", target, handler);
    if (isSet(accessToken)) addPostData(request, "accesstoken", accessToken);
    // The flag is either "1" or absent; "0" is never sent.
    if (purchaseSync) addPostData(request, "purchasesync", "1");
    addPostData(request, "userid", decimal(accountId));
    addPostData(request, "device", std::to_string(device));
    addPostData(request, "timezone", PlatformSettings::TimeZone());
    send(request);
}

void AccountWebController::Create(const char* playerId, const char* playerName, const char* advertisingId,
                                  engine::Object* target, WebHandler handler) {
    engine::HttpRequest* request = newAction("create", target, handler);
    if (isSet(playerId)) addPostData(request, "playerid", playerId);
    if (isSet(playerName)) addPostData(request, "playername", playerName);
    // Passed on without isSet, so an empty advertising id is still handed over, unlike an empty
    // player id or name.
    addPostData(request, "advertiseid", advertisingId);
    addPostData(request, "secret", kWebApiSecret.get());
    addPostData(request, "timezone", PlatformSettings::TimeZone());
    send(request);
}

void AccountWebController::Relogin(uint64_t accountId, const char* passCode, int device, bool purchaseSync,
                                   bool facebookLink, engine::Object* target, WebHandler handler) {
    engine::HttpRequest* request = newAction("relogin", target, handler);
    addPostData(request, "id", decimal(accountId));
    addPostData(request, "pass", passCode);
    addPostData(request, "device", std::to_string(device));
    addPostData(request, "timezone", PlatformSettings::TimeZone());
    // Both flags follow the same rule as in Login: present as "1" or not there at all.
    if (purchaseSync) addPostData(request, "purchasesync", "1");
    if (facebookLink) addPostData(request, "fblink", "1");
    send(request);
}

void AccountWebController::LinkPlayerID(uint64_t accountId, const char* playerId, const char* playerName,
                                        engine::Object* target, WebHandler handler) {
    engine::HttpRequest* request = newAction("linkplayerid", target, handler);
    addPostData(request, "id", decimal(accountId));
    // Null is turned into an empty text so that the field is part of the request in every case; an
    // isSet test here would drop it.
    addPostData(request, "playerid", playerId ? playerId : "");
    if (isSet(playerName)) addPostData(request, "playername", playerName);
    send(request);
}

void AccountWebController::LinkAccountByCode(uint64_t accountId, engine::Object* target, WebHandler handler) {
    engine::HttpRequest* request = newAction("linkaccountbycode", target, handler);
    addPostData(request, "userid", decimal(accountId));
    addPostData(request, "secret", kWebApiSecret.get());
    send(request);
}

void AccountWebController::LoadAccountByCode(const char* code, engine::Object* target, WebHandler handler) {
    engine::HttpRequest* request = newAction("loadaccountbycode", target, handler);
    addPostData(request, "code", code);
    addPostData(request, "secret", kWebApiSecret.get());
    send(request);
}

void AccountWebController::LinkAccountByFacebook(uint64_t accountId, const char* facebookToken, const char* facebookId,
                                                 engine::Object* target, WebHandler handler) {
    engine::HttpRequest* request = newAction("linkaccountbyfacebook", target, handler);
    addPostData(request, "userid", decimal(accountId));
    addPostData(request, "secret", kWebApiSecret.get());
    addPostData(request, "fb_token", facebookToken);
    addPostData(request, "fb_id", facebookId);
    send(request);
}

void AccountWebController::processReply(const std::string& tag, const Reply& reply) {
    // Stands before all branches because processLinkAccountByFacebook writes to the current user:
    // without a caller, that reply must not change any data. A tag that matches no branch gets no
    // answer.
    if (!reply.hasCaller()) return;
    // These three replies have the same form and share one reader.
    if (tag == "login" || tag == "relogin" || tag == "create") {
        processLogin(reply);
    } else if (tag == "linkplayerid") {
        processLinkPlayerID(reply);
    } else if (tag == "linkaccountbycode") {
        processLinkAccountByCode(reply);
    } else if (tag == "loadaccountbycode") {
        processLoadAccountByCode(reply);
    } else if (tag == "linkaccountbyfacebook") {
        processLinkAccountByFacebook(reply);
    }
}

void AccountWebController::processLogin(const Reply& reply) {
    // The record is read whatever the status, so a handler can receive ok = false together with a
    // filled info. It has to test ok first, and info for null as well.
    AccountInfo* info = AccountInfo::createFromResponse(reply.json);
    reply.answer<bool, json_t*, AccountInfo*>(reply.ok(), reply.json, info);
}

void AccountWebController::processLinkPlayerID(const Reply& reply) {
    // The argument types are spelled out here and in the other readers; they have to agree with
    // the handler signatures listed in the header, so change both together.
    reply.answer<bool, json_t*, const char*>(reply.ok(), reply.json, textOf(reply.json, "playerid"));
}

void AccountWebController::processLinkAccountByCode(const Reply& reply) {
    // The expiry value is narrowed from 64 bits to int to fit the handler.
    reply.answer<bool, const char*, int>(reply.ok(), textOf(reply.json, "code"),
                                         static_cast<int>(webreply::int64Of(reply.json, "expire")));
}

void AccountWebController::processLoadAccountByCode(const Reply& reply) {
    // Both ids are unsigned for the handler, cast from the signed values in the JSON.
    reply.answer<bool, uint64_t, uint64_t, const char*>(
        reply.ok(), static_cast<uint64_t>(webreply::int64Of(reply.json, "olduser")),
        static_cast<uint64_t>(webreply::int64Of(reply.json, "newuser")), textOf(reply.json, "pass"));
}

void AccountWebController::processLinkAccountByFacebook(const Reply& reply) {
    // json_object_get gives null for a null or non-object value as well as for a missing key. A
    // reply without usable JSON therefore takes the lower path and answers with a null account.
    json_t* gamedata = json_object_get(reply.json, "gamedata");
    // Game data wins over "account": when a reply has both, the second is not looked at.
    if (gamedata) {
        User* user = User::getCurrentUser();
        const char* name = textOf(reply.json, "displayname");
        if (name && user->getNickName() != name) user->setNickName(name);
        if (const char* facebookId = textOf(reply.json, "fb_id")) user->setFacebookID(facebookId);
        // Name and Facebook id are set before this, so observers of the notification find them in
        // place. Notification and tracking event depend on overwriteGameData returning true; the
        // answer below is sent either way.
        if (user->overwriteGameData(gamedata, "fbconnect")) {
            engine::NotificationCenter::getInstance()->postNotification("BingoNotification_FirstTimeFacebook");
            Appsflyer::trackEvent("fv_facebook_connected");
        }
        // A null account next to ok = true tells the handler that no other account owns this
        // Facebook login.
        reply.answer<bool, AccountInfo_Short*>(reply.ok(), nullptr);
        return;
    }
    // Nothing is changed in the current user on this path; what to do about the other account is
    // left to the handler.
    AccountInfo_Short* other = AccountInfo_Short::createFromObject(json_object_get(reply.json, "account"));
    reply.answer<bool, AccountInfo_Short*>(reply.ok(), other);
}
