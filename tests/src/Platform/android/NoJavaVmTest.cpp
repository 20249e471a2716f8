// Without a Java VM every bridge gives its unreachable default, from any thread, and never calls
// back (except sendMessage, which always answers (false, null)).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/android/PlatformSettings.h"
#include "engine/Array.h"
#include "engine/JniBridge.h"
#include "engine/standin/Log.h"

namespace {

// The callbacks below capture nothing, so the count they raise has to live at namespace scope.
int gCalls = 0;

TEST(NoJavaVmTest, TextsAreEmptyAndAskedAgain) {
    engine::LogCapture quiet;
    // With a VM present the getters could return real texts, so the test stops here if there is
    // one.
    ASSERT_EQ(engine::JniBridge::getJavaVM(), nullptr);
    using Getter = const char* (*)();
    const std::vector<std::pair<const char*, Getter>> getters = {
        {"ApplicationName", PlatformSettings::ApplicationName},
        {"ApplicationVersion", PlatformSettings::ApplicationVersion},
        {"DeviceName", PlatformSettings::DeviceName},
        {"OSName", PlatformSettings::OSName},
        {"OSVersion", PlatformSettings::OSVersion},
        {"PreferredLanguage", PlatformSettings::PreferredLanguage},
        {"CountryCode", PlatformSettings::CountryCode},
        {"TimeZone", PlatformSettings::TimeZone},
        {"UserAgentString", PlatformSettings::UserAgentString},
        {"getAppReviewLink", PlatformSettings::getAppReviewLink},
        {"getGoogleAccountEmail", PlatformSettings::getGoogleAccountEmail},
        {"getValidAccountEmail", PlatformSettings::getValidAccountEmail},
        {"deviceIdentifier", PlatformSettings::deviceIdentifier},
    };
    for (const auto& getter : getters) {
        // Each getter runs twice, here and on the next line, so a failed first request must not
        // change what the second gives.
        ASSERT_NE(getter.second(), nullptr) << getter.first;
        EXPECT_STREQ(getter.second(), "") << getter.first;
    }
    // Locale joins language and country with an underscore, so two empty parts leave just "_".
    EXPECT_STREQ(PlatformSettings::Locale(), "_");
}

TEST(NoJavaVmTest, OperationsGiveTheirDefaults) {
    engine::LogCapture quiet;
    EXPECT_FLOAT_EQ(PlatformSettings::ScreenDensity(), 1.0f);
    EXPECT_FLOAT_EQ(PlatformSettings::ScreenDensity(), 1.0f);
    EXPECT_FALSE(PlatformSettings::isRemoteNotificationEnabled());
    EXPECT_FALSE(PlatformSettings::shouldPromptNotification());
    EXPECT_FALSE(PlatformSettings::isAmazon());
    EXPECT_FALSE(PlatformSettings::isApplicationInstalled("com.quenbrix.tesmir"));
    EXPECT_FALSE(PlatformSettings::isApplicationInstalled(nullptr));
    EXPECT_FALSE(PlatformSettings::gotoURL("https://127.0.0.1/"));
    EXPECT_FALSE(PlatformSettings::openAppStore(nullptr, "lobby"));
    // MD5 gives a null object here, unlike the text getters, which give an empty string.
    EXPECT_EQ(PlatformSettings::MD5("abc"), nullptr);
    EXPECT_EQ(PlatformSettings::getActivity(), nullptr);
    // These calls return nothing to compare. The test passes if they come back at all,
    // exitApplication included.
    PlatformSettings::gotoApplication("x");
    PlatformSettings::copyToClipboard("x");
    PlatformSettings::crashLog("x");
    PlatformSettings::openEmail("a", nullptr, nullptr, nullptr);
    PlatformSettings::registerRemoteNotification();
    PlatformSettings::exitApplication();
}

TEST(NoJavaVmTest, QuestionsAreNeverAnsweredButSendMessageIs) {
    engine::LogCapture quiet;
    // The counter outlives a test, so it starts from zero here.
    gCalls = 0;
    PlatformSettings::getAdvertisingID([](const char*) { ++gCalls; });
    PlatformSettings::getAllValidAccountEmails([](engine::Array*) { ++gCalls; });
    EXPECT_EQ(gCalls, 0);
    // Both start with values other than the expected (false, null), so the checks pass only if the
    // callback wrote to them. Being static, they can be used in the lambda without a capture.
    static bool sentFlag = true;
    static const char* result = "unset";
    PlatformSettings::sendMessage("hi", [](bool sent, const char* text) {
        ++gCalls;
        sentFlag = sent;
        result = text;
    });
    EXPECT_EQ(gCalls, 1);
    EXPECT_FALSE(sentFlag);
    EXPECT_EQ(result, nullptr);
    // A null callback with a null text must be accepted as well.
    PlatformSettings::sendMessage(nullptr, nullptr);
}

TEST(NoJavaVmTest, WorkerThreadsGetTheDefaultsToo) {
    engine::LogCapture quiet;
    std::vector<std::thread> threads;
    // Sized before the threads start: each worker writes its own element, so no lock is needed as
    // long as the vectors are not resized.
    std::vector<std::string> agents(8), versions(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            agents[i] = PlatformSettings::UserAgentString();
            versions[i] = PlatformSettings::ApplicationVersion();
        });
    // The results may be read only after the join, and a std::thread destroyed while still
    // joinable would end the process.
    for (auto& t : threads) t.join();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(agents[i], "");
        EXPECT_EQ(versions[i], "");
    }
}

}  // namespace
