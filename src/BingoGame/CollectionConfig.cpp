/*
 * Keeps two independent per-room tables, one of collectibles and one of background parts, and
 * answers lookups from them. Each table must be reset with the room count before its setters have
 * any effect; background parts also need their count set before single parts can be written. Rooms
 * are numbered from 1 while the vectors start at 0, so access goes through a range check and then
 * room - 1. Out-of-range writes are dropped and out-of-range reads give a neutral answer.
 */
#include "BingoGame/CollectionConfig.h"

#include <vector>

#include "Data/RoomsData.h"
#include "engine/Singleton.h"

namespace {

struct RoomBackground {
    std::vector<_CollectionBaseSetupConfigStruct> parts;
    bool isDefaultBackground = true;
};

// The tables belong to the life of the engine: a Lifecycle::shutdown drops them with the room
// table that fills them, and the next life starts without any.
struct Tables {
    bool collectiblesLoaded = false;
    std::vector<std::vector<_CollectionConfigStruct>> collectibles;  // index room - 1
    bool backgroundsLoaded = false;
    std::vector<RoomBackground> backgrounds;  // index room - 1
};

engine::Singleton<Tables> gTables("CollectionConfig");

Tables& tables() { return *gTables.get(); }

// True only after a reset and for rooms 1 to the table's size. With 3 rooms, room 3 passes and
// uses index 2, while 0 and 4 fail. Callers rely on this before indexing, which is itself
// unchecked.
bool inCollectibles(int room) {
    const Tables& t = tables();
    return t.collectiblesLoaded && room >= 1 && room <= static_cast<int>(t.collectibles.size());
}

bool inBackgrounds(int room) {
    const Tables& t = tables();
    return t.backgroundsLoaded && room >= 1 && room <= static_cast<int>(t.backgrounds.size());
}

}  // namespace

void CollectionConfig::resetCollectionConfig(int numRooms) {
    // A negative count is turned into 0 first, since casting it to size_t would ask for an
    // enormous table.
    tables().collectibles.assign(numRooms > 0 ? static_cast<size_t>(numRooms) : 0,
                                 std::vector<_CollectionConfigStruct>(kCollectiblesPerRoom));
    tables().collectiblesLoaded = true;
}

void CollectionConfig::resetCollectionBaseConfig(int numRooms) {
    tables().backgrounds.assign(numRooms > 0 ? static_cast<size_t>(numRooms) : 0, RoomBackground());
    tables().backgroundsLoaded = true;
}

void CollectionConfig::setCollectionConfig(int room, int index, const _CollectionConfigStruct& entry) {
    if (!inCollectibles(room) || index < 0 || index >= kCollectiblesPerRoom) return;
    tables().collectibles[static_cast<size_t>(room - 1)][static_cast<size_t>(index)] = entry;
}

// Replaces the room's parts with defaults, so it must come before setCollectionBaseConfig. A count
// of 0 or less returns early and keeps the earlier parts and flag.
void CollectionConfig::setCollectionBaseConfigCount(int room, int count, bool isDefaultBackground) {
    if (!inBackgrounds(room) || count <= 0) return;
    RoomBackground& background = tables().backgrounds[static_cast<size_t>(room - 1)];
    background.parts.assign(static_cast<size_t>(count), _CollectionBaseSetupConfigStruct());
    background.isDefaultBackground = isDefaultBackground;
}

void CollectionConfig::setCollectionBaseConfig(int room, int index, const _CollectionBaseSetupConfigStruct& entry) {
    if (!inBackgrounds(room) || index < 0) return;
    RoomBackground& background = tables().backgrounds[static_cast<size_t>(room - 1)];
    if (index >= static_cast<int>(background.parts.size())) return;
    background.parts[static_cast<size_t>(index)] = entry;
}

const _CollectionConfigStruct* CollectionConfig::getCollections(int room, int& count) {
    count = 0;
    if (!inCollectibles(room)) return nullptr;
    count = kCollectiblesPerRoom;
    // Points into the table itself, so the next resetCollectionConfig makes it invalid.
    return tables().collectibles[static_cast<size_t>(room - 1)].data();
}

const _CollectionBaseSetupConfigStruct* CollectionConfig::getCollectionBaseSetup(int room, int& count) {
    count = 0;
    if (!inBackgrounds(room)) return nullptr;
    const RoomBackground& background = tables().backgrounds[static_cast<size_t>(room - 1)];
    count = static_cast<int>(background.parts.size());
    return count > 0 ? background.parts.data() : nullptr;
}

int CollectionConfig::checkCollectibleTier(int room, int index) {
    // The 0 returned here equals kTierCommon, so a caller cannot tell a bad index from a common
    // collectible.
    if (!inCollectibles(room) || index < 0 || index >= kCollectiblesPerRoom) return 0;
    return tables().collectibles[static_cast<size_t>(room - 1)][static_cast<size_t>(index)].tier;
}

std::string CollectionConfig::getCollectionBackground(int room) {
    static const char* kDefault = "default_collection_background";
    if (!inBackgrounds(room) || tables().backgrounds[static_cast<size_t>(room - 1)].isDefaultBackground)
        return kDefault;
    RoomData* data = RoomsData::getRoomData(room);
    if (!data) return kDefault;
    return data->getName() + "_collection_background";
}

// Unlike getCollectionBackground, which falls back to the default name, an unknown room gives
// false here.
bool CollectionConfig::isCollectionBackgroundDefault(int room) {
    return inBackgrounds(room) && tables().backgrounds[static_cast<size_t>(room - 1)].isDefaultBackground;
}

std::string CollectionConfig::getCollectionFullPath(int room, const char* file) {
    if (!file || !*file) return std::string();
    return RoomsData::getRoomName(room) + "/collection/" + file;
}
