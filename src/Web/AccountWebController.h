#pragma once

#include <jansson.h>

#include <cstdint>
#include <string>

#include "engine/Object.h"

// The backend's "account" controller. So far only its account record is here: what a login,
// relogin or create reply says of the account, which the player's account switch takes.
class AccountWebController {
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
};
