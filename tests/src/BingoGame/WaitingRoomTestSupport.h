#pragma once

// The waiting room on the manual clock in a 480 x 320 window with the shipped art, for every suite
// that drives it: a fresh player and configuration, and the singleton bingo game room on the SDK's
// scripted transport, offline until a suite puts it in a state (enter) or seats it in a game room
// (seat: a purchase goes out). The room comes in two forms: the scene from its layout document as
// the lobby's room card opens it (enter), or a waiting room whose layout nodes are made here
// (TestRoom, open), so the round and the purchase run on the nodes they expect whatever the
// document holds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/GameManager.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/WaitingRoomScene.h"
#include "Data/GameConfigs.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Data/testing/GameConfigsTesting.h"
#include "Data/testing/UserTesting.h"
#include "ExitGames/Photon.h"
#include "ExitGames/Photon/ScriptedTransport.h"
#include "Network/BingoGameRoom.h"
#include "Network/ConnectivityCheck.h"
#include "Network/NetworkLogic.h"
#include "UI/DialogBox.h"
#include "UI/PopUpLayer.h"
#include "UI/StatsBar.h"
#include "UiTestSupport.h"
#include "engine/BitmapLabel.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace waitingroom {

using BingoGameNetwork::BingoGameRoom;
using engine::testing::advance;
using engine::testing::runFrames;

// How the lobby's room card opens the scene.
struct Entry {
    int roomNum = 1;
    int bet = 1;
    bool inEventGame = false;
    bool freeBoostRound = false;
    bool promptNotification = false;
    bool keepMusic = false;
};

// The waiting room with the layout's nodes made here (the board with the status, number and units
// labels, the room's counts, the card choices 1 to 8 with their menus, the three bars).
class TestRoom : public WaitingRoomScene {
public:
    static constexpr int kChoices = 8;

    static TestRoom* make(int room, int bet) {
        auto* r = new TestRoom();
        if (!r->init()) {
            delete r;
            return nullptr;
        }
        r->autorelease();
        r->build();
        r->loadRoomAssets(room, bet, false, false, false, true);
        return r;
    }

    engine::MenuItem* choiceItem(int cards) const {
        engine::Node* choice = buyCardContainer_->getChildByTag(cards);
        auto* menu = choice ? choice->getChildByTag(kChoiceMenuTag) : nullptr;
        return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(cards)) : nullptr;
    }
    engine::Node* choice(int cards) const { return buyCardContainer_->getChildByTag(cards); }
    int visibleChoices() const {
        int n = 0;
        for (int c = 1; c <= kChoices; ++c) n += choice(c)->isVisible() ? 1 : 0;
        return n;
    }
    int taken(bool diamonds) const { return diamonds ? takenDiamonds_ : takenRubies_; }
    void setFreeBoostRound(bool on) { isFreeBoostRound_ = on; }
    void markCollectionPushed() { collectionPushed_ = true; }

private:
    void build() {
        setContentSize(engine::Director::getInstance()->getWinSize());
        engine::Node* board = engine::Node::create();
        board->setPosition(engine::Point(240, 200));
        addChild(board, 0, kBoardTag);
        statusLabel_ = engine::BitmapLabel::create("CHOOSE NUMBER OF CARDS", "fonts/Grobold20-white.fnt");
        board->addChild(statusLabel_);
        unitsLabel_ = engine::BitmapLabel::create("SECONDS", "fonts/Grobold20-white.fnt");
        board->addChild(unitsLabel_);
        countDownLabel_ = engine::Label::create("0", "fonts/grobold.ttf", 30);
        board->addChild(countDownLabel_);
        numPlayerLabel_ = engine::BitmapLabel::create("0", "fonts/Grobold20-white.fnt");
        numCardLabel_ = engine::BitmapLabel::create("0", "fonts/Grobold20-white.fnt");
        numBingoLabel_ = engine::BitmapLabel::create("0", "fonts/Grobold20-white.fnt");
        bingoMsgLabel_ = engine::Label::create("BINGOS", "fonts/grobold.ttf", 12);
        numCardBoughtLabel_ = engine::Label::create("", "fonts/grobold.ttf", 14);
        for (engine::Node* n :
             {static_cast<engine::Node*>(numPlayerLabel_.get()), static_cast<engine::Node*>(numCardLabel_.get()),
              static_cast<engine::Node*>(numBingoLabel_.get()), static_cast<engine::Node*>(bingoMsgLabel_.get()),
              static_cast<engine::Node*>(numCardBoughtLabel_.get())})
            addChild(n);
        numBingoLabel_->setVisible(false);
        bingoMsgLabel_->setVisible(false);
        numCardBoughtLabel_->setVisible(false);
        buyCardContainer_ = engine::Sprite::create();
        buyCardContainer_->setPosition(engine::Point(0, 0));
        addChild(buyCardContainer_);
        for (int c = 1; c <= kChoices; ++c) {
            engine::Node* node = engine::Node::create();
            node->setPosition(engine::Point(40.0f + 50 * (c - 1), 60));
            engine::MenuItem* item = engine::MenuItem::create(this, engine::handler(&WaitingRoomScene::buyCards));
            item->setContentSize(engine::Size(40, 40));
            item->setTag(c);
            engine::Menu* menu = engine::Menu::createWithItem(item);
            menu->setPosition(engine::Point(0, 0));
            node->addChild(menu, 0, kChoiceMenuTag);
            buyCardContainer_->addChild(node, 0, c);
        }
        diamondBar_ = DiamondBar::create();
        rubyBar_ = RubyBar::create();
        boostBar_ = MagicBoostBar::create();
        if (diamondBar_) addChild(diamondBar_, 0, kDiamondBarTag);
        if (rubyBar_) addChild(rubyBar_, 0, kRubyBarTag);
        if (boostBar_) addChild(boostBar_, 0, kBoostBarTag);
    }
};

