// The result screen's chain of pop-ups for each kind of round, the way back (waiting room, the
// unlocked room's lobby, the tutorial's lobby), pop-ups that cannot be made, and the bars that
// pop-ups' prizes count into.
#include <string>
#include <vector>

#include "ResultSceneSupport.h"
#include "engine/FileUtils.h"
#include "engine/Texture.h"
#include "testsupport/TempDir.h"

#include "UI/HudLabel.h"
#include "UI/StatsBar.h"

namespace resulttest {
namespace {

// Tags in chain order: 1 rankings, 6 trophies, 7 jackpot, 2 rewards, 3 collection rewards, 4
// level-up, 5 room unlock, 8 video bonus. A `Round` starts with the player's bingos, the other
// winners and the trophies; its fifth figure is experience and its sixth the collection rewards.
TEST_F(ResultSceneTest, TheChainFollowsWhatTheRoundBrought) {
    struct Case {
        const char* name;
        Round round;
        int bet;
        int startLevel;  // the player's level before; the round's experience may raise it
        bool video;
        std::vector<int> tags;
    };
    // Level 2 needs 170 experience, level 3 270: 200 experience from level 2 reaches level 3
    // (room 2 unlocks at 3); 500 from level 1 (100 to level 2) crosses two levels to level 3;
    // 300 from level 3 reaches level 4, where no room unlocks.
    const Case cases[] = {
        {"nobody won: straight to the rewards", {}, 1, 5, false, {2}},
        {"the player's bingo: rankings first", {1}, 1, 5, false, {1, 2}},
        {"other winners only: rankings first", {0, 2}, 1, 5, false, {1, 2}},
        {"trophies after the rankings", {1, 0, 3}, 1, 5, false, {1, 6, 2}},
        {"8 bingos at bet 3 with trophies: the jackpot", {8, 0, 1}, 3, 5, false, {1, 6, 7, 2}},
        {"8 bingos at bet 3 without trophies", {8}, 3, 5, false, {1, 7, 2}},
        {"8 bingos at bet 2: no jackpot", {8, 0, 1}, 2, 5, false, {1, 6, 2}},
        {"7 bingos at bet 3: no jackpot", {7}, 3, 5, false, {1, 2}},
        {"collection rewards after the rewards", {0, 0, 0, 0, 0, 2}, 1, 5, false, {2, 3}},
        {"a level-up where no room unlocks", {0, 0, 0, 0, 300}, 1, 3, false, {2, 4}},
        {"a level-up to a room's unlock level", {0, 0, 0, 0, 200}, 1, 2, false, {2, 4, 5}},
        {"two levels at once: one level-up, the final level's room", {0, 0, 0, 0, 500}, 1, 1, false, {2, 4, 5}},
        {"the video bonus when no level-up", {}, 1, 5, true, {2, 8}},
        {"no video bonus after a level-up", {0, 0, 0, 0, 300}, 1, 3, true, {2, 4}},
        {"everything", {8, 1, 1, 0, 200, 1}, 3, 2, true, {1, 6, 7, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPlayer(c.startLevel, 0);
        video.loaded = c.video;
        ASSERT_NE(open(makeResult(c.round), c.bet), nullptr);
        // The experience bar ends on the player's values after the round's experience (what the
        // rewards pop-up leaves it on).
        int xp = 0;
        int level = 0;
        // Fills `xp` and `level` by reference: 200 from level 2 uses 170 to reach level 3 and
        // leaves 30; 500 from level 1 uses 100 and 170 and leaves 230, short of the 270 for the
        // next.
        User::getXPStatsAfterAdd(c.round.xp, 0, c.startLevel, xp, level);
        // The callback acts at the rewards pop-up, so the bar holds the new level before a
        // level-up pop-up would come in the chain.
        const std::vector<int> tags = walkChain([&](int tag) {
            if (tag == kResultRewardsTag) scene->getStatsCol()->getXPBar()->updateValue(xp, level);
        });
        EXPECT_EQ(tags, c.tags);
        // The jackpot's Super Rare may complete a collection whose rewards it claims: the screen
        // leaves once the server has answered.
        answerPendingClaims();
        EXPECT_TRUE(scene->isLeaving());
        EXPECT_EQ(wentTo(), Went::WaitingRoom);
        // `back()` needs a non-empty list, which holds because each case has at least the rewards.
        // The cases that end in the unlock all finish on level 3, hence room 2; closing that
        // pop-up without its button leads to the waiting room, not the lobby.
        if (c.tags.back() == kResultRoomUnlockTag) {
            EXPECT_EQ(scene->getUnlockedRoomNum(), 2);
            EXPECT_FALSE(scene->getGoToLobby());
        }
    }
}

TEST_F(ResultSceneTest, TheTrophyPopUpGetsTheSameEventTrophiesWhenTheReplyComesFirstOrLater) {
    for (bool replyFirst : {true, false}) {
        SCOPED_TRACE(replyFirst ? "reply before the rankings close" : "reply after the trophies show");
        setPlayer(5, 0);
        User::getCurrentUser()->setEventTrophy(10);
        ASSERT_NE(open(makeResult({1, 0, 3})), nullptr);
        // The server adds the round's 3 trophies to the event's.
        BingoGameNetwork::_PlayerProperties reply = properties(5, 0, 1000, 50, 10);
        // 10 held plus 3 won make 13. When this reply comes first the player already holds 13 as
        // the trophies show, so the screen must have kept the 10 from before; read from the player
        // then, the round's 3 would count twice.
        reply.eventTrophy = 13;
        if (replyFirst) scene->claimRewardsReturn(0, &reply);
        ASSERT_EQ(scene->getCurrentPopUpTag(), kResultRankingsTag);
        closeCurrent();
        ASSERT_EQ(scene->getCurrentPopUpTag(), kResultTrophyRewardsTag);
        EXPECT_EQ(scene->getEventTrophiesBefore(), 10);
        if (!replyFirst) scene->claimRewardsReturn(0, &reply);
        EXPECT_EQ(User::getCurrentUser()->getEventTrophy(), 13);
    }
}

TEST_F(ResultSceneTest, TheVideoBonusOnlyWhenTheAdManagerAllowsEveryCondition) {
    struct Case {
        const char* name;
        bool adsOn, capped, loaded, showable;
        int amount;
        std::vector<int> tags;
    };
    // Each case after the first breaks one condition and leaves the others holding, so a missing
    // tag 8 can be put down to that condition.
    const Case cases[] = {
        {"every condition holds", true, false, true, true, 5, {2, 8}},
        {"ads off for the player", false, false, true, true, 5, {2}},
        {"today's cap reached", true, true, true, true, 5, {2}},
        {"no video loaded", true, false, false, true, 5, {2}},
        {"the placement cannot show one", true, false, true, false, 5, {2}},
        {"the placement's reward is 0", true, false, true, true, 0, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setAds(c.adsOn, c.capped);
        video.loaded = c.loaded;
        video.showable = c.showable;
        video.amount = c.amount;
        setPlayer(5, 0);
        ASSERT_NE(open(makeResult({})), nullptr);
        EXPECT_EQ(walkChain(), c.tags);
        EXPECT_EQ(wentTo(), Went::WaitingRoom);
    }
}

TEST_F(ResultSceneTest, PlayNowInTheRoomUnlockLeadsToThatRoomInTheLobby) {
    setPlayer(2, 0);
    ASSERT_NE(open(makeResult({0, 0, 0, 0, 200})), nullptr);
    // 200 experience from level 2 leaves 30 on level 3, the level of room 2. The second argument
    // ends the walk with the room unlock still open, so its button can be pressed.
    const std::vector<int> tags = walkChain(
        [&](int tag) {
            if (tag == kResultRewardsTag) scene->getStatsCol()->getXPBar()->updateValue(30, 3);
        },
        kResultRoomUnlockTag);
    ASSERT_EQ(tags, (std::vector<int>{2, 4, 5}));
    scene->getCurrentPopUp()->buttonPressed();
    advance(1.0);
    EXPECT_TRUE(scene->getGoToLobby());
    EXPECT_TRUE(scene->isLeaving());
    EXPECT_EQ(wentTo(), Went::Lobby);
    ASSERT_NE(LobbyScene::sharedScene(), nullptr);
    EXPECT_EQ(LobbyScene::sharedScene()->getRoomNum(), 2);
    EXPECT_TRUE(LobbyScene::sharedScene()->getReturnedFromRoom());
}

TEST_F(ResultSceneTest, TheTutorialClaimsNothingShowsFixedBarsAndEndsInTheLobby) {
    setPlayer(1, 0);
    TutorialManager::getInstance()->setInTutorial(true);
    BingoGameResult* result = makeResult({1});
    // The ready-made bingo is replaced by one paying 260 coins, 4 diamonds and 10 rubies, so the
    // 260 below comes from totalling this bingo.
    result->getBingoList()->removeAllObjects();
    result->addBingo(BingoWinner::create(260, 4, 0, 0, 10, 0, 1, 0, "", 0));
    ASSERT_NE(open(result), nullptr);
    EXPECT_TRUE(sent(3).empty()) << "no reward claim in the tutorial";
    EXPECT_TRUE(scene->getInTutorial());
    EXPECT_EQ(result->getNumCoins(), 260) << "the round is totalled in the tutorial too";
    StatsColumn* column = scene->getStatsCol();
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->getCoinBar()->getCurrentDisplayValue(), 2280);
    EXPECT_EQ(column->getDiamondBar()->getCurrentDisplayValue(), 17);
    EXPECT_EQ(column->getRubyBar()->getCurrentDisplayValue(), 45);
    EXPECT_EQ(column->getMagicBoostBar()->getCurrentDisplayValue(), 25);
    // Outside the tutorial a bingo brings the rankings first, tags 1 and 2; here the rewards stand
    // alone.
    EXPECT_EQ(walkChain(), (std::vector<int>{2}));
    EXPECT_EQ(wentTo(), Went::Lobby);
    // The flag sits in a shared instance; left on, later tests in the same process would run as
    // tutorial rounds.
    TutorialManager::getInstance()->setInTutorial(false);
}

TEST_F(ResultSceneTest, PopUpsThatCannotBeMadeCountAsClosed) {
    // A file of the same name that is not a picture or layout, found before the shipped one.
    struct Case {
        const char* name;
        const char* file;
        Round round;
        int bet;
        bool video;
        std::vector<int> tags;
    };
    // The second case would give 1, 7, 2 with its files in order: the jackpot drops out and the
    // chain goes on to 2. In the first, all that the round brought drops out and the screen leaves
    // by itself.
    const Case cases[] = {
        {"no pop-up can be made: straight back", "Images/Common/empty.png", {8, 1, 1, 0, 0, 1}, 3, true, {}},
        {"no jackpot pop-up: the rewards follow", "Images/Common/transparentContainer.png", {8}, 3, false, {1, 2}},
        {"no video bonus pop-up: back at once", "BingoGame/PostGameVideoBonusPopUpContent.ccbi", {}, 1, true, {2}},
    };
    engine::EngineFileUtils* files = engine::EngineFileUtils::getInstance();
    const std::vector<std::string> paths = files->getSearchPaths();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir shadow;
        // Resolved while the shipped file is still the one found; once the search paths change,
        // the same name leads to the shadow.
        const std::string shipped = files->fullPath(c.file);
        shadow.write(c.file, "not this kind of file");
        // The shadow folder comes first so its file wins, and the assets root second so that
        // everything else is still found.
        files->setSearchPaths({shadow.path(), files->getAssetsRoot()});
        // A picture loaded earlier stays in the cache under its shipped path and would be used
        // without looking at the shadow file.
        engine::TextureCache::getInstance()->removeTextureForKey(shipped);
        setPlayer(5, 0);
        video.loaded = c.video;
        ASSERT_NE(open(makeResult(c.round), c.bet), nullptr);
        EXPECT_EQ(walkChain(), c.tags);
        EXPECT_TRUE(scene->isLeaving());
        // The real paths return before the waiting room is looked for and before the temporary
        // folder goes at the end of this turn.
        files->setSearchPaths(paths);
        EXPECT_EQ(wentTo(), Went::WaitingRoom);
    }
}

TEST_F(ResultSceneTest, PrizesOfPopUpsCountIntoTheirBars) {
    setPlayer(5, 0, 1000, 50, 10);
    ASSERT_NE(open(makeResult({})), nullptr);
    StatsColumn* column = scene->getStatsCol();
    struct Case {
        _RewardType type;
        int amount;
        StatsBar* bar;  // null: no bar moves
    };
    // Boosts, bombs and free daubs share the boost bar. Experience, scissors and spins move none
    // of the four, nor does an amount of 0.
    const Case cases[] = {
        {kRewardTypeCoin, 300, column->getCoinBar()},
        {kRewardTypeDiamond, 4, column->getDiamondBar()},
        {kRewardTypeRuby, 6, column->getRubyBar()},
        {kRewardTypeBoost, 2, column->getMagicBoostBar()},
        {kRewardTypeBomb, 1, column->getMagicBoostBar()},
        {kRewardTypeFreeDaub, 1, column->getMagicBoostBar()},
        {kRewardTypeXP, 50, nullptr},
        {kRewardTypeScissors, 2, nullptr},
        {kRewardTypeSpin, 1, nullptr},
        {kRewardTypeCoin, 0, nullptr},
    };
    StatsBar* bars[] = {column->getCoinBar(), column->getDiamondBar(), column->getRubyBar(),
                        column->getMagicBoostBar()};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " x " + std::to_string(c.amount));
        // One scene serves all the cases and the bars keep what they gained, so each case compares
        // with the values just before it: boosts of 2, 1 and 1 add up on the same bar.
        std::vector<int> before;
        for (StatsBar* bar : bars) before.push_back(bar->getCurrentDisplayValue());
        scene->eventRewardsClaimed(c.type, c.amount);
        // The shown value counts up over time; three seconds let it arrive before it is compared.
        advance(3.0);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(bars[i]->getCurrentDisplayValue(), before[i] + (bars[i] == c.bar ? c.amount : 0)) << "bar " << i;
    }
}

}  // namespace
}  // namespace resulttest
