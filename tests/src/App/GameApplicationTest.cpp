// The application object: the screen and art tier a frame size gives, the move of the old save
// files, and the life cycle as the renderer's natives drive it.
#include "App/GameApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "App/GameManager.h"
#include "App/LoginManager.h"
#include "App/SceneUtils.h"
#include "App/TimeUtils.h"
#include "Data/User.h"
#include "Lobby/LobbyScene.h"
#include "Platform/android/RendererNatives.h"
#include "engine/Engine.h"
#include "engine/GL.h"
#include "engine/testing/EngineTest.h"
#include "testsupport/TempDir.h"

namespace {

using engine::ResolutionPolicy;

// The design is 480 x 320, an aspect of 1.5. A frame at least that wide fixes the height; a
// narrower one fixes the width: 480 / 321 is 1.495 and 2048 / 1536 is 1.33. The tier bounds are
// inclusive, so 640 x 384 is still small and one more row of pixels makes it medium.
TEST(ScreenSetupTest, TheFrameChoosesThePolicyTheTierAndTheScale) {
    const struct {
        float width, height;
        ResolutionPolicy policy;
        const char* folder;
        float scale;
    } rows[] = {
        {2048, 1536, ResolutionPolicy::FixedWidth, "large", 4},
        {1280, 720, ResolutionPolicy::FixedHeight, "medium", 2},
        {1366, 768, ResolutionPolicy::FixedHeight, "medium", 2},  // exactly the medium bound
        {1366, 769, ResolutionPolicy::FixedHeight, "large", 4},
        {640, 384, ResolutionPolicy::FixedHeight, "", 1},  // exactly the small bound
        {640, 385, ResolutionPolicy::FixedHeight, "medium", 2},
        {480, 320, ResolutionPolicy::FixedHeight, "", 1},  // the design aspect itself
        {480, 321, ResolutionPolicy::FixedWidth, "", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        const ScreenSetup setup = chooseScreenSetup(row.width, row.height);
        EXPECT_EQ(setup.policy, row.policy);
        // Compares the text and not the pointers. The smallest tier has an empty folder name, not
        // a null one.
        EXPECT_STREQ(setup.tier->directory, row.folder);
        EXPECT_FLOAT_EQ(setup.contentScale, row.scale);
    }
}

// Gives the file utilities two separate temporary folders as the new and the old save location, so
// a move can be followed from both sides.
class MigrationTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::EngineFileUtils* files = engine::EngineFileUtils::getInstance();
        files->setWriteablePathOverride(current.path() + "/");
        files->setOldWriteablePathOverride(old.path() + "/");
    }
    void TearDown() override {
        // Cleared here as well, so a test that ends early cannot leave the hook set for the tests
        // after it.
        engine::testing::setCrashHook(nullptr);
        EngineTest::TearDown();
        engine::EngineFileUtils::getInstance()->clearOverrides();
    }
    testsupport::TempDir current{"migrate-new"};
    testsupport::TempDir old{"migrate-old"};
};

// The 200000 bytes are there to catch a copy that stops after its first buffer. The second name
// shows that one call handles more than one save file, and the old files are gone once they have
// been copied.
TEST_F(MigrationTest, AFileOnlyInTheOldFolderMovesWhole) {
    std::string big(200000, 'x');
    old.write("GameConfigs.xml", big);
    old.write("cookiejar.txt", "cookie");
    GameApplication::migrateSaveFiles();
    EXPECT_EQ(current.read("GameConfigs.xml"), big);
    EXPECT_EQ(current.read("cookiejar.txt"), "cookie");
    EXPECT_FALSE(old.exists("GameConfigs.xml"));
    EXPECT_FALSE(old.exists("cookiejar.txt"));
}

TEST_F(MigrationTest, AnOldFileBesideANewOneStaysAndIsNotCopied) {
    old.write("UserDefault.xml", "old");
    current.write("UserDefault.xml", "new");
    // False means that nothing was moved. The file in the new folder wins, since it may hold later
    // progress than the old one.
    EXPECT_FALSE(GameApplication::migrateFiles("UserDefault.xml"));
    EXPECT_EQ(current.read("UserDefault.xml"), "new");
    EXPECT_EQ(old.read("UserDefault.xml"), "old");
}

