#include "App/RoomAssetsManager.h"

#include "Data/RoomsData.h"
#include "App/AppLog.h"
#include "engine/Singleton.h"

namespace {
engine::Singleton<RoomAssetsManager> gRoomAssetsManager("RoomAssetsManager");
}  // namespace

RoomAssetsManager* RoomAssetsManager::getInstance() {
    return gRoomAssetsManager.getOrMake([] { return new RoomAssetsManager(); });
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
