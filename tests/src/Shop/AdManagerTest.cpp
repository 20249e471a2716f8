// The rewarded-video ad manager with a scripted provider: the checks a screen makes before it
// offers a video, showing one, the reward request at the backend and the outcome its delegates
// hear (once, after both the dismissal and the reward's reply).
#include <gtest/gtest.h>

#include <jansson.h>

#include <string>
#include <vector>

#include "ControllerRequestTest.h"
#include "Data/User.h"
#include "Shop/AdManager.h"

namespace {

// A video provider whose answers the test sets.
class ScriptedProvider : public RewardVideoAdProvider {
public:
    // Each answer starts out favourable, so a test switches off just the condition it studies.
    bool initialized = true, loaded = true, showable = true, showAnswer = true;
    AdReward reward{"diamond", 5};
    std::vector<std::string> shown;

    bool isInitialized() override { return initialized; }
    bool isRewardVideoLoaded() override { return loaded; }
    bool showRewardVideo(const char* placement) override {
        // The placement is copied into a string, so the record does not depend on how long the
        // caller's pointer lives. It is noted before the answer is returned, so a refused show
        // would be listed too, and an empty list proves that the manager did not ask.
        shown.emplace_back(placement);
        return showAnswer;
    }
    bool canShowRewardVideo(const char*) override { return showable; }
    AdReward getAdRewardForAdPlacement(const char*) override { return reward; }
};

// Turns each delegate call into one line of text, so a single vector comparison checks the number,
// the order and the arguments of the calls.
class Heard : public RewardVideoAdDelegate {
public:
    std::vector<std::string> calls;
    void rewardVideoDidLoad(bool precache) override { calls.push_back(std::string("load ") + (precache ? "1" : "0")); }
    void rewardVideoDidFailToLoad() override { calls.emplace_back("fail to load"); }
    // The placement and the data may be null and are then spelled out as "null", but the name is
    // appended as it is and must not be null. The amount is cut to a whole number, and an empty
    // name leaves two spaces in a row in the text.
    void rewardVideoDidShowSucceeded(const char* placement, bool watched, float amount, const char* name,
                                     const char* data) override {
        calls.push_back(std::string("shown ") + (placement ? placement : "null") + " " +
                        (watched ? "watched" : "closed") + " " + std::to_string(static_cast<int>(amount)) + " " + name +
                        " " + (data ? data : "null"));
    }
    void rewardVideoDidShowFailed(const char* placement, long code, const char* message, const char*) override {
        calls.push_back(std::string("failed ") + (placement ? placement : "null") + " " + std::to_string(code) + " " +
                        message);
    }
};

class AdManagerTest : public webtest::ControllerRequestTest {
protected:
    // The manager and the user are shared instances, so what one test leaves in them can reach the
    // next. The ad switch and the settings are therefore put back to a known state before each
    // test.
    void SetUp() override {
        ControllerRequestTest::SetUp();
        ads = AdManager::getInstance();
        User::getCurrentUser()->setAdEnabled(true);
        settings(R"({"enable": true})");
    }
    // The provider and both delegates are members of the fixture and are destroyed with it, so the
    // manager has to let go of their addresses first.
    void TearDown() override {
        ads->setVideoProvider(nullptr);
        ads->removeDelegate(&heard);
        ads->removeDelegate(&other);
        ControllerRequestTest::TearDown();
    }
    // The parsed value belongs to this helper, which gives up its reference once the manager has
    // read the settings.
    void settings(const char* json) {
        json_t* value = json_loads(json, 0, nullptr);
        ads->updateAdSettings(value);
        json_decref(value);
    }