TEST_F(MigrationTest, AnUnreadableOldFileStaysAndNothingIsWritten) {
    // A folder under the file's name: it exists, but cannot be read as a file.
    ASSERT_TRUE(testsupport::makeDirs(old.file("LevelData.xml")));
    // A failed read must not leave an empty file in the new folder: by the rule of the test above,
    // that file would block every later move.
    EXPECT_FALSE(GameApplication::migrateFiles("LevelData.xml"));
    EXPECT_TRUE(old.exists("LevelData.xml"));
    EXPECT_FALSE(current.exists("LevelData.xml"));
}

TEST_F(MigrationTest, AnInterruptedCopyNeverStandsAsTheNewFile) {
    old.write("RoomData.xml", "rooms");
    // While the hook answers true the copy does not complete. The old file may be deleted only
    // after the new one stands whole, otherwise a stop in between would lose the save; so here the
    // old file is intact and the new name is not taken.
    engine::testing::setCrashHook([](const std::string&, const std::string&) { return true; });
    EXPECT_FALSE(GameApplication::migrateFiles("RoomData.xml"));
    engine::testing::setCrashHook(nullptr);
    EXPECT_FALSE(current.exists("RoomData.xml"));
    EXPECT_EQ(old.read("RoomData.xml"), "rooms");
    // The next start moves it.
    EXPECT_TRUE(GameApplication::migrateFiles("RoomData.xml"));
    EXPECT_EQ(current.read("RoomData.xml"), "rooms");
    EXPECT_FALSE(old.exists("RoomData.xml"));
}

// The natives on a fresh writable folder, without the Java side.
class LifeCycleTest : public engine::testing::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(dir.path() + "/");
        // Empties the log of surface calls that earlier tests may have left, so that later reads
        // show this test's calls only.
        engine::gl::takeSurfaceCallLog();
    }
    void TearDown() override {
        // Ends the game while the writable folder is still the temporary one, so anything saved on
        // the way out lands there.
        engine::testing::endLife();
        engine::EngineFileUtils::getInstance()->clearOverrides();
        ManualClockTest::TearDown();
    }
    // Stands for the renderer's surface creation. The null arguments are the JNI environment and
    // the calling object, which do not exist without a Java side.
    static void init(int w, int h) { Java_com_quenbrix_bingo_lib_BingoRenderer_nativeInit(nullptr, nullptr, w, h); }
    testsupport::TempDir dir{"life-cycle"};
};

// The application object is made by nativeInit. Until then the other natives have nothing to act
// on, so they must return without making an application, a scene or a login.
TEST_F(LifeCycleTest, CallsBeforeTheSurfaceAreIgnored) {
    Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnPause(nullptr, nullptr);
    Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnResume(nullptr, nullptr);
    Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnStop(nullptr, nullptr);
    Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnStart(nullptr, nullptr);
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_EQ(LoginManager::getInstance()->getLoginCallCount(), 0);
}

