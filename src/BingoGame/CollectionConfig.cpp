#include "BingoGame/CollectionConfig.h"

#include <vector>

#include "Data/RoomsData.h"

namespace {

struct RoomBackground {
    std::vector<_CollectionBaseSetupConfigStruct> parts;
    bool isDefaultBackground = true;
};

bool gCollectiblesLoaded = false;
std::vector<std::vector<_CollectionConfigStruct>> gCollectibles;  // index room - 1
bool gBackgroundsLoaded = false;
std::vector<RoomBackground> gBackgrounds;  // index room - 1

bool inCollectibles(int room) {
    return gCollectiblesLoaded && room >= 1 && room <= static_cast<int>(gCollectibles.size());
}

bool inBackgrounds(int room) {
    return gBackgroundsLoaded && room >= 1 && room <= static_cast<int>(gBackgrounds.size());
}

}  // namespace

void CollectionConfig::resetCollectionConfig(int numRooms) {
    gCollectibles.assign(numRooms > 0 ? static_cast<size_t>(numRooms) : 0,
                         std::vector<_CollectionConfigStruct>(kCollectiblesPerRoom));
    gCollectiblesLoaded = true;
}

void CollectionConfig::resetCollectionBaseConfig(int numRooms) {
    gBackgrounds.assign(numRooms > 0 ? static_cast<size_t>(numRooms) : 0, RoomBackground());
    gBackgroundsLoaded = true;
}

void CollectionConfig::setCollectionConfig(int room, int index, const _CollectionConfigStruct& entry) {
    if (!inCollectibles(room) || index < 0 || index >= kCollectiblesPerRoom) return;
    gCollectibles[static_cast<size_t>(room - 1)][static_cast<size_t>(index)] = entry;
}

void CollectionConfig::setCollectionBaseConfigCount(int room, int count, bool isDefaultBackground) {
    if (!inBackgrounds(room) || count <= 0) return;
    RoomBackground& background = gBackgrounds[static_cast<size_t>(room - 1)];
    background.parts.assign(static_cast<size_t>(count), _CollectionBaseSetupConfigStruct());
    background.isDefaultBackground = isDefaultBackground;
}

void CollectionConfig::setCollectionBaseConfig(int room, int index, const _CollectionBaseSetupConfigStruct& entry) {
    if (!inBackgrounds(room) || index < 0) return;
    RoomBackground& background = gBackgrounds[static_cast<size_t>(room - 1)];
    if (index >= static_cast<int>(background.parts.size())) return;
    background.parts[static_cast<size_t>(index)] = entry;
}

const _CollectionConfigStruct* CollectionConfig::getCollections(int room, int& count) {
    count = 0;
    if (!inCollectibles(room)) return nullptr;
    count = kCollectiblesPerRoom;
    return gCollectibles[static_cast<size_t>(room - 1)].data();
}

const _CollectionBaseSetupConfigStruct* CollectionConfig::getCollectionBaseSetup(int room, int& count) {
    count = 0;
    if (!inBackgrounds(room)) return nullptr;
    const RoomBackground& background = gBackgrounds[static_cast<size_t>(room - 1)];
    count = static_cast<int>(background.parts.size());
    return count > 0 ? background.parts.data() : nullptr;
}

int CollectionConfig::checkCollectibleTier(int room, int index) {
    if (!inCollectibles(room) || index < 0 || index >= kCollectiblesPerRoom) return 0;
    return gCollectibles[static_cast<size_t>(room - 1)][static_cast<size_t>(index)].tier;
}

std::string CollectionConfig::getCollectionBackground(int room) {
    static const char* kDefault = "default_collection_background";
    if (!inBackgrounds(room) || gBackgrounds[static_cast<size_t>(room - 1)].isDefaultBackground) return kDefault;
    RoomData* data = RoomsData::getRoomData(room);
    if (!data) return kDefault;
    return data->getName() + "_collection_background";
}

bool CollectionConfig::isCollectionBackgroundDefault(int room) {
    return inBackgrounds(room) && gBackgrounds[static_cast<size_t>(room - 1)].isDefaultBackground;
}

std::string CollectionConfig::getCollectionFullPath(int room, const char* file) {
    if (!file || !*file) return std::string();
    return RoomsData::getRoomName(room) + "/collection/" + file;
}
