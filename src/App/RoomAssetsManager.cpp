#include "App/RoomAssetsManager.h"

#include "Data/RoomsData.h"
#include "App/AppLog.h"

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
        AppLog::warning("RoomAssetsManager: downloaded room art is not checked yet; "
                    "counting it as missing");
    }
    return false;
}
