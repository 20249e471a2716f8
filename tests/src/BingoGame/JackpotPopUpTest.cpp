// The legend jackpot: the rubies shown and reported (never paid), the Super Rare found, revealed
// and its collection rewards claimed once, the collection-rewards pop-up and the close button on
// time, and a room with no Super Rare left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BingoGame/BetMoreJackpotPopUp.h"
#include "BingoGame/CollectionRewardsPopUp.h"
#include "BingoGame/Reward.h"
#include "CollectionTestSupport.h"
#include "Data/GameConfigs.h"
#include "Data/testing/GameConfigsTesting.h"
#include "JackpotTrophyTestSupport.h"
#include "Lobby/DailyChallengeInfo.h"
#include "RoundPopUpTestSupport.h"
#include "UI/Button.h"
#include "Web/WebFrame.h"
#include "Web/testing/WebFrameTesting.h"
#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/HttpRequest.h"
#include "engine/Values.h"

namespace {

using collectiontest::roomXml;
using engine::testing::advance;
using jackpottrophy::Owner;

// Room 1: eleven Commons and Rares and one Super Rare (index 11), whose tier set pays 300 coins,
// 2 rubies and boosts of kinds 3, 3 and 9; a card costs 20. Room 2: twelve Commons (no Super
// Rare); a card costs 10.
std::string jackpotRooms() {
    return roomXml("r1", 1, 0, "beach", {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2}, 2, 1,
                   "<t3_collectionBoost>3, 3, 9</t3_collectionBoost><oneCardCost>20</oneCardCost>") +
           roomXml("r2", 2, 1, "farm", std::vector<int>(12, 0), 0, 1, "<oneCardCost>10</oneCardCost>");
}

class JackpotTest : public collectiontest::CollectionTest {
protected:
    void SetUp() override {
        // The base set-up comes first; the rooms and settings below replace what it leaves.
        CollectionTest::SetUp();
        useRooms(jackpotRooms());
        // The jackpot is this number times the room's card cost: 50 * 20 = 1000 rubies in room 1
        // and 50 * 10 = 500 in room 2.
        GameConfigs::getInstance()->setLegendJackpot(50);
        GameConfigs::getInstance()->dailychallengeEnabled = true;
        GameConfigs::getInstance()->dailychallengeLevel = 0;
        // Requests are collected instead of going out. Each is held by reference, so a test can
        // answer it whenever it likes, or not at all.
        webframe::setSendHookForTesting([this](engine::HttpRequest* r) { sent.emplace_back(r); });
    }
    void TearDown() override {
        // The hook captures this fixture, so it must be removed before the fixture goes; a later
        // request would otherwise write into a destroyed vector.
        webframe::setSendHookForTesting(nullptr);
        sent.clear();
        GameConfigsTesting::purge();
        CollectionTest::TearDown();
    }

    // Gives null when the pop-up refuses the room. The owner may be null too. Tag 7 is what the
    // owner's log shows on closing, as "close 7".
    BetMoreJackpotPopUp* showJackpot(RewardsPopUpDelegate* owner, int room) {
        BetMoreJackpotPopUp* popUp = BetMoreJackpotPopUp::create(owner, room);
        if (!popUp) return nullptr;
        popUp->setTag(7);
        popUp->setPositionPercentage(engine::Point(40, 25));
        popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
        return popUp;
    }
    // The batched count of "Get Collectibles!", 0 when none.
    static int collectiblesTask() {
        engine::Dictionary* batch = DailyChallengeTask::getInstance()->getPendingIncrements();
        auto* count = dynamic_cast<engine::Integer*>(batch->objectForKey(int(DailyChallengeTask::GetCollectibles)));
        return count ? count->getValue() : 0;
    }
    // Searches the direct children of the jackpot pop-up, so it gives null both before the rewards
    // pop-up is shown and after it is removed.
    static CollectionRewardsPopUp* collectionPopUp(BetMoreJackpotPopUp* popUp) {
        for (engine::Object* child : *popUp->getChildren())
            if (auto* found = dynamic_cast<CollectionRewardsPopUp*>(child)) return found;
        return nullptr;
    }
    static Reward* rubyIcon(BetMoreJackpotPopUp* popUp) {
        // The type is checked because a Reward found in this layer need not be the ruby one.
        for (engine::Object* child : *popUp->getButtonLayer()->getChildren())
            if (auto* reward = dynamic_cast<Reward*>(child))
                if (reward->getRewardTypeNum() == kRewardTypeRuby) return reward;
        return nullptr;
    }
    static bool closeShown(BetMoreJackpotPopUp* popUp) { return popUp->getCloseButton()->isVisible(); }
    void replyOk(size_t i, const std::string& text) {
        // The transfer itself always succeeds here with code 200; whether the backend applied or
        // refused the find is told by the status in the body. adopt takes over the reference that
        // new created, so the response is freed on return.
        engine::RefPtr<engine::HttpResponse> response =
            engine::RefPtr<engine::HttpResponse>::adopt(new engine::HttpResponse(sent[i].get()));
        response->setSucceed(true);
        response->setResponseCode(200);
        response->getResponseData()->assign(text.begin(), text.end());
        (sent[i]->getTarget()->*sent[i]->getHandler())(nullptr, response.get());
    }