TEST_F(LifeCycleTest, TheFirstSurfaceStartsTheGameAndASecondOneOnlyReloads) {
    init(2048, 1536);
    engine::Application* app = engine::Application::getInstance();
    ASSERT_NE(dynamic_cast<GameApplication*>(app), nullptr);
    engine::Director* director = engine::Director::getInstance();
    EXPECT_EQ(director->getOpenGLView()->getFrameSize().height, 1536);
    EXPECT_EQ(director->getOpenGLView()->getResolutionPolicy(), ResolutionPolicy::FixedWidth);
    EXPECT_EQ(engine::EngineFileUtils::getInstance()->getArtFolder(), "large");
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 4);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_TRUE(GameManager::getInstance()->getIsGameActive());
    EXPECT_EQ(LoginManager::getInstance()->getLoginCallCount(), 1);
    // The lobby is only set as the next scene during init; the director puts it on screen in the
    // next frame.
    engine::testing::runFrames(1);
    EXPECT_NE(dynamic_cast<LobbyScene*>(SceneUtils::getCurrentRunningSceneLayer()), nullptr);
    // The first surface has nothing to restore, so the reload calls must not appear yet. This read
    // also empties the log for the second init.
    EXPECT_TRUE(engine::gl::takeSurfaceCallLog().empty());

    engine::Scene* lobbyScene = director->getRunningScene();
    // Android can hand the renderer a new surface while the process lives on, and GL objects of
    // the lost context are then invalid. The second init has to rebuild them and keep the
    // application, the scene and the login.
    init(2048, 1536);
    EXPECT_EQ(engine::Application::getInstance(), app);
    const std::vector<std::string> reloads = engine::gl::takeSurfaceCallLog();
    // Only the presence of each call is checked, not their order.
    for (const char* call : {"gl::reinitPrimitives", "gl::invalidateStateCache", "ShaderCache::reloadDefaultShaders"})
        EXPECT_NE(std::find(reloads.begin(), reloads.end(), call), reloads.end()) << call;
    engine::testing::runFrames(1);
    // The same pointer as before, so the player stays in the lobby that was running rather than in
    // a newly built one.
    EXPECT_EQ(director->getRunningScene(), lobbyScene);
    EXPECT_EQ(LoginManager::getInstance()->getLoginCallCount(), 1);
}

TEST_F(LifeCycleTest, PauseAndResumeGateTheGameStopAndStartLeaveAndComeBack) {
    init(1280, 720);
    engine::testing::runFrames(1);
    GameManager* manager = GameManager::getInstance();
    Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnPause(nullptr, nullptr);
    EXPECT_FALSE(manager->getIsGameActive());
    Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnResume(nullptr, nullptr);
    EXPECT_TRUE(manager->getIsGameActive());

    // Stopped on another screen.
    engine::Director* director = engine::Director::getInstance();
    // An empty scene takes the lobby's place, so that finding the lobby later proves that the
    // start brought it back. The replacement needs a frame to take effect.
    director->replaceScene(engine::Scene::create());
    engine::testing::runFrames(1);
    // Set to true first, or the check that the stop clears it would prove nothing.
    manager->setDataReady();
    Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnStop(nullptr, nullptr);
    EXPECT_TRUE(director->isPaused());
    EXPECT_FALSE(manager->isDataReady());
    // The two times can be compared exactly because the clock is manual. The ad session rule in
    // the next test measures from this stamp.
    EXPECT_EQ(User::getCurrentUser()->getLastSessionTime(), TimeUtils::getCurrTimeInSec());

    // Started again: the lobby comes back, and a logged-out player logs in again.
    Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnStart(nullptr, nullptr);
    // Start comes before resume, in the order of Android's activity callbacks.
    Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnResume(nullptr, nullptr);
    EXPECT_FALSE(director->isPaused());
    engine::testing::runFrames(2);
    EXPECT_NE(dynamic_cast<LobbyScene*>(SceneUtils::getCurrentRunningSceneLayer()), nullptr);
    // One login belongs to init and the second to the return to the lobby.
    EXPECT_EQ(LoginManager::getInstance()->getLoginCallCount(), 2);
}

// The limit is 30 * 60 = 1800 seconds and is inclusive: after 1799 seconds the count of 3 stays,
// after 1800 it goes back to 0.
TEST_F(LifeCycleTest, BecomingActiveHalfAnHourAfterTheLastSessionStartsANewAdSession) {
    init(1280, 720);
    User* player = User::getCurrentUser();
    const int64_t now = TimeUtils::getCurrTimeInSec();
    const struct {
        int64_t sinceSession;
        int countAfter;
    } rows[] = {{1799, 3}, {1800, 0}, {1801, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sinceSession);
        // Both values are written again for each row, since the resume of the row before may have
        // reset the count.
        player->setLastSessionTime(now - row.sinceSession);
        player->setAdSessionShownCount(3);
        Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnResume(nullptr, nullptr);
        EXPECT_EQ(player->getAdSessionShownCount(), row.countAfter);
    }
}

}  // namespace
