#pragma once

#include <string>

#include "App/Create.h"
#include "engine/Object.h"

// A Facebook friend of the player as the Facebook bridge reports it: the friend's user id, the
// invite token, the name and the picture's address.
class FacebookUser : public engine::Object {
public:
    static FacebookUser* create(const std::string& userID, const std::string& name = std::string(),
                                const std::string& inviteToken = std::string(),
                                const std::string& pictureURL = std::string()) {
        auto* user = created(new FacebookUser());
        user->userID = userID;
        user->name = name;
        user->inviteToken = inviteToken;
        user->pictureURL = pictureURL;
        return user;
    }

    std::string userID;
    std::string inviteToken;
    std::string name;
    std::string pictureURL;

private:
    FacebookUser() = default;
};
