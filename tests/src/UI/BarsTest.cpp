// The currency bars and the experience bar.
#include <string>
#include <vector>

#include "BingoGame/MagicBoost.h"
#include "Data/LevelsData.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "Data/testing/UserDataTesting.h"
#include "Data/testing/UserTesting.h"
#include "HiddenFrame.h"
#include "UI/ActionNumber.h"
#include "UI/Button.h"
#include "UI/StatsBar.h"
#include "UI/XPBar.h"
#include "UiTestSupport.h"
#include "engine/Values.h"

namespace {

using engine::Point;
using engine::Size;
using engine::testing::advance;
using engine::testing::step;
using uitest::UiTest;

// One counting step is one 0.017 s frame.
constexpr double kStep = 0.017;

class BarsTest : public UiTest {
protected:
    // The user is purged after the store has been filled, so that it is read anew with these
    // amounts. In the other order it could still hold the values of an earlier test.
    void SetUp() override {
        UiTest::SetUp();
        store()->setIntForKey("NumCoins", 120);
        store()->setIntForKey("NumDiamonds", 7);
        store()->setIntForKey("NumRuby", 3);
        UserTesting::purge();
    }
    // Looked up at each call and not kept, so a call after UserDataTesting::purge gets the store
    // that is read again from its file.
    static UserData* store() { return UserData::getInstance(); }
    template <class Bar>
    Bar* show(Bar* bar) {
        // A null bar is passed through, so the caller can check the result of create after the bar
        // would have been placed.
        if (bar) {
            bar->setPosition(Point(200, 200));
            scene->addChild(bar);
        }
        return bar;
    }
    // Runs counting steps until the bar stops (at most `limit`), recording the texts shown.
    template <class Bar>
    std::vector<std::string> count(Bar* bar, engine::BitmapLabel* label, int limit = 200) {
        std::vector<std::string> texts;
        // The limit ends the loop if a bar never stops. Equal texts in a row are recorded once, so
        // the list shows the changes of the number and not the number of frames.
        for (int i = 0; i < limit && bar->isCounting(); ++i) {
            step(kStep);
            if (texts.empty() || texts.back() != label->getString()) texts.push_back(label->getString());
        }
        return texts;
    }
    // Counts up or down with both ends included; range(115, 45, -5) gives 15 texts. The step must
    // not be 0, or the loop would not move.
    static std::vector<std::string> range(int from, int to, int by) {
        std::vector<std::string> texts;
        for (int v = from; by > 0 ? v <= to : v >= to; v += by) texts.push_back(std::to_string(v));
        return texts;
    }
};

TEST_F(BarsTest, TheFourBarsReadTheirValuesAndPlaceTheirNumbers) {
    int kinds = 0;
    const MagicBoostConfigEntry* table = MagicBoost::getConfig(kinds);
    // The bar shows the sum over all kinds: 3 of the kind at 1 and 2 of the kind at 5 make the 5
    // expected below.
    for (int i = 0; i < kinds; ++i)
        store()->setIntForKey((std::string("MagicBoost_") + table[i].name).c_str(), i == 5 ? 2 : i == 1 ? 3 : 0);
    UserTesting::purge();  // the player reads the counts anew
    const struct {
        StatsBar* bar;
        int value;
        Point label;
        Size icon;
    } cases[] = {
        {CoinBar::create(), 120, Point(0.7f, -2), Size(27.5f, 35.75f)},
        {DiamondBar::create(), 7, Point(-0.6f, -2.5f), Size(35.5f, 35)},
        {MagicBoostBar::create(), 5, Point(-3, -0.8f), Size(29.5f, 39.5f)},
        {RubyBar::create(), 3, Point(-1.3f, -0.9f), Size(35.5f, 35)},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.bar, nullptr);
        SCOPED_TRACE(c.bar->getSpriteName());
        EXPECT_EQ(c.bar->getCurrentDisplayValue(), c.value);
        EXPECT_EQ(c.bar->getLabel()->getString(), std::to_string(c.value));
        EXPECT_EQ(c.bar->getLabel()->getPosition(), c.label);
        EXPECT_FLOAT_EQ(c.bar->getLabel()->getScale(), 0.85f);
        EXPECT_EQ(c.bar->getLabel()->getZOrder(), 2);
        EXPECT_EQ(c.bar->iconSize(), c.icon);
        EXPECT_EQ(
            c.bar->barSize(),
            engine::SpriteFrameCache::getInstance()->spriteFrameByName(c.bar->getSpriteName())->getOriginalSize());
        c.bar->setPosition(Point(100, 50));
        // The scale of 2 is there to show that iconPos works with unscaled sizes: the widths of
        // the bar and its icon enter the position as they are.
        c.bar->setScale(2);
        EXPECT_FLOAT_EQ(c.bar->iconPos().x, 100 - c.bar->barSize().width + c.icon.width);
        EXPECT_FLOAT_EQ(c.bar->iconPos().y, 50);
    }
}

