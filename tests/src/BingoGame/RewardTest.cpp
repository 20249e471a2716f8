// The reward icon: the picture and extras of each type, the amount label by display type and
// size, the values it carries, the payout flight's timeline and fading as one piece.
#include <string>
#include <vector>

#include "BingoGame/MagicBoost.h"
#include "BingoGame/Reward.h"
#include "HiddenFrame.h"
#include "RoundPopUpTestSupport.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/SpriteFrame.h"

namespace {

using engine::Point;
using uitest::advance;

// The helpers find an icon's parts by tag and count the icons under a node. That lets the tests
// follow a flight from outside: each icon leaves its parent on arrival, so the count falls as the
// flight goes on.
class RewardTest : public roundpopups::RoundPopUpTest {
protected:
    static engine::SpriteFrame* frame(const char* name) {
        return engine::SpriteFrameCache::getInstance()->spriteFrameByName(name);
    }
    // Gives null both when no child has the tag and when that child is not a bitmap label; the
    // tests use null to mean that no amount is shown.
    static engine::BitmapLabel* amountLabel(Reward* reward) {
        return dynamic_cast<engine::BitmapLabel*>(reward->getChildByTag(Reward::kAmountLabelTag));
    }
    int rewardsUnder(engine::Node* parent) const {
        int n = 0;
        // Adds 1 for each direct child that is a Reward; icons nested deeper are not counted.
        for (engine::Object* child : *parent->getChildren()) n += dynamic_cast<Reward*>(child) != nullptr;
        return n;
    }
};

// Records what each call receives (the node itself may be gone right after the call).
class Arrivals : public engine::Object {
public:
    struct Arrival {
        int type;  // -1: not a reward icon
        Point position;
        bool attached;
    };
    void arrived(engine::Node* node) {
        auto* icon = dynamic_cast<Reward*>(node);
        // Type, position and attachment are read during the call and stored as plain values, so
        // the checks afterwards never touch the node.
        nodes.push_back({icon ? icon->getRewardTypeNum() : -1, node->getPosition(), node->getParent() != nullptr});
    }
    std::vector<Arrival> nodes;
};

// The rows run one past both ends of the types that have an icon, so -1, 0 and 17 must give null
// instead of some default picture.
TEST_F(RewardTest, EachTypeShowsItsPictureAndOthersGiveNone) {
    struct Row {
        int type;
        const char* frame;  // null: no icon
    };
    // The boost kinds (8 to 12) show their boost's picture.
    const Row rows[] = {
        {0, nullptr},
        {1, "coin.png"},
        {2, "diamond.png"},
        {3, "xp.png"},
        {4, "boost.png"},
        {5, "ruby.png"},
        {6, "magicBoost/scissors.png"},
        {7, "boost.png"},
        {8, "magicBoost/instantwin1.png"},
        {9, "magicBoost/electric1.png"},
        {10, "magicBoost/bomb.png"},
        {11, "magicBoost/doublepayout.png"},
        {12, "magicBoost/freedaub.png"},
        {13, "spinIcon.png"},
        {14, "collectibleIcon.png"},
        {15, "magicBoost/magicEgg.png"},
        {16, "reward_box.png"},
        {17, nullptr},
        {-1, nullptr},
    };
    for (const Row& row : rows) {
        // With 0 and with 3 the picture, scale and extras must be the same; the amount only has to
        // be carried along.
        for (int amount : {0, 3}) {
            SCOPED_TRACE("type " + std::to_string(row.type) + " amount " + std::to_string(amount));
            Reward* reward = Reward::createReward(row.type, amount, kRewardDisplayRight, false);
            if (!row.frame) {
                EXPECT_EQ(reward, nullptr);
                // Without an icon there is nothing further to look at, and the checks below would
                // use a null pointer.
                continue;
            }
            ASSERT_NE(reward, nullptr);
            EXPECT_TRUE(reward->isFrameDisplayed(frame(row.frame)));
            EXPECT_FLOAT_EQ(reward->getScale(), 0.65f);
            EXPECT_EQ(reward->getRewardTypeNum(), row.type);
            EXPECT_EQ(reward->getRewardNum(), amount);
            // The boost kinds carry a boost of their kind: InstantWin 3, Electric 4, Bomb 5,
            // DoublePayout 6, FreeDaub 7.
            const bool boostType = row.type >= kRewardTypeInstantWin && row.type <= kRewardTypeFreeDaub;
            if (boostType) {
                ASSERT_NE(reward->getMagicBoost(), nullptr);
                // The boost's id follows from the type by a fixed shift: type 9, Electric, gives 9
                // - 8 + 3 = 4, and type 12, FreeDaub, gives 7. Adding a type inside this range
                // would break the shift.
                EXPECT_EQ(reward->getMagicBoost()->magicBoostID(), row.type - kRewardTypeInstantWin + 3);
            } else {
                EXPECT_EQ(reward->getMagicBoost(), nullptr);
            }
            EXPECT_EQ(reward->getUpdateStatCallBack(), nullptr);
            EXPECT_EQ(reward->getFlyToPos(), Point(0, 0));
            // Only the better boost wears its sign; the InstantWin and Electric their second picture.
            auto* sign = dynamic_cast<engine::Sprite*>(reward->getChildByTag(Reward::kExtraSpriteTag));
            // The middle of the icon in its own coordinates, where the second picture of the
            // two-part boosts has to sit.
            const engine::Point centre(reward->getContentSize().width / 2, reward->getContentSize().height / 2);
            if (row.type == kRewardTypeInstantWin || row.type == kRewardTypeElectric) {
                ASSERT_NE(sign, nullptr);
                const bool instant = row.type == kRewardTypeInstantWin;
                EXPECT_TRUE(
                    sign->isFrameDisplayed(frame(instant ? "magicBoost/instantwin2.png" : "magicBoost/electric2.png")));
                EXPECT_EQ(sign->getPosition(), centre);
                // The two kinds differ in sign here: -1 for InstantWin and 1 for Electric.
                // InstantWin's second picture is also the one that is turned, by 20 degrees.
                EXPECT_EQ(sign->getZOrder(), instant ? -1 : 1);
                EXPECT_FLOAT_EQ(sign->getRotation(), instant ? 20.0f : 0.0f);
            } else if (row.type == kRewardTypeBetterBoost) {
                ASSERT_NE(sign, nullptr);
                EXPECT_TRUE(sign->isFrameDisplayed(frame("betterBoostSign.png")));
                // A fixed place, not derived from the icon's size, unlike the centre used for the
                // other two.
                EXPECT_EQ(sign->getPosition(), Point(50.7f, 20.7f));
                EXPECT_EQ(sign->getZOrder(), 1);
            } else {
                EXPECT_EQ(sign, nullptr);
            }
        }
    }
}

// Frames are hidden one at a time to tell the two outcomes apart: a missing main picture gives no
// icon, while a missing extra only leaves that extra out.
TEST_F(RewardTest, AMissingPictureGivesNoIcon) {
    uitest::HiddenFrame hidden("coin.png");
    // The diamond still comes while coin.png is hidden, so the nulls below are due to that one
    // frame.
    ASSERT_NE(Reward::createReward(kRewardTypeDiamond, 1, kRewardDisplayRight, false), nullptr);
    ASSERT_TRUE(hidden.valid());
    EXPECT_EQ(Reward::createReward(kRewardTypeCoin, 1, kRewardDisplayRight, false), nullptr);
    EXPECT_EQ(Reward::createWithSpriteFrameName("coin.png"), nullptr);
    EXPECT_EQ(Reward::createWithSpriteFrameName(nullptr), nullptr);
    {
        // Better boost without its sign still shows the boost.
        uitest::HiddenFrame sign("betterBoostSign.png");
        // The sign stays hidden only until the end of this block.
        Reward* better = Reward::createReward(kRewardTypeBetterBoost, 0, kRewardDisplayRight, false);
        ASSERT_NE(better, nullptr);
        EXPECT_EQ(better->getChildByTag(Reward::kExtraSpriteTag), nullptr);
    }
    // An icon made from a picture name alone has no reward behind it: type 0, amount 0 and full
    // scale instead of the 0.65 that createReward sets.
    Reward* plain = Reward::createWithSpriteFrameName("closeButton.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getRewardTypeNum(), 0);
    EXPECT_EQ(plain->getRewardNum(), 0);
    EXPECT_FLOAT_EQ(plain->getScale(), 1);
}

TEST_F(RewardTest, TheAmountLabelSitsByDisplayTypeAndSize) {
    // An amount of 0 gives an icon without a label; this one serves only to measure the picture
    // that the expected centres are written against.
    Reward* probe = Reward::createReward(kRewardTypeCoin, 0, kRewardDisplayRight, false);
    ASSERT_NE(probe, nullptr);
    const float w = probe->getContentSize().width, h = probe->getContentSize().height;
    struct Expect {
        int display;
        bool large;
        Point centre;
        float scale;
    };
    // For display 0 the large size moves the label further out, from 30 to 45 beyond the right
    // edge. For display 1 it changes the scale alone. Display 3 and the unknown -1 fall back to
    // the icon's centre.
    const Expect rows[] = {
        {0, false, Point(w + 30, h / 2), 1.7f},          {0, true, Point(w + 45, h / 2), 2.7f},
        {1, false, Point(w / 2, h / 2 - 45.5f), 1.7f},   {1, true, Point(w / 2, h / 2 - 45.5f), 2.7f},
        {2, false, Point(w / 2 + 15, h / 2 - 20), 1.7f}, {3, false, Point(w / 2, h / 2), 1.7f},
        {-1, true, Point(w / 2, h / 2), 2.7f},
    };
    for (const Expect& row : rows) {
        SCOPED_TRACE("display " + std::to_string(row.display) + (row.large ? " large" : ""));
        Reward* reward = Reward::createReward(kRewardTypeCoin, 5, row.display, row.large);
        ASSERT_NE(reward, nullptr);
        engine::BitmapLabel* label = amountLabel(reward);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "x5");
        EXPECT_EQ(label->getFntFile(), "fonts/Grobold13-whiteOutline.fnt");
        EXPECT_FLOAT_EQ(label->getPositionX(), row.centre.x);
        EXPECT_FLOAT_EQ(label->getPositionY(), row.centre.y);
        EXPECT_EQ(label->getAnchorPoint(), Point(0.5f, 0.5f));
        EXPECT_FLOAT_EQ(label->getScale(), row.scale);
        // One above the highest order an extra picture gets, so the amount is drawn over the
        // better boost's sign.
        EXPECT_EQ(label->getZOrder(), 2);
    }
    // No label for nothing or less; large amounts are written whole.
    for (int amount : {0, -4}) {
        Reward* reward = Reward::createReward(kRewardTypeCoin, amount, kRewardDisplayBelow, true);
        ASSERT_NE(reward, nullptr);
        EXPECT_EQ(amountLabel(reward), nullptr) << amount;
    }
    // The largest 32-bit int: the text must show all ten digits, neither shortened nor wrapped to
    // a negative number.
    Reward* big = Reward::createReward(kRewardTypeCoin, 2147483647, kRewardDisplayRight, true);
    ASSERT_NE(amountLabel(big), nullptr);
    EXPECT_EQ(amountLabel(big)->getString(), "x2147483647");
}

// Follows the retain count to show who owns the action: the icon holds one reference while the
// action is set and gives it back when another takes its place.
TEST_F(RewardTest, TheCounterActionIsRetainedAndReplaced) {
    auto arrivals = engine::RefPtr<Arrivals>::adopt(new Arrivals());
    Reward* reward = Reward::createReward(kRewardTypeRuby, 2, kRewardDisplayBelow, false);
    ASSERT_NE(reward, nullptr);
    engine::RefPtr<Reward> kept = reward;
    // The actions have no function to call, as they are never run here, only set and counted.
    engine::CallFuncND* first = engine::CallFuncND::create(arrivals, nullptr, nullptr);
    engine::CallFuncND* second = engine::CallFuncND::create(arrivals, nullptr, nullptr);
    // Taken after create(), so references that existed before the icon got the action cancel out
    // in the comparisons.
    const unsigned before = first->retainCount();
    reward->setUpdateStatCallBack(first);
    EXPECT_EQ(first->retainCount(), before + 1);
    reward->setUpdateStatCallBack(second);
    EXPECT_EQ(first->retainCount(), before);
    EXPECT_EQ(reward->getUpdateStatCallBack(), second);
    reward->setFlyToPos(Point(12, 34));
    EXPECT_EQ(reward->getFlyToPos(), Point(12, 34));
}

// BetterBoost with an amount above 0 has both a sign and a label, so one icon covers both
// children.
TEST_F(RewardTest, FadingTheIconFadesItsLabelAndSign) {
    Reward* reward = Reward::createReward(kRewardTypeBetterBoost, 4, kRewardDisplayLowerRight, false);
    ASSERT_NE(reward, nullptr);
    scene->addChild(reward);
    // Only the icon gets the action. The children reach 40 only if the icon passes its opacity on
    // to them.
    reward->runAction(engine::FadeTo::create(0.2f, 40));
    advance(0.2);
    EXPECT_EQ(amountLabel(reward)->getOpacity(), 40);
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(reward->getChildByTag(Reward::kExtraSpriteTag))->getOpacity(), 40);
}

