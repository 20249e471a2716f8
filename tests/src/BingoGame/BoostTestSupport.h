#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>

#include "App/RandomUtils.h"
#include "App/testing/RandomUtilsTesting.h"
#include "BingoGame/MagicBoost.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "Data/testing/GameConfigsTesting.h"
#include "Data/testing/UserDataTesting.h"
#include "Data/testing/UserTesting.h"
#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/FileUtils.h"
#include "engine/Values.h"
#include "engine/testing/EngineTest.h"
#include "testsupport/TempDir.h"

namespace boosttest {

// A draw that makes randrange(n) answer k.
inline int drawFor(size_t n, size_t k) {
    const double scaled = static_cast<double>(k) * 2147483648.0 / static_cast<double>(n);
    return static_cast<int>(std::ceil(scaled));
}

// A fresh player and configuration for every test, and the random source scripted by range: each
// entry (n, k) is the next randrange(n), answering k; a draw beyond the script fails the test.
class BoostTest : public engine::testing::RunningSceneTest {
protected:
    void SetUp() override {
        RunningSceneTest::SetUp();
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(writable.path() + "/");
        UserDataTesting::purge();
        UserTesting::purge();
        GameConfigsTesting::purge();
        unlocks = engine::Dictionary::create();
        weights = engine::Dictionary::create();
        GameConfigs::getInstance()->setBoostUnlockData(unlocks);
        GameConfigs::getInstance()->setBoostPropData(weights);
        player()->setLevel(10);
        // A new player starts with the shipped boosts; these tests give each its own.
        for (int id = 0; id < MagicBoost::kNumKinds; ++id) player()->setBoostCount(static_cast<_MagicBoostID>(id), 0);
        player()->setLastUnusedBoost(static_cast<_MagicBoostID>(-1));
    }
    void TearDown() override {
        setRandSourceForTests(nullptr);
        UserTesting::purge();
        GameConfigsTesting::purge();
        UserDataTesting::purge();
        engine::EngineFileUtils::getInstance()->clearOverrides();
        RunningSceneTest::TearDown();
    }

    static User* player() { return User::getCurrentUser(); }
    void setWeight(_MagicBoostID id, int weight) {
        weights->setObject(engine::Integer::create(weight), magicBoostPropKey(id));
    }
    void setUnlockLevel(_MagicBoostID id, int level) {
        unlocks->setObject(engine::Integer::create(level), magicBoostUnlockKey(id));
    }

    // The expected randrange calls, in order: (n, answer).
    void script(std::deque<std::pair<size_t, size_t>> ranges) {
        draws.clear();
        for (const auto& r : ranges) draws.push_back(drawFor(r.first, r.second));
        setRandSourceForTests([this] {
            EXPECT_FALSE(draws.empty()) << "more draws than scripted";
            if (draws.empty()) return 0;
            const int v = draws.front();
            draws.pop_front();
            return v;
        });
    }
    // Every draw counted and answering the least value.
    void countDraws() {
        drawCount = 0;
        setRandSourceForTests([this] {
            ++drawCount;
            return 0;
        });
    }

    static engine::Array* ids(std::initializer_list<int> values) {
        engine::Array* a = engine::Array::create();
        for (int v : values) a->addObject(engine::Integer::create(v));
        return a;
    }

    testsupport::TempDir writable{"boosts"};
    engine::Dictionary* unlocks = nullptr;
    engine::Dictionary* weights = nullptr;
    std::deque<int> draws;
    int drawCount = 0;
};

}  // namespace boosttest
