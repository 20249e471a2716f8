// The level-up pop-up's two layouts (with and without an unlocked boost, the "Unlocked!" note,
// a boost reward missing from the level), the flights into the result screen's bars, the forms
// opened elsewhere where nothing moves, and the statistics column's layout on two window sizes.
#include <string>
#include <vector>

#include "BingoGame/GameResultScene.h"
#include "BingoGame/LevelUpPopUp.h"
#include "BingoGame/MagicBoost.h"
#include "BingoGame/StatsColumn.h"
#include "Data/GameConfigs.h"
#include "Data/LevelsData.h"
#include "Data/User.h"
#include "Data/testing/GameConfigsTesting.h"
#include "Data/testing/LevelsDataTesting.h"
#include "RoundPopUpTestSupport.h"
#include "UI/GoalsBoard.h"
#include "UI/StatsBar.h"
#include "UI/XPBar.h"
#include "engine/Array.h"
#include "engine/BitmapLabel.h"
#include "engine/Dictionary.h"
#include "engine/Director.h"
#include "engine/Values.h"

namespace {

using engine::Point;
using uitest::advance;

// Builds the level-up pop-up in its different forms and reads the outcome from the nodes of its
// button layer and from the target values of the bars in a result screen's column. The fixture
// gives both levels rewards derived from their number and an empty boost dictionary, so a test
// changes only the reward it is about. Rewards fly only when the pop-up is created in its result
// screen form and a result screen with a column exists; advance() then moves the time on. The last
// test leaves the pop-up aside and checks the column's own layout.
constexpr int kBombLevel = 9;
constexpr int kPlainLevel = 3;

class LevelUpTest : public roundpopups::RoundPopUpTest {
protected:
    void SetUp() override {
        RoundPopUpTest::SetUp();
        engine::Dictionary* unlocks = engine::Dictionary::create();
        // Only level 9 gets an entry, so level 3 takes the layout without an unlocked boost.
        unlocks->setObject(engine::Integer::create(kBombLevel), "Unlock_MagicBoost_Bomb");
        GameConfigs::getInstance()->setBoostUnlockData(unlocks);
        for (int level : {kPlainLevel, kBombLevel}) {
            LevelData* data = LevelsData::getLevelData(level);
            ASSERT_NE(data, nullptr) << "the shipped level table has level " << level;
            // Level 3 gives 300 coins and 3 diamonds, level 9 gives 900 and 9; the expected texts
            // and bar amounts below come from these.
            data->setCoinReward(100 * level);
            data->setDiamondReward(level);
            // Empty, so a boost reward counts as missing until a test adds one.
            data->setBoostReward(engine::Dictionary::create());
        }
        User* player = User::getCurrentUser();
        player->setCoins(1000);
        player->setDiamonds(50);
        player->setBoostCount(kMagicBoostBomb, 2);
    }
    void TearDown() override {
        // The tests change the shared level records in place; purging keeps those rewards out of
        // later tests.
        LevelsDataTesting::purge();
        GameConfigsTesting::purge();
        RoundPopUpTest::TearDown();
    }

    // The button layer's pictures at y 0 (boosts and reward icons) by x, and its bitmap texts, in
    // the layer's child order (z-order, then the order added).
    struct Shown {
        std::vector<float> boostsAt;
        std::vector<float> iconsAt;
        std::vector<std::string> texts;
    };
    static Shown shown(LevelUpPopUp* popUp) {
        Shown out;
        for (engine::Object* object : *popUp->getButtonLayer()->getChildren()) {
            auto* node = static_cast<engine::Node*>(object);
            // The first match wins, so a boost or a label is never counted as an icon, even if its
            // class is also a Sprite.
            if (dynamic_cast<MagicBoost*>(node))
                out.boostsAt.push_back(node->getPosition().x);
            else if (auto* label = dynamic_cast<engine::BitmapLabel*>(node))
                out.texts.push_back(label->getString());
            else if (dynamic_cast<engine::Sprite*>(node) && node->getPosition().y == 0)
                out.iconsAt.push_back(node->getPosition().x);
        }
        return out;
    }

