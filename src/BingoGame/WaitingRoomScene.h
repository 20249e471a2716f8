#pragma once

#include "engine/Layer.h"

// The waiting room of a bingo room: the card purchase and the room's news before a round.
// Made by its layout loader from its layout document "BingoGame/WaitingRoomScene.ccbi".
class WaitingRoomScene : public engine::Layer {
public:
    WaitingRoomScene() = default;
};