// The first visible pop-up among the node's children with the tag (null when none shows).
inline PopUpLayer* popUpTagged(engine::Node* parent, int tag) {
    if (!parent || !parent->getChildren()) return nullptr;
    for (engine::Object* o : *parent->getChildren())
        if (auto* p = dynamic_cast<PopUpLayer*>(o); p && p->getTag() == tag && p->isVisible()) return p;
    return nullptr;
}

// The pop-ups of a kind among the node's children.
template <class T = PopUpLayer>
std::vector<T*> popUpsOf(engine::Node* parent) {
    std::vector<T*> out;
    if (!parent || !parent->getChildren()) return out;
    for (engine::Object* o : *parent->getChildren())
        if (auto* p = dynamic_cast<T*>(o)) out.push_back(p);
    return out;
}

class WaitingRoomTest : public uitest::UiTest {
protected:
    void SetUp() override {
        ConnectivityCheck::setResolver([](const std::string&) { return true; });
        ExitGames::Photon::ScriptedTransport::install();
        UiTest::SetUp();
        UserTesting::purge();
        GameConfigsTesting::purge();
        room = BingoGameRoom::getInstance();
        script = ExitGames::Photon::ScriptedTransport::latest();
        ASSERT_NE(script, nullptr);
        script->setPeerState(ExitGames::Photon::PeerState::Connected);
        script->setEncryptionAvailable(true);
        room->setState(BingoGameRoom::kGameOffline);
    }
    void TearDown() override {
        waiting = nullptr;
        leaveScene();
        room->setState(BingoGameRoom::kGameOffline);
        GameConfigsTesting::purge();
        UserTesting::purge();
        engine::testing::endLife();
        ExitGames::Photon::PhotonPeer::setTransportFactory({});
        ConnectivityCheck::setResolver({});
        UiTest::TearDown();
    }

    // --- The scene from its document

    // Loads the scene with the room in `state` and runs it for one frame (entry).
    WaitingRoomScene* enter(BingoGameRoom::_GameState state, const Entry& e = Entry()) {
        room->setState(state);
        holder = WaitingRoomScene::loadScene(false, e.roomNum, e.bet, e.inEventGame, e.freeBoostRound,
                                             e.promptNotification, e.keepMusic);
        if (!holder) return nullptr;
        layer = dynamic_cast<WaitingRoomScene*>(holder->getChildren()->objectAtIndex(0));
        engine::Director::getInstance()->replaceScene(holder);
        runFrames(1);
        return layer;
    }
    // Lets the scene go: another scene runs and the fixture's holds are dropped.
    void leaveScene() {
        holder = nullptr;
        layer = nullptr;
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        runFrames(2);
    }

    // --- The room with its nodes made here

    // In a game room with no cards: a purchase goes out.
    void seat(BingoGameRoom::_GameState state = BingoGameRoom::kGameInRoom) {
        NetworkLogic::getInstance()->getStateAccessor().initState(kNetJoined);
        room->setState(state);
        script->clearCalls();
    }
    // The waiting room on the running scene.
    TestRoom* open(int bet = 1, int roomNum = 1) {
        waiting = TestRoom::make(roomNum, bet);
        if (!waiting) return nullptr;
        scene->addChild(waiting);
        runFrames(1);
        return waiting.get();
    }
    void tapChoice(int cards) {
        engine::MenuItem* item = waiting->choiceItem(cards);
        ASSERT_NE(item, nullptr);
        engine::testing::tap(item->convertToWorldSpace(engine::Point(20, 20)));
        runFrames(1);
    }
    bool purchaseSent() const { return script->lastOperation(1) != nullptr; }
    std::string status() const { return waiting->getStatusLabel()->getString(); }
    static std::string text(engine::Label* label) { return label ? label->getString() : "(none)"; }
    std::string dialogText(int tag) const {
        auto* dialog = dynamic_cast<DialogBox*>(popUpTagged(waiting.get(), tag));
        return dialog ? dialog->getMessage() : "(none)";
    }

    // --- What either form shows

    // The waiting room in use: the scene's layer, else the room made here.
    WaitingRoomScene* shown() const { return layer ? layer : waiting.get(); }
    template <class T>
    T* popUp(int tag) const {
        return shown() ? dynamic_cast<T*>(shown()->getChildByTag(tag)) : nullptr;
    }
    // The pop-ups of a kind on the waiting room.
    template <class T = PopUpLayer>
    std::vector<T*> popUps() const {
        return popUpsOf<T>(shown());
    }
    // The texts of the waiting room's direct children that are labels.
    std::vector<std::string> labelTexts() const {
        std::vector<std::string> out;
        if (!shown()) return out;
        for (engine::Object* o : *shown()->getChildren())
            if (auto* l = dynamic_cast<engine::LabelProtocol*>(o)) out.push_back(l->getString());
        return out;
    }

    BingoGameRoom* room = nullptr;
    ExitGames::Photon::ScriptedTransport* script = nullptr;
    engine::RefPtr<engine::Scene> holder;
    WaitingRoomScene* layer = nullptr;
    engine::RefPtr<TestRoom> waiting;
};

}  // namespace waitingroom