TEST_F(BarsTest, ABarWithASelectorIsAButton) {
    uitest::Clicks clicks;
    CoinBar* bar = show(CoinBar::create(&clicks, engine::handler(&uitest::Clicks::onItem)));
    ASSERT_NE(bar, nullptr);
    Button* button = nullptr;
    // The button is found among the bar's children by its type, as the first child that passes the
    // checked cast.
    for (unsigned i = 0; i < bar->getChildren()->count() && !button; ++i)
        button = dynamic_cast<Button*>(bar->getChildren()->objectAtIndex(i));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(bar->barSize(), button->getSize());
    // One frame runs before the tap, so the newly added button has been through the scene once
    // when its place on screen is taken.
    uitest::runFrames(1);
    engine::testing::tap(uitest::onScreen(button->getMenuItem()));
    EXPECT_EQ(clicks.count("item"), 1);
}

TEST_F(BarsTest, AMissingPictureGivesNoBar) {
    // The picture is hidden while this object lives, and both forms of create, the plain one and
    // the one with a button, must then give null.
    uitest::HiddenFrame hidden("coinBar.png");
    EXPECT_EQ(CoinBar::create(), nullptr);
    uitest::Clicks clicks;
    EXPECT_EQ(CoinBar::create(&clicks, engine::handler(&uitest::Clicks::onItem)), nullptr);
}

TEST_F(BarsTest, CountingDownStepsAndTicksAndShrinksBack) {
    CoinBar* bar = show(CoinBar::create());
    // Reading the count also resets it, so this call discards earlier sounds and the next one
    // counts only what was played in between.
    effectsPlayed("Audio/Effects/scoreUpdate");
    bar->updateValue(45, true);
    EXPECT_EQ(bar->getTargetValue(), 45);
    // -75 over 0.3 s is -4.25 a step, rounded down: 5 a step.
    EXPECT_EQ(count(bar, bar->getLabel()), range(115, 45, -5));
    // A difference of 75 at 5 a step takes 15 steps, and each step plays one tick.
    EXPECT_EQ(effectsPlayed("Audio/Effects/scoreUpdate"), 15);
    EXPECT_EQ(bar->getCurrentDisplayValue(), 45);
    // The number is 1.5 times as large when the count ends, 0.85 * 1.5 = 1.275, and then shrinks
    // back to 0.85 within 0.35 s.
    EXPECT_FLOAT_EQ(bar->getLabel()->getScale(), 1.275f);
    advance(0.35);
    EXPECT_FLOAT_EQ(bar->getLabel()->getScale(), 0.85f);
    EXPECT_EQ(effectsPlayed("Audio/Effects/scoreUpdate"), 0);
    EXPECT_EQ(store()->getIntForKey("NumCoins"), 120);  // showing does not store
}

