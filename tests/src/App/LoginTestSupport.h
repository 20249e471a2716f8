#pragma once

// The login and update managers against requests kept in memory: the controllers' request
// fixture (every request kept, answered by the test), a running scene whose first child is a
// layer (the notices and dialogs go there), the shipped art, and finders for requests by path
// and for the pop-ups on the layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControllerRequestTest.h"
#include "Data/User.h"
#include "UI/Button.h"
#include "UI/DialogBox.h"
#include "UI/HudLabel.h"
#include "UI/Scale9Button.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTesting.h"

namespace logintest {

using engine::testing::advance;
using engine::testing::runFrames;

class LoginTestBase : public webtest::ControllerRequestTest {
protected:
    void SetUp() override {
        ControllerRequestTest::SetUp();
        HudLabel::purgeSharedLabel();
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Common/common.plist");
        scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer);
        engine::Director* director = engine::Director::getInstance();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        runFrames(1);
    }

    void TearDown() override {
        HudLabel::purgeSharedLabel();
        ControllerRequestTest::TearDown();
    }

    // The requests sent to a path ("/account/create"), in order.
    std::vector<engine::HttpRequest*> requestsTo(const std::string& path) const {
        std::vector<engine::HttpRequest*> found;
        for (const auto& request : sent) {
            std::string url = request->getUrl();
            const size_t query = url.find('?');
            if (query != std::string::npos) url.resize(query);
            if (url.size() >= path.size() && url.compare(url.size() - path.size(), path.size(), path) == 0)
                found.push_back(request.get());
        }
        return found;
    }
    size_t countTo(const std::string& path) const { return requestsTo(path).size(); }
    engine::HttpRequest* lastTo(const std::string& path) const {
        auto found = requestsTo(path);
        return found.empty() ? nullptr : found.back();
    }
    std::string bodyTo(const std::string& path) const {
        engine::HttpRequest* request = lastTo(path);
        return request ? bodyOf(request) : "(none)";
    }
    // Answers the last request to path.
    void answer(const std::string& path, const std::string& body, int httpCode = 200) {
        engine::HttpRequest* request = lastTo(path);
        ASSERT_NE(request, nullptr) << path << " was not sent";
        reply(httpCode, body, request);
    }

    // The pop-ups on the layer with that tag.
    std::vector<PopUpLayer*> popUpsTagged(int tag) const {
        std::vector<PopUpLayer*> found;
        for (engine::Object* child : *layer->getChildren()) {
            auto* popUp = dynamic_cast<PopUpLayer*>(child);
            if (popUp && popUp->getTag() == tag) found.push_back(popUp);
        }
        return found;
    }
    DialogBox* dialogTagged(int tag) const {
        auto found = popUpsTagged(tag);
        return found.empty() ? nullptr : dynamic_cast<DialogBox*>(found.back());
    }
    // Taps a pop-up's button once its pop-in is over, then lets the close animation run.
    static void tapButton(engine::Node* button) {
        advance(0.7);
        engine::testing::tap(button->convertToWorldSpaceAR(engine::Point()));
        advance(0.5);
    }

    // A stored account: the player as an earlier run left it.
    static void storeAccount(uint64_t id, const std::string& pass, int device) {
        User* user = User::getCurrentUser();
        user->setID(id);
        user->setPassCode(pass);
        user->setDeviceID(device);
        user->saveFile();
    }

    static std::string loginReply(uint64_t id, const std::string& pass, const std::string& extra = "") {
        return R"({"status":0,"response":{"id":)" + std::to_string(id) + R"(,"pass":")" + pass +
               R"(","displayname":"Ann","device":2,"datecreated":7)" + extra + "}}";
    }

    engine::Scene* scene = nullptr;
    engine::Layer* layer = nullptr;
    engine::LogCapture quiet;
};

}  // namespace logintest
