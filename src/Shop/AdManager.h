#pragma once

#include "engine/Object.h"

// The rewarded-video ad manager. Only what the game manager asks of it is here so far: no ad
// provider is wired, so no ad is ever on screen.
class AdManager : public engine::Object {
public:
    static AdManager* getInstance();

    // True while an ad is on screen.
    virtual bool isAdShowing() { return false; }

protected:
    AdManager() = default;
};
