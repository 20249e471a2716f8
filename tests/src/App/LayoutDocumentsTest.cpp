// The shipped layout documents: exactly one per content class that has one, each in its folder,
// each loading to its own class without a missing class, picture or font; the two classes without
// a document stand in the round scene's; the lobby's holds the carousel node and a title.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <set>
#include <string>

#include "App/SceneUtils.h"
#include "GameClasses.h"
#include "engine/BitmapLabel.h"
#include "engine/Engine.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTest.h"
#include "testsupport/TempDir.h"

namespace {

using gameclasses::kGameClasses;

const char* const kLayoutFolders[] = {"Lobby", "Social", "BingoGame"};

std::string assetsRoot() { return engine::EngineFileUtils::getInstance()->getAssetsRoot(); }

// The ".ccbi" files of one asset folder, as "<folder>/<file>".
std::set<std::string> documentsIn(const std::string& folder) {
    std::set<std::string> found;
    if (DIR* dir = opendir((assetsRoot() + "/" + folder).c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".ccbi") == 0) found.insert(folder + "/" + name);
        }
        closedir(dir);
    }
    return found;
}

// The lobby's document makes a lobby, which reads the player: the settings live in a folder of the
// test's own.
class LayoutDocumentsTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(writable.path() + "/");
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::EngineFileUtils::getInstance()->clearOverrides();
    }
    testsupport::TempDir writable{"layout-documents"};
};

TEST_F(LayoutDocumentsTest, OneDocumentShipsForEachClassThatHasOne) {
    std::set<std::string> expected;
    for (const auto& row : kGameClasses)
        if (row.documentFolder) expected.insert(std::string(row.documentFolder) + "/" + row.name + ".ccbi");
    ASSERT_EQ(45u, expected.size());

    std::set<std::string> shipped;
    for (const char* folder : kLayoutFolders) {
        const std::set<std::string> found = documentsIn(folder);
        shipped.insert(found.begin(), found.end());
    }
    EXPECT_EQ(expected, shipped);
}

TEST_F(LayoutDocumentsTest, EveryShippedDocumentLoadsToItsOwnClassWithNothingMissing) {
    for (const auto& row : kGameClasses) {
        if (!row.documentFolder) continue;
        const std::string path = std::string(row.documentFolder) + "/" + row.name + ".ccbi";
        SCOPED_TRACE(path);
        engine::LogCapture log;
        engine::Node* root = SceneUtils::loadNodeFromCCB(path);
        ASSERT_NE(nullptr, root);
        EXPECT_TRUE(row.isA(root));
        for (const std::string& line : log.lines(engine::LogLevel::Warning)) ADD_FAILURE() << line;
    }
}

TEST_F(LayoutDocumentsTest, ThePowerBoostTubeAndItsWaterStandInTheRoundScene) {
    engine::Node* round = SceneUtils::loadNodeFromCCB("BingoGame/InGameScene.ccbi");
    ASSERT_NE(nullptr, round);
    auto* tube = dynamic_cast<PowerBoostTube*>(round->getChildByTag(1));
    ASSERT_NE(nullptr, tube);
    EXPECT_NE(nullptr, dynamic_cast<PowerBoostWaterLayer*>(tube->getChildByTag(1)));
}

TEST_F(LayoutDocumentsTest, TheLobbyHoldsTheCarouselNodeAndATitle) {
    engine::Node* lobby = SceneUtils::loadNodeFromCCB("Lobby/LobbyScene.ccbi");
    ASSERT_NE(nullptr, dynamic_cast<LobbyScene*>(lobby));
    engine::Node* holder = lobby->getChildByTag(LobbyScene::kRoomCarouselHolderTag);
    ASSERT_NE(nullptr, holder);
    EXPECT_EQ(engine::Point(0, 0), holder->getPosition());
    EXPECT_EQ(engine::Director::getInstance()->getWinSize(), holder->getContentSize());

    std::string title;
    for (unsigned i = 0; i < lobby->getChildrenCount(); ++i)
        if (auto* label = dynamic_cast<engine::BitmapLabel*>(lobby->getChildren()->objectAtIndex(i)))
            title = label->getString();
    EXPECT_EQ("Bingo Lobby", title);
}

}  // namespace
