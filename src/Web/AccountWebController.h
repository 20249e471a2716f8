#pragma once

#include <jansson.h>

#include <cstdint>
#include <string>

#include "Web/WebControllerBase.h"
#include "engine/Object.h"

// The backend's "account" controller: create, log in, link a platform player id, move an account
// to another device by code, link Facebook. Every action is a POST; its reply is read only when
// the caller gave a target and a handler (otherwise nothing of it is applied). Handlers:
//   Login, Create, Relogin:  (bool ok, json_t* response, AccountInfo* info or null)
//   LinkPlayerID:            (bool ok, json_t* response, const char* playerid or null)
//   LinkAccountByCode:       (bool ok, const char* code or null, int expire)
//   LoadAccountByCode:       (bool ok, uint64_t olduser, uint64_t newuser, const char* pass or null)
//   LinkAccountByFacebook:   (bool ok, AccountInfo_Short* other account or null)
// Outside text (names, tokens, a typed code) goes raw to addPostData, which encodes every value,
// so it can never add or change a field.
class AccountWebController : public WebControllerBase {
public:
    // The account of a reply: id ("id"), pass code ("pass"), display name ("displayname"), device
    // number ("device"), creation date ("datecreated") and the reply's "response" object itself
    // (not owned; valid while the reply is handled). Texts stay empty and numbers 0 when their
    // key is missing or of another type.
    class AccountInfo : public engine::Object {
    public:
        static AccountInfo* create();
        // The record of a "response" object (autoreleased); null for anything but an object.
        static AccountInfo* createFromResponse(json_t* response);

        uint64_t id = 0;
        std::string pass;
        std::string displayName;
        int32_t device = 0;
        int32_t dateCreated = 0;
        json_t* response = nullptr;

    private:
        AccountInfo() = default;
    };

    // The account that already owns a Facebook login: "id", "pass", "displayname", "level", with
    // the same rules for missing keys.
    class AccountInfo_Short : public engine::Object {
    public:
        // Autoreleased; null for anything but an object.
        static AccountInfo_Short* createFromObject(json_t* account);

        int64_t id = 0;
        std::string pass;
        std::string displayName;
        int32_t level = 0;

    private:
        AccountInfo_Short() = default;
    };

    const char* controllerName() const override { return "account"; }

    // "accesstoken" (when set), "purchasesync" = "1" (when asked), "userid", "device", "timezone".
    static void Login(uint64_t accountId, const char* accessToken, int device, bool purchaseSync,
                      engine::Object* target, WebHandler handler);
    // "playerid" (when set), "playername" (when set), "advertiseid" (when not null), "secret",
    // "timezone".
    static void Create(const char* playerId, const char* playerName, const char* advertisingId, engine::Object* target,
                       WebHandler handler);
    // "id", "pass", "device", "timezone", "purchasesync" = "1" and "fblink" = "1" when asked.
    static void Relogin(uint64_t accountId, const char* passCode, int device, bool purchaseSync, bool facebookLink,
                        engine::Object* target, WebHandler handler);
    // "id", "playerid" (always, also empty), "playername" (when set).
    static void LinkPlayerID(uint64_t accountId, const char* playerId, const char* playerName, engine::Object* target,
                             WebHandler handler);
    // "userid", "secret".
    static void LinkAccountByCode(uint64_t accountId, engine::Object* target, WebHandler handler);
    // "code" as typed, "secret".
    static void LoadAccountByCode(const char* code, engine::Object* target, WebHandler handler);
    // "userid", "secret", "fb_token", "fb_id".
    static void LinkAccountByFacebook(uint64_t accountId, const char* facebookToken, const char* facebookId,
                                      engine::Object* target, WebHandler handler);

protected:
    void processReply(const std::string& tag, const Reply& reply) override;

private:
    AccountWebController() = default;
    static AccountWebController* create();
    static engine::HttpRequest* newAction(const char* action, engine::Object* target, WebHandler handler);

    static void processLogin(const Reply& reply);
    static void processLinkPlayerID(const Reply& reply);
    static void processLinkAccountByCode(const Reply& reply);
    static void processLoadAccountByCode(const Reply& reply);
    // Works on the "response" object whatever the status: its "gamedata" links this device's
    // account (name, Facebook id and game data applied), its "account" names the account that
    // already owns the Facebook login.
    static void processLinkAccountByFacebook(const Reply& reply);
};
