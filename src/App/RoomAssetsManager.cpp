#include "App/RoomAssetsManager.h"

#include "Data/RoomsData.h"
#include "engine/Log.h"

RoomAssetsManager* RoomAssetsManager::getInstance() {
    static RoomAssetsManager* instance = new RoomAssetsManager();
    return instance;
}

bool RoomAssetsManager::roomAssetsAvailable(int roomId) {
    RoomData* room = RoomsData::getRoomData(roomId);
    if (!room) return false;
    if (!room->getArtAssetDownloadable()) return true;
    static bool noted = false;
    if (!noted) {
        noted = true;
        engine::log(engine::LogLevel::Warning,
                    "RoomAssetsManager: downloaded room art is not checked yet; "
                    "counting it as missing");
    }
    return false;
}