    // Refuses every find still in flight, so the next pop-up's find goes out at once and counts
    // from the stored counts.
    void refuseFinds() {
        // The size is read again on each pass, so a request sent in answer to a reply is answered
        // as well. Clearing afterwards lets the next case count from zero.
        for (size_t i = 0; i < sent.size(); ++i) replyOk(i, R"({"status":1})");
        sent.clear();
    }
    // The reports of rewards only.
    static std::vector<std::string> rewards(const Owner& owner) {
        std::vector<std::string> out;
        // Keeps entries that start with "reward ", which drops the "claim" and "close" lines, so
        // the ruby test need not care whether a room also triggers a claim.
        for (const std::string& entry : owner.log)
            if (entry.rfind("reward ", 0) == 0) out.push_back(entry);
        return out;
    }

    // In the order of sending; the tests rely on the find being at index 0.
    std::vector<engine::RefPtr<engine::HttpRequest>> sent;
};

TEST_F(JackpotTest, TheRubiesAreTheLegendJackpotTimesTheCardCostReportedAfterHalfASecond) {
    struct Case {
        const char* name;
        int room;
        int amount;
    } cases[] = {{"50 x 20", 1, 1000}, {"50 x 10", 2, 500}, {"no room with the id", 9, 0}};
    // An unknown positive id still shows a pop-up and reports 0 rubies, while ids of 0 and below
    // are refused with null.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner;
        BetMoreJackpotPopUp* popUp = showJackpot(&owner, c.room);
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(effectsPlayed("Audio/Effects/jackpot"), 1);
        EXPECT_EQ(popUp->getJackpotAmount(), c.amount);
        Reward* ruby = rubyIcon(popUp);
        ASSERT_NE(ruby, nullptr);
        EXPECT_EQ(ruby->getRewardNum(), c.amount);
        // The checks at 0.45 s and 0.55 s enclose the half second. In "reward 5 1000" the 5 is the
        // ruby kind and 1000 the amount.
        advance(0.45);
        EXPECT_TRUE(rewards(owner).empty());
        advance(0.1);
        EXPECT_EQ(rewards(owner), (std::vector<std::string>{"reward 5 " + std::to_string(c.amount)}));
        // The owner is local to this pass, so the pop-up that points to it has to be gone before
        // the pass ends.
        popUp->removeFromParentAndCleanup(true);
        refuseFinds();
    }
    EXPECT_EQ(BetMoreJackpotPopUp::create(nullptr, 0), nullptr);
    EXPECT_EQ(BetMoreJackpotPopUp::create(nullptr, -1), nullptr);
}

