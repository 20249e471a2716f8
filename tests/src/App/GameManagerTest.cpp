/*
 * Checks which sound calls the game manager passes on to the audio engine, and what it records and
 * announces once the data is ready. The audio engine logs its operations, and taking the log
 * empties it, so each check sees only what happened since the previous take and the order of the
 * checks matters. Two conditions gate the sounds: the manager's active flag and the player's own
 * off switches. Settings are kept in a temporary folder and purged around each test.
 */
#include "App/GameManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/User.h"
#include "Data/UserData.h"
#include "Data/testing/UserDataTesting.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/testing/EngineTest.h"
#include "testsupport/TempDir.h"

namespace {

class GameManagerAudioTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The override comes before the purge, so the purge works on the temporary folder.
        // TearDown purges first and clears the override afterwards for the same reason.
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(writable.path() + "/");
        UserDataTesting::purge();
        // Discards whatever was logged so far, so a test starts with an empty log.
        audio()->takeLog();
        manager()->setIsGameActive(true);
    }
    void TearDown() override {
        UserDataTesting::purge();
        engine::EngineFileUtils::getInstance()->clearOverrides();
        EngineTest::TearDown();
    }

    static GameManager* manager() { return GameManager::getInstance(); }
    static engine::AudioEngine* audio() { return engine::AudioEngine::getInstance(); }
    // The operations called since the last look.
    static std::vector<std::string> calls() {
        // Taking the log empties it, so a second call straight after gives an empty list.
        std::vector<std::string> out;
        for (const auto& call : audio()->takeLog()) out.push_back(call.operation);
        return out;
    }

    // As a member it is created before SetUp and removed after TearDown, so the folder exists for
    // as long as the override names it.
    testsupport::TempDir writable;
};

TEST_F(GameManagerAudioTest, EffectsPlayOnlyWhileActiveAndSwitchedOn) {
    // The caller gives the path without an extension, and the engine receives it with ".ogg"
    // added. An id of 0 means that nothing was played.
    unsigned id = manager()->playEffect("Audio/Effects/buttonPress", false);
    EXPECT_NE(id, 0u);
    auto log = audio()->takeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].file, "Audio/Effects/buttonPress.ogg");
    EXPECT_FALSE(log[0].loop);
    EXPECT_EQ(log[0].id, id);

    EXPECT_NE(manager()->playEffect("Audio/Effects/win", true), 0u);
    EXPECT_TRUE(audio()->takeLog().at(0).loop);

    manager()->setIsGameActive(false);
    EXPECT_EQ(manager()->playEffect("Audio/Effects/win", false), 0u);
    // Made active again before effects are switched off, so each refusal has a single cause. The
    // one look at the log afterwards covers both.
    manager()->setIsGameActive(true);
    User::getCurrentUser()->setEffectsOff(true);
    EXPECT_EQ(manager()->playEffect("Audio/Effects/win", false), 0u);
    EXPECT_TRUE(calls().empty());

    // Stopping isn't gated: the call reaches the engine although effects are off.
    manager()->stopEffect(id);
    EXPECT_EQ(calls(), std::vector<std::string>{"stopEffect"});
}

TEST_F(GameManagerAudioTest, MusicLoopsOnlyWhileActiveAndSwitchedOn) {
    manager()->playBackgroundMusic("Audio/Background/lobby");
    auto log = audio()->takeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].operation, "playBackgroundMusic");
    EXPECT_EQ(log[0].file, "Audio/Background/lobby.ogg");
    EXPECT_TRUE(log[0].loop);

    manager()->pauseBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    manager()->pauseBackgroundMusic();  // nothing playing: no second pause
    manager()->resumeBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    manager()->resumeBackgroundMusic();  // already playing: no second resume
    EXPECT_EQ(calls(), (std::vector<std::string>{"pauseBackgroundMusic", "resumeBackgroundMusic"}));

    // Of the calls from here to the next look, just two leave an entry: this pause and the stop
    // caused by setMusicOff. The resume and play calls are refused, first for the inactive game
    // and then for the music switch.
    manager()->pauseBackgroundMusic();
    manager()->setIsGameActive(false);
    manager()->resumeBackgroundMusic();
    manager()->playBackgroundMusic("Audio/Background/lobby");
    manager()->setIsGameActive(true);
    User::getCurrentUser()->setMusicOff(true);  // stops the music
    manager()->resumeBackgroundMusic();
    manager()->playBackgroundMusic("Audio/Background/lobby");
    EXPECT_EQ(calls(), (std::vector<std::string>{"pauseBackgroundMusic", "stopBackgroundMusic"}));
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());

    // Unlike a pause, a stop is passed on even when no music is playing.
    manager()->stopBackgroundMusic();
    EXPECT_EQ(calls(), std::vector<std::string>{"stopBackgroundMusic"});
}

// Counts how often the notification arrives, so a double post would show as 2.
class DataReadyObserver : public engine::Object {
public:
    void onReady(engine::Object*) { ++count; }
    int count = 0;
};

TEST_F(GameManagerAudioTest, DataReadyMarksThePurchaseSyncAndPosts) {
    DataReadyObserver observer;
    auto* center = engine::NotificationCenter::getInstance();
    center->addObserver(&observer, engine::handler(&DataReadyObserver::onReady), "BingoNotification_DataReady",
                        nullptr);
    EXPECT_FALSE(manager()->isDataReady());
    manager()->setDataReady();
    EXPECT_TRUE(manager()->isDataReady());
    EXPECT_TRUE(UserData::getInstance()->getBoolForKey("HasPurchaseSync"));
    // The count is already 1 without a frame having run, so the post reaches observers within
    // setDataReady.
    EXPECT_EQ(observer.count, 1);
    // The observer lives on the stack, so its registration must end before the test returns.
    center->removeAllObservers(&observer);
}

}  // namespace
