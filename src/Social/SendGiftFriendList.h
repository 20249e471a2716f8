#pragma once

#include "engine/Sprite.h"

// The list of Facebook friends a gift can be sent to.
// Made by its layout loader from its layout document "Social/SendGiftFriendList.ccbi".
class SendGiftFriendList : public engine::Sprite {
public:
    SendGiftFriendList() = default;
};