TEST_F(JackpotTest, TheTriggeredRewardsAreClaimedOnceWithBoostKindsUpToSeven) {
    // Counts differ between claim and report: boosts 3, 3 and 9 are claimed as two of kind 3, as
    // kind 9 lies outside the kinds up to seven, yet the report "reward 4 3" counts all three. In
    // the second case the find also completes the room, so its 300 coins become 300 + 1000 = 1300.
    struct Case {
        const char* name;
        std::vector<int> owned;
        bool claimed;
        int coins, diamonds, rubies, kind3, kind4;
        std::vector<std::string> later;  // the reports after the collection-rewards pop-up
    } cases[] = {
        {"the Super Rare's set: kinds 3, 3 and 9",
         std::vector<int>(12, 0),
         true,
         300,
         0,
         2,
         2,
         0,
         {"reward 1 300", "reward 2 0", "reward 5 2", "reward 4 3"}},
        {"the set and the whole collection",
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
         true,
         1300,
         55,
         2,
         2,
         0,
         {"reward 1 1300", "reward 2 55", "reward 5 2", "reward 4 3"}},
        {"three of a kind: one boost of kind 4",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
         true,
         30,
         0,
         0,
         0,
         1,
         {"reward 1 30", "reward 2 0", "reward 5 0", "reward 4 1"}},
        {"a second copy: nothing triggered", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false, 0, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        own(1, c.owned);
        // Emptied after the counts are set and before the pop-up is made, so the single request
        // expected below can be nothing but the find.
        sent.clear();
        // The batch belongs to a shared object and would carry the count of the previous case into
        // this one.
        DailyChallengeTask::getInstance()->getPendingIncrements()->removeAllObjects();
        Owner owner;
        BetMoreJackpotPopUp* popUp = showJackpot(&owner, 1);
        ASSERT_NE(popUp, nullptr);
        ASSERT_NE(popUp->getNewCollectibles(), nullptr);
        // Room 1 has one Super Rare, so index 11 is found however many copies are already owned.
        EXPECT_EQ(collectiontest::values(popUp->getNewCollectibles()), (std::vector<int>{11}));
        ASSERT_EQ(sent.size(), 1u) << "the find goes to the backend";
        // The body is read together with its size, so it need not end in a zero.
        EXPECT_NE(std::string(sent[0]->getRequestData(), sent[0]->getRequestDataSize()).find("items=%7b%2211%22"),
                  std::string::npos);
        EXPECT_EQ(collectiblesTask(), 1);
        // The claim is already there before any time has passed: rewards are claimed when the
        // pop-up is made or shown, and the animation merely presents them.
        ASSERT_EQ(owner.claims.size(), c.claimed ? 1u : 0u);
        if (c.claimed) {
            const BingoGameNetwork::_GameResult& claim = owner.claims[0];
            EXPECT_EQ(claim.numCoins, c.coins);
            EXPECT_EQ(claim.numDiamonds, c.diamonds);
            EXPECT_EQ(claim.numRuby, c.rubies);
            EXPECT_EQ(claim.numXP, 0);
            EXPECT_EQ(claim.numScissors, 0);
            // Going through all eight kinds also catches a boost booked under the wrong one.
            for (int kind = 0; kind < 8; ++kind)
                EXPECT_EQ(claim.numBoosts[kind], kind == 3 ? c.kind3 : kind == 4 ? c.kind4 : 0) << kind;
        }
        // Well past the last step, which comes at 6 s, so a second claim or a repeated report
        // would have shown up in the log.
        advance(10);
        std::vector<std::string> expected = {"reward 5 1000"};
        // The log's order follows the timing: the claim at the start, the rubies after half a
        // second, and the collection rewards last.
        if (c.claimed) expected.insert(expected.begin(), "claim");
        expected.insert(expected.end(), c.later.begin(), c.later.end());
        EXPECT_EQ(owner.log, expected);
        EXPECT_EQ(owner.claims.size(), c.claimed ? 1u : 0u) << "claimed once";
        EXPECT_EQ(collectionPopUp(popUp) != nullptr, c.claimed);
        popUp->removeFromParentAndCleanup(true);
        refuseFinds();
    }
}

TEST_F(JackpotTest, TheCollectionRewardsPopUpFollowsTheRevealThenTheCloseButton) {
    struct Case {
        const char* name;
        std::vector<int> owned;
        bool rewards;
    } cases[] = {{"with rewards", std::vector<int>(12, 0), true},
                 {"without", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        own(1, c.owned);
        Owner owner;
        BetMoreJackpotPopUp* popUp = showJackpot(&owner, 1);
        ASSERT_NE(popUp, nullptr);
        const float t = popUp->getRevealTime();
        EXPECT_FLOAT_EQ(t, 4.5f) << "1.5 s, then the 3 s reveal";
        EXPECT_FALSE(closeShown(popUp));
        // Tapped while still hidden; the check that nothing was closed comes further down, once
        // the button is visible.
        roundpopups::tapButton(popUp->getCloseButton());
        // With rewards the button comes at 4.5 + 1.5 = 6 s, without them at the end of the reveal,
        // 4.5 s. The checks lie 0.05 s on either side.
        const double shown = c.rewards ? t + 1.5 : t;
        advance(shown - 0.05);
        EXPECT_FALSE(closeShown(popUp));
        if (c.rewards) {
            EXPECT_NE(collectionPopUp(popUp), nullptr) << "shown after t + 1 s";
            EXPECT_EQ(owner.log.back(), "reward 5 1000") << "the collection rewards are reported with the close button";
        }
        advance(0.1);
        EXPECT_TRUE(closeShown(popUp));
        EXPECT_EQ(owner.closed.size(), 0u) << "the hidden close button took no tap";
        // The rewards pop-up is taken away first, so that the next tap is meant for the jackpot's
        // own close button.
        if (CollectionRewardsPopUp* rewards = collectionPopUp(popUp)) rewards->removeFromParentAndCleanup(true);
        roundpopups::tapButton(popUp->getCloseButton());
        advance(1);
        EXPECT_EQ(owner.log.back(), "close 7");
        EXPECT_EQ(popUp->getParent(), nullptr);
        refuseFinds();
    }
}

TEST_F(JackpotTest, WithoutSuperRareNothingIsFoundAndTheRubiesStillShow) {
    Owner owner;
    BetMoreJackpotPopUp* popUp = showJackpot(&owner, 2);
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->getNewCollectibles(), nullptr);
    EXPECT_EQ(popUp->getTriggeredRewards(), nullptr);
    EXPECT_TRUE(sent.empty()) << "no find is sent";
    EXPECT_EQ(collectiblesTask(), 0) << "no collectible was got";
    EXPECT_FLOAT_EQ(popUp->getRevealTime(), 0);
    EXPECT_EQ(rubyIcon(popUp)->getRewardNum(), 500);
    // With no reveal to wait for, the close button is there right after the rubies are reported at
    // half a second.
    advance(0.55);
    EXPECT_TRUE(closeShown(popUp));
    // The longer wait shows that no collection report follows later.
    advance(5);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"reward 5 500"}));
    EXPECT_EQ(collectionPopUp(popUp), nullptr);
}