    AdManager* ads = nullptr;
    ScriptedProvider provider;
    Heard heard, other;
};

TEST_F(AdManagerTest, WithoutAReadyProviderNothingIsOfferedAndNothingShows) {
    // Having no provider and having one that is not initialized must look the same to a screen.
    for (bool attached : {false, true}) {
        provider.initialized = false;
        ads->setVideoProvider(attached ? &provider : nullptr);
        EXPECT_FALSE(ads->isEligibleForAd()) << attached;
        EXPECT_FALSE(ads->isRewardVideoLoaded()) << attached;
        EXPECT_FALSE(ads->canShowRewardVideo("OutOfDiamond")) << attached;
        // The scripted reward is 5, so an amount of 0 shows that the manager answers for itself
        // while the provider is not ready.
        EXPECT_EQ(ads->getAdRewardForAdPlacement("OutOfDiamond").amount, 0) << attached;
        EXPECT_FALSE(ads->showRewardVideo("OutOfDiamond", nullptr)) << attached;
    }
    EXPECT_TRUE(provider.shown.empty());

    // The last pass of the loop left the provider attached, so changing its flag is enough: the
    // manager asks for the state anew and keeps no answer from the time of attachment.
    provider.initialized = true;
    EXPECT_TRUE(ads->isEligibleForAd());
    EXPECT_EQ(ads->getAdRewardForAdPlacement("OutOfDiamond").amount, 5);
    User::getCurrentUser()->setAdEnabled(false);
    EXPECT_FALSE(ads->isEligibleForAd()) << "the player's ads are off";
    EXPECT_FALSE(ads->showRewardVideo("OutOfDiamond", nullptr));
    EXPECT_TRUE(provider.shown.empty());
}

TEST_F(AdManagerTest, TheDailyAndSessionCaps) {
    struct Case {
        const char* settings;
        int daily, session;
        bool exceeded;
    };
    // A cap is reached when the count equals it: 3 of 3 is over, 2 of 3 is not. A cap that the
    // settings leave out does not limit, so 9 videos in the session pass in the second row, and
    // neither does a cap of 0 or -1, which lets 50 and 50 pass.
    const Case cases[] = {
        {R"({"enable": true, "daily_frequency": 3})", 3, 0, true},
        {R"({"enable": true, "daily_frequency": 3})", 2, 9, false},
        {R"({"enable": true, "session_frequency": 2})", 0, 2, true},
        {R"({"enable": true, "daily_frequency": 0, "session_frequency": -1})", 50, 50, false},
    };
    for (const Case& c : cases) {
        settings(c.settings);
        User::getCurrentUser()->setAdDailyShownCount(c.daily);
        User::getCurrentUser()->setAdSessionShownCount(c.session);
        EXPECT_EQ(ads->isRewardVideoFrequencyLimitExceeded(), c.exceeded)
            << c.settings << " " << c.daily << "/" << c.session;
    }
}

TEST_F(AdManagerTest, AWatchedVideoIsPaidByTheBackendAndReportedOnceAfterDismissalAndReply) {
    ads->setVideoProvider(&provider);
    ads->registerDelegate(&heard);
    ads->registerDelegate(&heard);  // no duplicate
    ads->registerDelegate(&other);
    // Both counts start from 0, so the totals at the end come from the two passes alone.
    User::getCurrentUser()->setAdDailyShownCount(0);
    User::getCurrentUser()->setAdSessionShownCount(0);

    // The dismissal and the backend's reply can come in either order, and both orders must end in
    // the same single report.
    for (bool replyFirst : {false, true}) {
        SCOPED_TRACE(replyFirst ? "reply first" : "dismissal first");
        heard.calls.clear();
        sent.clear();
        ASSERT_TRUE(ads->showRewardVideo("OutOfDiamond", nullptr));
        EXPECT_EQ(provider.shown.back(), "OutOfDiamond");
        ads->rewardedVideoDidPresent();
        EXPECT_TRUE(ads->isAdShowing());
        // The fraction is dropped and not rounded: 5.7 is requested as quantity=5.
        ads->rewardedVideoDidFinish(5.7f, "diamond");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NE(lastRequest().find("bonus/videoadreward"), std::string::npos);
        EXPECT_NE(lastRequest().find("quantity=5&reward=diamond"), std::string::npos) << lastRequest();
        // The reply carries a new total and not an increase. With the count read before the reply,
        // the total must end at before + 5; adding the reward locally on top of it would give
        // before + 10.
        const int before = User::getCurrentUser()->getDiamonds();
        if (replyFirst) {
            reply(200, R"({"status":0,"response":{"quantity":5,"reward":"diamond","gamedata":{"diamond":)" +
                           std::to_string(before + 5) + "}}}");
            EXPECT_TRUE(heard.calls.empty()) << "still on screen";
            ads->rewardedVideoWillDismissAndWasFullyWatched(true);
        } else {
            ads->rewardedVideoWillDismissAndWasFullyWatched(true);
            EXPECT_TRUE(heard.calls.empty()) << "the reward's reply is not in";
            reply(200, R"({"status":0,"response":{"quantity":5,"reward":"diamond","gamedata":{"diamond":)" +
                           std::to_string(before + 5) + "}}}");
        }
        EXPECT_FALSE(ads->isAdShowing());
        // Comparing the whole list also catches a second report, whether from the other event or
        // from the repeated registration. The last word is "null" because no data was given to
        // showRewardVideo.
        EXPECT_EQ(heard.calls, (std::vector<std::string>{"shown OutOfDiamond watched 5 diamond null"}));
        EXPECT_EQ(other.calls.size(), heard.calls.size());
        // The first delegate's list is emptied at the start of a pass and this one at its end, so
        // the sizes compare one pass at a time.
        other.calls.clear();
        EXPECT_EQ(User::getCurrentUser()->getDiamonds(), before + 5) << "credited from the backend's game data";
    }
    // Two videos were shown, so each pass adds one to both counts, whichever event came first.
    EXPECT_EQ(User::getCurrentUser()->getAdDailyShownCount(), 2);
    EXPECT_EQ(User::getCurrentUser()->getAdSessionShownCount(), 2);
}

TEST_F(AdManagerTest, AVideoClosedEarlyOrPayingNothingAndTheProvidersFailures) {
    ads->setVideoProvider(&provider);
    ads->registerDelegate(&heard);

    ASSERT_TRUE(ads->showRewardVideo("PostBingoGame", "token"));
    ads->rewardedVideoDidPresent();
    ads->rewardedVideoWillDismissAndWasFullyWatched(false);
    // An early close asks for no reward, so there is no reply to wait for. The amount is 0 and the
    // name empty, hence the two spaces, and the data given at the start comes back as "token".
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"shown PostBingoGame closed 0  token"})) << "at once";
    EXPECT_TRUE(sent.empty());

    heard.calls.clear();
    ASSERT_TRUE(ads->showRewardVideo("OutOfDiamond", nullptr));
    ads->rewardedVideoDidPresent();
    ads->rewardedVideoDidFinish(0, "diamond");
    ads->rewardedVideoWillDismissAndWasFullyWatched(true);
    EXPECT_TRUE(sent.empty()) << "nothing to pay";
    EXPECT_TRUE(heard.calls.empty()) << "a watched video that pays nothing is not reported";

    // The video is already dismissed, yet the failure still names OutOfDiamond, the placement last
    // asked for.
    ads->rewardedVideoDidFailToPresentWithError(7, "no fill");
    ads->rewardedVideoDidFailToLoadAd();
    ads->rewardedVideoDidLoadAdIsPrecache(true);
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"failed OutOfDiamond 7 no fill", "fail to load", "load 1"}));
    EXPECT_FALSE(ads->isAdShowing());

    // A delegate gone before the report hears nothing.
    heard.calls.clear();
    // TearDown removes the same delegate again, so removeDelegate has to accept one that is no
    // longer registered.
    ads->removeDelegate(&heard);
    ads->rewardedVideoDidFailToLoadAd();
    EXPECT_TRUE(heard.calls.empty());
}

}  // namespace
