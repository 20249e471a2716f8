#pragma once

#include "engine/Sprite.h"

// The list of Facebook friends a gift can be requested from.
// Made by its layout loader from its layout document "Social/RequestGiftFriendList.ccbi".
class RequestGiftFriendList : public engine::Sprite {
public:
    RequestGiftFriendList() = default;
};