TEST_F(JackpotTest, TheAppliedFindAsksForTheDailyBonusWhenARewardRaisesIt) {
    struct Case {
        const char* name;
        std::string reply;
        // Counts the find itself: 2 means that one more request followed the reply, 1 that none
        // did.
        size_t requests;
    } cases[] = {
        {"applied", R"({"status":0,"response":{"roomid":1,"total":12,"items":{}}})", 2},
        {"refused", R"({"status":1})", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        own(1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0});  // the find completes the collection (bonus 2)
        sent.clear();
        Owner owner;
        BetMoreJackpotPopUp* popUp = showJackpot(&owner, 1);
        ASSERT_EQ(sent.size(), 1u);
        // Both replies succeed as transfers, so the difference in requests comes from the status
        // in the body alone.
        replyOk(0, c.reply);
        EXPECT_EQ(sent.size(), c.requests);
        popUp->removeFromParentAndCleanup(true);
        sent.clear();
    }
}

TEST_F(JackpotTest, WithoutOwnerNothingIsClaimedAndThePopUpStillShows) {
    BetMoreJackpotPopUp* popUp = showJackpot(nullptr, 1);
    ASSERT_NE(popUp, nullptr);
    // The rewards are worked out even with nobody to claim them, and the rewards pop-up is shown
    // from them. Every report to the owner therefore has to allow for null.
    ASSERT_NE(popUp->getTriggeredRewards(), nullptr);
    // Longer than the 6 s that the full sequence with rewards takes.
    advance(10);
    EXPECT_TRUE(closeShown(popUp));
    EXPECT_NE(collectionPopUp(popUp), nullptr);
}

}  // namespace