    // A result screen in the running scene with its column of bars.
    StatsColumn* resultScreen() {
        GameResultScene* result = GameResultScene::create(1, nullptr);
        // EXPECT with a return, since the ASSERT macros work only in functions that return void.
        EXPECT_NE(result, nullptr);
        if (!result) return nullptr;
        // The scene keeps the screen alive across frames; without a parent it would go with the
        // autorelease pool.
        scene->addChild(result);
        StatsColumn* column = StatsColumn::create(1);
        EXPECT_NE(column, nullptr);
        if (!column) return nullptr;
        result->addChild(column);
        // Being a child is not enough: the screen is also told which column is its own.
        result->setStatsColumn(column);
        return column;
    }
};

TEST_F(LevelUpTest, TheRewardsMoveRightWhenTheLevelUnlocksABoost) {
    struct Case {
        int level;
        bool allUnlocked;
        int boostReward;  // -1: missing from the level's dictionary
        std::vector<float> boostsAt;
        std::vector<float> iconsAt;
        std::vector<std::string> texts;
    };
    // Each x appears twice because a copy lies on each picture, the one that flies in the other
    // form. An unlocked boost takes -115 and pushes the icons 60 to the right, from -60 and 40 to
    // 0 and 100. A boost reward missing from the level is shown as "+0".
    const std::vector<Case> cases = {
        {kPlainLevel, false, -1, {}, {-60, -60, 40, 40}, {"+300", "+3", "LEVEL"}},
        {kBombLevel, false, 2, {-115, -115}, {0, 0, 100, 100}, {"Unlocked!", "+2", "+900", "+9", "LEVEL"}},
        {kBombLevel, true, 2, {-115, -115}, {0, 0, 100, 100}, {"+2", "+900", "+9", "LEVEL"}},
        {kBombLevel, false, -1, {-115, -115}, {0, 0, 100, 100}, {"Unlocked!", "+0", "+900", "+9", "LEVEL"}},
    };
    for (const Case& c : cases) {
        // Level and flag in one number: 91 is level 9 with everything unlocked.
        SCOPED_TRACE(c.level * 10 + c.allUnlocked);
        User::getCurrentUser()->setIsBoostUnlock(c.allUnlocked);
        if (c.boostReward >= 0) LevelsData::getLevelData(c.level)->addBoostReward(kMagicBoostBomb, c.boostReward);
        LevelUpPopUp* popUp = LevelUpPopUp::create(nullptr, c.level, false, true, true);
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(effectsPlayed("Audio/Effects/levelUp"), 1);
        // The Bomb is reported even when all boosts are already unlocked; only the "Unlocked!"
        // text goes.
        EXPECT_EQ(popUp->getUnlockedBoost(), c.level == kBombLevel ? kMagicBoostBomb : -1);
        const Shown seen = shown(popUp);
        EXPECT_EQ(seen.boostsAt, c.boostsAt);
        EXPECT_EQ(seen.iconsAt, c.iconsAt);
        EXPECT_EQ(seen.texts, c.texts);
        EXPECT_EQ(popUp->getButton(), nullptr);
        EXPECT_EQ(popUp->getPopUpPreferredSize(), engine::Size(340, 100));
        // The level record is shared by the cases: without this, the 2 added in the third case
        // would still be there in the fourth, which expects "+0".
        LevelsData::getLevelData(c.level)->setBoostReward(engine::Dictionary::create());
    }
}

TEST_F(LevelUpTest, FromTheResultScreenTheRewardsFlyIntoTheBars) {
    StatsColumn* column = resultScreen();
    ASSERT_NE(column, nullptr);
    LevelsData::getLevelData(kBombLevel)->addBoostReward(kMagicBoostBomb, 2);
    // Read before the pop-up exists, so the checks below measure only what it adds.
    const int coinsShown = column->getCoinBar()->getTargetValue();
    const int diamondsShown = column->getDiamondBar()->getTargetValue();
    const int boostsShown = column->getMagicBoostBar()->getTargetValue();
    roundpopups::Owner owner;
    LevelUpPopUp* popUp = LevelUpPopUp::create(&owner, kBombLevel, true, false, false);
    ASSERT_NE(popUp, nullptr);
    // The tag comes back in the owner's log as "close 4".
    popUp->setTag(4);
    popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
    // 0.38 of 480 is 182.4, left of the middle at 240 where the pop-up sits when opened elsewhere.
    EXPECT_NEAR(uitest::onScreen(popUp->getContainer()).x, 480 * 0.38f, 0.5f);
    EXPECT_EQ(popUp->getOpacity(), 0);
    // Each copy waits its delay, steps aside for 0.2 s, flies for 0.3 s and fades 0.05 s later,
    // when its amount is added: the boost at 1.05 s, the coins at 1.3 s, the diamonds at 1.55 s.
    advance(1.0);
    EXPECT_EQ(column->getMagicBoostBar()->getTargetValue(), boostsShown) << "nothing arrives before the flight";
    // The checks fall between the arrivals: 1.15 s is past the boost's 1.05 but before the coins'
    // 1.3, then 1.4 s is before the diamonds' 1.55, and 1.65 s is after it.
    advance(0.15);
    EXPECT_EQ(column->getMagicBoostBar()->getTargetValue(), boostsShown + 2);
    EXPECT_EQ(column->getCoinBar()->getTargetValue(), coinsShown);
    advance(0.25);
    EXPECT_EQ(column->getCoinBar()->getTargetValue(), coinsShown + 900);
    EXPECT_EQ(column->getDiamondBar()->getTargetValue(), diamondsShown);
    advance(0.25);
    EXPECT_EQ(column->getDiamondBar()->getTargetValue(), diamondsShown + 9);
    // Gives the last copy time to be removed before the nodes are counted.
    advance(1);
    const Shown seen = shown(popUp);
    EXPECT_EQ(seen.boostsAt, std::vector<float>({-115})) << "the flying copy is gone";
    EXPECT_EQ(seen.iconsAt, std::vector<float>({0, 100}));
    EXPECT_TRUE(owner.log.empty()) << "the pop-up stays until its close button";
    roundpopups::tapButton(popUp->getCloseButton());
    // The report to the owner need not come with the tap itself, so it gets a second to arrive.
    advance(1);
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 4"}));
}

TEST_F(LevelUpTest, AZeroRewardIsAddedAtOnceAndOpenedElsewhereNothingMoves) {
    StatsColumn* column = resultScreen();
    ASSERT_NE(column, nullptr);
    LevelsData::getLevelData(kPlainLevel)->setDiamondReward(0);
    const int coinsShown = column->getCoinBar()->getTargetValue();

    // A result screen with its column is present here, so it is the form of the pop-up alone that
    // keeps the rewards still.
    LevelUpPopUp* elsewhere = LevelUpPopUp::create(nullptr, kPlainLevel, false, true, true);
    ASSERT_NE(elsewhere, nullptr);
    elsewhere->show(scene, PopUpLayer::kPopUpPriorityNormal);
    EXPECT_NEAR(uitest::onScreen(elsewhere->getContainer()).x, 240, 0.5f);
    EXPECT_EQ(elsewhere->getOpacity(), 150);
    // Well past 1.55 s, the last arrival in the flying form, so an unchanged bar means that
    // nothing was sent.
    advance(3);
    EXPECT_EQ(column->getCoinBar()->getTargetValue(), coinsShown);
    EXPECT_EQ(shown(elsewhere).iconsAt, std::vector<float>({-60, -60, 40, 40})) << "the copies stay";
    // Taken away so that only the next pop-up can change the bars.
    elsewhere->removeFromParentAndCleanup(true);

    LevelUpPopUp* flying = LevelUpPopUp::create(nullptr, kPlainLevel, true, false, false);
    ASSERT_NE(flying, nullptr);
    flying->show(scene, PopUpLayer::kPopUpPriorityNormal);
    EXPECT_EQ(shown(flying).iconsAt, std::vector<float>({-60, -60, 40, 40})) << "a zero amount does not fly";
    advance(3);
    EXPECT_EQ(column->getCoinBar()->getTargetValue(), coinsShown + 300);
    // The coins' copy at -60 has flown, while the diamonds, with an amount of 0, keep both
    // pictures at 40.
    EXPECT_EQ(shown(flying).iconsAt, std::vector<float>({-60, 40, 40}));
}

TEST_F(LevelUpTest, WithoutAResultScreenNothingFliesAndNothingBreaks) {
    // The case depends on this: a screen left by an earlier test would give the rewards somewhere
    // to fly.
    ASSERT_EQ(GameResultScene::sharedScene(), nullptr);
    LevelUpPopUp* popUp = LevelUpPopUp::create(nullptr, kBombLevel, true, false, false);
    ASSERT_NE(popUp, nullptr);
    popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
    advance(3);
    EXPECT_EQ(shown(popUp).iconsAt, std::vector<float>({0, 0, 100, 100}));
    {
        // Creation alone makes it the shared screen. It gets no parent, so only the autorelease
        // pool holds it, and it outlives this block until the next frame.
        GameResultScene* result = GameResultScene::create(1, nullptr);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(GameResultScene::sharedScene(), result);
    }
    engine::testing::runFrames(1);  // the autorelease pool lets the screen go
    EXPECT_EQ(GameResultScene::sharedScene(), nullptr) << "no dangling result screen";
}

TEST_F(LevelUpTest, TheStatsColumnKeepsItsRelativeLayoutOnAnyWindow) {
    // The two windows differ in shape as well as size (3:2 and 4:3), so a layout that scaled both
    // axes by one factor would fail.
    for (const engine::Size& window : {engine::Size(480, 320), engine::Size(1024, 768)}) {
        SCOPED_TRACE(window.width);
        // Set before the column is created, since the column takes its size from the window.
        engine::testing::setUpWindow(window.width, window.height);
        StatsColumn* column = StatsColumn::create(1);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->getContentSize(), window);
        // x and y are percentages of the window's width and height.
        struct Placed {
            engine::Node* node;
            float x, y, scale;
        };
        const std::vector<Placed> placed = {
            {column->getCoinBar(), 89, 60.2f, 0.95f},       {column->getRubyBar(), 89.2f, 82.2f, 0.95f},
            {column->getDiamondBar(), 89.2f, 49.2f, 0.95f}, {column->getMagicBoostBar(), 89.2f, 71.2f, 0.95f},
            {column->getXPBar(), 90, 93.8f, 0.95f},         {column->getGoalsBoard(), 89, 39, 0.9f},
        };
        for (const Placed& p : placed) {
            ASSERT_NE(p.node, nullptr);
            EXPECT_EQ(p.node->getParent(), column);
            // The casts cut off fractions: the coin bar on 480 by 320 is at 427.2 and 192.64, so
            // 427 and 192. The scale is the same on both windows.
            EXPECT_EQ(p.node->getPosition(),
                      Point(static_cast<int>(p.x * window.width / 100), static_cast<int>(p.y * window.height / 100)));
            EXPECT_FLOAT_EQ(p.node->getScale(), p.scale);
        }
    }
    // The window is shared state, so the usual size is put back for the tests that follow.
    engine::testing::setUpWindow(480, 320);
}

}  // namespace