TEST_F(BarsTest, SmallAmountsMoveOnePerStep) {
    CoinBar* bar = show(CoinBar::create());
    // With false the new value is shown at once, without counting.
    bar->updateValue(45, false);
    EXPECT_EQ(bar->getLabel()->getString(), "45");
    effectsPlayed("Audio/Effects/scoreUpdate");
    // An amount of 3 over 0.3 s would be about 0.17 a step. It is rounded away from zero to 1, so
    // a small count still moves at every step and ends early.
    bar->addValue(3, true);
    EXPECT_EQ(count(bar, bar->getLabel()), (std::vector<std::string>{"46", "47", "48"}));
    EXPECT_EQ(effectsPlayed("Audio/Effects/scoreUpdate"), 3);
}

TEST_F(BarsTest, TheValueAlreadyShownDoesNothing) {
    CoinBar* bar = show(CoinBar::create());
    // With no difference there must be no count, no growth of the number and no sound.
    bar->updateValue(120, true);
    bar->addValue(0, true);
    EXPECT_FALSE(bar->isCounting());
    advance(0.2);
    EXPECT_FLOAT_EQ(bar->getLabel()->getScale(), 0.85f);
    EXPECT_EQ(effectsPlayed("Audio/Effects/scoreUpdate"), 0);
}

TEST_F(BarsTest, TheStoreChangesOnlyThroughStoreValueToDB) {
    CoinBar* coins = show(CoinBar::create());
    coins->updateValue(500, false);
    EXPECT_EQ(store()->getIntForKey("NumCoins"), 120);
    coins->storeValueToDB(500);
    DiamondBar* diamonds = show(DiamondBar::create());
    // A negative amount is stored as 0, as the check on NumDiamonds shows.
    diamonds->storeValueToDB(-4);
    RubyBar* rubies = show(RubyBar::create());
    rubies->storeValueToDB(9);
    // Flushed: a store read again from its file has them.
    UserDataTesting::purge();
    EXPECT_EQ(store()->getIntForKey("NumCoins"), 500);
    EXPECT_EQ(store()->getIntForKey("NumDiamonds"), 0);
    EXPECT_EQ(store()->getIntForKey("NumRuby"), 9);
    coins->updateFromDB();
    EXPECT_EQ(coins->getLabel()->getString(), "500");
}

TEST_F(BarsTest, TheCallBacksCountTheNumberTheirActionCarries) {
    CoinBar* bar = show(CoinBar::create());
    // The number travels in the data argument of the action's callback; the node is not needed and
    // may be null. addValueCallBack takes it as a difference, 120 + 2, and updateValueCallBack as
    // the new value.
    bar->addValueCallBack(nullptr, actionData(2));
    EXPECT_EQ(count(bar, bar->getLabel()), (std::vector<std::string>{"121", "122"}));
    bar->updateValueCallBack(nullptr, actionData(100));
    EXPECT_TRUE(bar->isCounting());
    count(bar, bar->getLabel());
    EXPECT_EQ(bar->getCurrentDisplayValue(), 100);
    bar->addValueCallBack(nullptr, actionData(0));  // nothing to count
    EXPECT_FALSE(bar->isCounting());
    bar->addValueCallBack(nullptr, actionData(-30));
    count(bar, bar->getLabel());
    EXPECT_EQ(bar->getCurrentDisplayValue(), 70) << "a negative amount rides as well";
}

// Levels of 100, 200 and 300.
class XPBarTest : public BarsTest {
protected:
    void SetUp() override {
        BarsTest::SetUp();
        ASSERT_TRUE(LevelsData::getInstance()->updateFromServer(
            "<?xml version=\"1.0\"?><dataRoot><fileVersion>9</fileVersion><ListSize>3</ListSize>"
            "<Level1_maxXP>100</Level1_maxXP><Level2_maxXP>200</Level2_maxXP><Level3_maxXP>300</Level3_maxXP>"
            "</dataRoot>"));
        ASSERT_EQ(LevelsData::getNumLevels(), 3);
    }
    // The bar reads the player's level and experience when it is created, so both are stored and
    // the user is purged before that.
    XPBar* bar(int level, int xp) {
        store()->setIntForKey("CurrLevel", level);
        store()->setIntForKey("CurrXP", xp);
        UserTesting::purge();
        return show(XPBar::create());
    }
};

