#pragma once

#include "engine/Sprite.h"

// The pop-up content of a server announcement.
// Made by its layout loader from its layout document "Lobby/AnnouncementPopUpContent.ccbi".
class AnnouncementPopUpContent : public engine::Sprite {
public:
    AnnouncementPopUpContent() = default;
};
