// The first surface's start-up against the Java side stand-in: its steps come in their order, as
// the calls into the Java side and the web requests show them. The invitation list goes out before
// the login (a first launch has no account yet, so the backend answers it with status 2), and the
// start-up information after the login.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JavaSideFixture.h"
#include "Platform/android/RendererNatives.h"
#include "Web/WebFrame.h"
#include "Web/WebSettings.h"
#include "Web/testing/WebFrameTesting.h"
#include "engine/HttpRequest.h"
#include "engine/testing/EngineTesting.h"

namespace {

class StartUpJvmTest : public javaside::JavaSideTest {
protected:
    void SetUp() override {
        javaside::JavaSideTest::SetUp();
        kWebServerHost.set("backend.test");
        // Each request is written into the log after the Java calls made before it.
        webframe::setSendHookForTesting([this](engine::HttpRequest* request) {
            takeInto();
            std::string url = request->getUrl();
            const size_t path = url.find("backend.test");
            log.push_back("web " + url.substr(path == std::string::npos ? 0 : path + 12));
        });
    }
    void TearDown() override {
        webframe::setSendHookForTesting(nullptr);
        engine::testing::endLife();
        kWebServerHost.reset();
        javaside::JavaSideTest::TearDown();
    }
    void takeInto() {
        for (std::string& call : takeCalls()) log.push_back(std::move(call));
    }
    // Where the first entry that starts with the text stands in the log; the log's end when none.
    size_t at(const std::string& start) const {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].compare(0, start.size(), start) == 0) return i;
        return log.size();
    }

    std::vector<std::string> log;
};

TEST_F(StartUpJvmTest, TheFirstSurfaceRunsTheStartUpStepsInTheirOrder) {
    Java_com_quenbrix_bingo_lib_BingoRenderer_nativeInit(nullptr, nullptr, 480, 320);
    takeInto();
    const char* const steps[] = {
        "PlatformHelper.crashLog(\"applicationDidFinishLaunching\")",  // first of all
        "PlatformHelper.getApplicationName()",                         // the game manager is made
        "web /social/invitedlist",                                     // the Facebook invitation sync
        "GoogleStore.queryItems(",                                     // the store's prices
        "PlatformHelper.getAdvertisingID(",                            // the login creates an account
        "EventLogging.setUserLevel(1)",                                // the player's level
        "PlatformHelper.crashLog(\"applicationDidBecomeActive\")",     // the game becomes active
        "GoogleSignIn.GoogleAccountLogin()",                           // the platform sign-in
        "web /info/mobilestart",                                       // the start-up information
        "AppsFlyer.trackEvent(\"fv_app_activate\")",                   // the activation milestone
    };
    size_t previous = 0;
    for (const char* step : steps) {
        const size_t here = at(step);
        ASSERT_LT(here, log.size()) << step << " never came";
        EXPECT_GE(here, previous) << step << " came before the step above it";
        previous = here;
    }
}

}  // namespace
