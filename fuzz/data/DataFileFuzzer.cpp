// Feeds arbitrary text to the data files: as the stored "RoomData.xml" and "LevelData.xml" that
// the start-up loader reads (recover mode, version check, table build; no shipped copy is there to
// replace them), and as the server's replacement of both. Refused text must leave the table as it was; taken text must be what the
// table now reports.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BingoGame/CollectionReward.h"
#include "Data/DataStorage.h"
#include "Data/GameConfigs.h"
#include "Data/LevelsData.h"
#include "Data/RoomsData.h"
#include "Data/testing/GameConfigsTesting.h"
#include "Data/testing/LevelsDataTesting.h"
#include "Data/testing/RoomsDataTesting.h"
#include "engine/FileUtils.h"
#include "engine/Object.h"
#include "engine/standin/Log.h"
#include "foundation/AtomicFile.h"
#include "testsupport/TempDir.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void writeFile(const std::string& path, const std::string& text) { check(foundation::AtomicFile::write(path, text)); }

// Every lookup of the room table answers inside its ranges.
void walkRooms() {
    const int rooms = RoomsData::getNumRooms();
    check(rooms >= 0);
    for (int n = -1; n <= rooms + 1; ++n) {
        int id = RoomsData::getRoomIDByRoomNum(n);
        check(id >= 1);
        int order = RoomsData::getRoomOrderByID(id);
        check(order >= 1 && (order <= rooms || rooms == 0));
        if (RoomData* room = RoomsData::getRoomData(id)) {
            check(room->getID() == id);
            for (int cards = 0; cards <= 8; ++cards) room->getAutoDaubCost(cards);
            for (int type = -1; type <= 5; ++type) room->getCollectionRewards(type);
        }
        RoomsData::getRoomDisplayNameNoNewLineByRoomNum(n);
        RoomsData::getSpriteNameByRoomNum(n, "frame.png");
    }
    int highest = RoomsData::highestUnlockRoomNum(true, true);
    check(highest >= 1 && (highest <= rooms || rooms == 0));
}

void walkLevels() {
    const int levels = LevelsData::getNumLevels();
    check(levels >= 0);
    for (int n = 1; n <= levels && n <= 64; ++n) check(LevelsData::getLevelData(n) != nullptr);
    check(LevelsData::getLevelData(levels + 1) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogLevel(engine::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    // A fresh folder per input, removed (after the tables let go of it) when the input is done.
    testsupport::TempDir dir("data-fuzz");
    check(testsupport::makeDirs(dir.path() + "/writable"));
    auto* files = engine::EngineFileUtils::getInstance();
    files->setWriteablePathOverride(dir.path() + "/writable/");
    // No shipped copies: the loader keeps whatever the stored text holds and builds from it.
    files->setAssetsRoot(dir.path() + "/assets");
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The start-up loader over a stored file holding the text.
    writeFile(dir.file("writable/RoomData.xml"), text);
    writeFile(dir.file("writable/LevelData.xml"), text);
    RoomsDataTesting::purge();
    LevelsDataTesting::purge();
    walkRooms();
    walkLevels();

    // The server's replacement of a known table.
    const int rooms = RoomsData::getNumRooms();
    const int levels = LevelsData::getNumLevels();
    const bool roomsTaken = RoomsData::getInstance()->updateFromServer(text);
    const bool levelsTaken = LevelsData::getInstance()->updateFromServer(text);
    if (!roomsTaken) check(RoomsData::getNumRooms() == rooms);
    if (!levelsTaken) check(LevelsData::getNumLevels() == levels);
    check(roomsTaken == levelsTaken);
    if (roomsTaken) {
        const float stored = RoomsData::getInstance()->getDataFile()->getFloatForKey("fileVersion", 0.0f);
        const float current = RoomsData::getInstance()->getCurrentDataFileVersion();
        check(current == stored || (current != current && stored != stored));
    }
    walkRooms();
    walkLevels();

    // Dictionary reads of whatever the text holds.
    if (DataStorage* store = DataStorage::create("Any.xml")) {
        if (store->overwriteDataFile(text)) {
            store->getDictionaryForKey("Rooms");
            store->getStringForKey("fileVersion", "");
        }
    }
    engine::AutoreleasePool::current()->drain();
    RoomsDataTesting::purge();
    LevelsDataTesting::purge();
    GameConfigsTesting::purge();
    return 0;
}