// Steps the clock to just before and just after the moments that matter. With a delay of 0.5 s,
// the first icon sounds at 0.84 s, the ninth at 0.5 + 0.06 * 8 + 0.34 = 1.32 s, and the tenth
// arrives silently at 1.38 s with the callback.
TEST_F(RewardTest, TheFlightSoundsNineTimesThenCallsBackOnceWithTheTenthIcon) {
    auto arrivals = engine::RefPtr<Arrivals>::adopt(new Arrivals());
    engine::Node* parent = engine::Node::create();
    scene->addChild(parent);
    const float delay = 0.5f;
    Reward::animateFlyToPos(parent, kRewardTypeDiamond, Point(10, 20), Point(300, 200), true, 7, delay,
                            engine::CallFuncN::create(arrivals, engine::handler(&Arrivals::arrived)));
    // All ten icons exist as soon as the call returns, even though the delay has not passed; they
    // are invisible until it is their turn.
    ASSERT_EQ(rewardsUnder(parent), 10);
    for (engine::Object* child : *parent->getChildren()) {
        auto* icon = static_cast<Reward*>(child);
        EXPECT_EQ(icon->getOpacity(), 0);
        // Nine tenths of the 0.65 that a plain icon gets.
        EXPECT_FLOAT_EQ(icon->getScale(), 0.585f);
        EXPECT_EQ(icon->getPosition(), Point(10, 20));
        EXPECT_EQ(icon->getZOrder(), 7);
        EXPECT_EQ(icon->getChildByTag(Reward::kAmountLabelTag), nullptr);
    }
    // Reading the count also resets it, so this discards earlier sounds and each later check sees
    // only those since the one before.
    effectsPlayed("Audio/Effects/scoreUpdate");

    // Icon i sounds delay + 0.06 i + 0.34 s after the call; the callback comes at delay + 0.88 s.
    advance(delay + 0.33);
    // The clock is at 0.83 s, 0.01 s before the first sound.
    EXPECT_EQ(effectsPlayed("Audio/Effects/scoreUpdate"), 0);
    EXPECT_EQ(rewardsUnder(parent), 10);
    advance(0.02);  // 0.85
    EXPECT_EQ(effectsPlayed("Audio/Effects/scoreUpdate"), 1);
    // The icon that has just sounded is gone from the parent.
    EXPECT_EQ(rewardsUnder(parent), 9);
    advance(0.48);  // 1.33: the ninth has sounded
    // Icons 1 to 8 sound between 0.90 and 1.32 s, which makes nine together with the first.
    EXPECT_EQ(effectsPlayed("Audio/Effects/scoreUpdate"), 8);
    EXPECT_TRUE(arrivals->nodes.empty());
    // Still 0.02 s short of the tenth icon's arrival, so the callback must not come with the ninth
    // sound.
    advance(0.03);  // 1.36
    EXPECT_TRUE(arrivals->nodes.empty());
    advance(0.04);  // 1.40
    ASSERT_EQ(arrivals->nodes.size(), 1u);
    EXPECT_EQ(arrivals->nodes[0].type, kRewardTypeDiamond);
    // The tenth icon must already be at its target when the callback receives it, not still on its
    // way.
    EXPECT_EQ(arrivals->nodes[0].position, Point(300, 200));
    EXPECT_EQ(rewardsUnder(parent), 0);
    // A further second would bring out a late tenth sound or a second callback.
    advance(1);
    EXPECT_EQ(effectsPlayed("Audio/Effects/scoreUpdate"), 0) << "nine sounds in all";
    EXPECT_EQ(arrivals->nodes.size(), 1u);
}

// Without a callback the tenth icon must still arrive silently and be removed, so the count stays
// at nine and doesn't become ten.
TEST_F(RewardTest, AFlightWithoutCallbackStillSoundsNineTimes) {
    engine::Node* parent = engine::Node::create();
    scene->addChild(parent);
    Reward::animateFlyToPos(parent, kRewardTypeCoin, Point(0, 0), Point(50, 50), false, 0, 0, nullptr);
    effectsPlayed("Audio/Effects/scoreUpdate");
    // With no delay the last icon arrives at 0.88 s, so 2 s covers the whole flight.
    advance(2);
    EXPECT_EQ(effectsPlayed("Audio/Effects/scoreUpdate"), 9);
    EXPECT_EQ(rewardsUnder(parent), 0);

    // A type without an icon or no parent flies nothing.
    Reward::animateFlyToPos(parent, static_cast<_RewardType>(17), Point(), Point(), false, 0, 0, nullptr);
    Reward::animateFlyToPos(nullptr, kRewardTypeCoin, Point(), Point(), false, 0, 0, nullptr);
    // The parent was already empty after the first flight, so a count of 0 shows that type 17
    // added nothing. The call with a null parent only has to return.
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

}  // namespace
