#pragma once

#include <string>

#include "engine/Geometry.h"

// The tiers of a room's collectibles.
enum _TierID { kTierCommon = 0, kTierRare = 1, kTierSuperRare = 2 };

// One collectible of a room.
struct _CollectionConfigStruct {
    int tier = 0;
    std::string name;
    std::string image;
    std::string icon;
    engine::Point position;
    int zOrder = 0;
    float scale = 1.0f;
};

// One part of a room's own collection background.
struct _CollectionBaseSetupConfigStruct {
    std::string image;
    engine::Point position;
    int zOrder = 0;
    float scale = 1.0f;
};

// The rooms' collection configuration, filled by the room table as it is built: per room (ids 1
// to the room count) twelve collectibles, and the parts of the room's own collection background
// with the flag that asks for the default background instead. The tables live for one life of the
// engine (engine::Lifecycle::shutdown drops them). Main thread only.
class CollectionConfig {
public:
    static constexpr int kCollectiblesPerRoom = 12;

    // Discards every room's collectibles and makes twelve default entries for each of numRooms.
    static void resetCollectionConfig(int numRooms);
    // Discards every room's background parts; each room gets none, with the default flag set.
    static void resetCollectionBaseConfig(int numRooms);
    // Copies the entry into the room's slot; ignored for a room outside 1 to the room count or an
    // index outside 0 to 11.
    static void setCollectionConfig(int room, int index, const _CollectionConfigStruct& entry);
    // For a room in range and a count above 0: the room gets that many default parts and the
    // flag; otherwise nothing.
    static void setCollectionBaseConfigCount(int room, int count, bool isDefaultBackground);
    // Copies the part into the room's slot when the room and the index are in range.
    static void setCollectionBaseConfig(int room, int index, const _CollectionBaseSetupConfigStruct& entry);

    // The room's twelve collectibles (count 12); null and 0 out of range or before a reset.
    static const _CollectionConfigStruct* getCollections(int room, int& count);
    // The room's background parts and their count; null and 0 otherwise.
    static const _CollectionBaseSetupConfigStruct* getCollectionBaseSetup(int room, int& count);
    // The collectible's tier; 0 out of range.
    static int checkCollectibleTier(int room, int index);

    // "default_collection_background" for a room out of range, one that asks for the default or
    // has no room record; otherwise the room's name followed by "_collection_background".
    static std::string getCollectionBackground(int room);
    // The sprite frame name "<room name>/collection/<file>"; "" for a null or empty file.
    static std::string getCollectionFullPath(int room, const char* file);
    // The room's default-background flag; false out of range or before a reset.
    static bool isCollectionBackgroundDefault(int room);
};