TEST_F(XPBarTest, TheBarsPartsAndItsGauge) {
    XPBar* xp = bar(1, 90);
    ASSERT_NE(xp, nullptr);
    EXPECT_EQ(xp->getCurrLevel(), 1);
    EXPECT_EQ(xp->getCurrXP(), 90);
    EXPECT_EQ(xp->getCurrLevelMaxXP(), 100);
    EXPECT_EQ(xp->getXPString(), "90");
    EXPECT_EQ(xp->getStar()->getPosition(), Point(5, 15));
    EXPECT_FLOAT_EQ(xp->getStar()->getScale(), 0.9f);
    EXPECT_EQ(xp->getXPLabel()->getPosition(), Point(43, 11.2f));
    EXPECT_FLOAT_EQ(xp->getXPLabel()->getScale(), 0.85f);
    EXPECT_EQ(xp->getLevelLabel()->getString(), "1");
    EXPECT_EQ(xp->getLevelLabel()->getPosition(), Point(3.5f, 12));
    EXPECT_EQ(xp->getFill()->getAnchorPoint(), Point(0, 0));
    EXPECT_EQ(xp->getFill()->getPosition(), Point(10, 6));
    // The full gauge is 63 wide, and 90 of 100 points fill 0.9 of it. The height stays at 15
    // whatever the value.
    EXPECT_FLOAT_EQ(xp->getFill()->getPreferredSize().width, 63 * 0.9f);
    EXPECT_EQ(xp->getFill()->getPreferredSize().height, 15);
    EXPECT_FLOAT_EQ(xp->xpFillSize().width, 63 * 0.9f);
    xp->setPosition(Point(200, 100));
    xp->setScale(2);
    EXPECT_FLOAT_EQ(xp->iconPos().x, 200 - xp->getContentSize().width + 0.9f * 5);
}

TEST_F(XPBarTest, LevelZeroAndLevelsWithoutARecordShowAnEmptyGauge) {
    // Only levels 1 to 3 have a record. Elsewhere the maximum is 0 and cannot serve as a divisor,
    // so the gauge has to be set to a width of 0.
    for (int level : {0, 4, -1}) {
        SCOPED_TRACE(level);
        XPBar* xp = bar(level, 50);
        EXPECT_EQ(xp->getCurrLevelMaxXP(), 0);
        EXPECT_EQ(xp->xpFillSize(), Size(0, 15));
        EXPECT_EQ(xp->getFill()->getPreferredSize(), Size(0, 15));
        // Without a maximum there is no level to complete and no cap: 50 + 30 simply becomes 80,
        // and the level stays.
        xp->addValue(30, false, false);
        EXPECT_EQ(xp->getCurrLevel(), level);
        EXPECT_EQ(xp->getCurrXP(), 80);
        EXPECT_EQ(xp->getFill()->getPreferredSize(), Size(0, 15));
        xp->updateValue(10, 7);  // no record for the target either
        EXPECT_EQ(xp->getFill()->getPreferredSize(), Size(0, 15));
    }
}

