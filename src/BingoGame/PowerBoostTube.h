#pragma once

#include "engine/Sprite.h"

// The round's power-boost tube, which fills as the player daubs.
// Made by its layout loader from any document that names its class.
class PowerBoostTube : public engine::Sprite {
public:
    PowerBoostTube() = default;

    // Sets the tube up for the round: the time a full tube takes to drain, and whether every
    // boost of the round is free.
    void initialize(float drainTime, bool freeBoostRound);
    // One fill step for a confirmed daub, after `delay` seconds.
    void fill(float delay);
};
