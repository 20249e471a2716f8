#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Data/GameConfigs.h"
#include "Data/LevelsData.h"
#include "Data/RoomsData.h"
#include "Data/UserData.h"
#include "Data/testing/GameConfigsTesting.h"
#include "Data/testing/LevelsDataTesting.h"
#include "Data/testing/RoomsDataTesting.h"
#include "Data/testing/UserDataTesting.h"
#include "engine/FileUtils.h"
#include "engine/Object.h"
#include "engine/standin/Log.h"
#include "foundation/AtomicFile.h"
#include "testsupport/TempDir.h"

namespace datatest {

// A data file's text with the given elements under its root.
inline std::string dataFile(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dataRoot>" + body + "</dataRoot>";
}

// A fresh writable folder and a fresh assets folder for every test, with every data singleton
// forgotten, so each test starts as a first launch would.
class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* files = engine::EngineFileUtils::getInstance();
        shippedRoot = files->getAssetsRoot();
        files->setWriteablePathOverride(writable.path() + "/");
        forgetTables();
    }

    void TearDown() override {
        forgetTables();
        engine::AutoreleasePool::current()->drain();
        auto* files = engine::EngineFileUtils::getInstance();
        files->clearOverrides();
        files->setAssetsRoot(shippedRoot);
    }

    // What the next run of the game would find: the tables and the settings read anew.
    static void forgetTables() {
        RoomsDataTesting::purge();
        LevelsDataTesting::purge();
        GameConfigsTesting::purge();
        UserDataTesting::purge();
    }

    // Makes the test's own assets folder the app's assets, with the given shipped "xml/" file.
    void shipFile(const std::string& name, const std::string& text) {
        assets.write("xml/" + name, text);
        engine::EngineFileUtils::getInstance()->setAssetsRoot(assets.path());
    }
    void useOwnAssets() { engine::EngineFileUtils::getInstance()->setAssetsRoot(assets.path()); }

    std::string storeFile(const std::string& name, const std::string& text) { return writable.write(name, text); }
    std::string storedText(const std::string& name) const { return writable.read(name); }

    // A stored room table at the program's version (so it is kept), with the given room subtrees.
    void storeRooms(const std::string& rooms) {
        storeFile("RoomData.xml", dataFile("<fileVersion>8.8</fileVersion><Rooms>" + rooms + "</Rooms>"));
    }
    static std::string room(const std::string& element, int id, int order, const std::string& extra = "") {
        return "<" + element + "><id>" + std::to_string(id) + "</id><order>" + std::to_string(order) + "</order>" +
               extra + "</" + element + ">";
    }

    testsupport::TempDir writable{"data-writable"};
    testsupport::TempDir assets{"data-assets"};
    std::string shippedRoot;
    engine::LogCapture quiet;
};

}  // namespace datatest
