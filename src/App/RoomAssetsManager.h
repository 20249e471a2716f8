#pragma once

#include "engine/Object.h"

// Where each room's art and music are and whether a room's downloadable art is on disk. So far it
// answers only whether a room can be entered: rooms whose art ships with the app can; a room with
// downloadable art counts as missing it until the room assets' own work checks the files (that
// answer is logged the first time it is given).
class RoomAssetsManager : public engine::Object {
public:
    static RoomAssetsManager* getInstance();

    // False for an absent room; true when the room's art ships with the app.
    bool roomAssetsAvailable(int roomId);

private:
    RoomAssetsManager() = default;
};
