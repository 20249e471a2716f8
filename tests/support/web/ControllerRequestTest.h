#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "Data/testing/GameConfigsTesting.h"
#include "Data/testing/UserDataTesting.h"
#include "Data/testing/UserTesting.h"
#include "Web/WebFrame.h"
#include "Web/WebSettings.h"
#include "Web/testing/WebFrameTesting.h"
#include "engine/FileUtils.h"
#include "engine/HttpRequest.h"
#include "engine/RefPtr.h"
#include "engine/testing/EngineTest.h"
#include "testsupport/TempDir.h"

namespace webtest {

// The controllers' requests in memory: every request sent is kept here in place of going to the
// HTTP client, and a test answers it with a reply of its own making. The writable folder is a
// fresh temporary one; the player and the configurations are purged after each test.
class ControllerRequestTest : public engine::testing::EngineTest {
protected:
    static constexpr const char* kTestSecret = "0123456789abcdef0123456789abcdef";

    void SetUp() override {
        EngineTest::SetUp();
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(dir.path() + "/");
        kWebServerHost.set("backend.test");
        kWebApiSecret.set(kTestSecret);
        webframe::setSendHookForTesting([this](engine::HttpRequest* request) { sent.emplace_back(request); });
    }
    void TearDown() override {
        webframe::setSendHookForTesting(nullptr);
        sent.clear();
        kWebServerHost.reset();
        kWebApiSecret.reset();
        UserTesting::purge();
        GameConfigsTesting::purge();
        UserDataTesting::purge();
        EngineTest::TearDown();
    }

    static std::string bodyOf(const engine::HttpRequest* request) {
        return std::string(request->getRequestData(), request->getRequestDataSize());
    }
    static const char* methodOf(const engine::HttpRequest* request) {
        return request->getRequestType() == engine::HttpRequest::Type::Get ? "GET" : "POST";
    }

    // "METHOD url body" of the last request sent.
    std::string lastRequest() const {
        if (sent.empty()) return "(none)";
        const engine::HttpRequest* request = sent.back().get();
        return std::string(methodOf(request)) + " " + request->getUrl() + " " + bodyOf(request);
    }

    // Answers a request (the last one sent unless given) with an HTTP status and a body, as the
    // client would.
    void reply(int httpCode, const std::string& body, engine::HttpRequest* request = nullptr) {
        ASSERT_FALSE(sent.empty());
        if (!request) request = sent.back().get();
        auto response = engine::RefPtr<engine::HttpResponse>::adopt(new engine::HttpResponse(request));
        response->getResponseData()->assign(body.begin(), body.end());
        response->setResponseCode(httpCode);
        response->setSucceed(httpCode == 200);
        ASSERT_NE(request->getTarget(), nullptr);
        (request->getTarget()->*request->getHandler())(nullptr, response.get());
        engine::testing::runFrames(1);
    }

    testsupport::TempDir dir{"web-controllers"};
    std::vector<engine::RefPtr<engine::HttpRequest>> sent;
};

}  // namespace webtest
