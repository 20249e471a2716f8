#pragma once

#include <string>

#include "Web/WebControllerBase.h"

// The backend's "notification" controller: the player's push ids.
// UpdateToken's handler: (bool ok, const char* push user id, const char* push token), from copies
// of what was sent; the reply is read only when a caller was given.
class NotificationWebController : public WebControllerBase {
public:
    static NotificationWebController* create();
    const char* controllerName() const override { return "notification"; }

    // "push_id", "token", "newformat" = "1".
    static void UpdateToken(const char* pushUserId, const char* pushToken, engine::Object* target, WebHandler handler);

protected:
    void processReply(const std::string& tag, const Reply& reply) override;

private:
    NotificationWebController() = default;
};