TEST_F(XPBarTest, CountingAcrossTwoLevels) {
    XPBar* xp = bar(1, 90);
    effectsPlayed("Audio/Effects/scoreUpdate");
    // 90 + 250 is 340. Level 1 takes 100 and level 2 takes 200, which leaves 40 in level 3.
    xp->addValue(250, false, true);
    EXPECT_EQ(xp->getTargetLevel(), 3);
    EXPECT_EQ(xp->getTargetXP(), 40);

    std::vector<std::string> shown;
    int levelUps = 0;
    std::string lastLevel = xp->getLevelLabel()->getString();
    // The steps are run by hand here because the level and the experience have to be read together
    // after each one.
    for (int i = 0; i < 100 && xp->isCounting(); ++i) {
        step(kStep);
        shown.push_back(xp->getLevelLabel()->getString() + ":" + xp->getXPLabel()->getString());
        if (xp->getLevelLabel()->getString() != lastLevel) {
            ++levelUps;
            EXPECT_EQ(xp->getFill()->getPreferredSize().width, 0);  // empties on the level-up
            lastLevel = xp->getLevelLabel()->getString();
        }
    }
    // 312.5 a second is 5.3 a step, rounded up: 6 a step.
    std::vector<std::string> expected = {"1:96", "1:100", "2:0"};
    for (int v = 6; v < 200; v += 6) expected.push_back("2:" + std::to_string(v));
    expected.push_back("2:200");
    expected.push_back("3:0");
    for (int v = 6; v < 40; v += 6) expected.push_back("3:" + std::to_string(v));
    expected.push_back("3:40");
    EXPECT_EQ(shown, expected);
    // One tick for each step: 3 up to "2:0", 33 from 6 to 198, 2 for "2:200" and "3:0", 6 from 6
    // to 36 and the last one for 40.
    EXPECT_EQ(effectsPlayed("Audio/Effects/scoreUpdate"), 45);
    EXPECT_EQ(levelUps, 2);
    // 40 of 300 points fill 63 * 40 / 300 = 8.4.
    EXPECT_FLOAT_EQ(xp->getFill()->getPreferredSize().width, 8.4f);
    EXPECT_EQ(xp->getCurrLevelMaxXP(), 300);
    advance(0.4);
    // After a count both numbers rest at scale 1. The experience number goes back to 0.85 with the
    // next updateValue, even when that brings no new value.
    EXPECT_FLOAT_EQ(xp->getXPLabel()->getScale(), 1);
    EXPECT_FLOAT_EQ(xp->getLevelLabel()->getScale(), 1);
    xp->updateValue(40, 3);
    EXPECT_FLOAT_EQ(xp->getXPLabel()->getScale(), 0.85f);
    EXPECT_EQ(store()->getIntForKey("CurrLevel"), 1);  // not saved
}

TEST_F(XPBarTest, SavingAndTheLastLevelsCap) {
    XPBar* xp = bar(3, 100);
    // 100 + 1000 is far beyond the last level's 300, so the experience stops there and the rest is
    // lost. The second argument asks for saving, the third for counting.
    xp->addValue(1000, true, false);
    EXPECT_EQ(xp->getCurrLevel(), 3);
    EXPECT_EQ(xp->getCurrXP(), 300);
    // Reading the store again from its file shows that the amounts were written out and not just
    // kept in memory.
    UserDataTesting::purge();
    EXPECT_EQ(store()->getIntForKey("CurrLevel"), 3);
    EXPECT_EQ(store()->getIntForKey("CurrXP"), 300);

    XPBar* saved = bar(1, 0);
    // 150 points complete level 1 with 100 and leave 50 in level 2. The store is checked without
    // any time passing, so the result is saved at once and does not wait for the count.
    saved->addValueAndSaveToDBCallBack(nullptr, actionData(150));
    EXPECT_EQ(store()->getIntForKey("CurrLevel"), 2);
    EXPECT_EQ(store()->getIntForKey("CurrXP"), 50);
    saved->updateFromDB();
    EXPECT_EQ(saved->getCurrLevel(), 2);
    EXPECT_FALSE(saved->isCounting() && saved->getCurrXP() != 50);
}

TEST_F(XPBarTest, TheExperienceNumberIsAtMostFiftyTwoPointsWide) {
    XPBar* xp = bar(1, 5);
    const float narrow = xp->getXPLabel()->getContentSize().width;
    // These width checks confirm the starting point of each half: the short number fits at the
    // normal scale of 0.85 and the long one would not.
    ASSERT_LT(0.85f * narrow, 52);
    EXPECT_FLOAT_EQ(xp->getXPLabel()->getScale(), 0.85f);
    xp->updateValue(123456789, 1, 100);
    const float wide = xp->getXPLabel()->getContentSize().width;
    ASSERT_GT(0.85f * wide, 52);
    // The long number is scaled to 52 / wide. Its product with the width is compared, so the test
    // does not depend on the font's exact measures.
    EXPECT_FLOAT_EQ(xp->getXPLabel()->getScale() * wide, 52);
}

}  // namespace
