/*
 * Checks that the audio engine records the calls made to it and keeps a matching playing state and
 * volume. The engine is a shared instance, so the fixture empties its log before each test and the
 * expected lists start from nothing. takeLog() returns the recorded calls and clears them, so a
 * test makes all its calls first and then compares the whole list once.
 */
#include "engine/AudioEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/EngineTest.h"
#include "testsupport/TempDir.h"

namespace {

using engine::AudioCall;
using engine::AudioEngine;

class AudioEngineTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        audio->takeLog();
    }
    AudioEngine* audio = AudioEngine::getInstance();
    testsupport::TempDir dir{"audio"};
};

TEST_F(AudioEngineTest, EffectsGetIncreasingIdsAndEveryCallIsRecordedWithItsFrame) {
    // The one file that really exists, so the two playEffect entries can differ in fileExists.
    const std::string present = dir.write("ball.ogg", "OggS");
    uint64_t start = engine::Director::getInstance()->getTotalFrames();

    // A missing file is no error here: the call still gets an id and an entry, and the next effect
    // gets the id after it.
    unsigned first = audio->playEffect("missing/daub.ogg");
    engine::testing::runFrames(2);
    unsigned second = audio->playEffect(present.c_str(), true);
    EXPECT_GE(first, 1u);
    EXPECT_EQ(second, first + 1);
    audio->stopEffect(first);
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->setEffectsVolume(0.25f);
    engine::testing::runFrames(1);
    audio->stopAllEffects();
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.25f);

    // Fields that an operation does not use stay at zero or empty. Frames count from start: two
    // frames pass after the first effect, and one more before stopAllEffects gives start + 3.
    struct Expected {
        const char* operation;
        std::string file;
        bool exists;
        bool loop;
        unsigned id;
        float volume;
        uint64_t frame;
    } expected[] = {
        {"playEffect", "missing/daub.ogg", false, false, first, 0, start},
        {"playEffect", present, true, true, second, 0, start + 2},
        {"stopEffect", "", false, false, first, 0, start + 2},
        {"pauseAllEffects", "", false, false, 0, 0, start + 2},
        {"resumeAllEffects", "", false, false, 0, 0, start + 2},
        {"setEffectsVolume", "", false, false, 0, 0.25f, start + 2},
        {"stopAllEffects", "", false, false, 0, 0, start + 3},
    };
    std::vector<AudioCall> log = audio->takeLog();
    // Must stop the test on a mismatch, because the loop uses the size of the log to index the
    // expected table.
    ASSERT_EQ(log.size(), std::size(expected));
    for (size_t i = 0; i < log.size(); ++i) {
        // Adds the index to a failure message, which would otherwise not tell which entry was
        // wrong.
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].operation, expected[i].operation);
        EXPECT_EQ(log[i].file, expected[i].file);
        EXPECT_EQ(log[i].fileExists, expected[i].exists);
        EXPECT_EQ(log[i].loop, expected[i].loop);
        EXPECT_EQ(log[i].id, expected[i].id);
        EXPECT_FLOAT_EQ(log[i].volume, expected[i].volume);
        EXPECT_EQ(log[i].frame, expected[i].frame);
    }
    EXPECT_TRUE(audio->takeLog().empty());
}

TEST_F(AudioEngineTest, BackgroundMusicPlaysPausesResumesAndStops) {
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();  // nothing to resume
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    // The test writes no such file, and the music still counts as playing, so the state follows
    // the calls made.
    audio->playBackgroundMusic("lobby.ogg");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getCurrentBackgroundMusic(), "lobby.ogg");
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();  // a stopped music does not come back
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->setBackgroundMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.5f);

    std::vector<std::string> operations;
    for (const AudioCall& call : audio->takeLog()) operations.push_back(call.operation);
    // Resumes that change nothing are recorded as well, so the list holds three of them. The
    // getters and isBackgroundMusicPlaying() leave no entry.
    EXPECT_EQ(operations,
              (std::vector<std::string>{"resumeBackgroundMusic", "playBackgroundMusic", "pauseBackgroundMusic",
                                        "resumeBackgroundMusic", "stopBackgroundMusic", "resumeBackgroundMusic",
                                        "setBackgroundMusicVolume"}));
}

}  // namespace
