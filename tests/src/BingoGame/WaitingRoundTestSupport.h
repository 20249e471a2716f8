/*
 * Assembles a waiting room from hand-made nodes and gives tests a fixture to open it, tap a card
 * choice and read back what was sent or shown. SetUp prepares the transport, the user and the room
 * data. After that, open() has TestRoom::make build the nodes and load the room before it joins
 * the running scene. A tap travels as a touch at the item's world position, and the results are
 * read from the scripted transport and the node tree. tapChoice(), status() and dialogText()
 * dereference the opened room, so a test must call open() first.
 */
#pragma once

// The waiting room as the round and purchase suites drive it: a waiting room with the nodes its
// layout gives (the board with the status, number and units labels, the room's counts, the card
// choices 1 to 8 with their menus, the three bars) on the manual clock, the singleton bingo game
// room on the SDK's scripted transport, seated in a game room so that a purchase goes out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExitGames/Photon.h"
#include "ExitGames/Photon/ScriptedTransport.h"
#include "UiTestSupport.h"
#include "engine/BitmapLabel.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

#include "App/GameManager.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/WaitingRoomScene.h"
#include "Data/GameConfigs.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "Network/BingoGameRoom.h"
#include "Network/ConnectivityCheck.h"
#include "Network/NetworkLogic.h"
#include "UI/DialogBox.h"
#include "UI/PopUpLayer.h"
#include "UI/StatsBar.h"

namespace waitingtest {

using BingoGameNetwork::BingoGameRoom;
using engine::testing::advance;
using engine::testing::runFrames;

// The waiting room with the layout's nodes made here, so the round and the purchase run on the
// nodes they expect whatever the layout document holds.
class TestRoom : public WaitingRoomScene {
public:
    static constexpr int kChoices = 8;

    // build() runs before loadRoomAssets() so that the labels, choices and bars already exist when
    // the room is loaded. A failed init() is deleted directly because the object has not yet been
    // handed to the autorelease pool. The result is autoreleased, so a caller that keeps it over
    // frames must hold a reference.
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

    // The card count is used as a tag twice: for 3 cards the path is container child 3, its menu
    // under kChoiceMenuTag, then the menu's child 3. A missing step gives null, but the container
    // itself must exist.
    engine::MenuItem* choiceItem(int cards) const {
        engine::Node* choice = buyCardContainer_->getChildByTag(cards);
        auto* menu = choice ? choice->getChildByTag(kChoiceMenuTag) : nullptr;
        return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(cards)) : nullptr;
    }
    engine::Node* choice(int cards) const { return buyCardContainer_->getChildByTag(cards); }
    // Relies on build() having added every tag from 1 to kChoices, since each choice is
    // dereferenced without a null check.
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
        // The casts give the braced list a single element type; labels of different classes would
        // leave the loop with no type to deduce.
        for (engine::Node* n :
             {static_cast<engine::Node*>(numPlayerLabel_.get()), static_cast<engine::Node*>(numCardLabel_.get()),
              static_cast<engine::Node*>(numBingoLabel_.get()), static_cast<engine::Node*>(bingoMsgLabel_.get()),
              static_cast<engine::Node*>(numCardBoughtLabel_.get())})
            addChild(n);
        // The bingo count, its caption and the bought-cards text start hidden, while the player
        // and card counts start visible.
        numBingoLabel_->setVisible(false);
        bingoMsgLabel_->setVisible(false);
        numCardBoughtLabel_->setVisible(false);
        buyCardContainer_ = engine::Sprite::create();
        buyCardContainer_->setPosition(engine::Point(0, 0));
        addChild(buyCardContainer_);
        // Counting starts at 1 because c is also the card count that choiceItem() looks up. The
        // choices stand 50 apart, from x = 40 for one card to x = 390 for eight.
        for (int c = 1; c <= kChoices; ++c) {
            engine::Node* node = engine::Node::create();
            node->setPosition(engine::Point(40.0f + 50 * (c - 1), 60));
            engine::MenuItem* item = engine::MenuItem::create(this, engine::handler(&WaitingRoomScene::buyCards));
            // The touch area is set by hand, and tapChoice() depends on it: its local point (20,
            // 20) is the centre of this 40 by 40 box.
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
        // A bar whose create() gave null is left out, so the room can still be built without it.
        if (diamondBar_) addChild(diamondBar_, 0, kDiamondBarTag);
        if (rubyBar_) addChild(rubyBar_, 0, kRubyBarTag);
        if (boostBar_) addChild(boostBar_, 0, kBoostBarTag);
    }
};

// The first pop-up of the scene with the tag (null when none shows).
inline PopUpLayer* popUpTagged(engine::Node* parent, int tag) {
    if (!parent->getChildren()) return nullptr;
    for (engine::Object* o : *parent->getChildren())
        if (auto* p = dynamic_cast<PopUpLayer*>(o); p && p->getTag() == tag && p->isVisible()) return p;
    return nullptr;
}

// Unlike popUpTagged(), this also returns hidden pop-ups, whatever their tag, in child order. It
// looks at direct children only.
inline std::vector<PopUpLayer*> popUps(engine::Node* parent) {
    std::vector<PopUpLayer*> out;
    if (!parent->getChildren()) return out;
    for (engine::Object* o : *parent->getChildren())
        if (auto* p = dynamic_cast<PopUpLayer*>(o)) out.push_back(p);
    return out;
}

class WaitingRoomTest : public uitest::UiTest {
protected:
    void SetUp() override {
        ConnectivityCheck::setResolver([](const std::string&) { return true; });
        // Installed before the room singleton is fetched, so that latest() below can hand back the
        // transport the room talks through.
        ExitGames::Photon::ScriptedTransport::install();
        UiTest::SetUp();
        room = BingoGameRoom::getInstance();
        script = ExitGames::Photon::ScriptedTransport::latest();
        ASSERT_NE(script, nullptr);
        script->setPeerState(ExitGames::Photon::PeerState::Connected);
        script->setEncryptionAvailable(true);
        // Needs both room and script to be set, as it changes the room's state and clears the
        // script's recorded calls.
        seat();
        User* user = User::getCurrentUser();
        user->setDiamonds(100);
        user->setRuby(20);
        // Equal to kChoices, so the user's limit does not fall below the largest choice.
        user->setCardLimit(8);
        roomData = RoomsData::getRoomDataByRoomNum(1);
        ASSERT_NE(roomData, nullptr);
        roomData->setOneCardCost(1);
        roomData->setAutoDaubCost(1);
        // The entry's low-diamond pop-up (a player of 10 diamonds or fewer) would cover the choices.
        GameConfigs::getInstance()->setDiamondLowEnable(false);
    }
    // The waiting room is let go first, while the singletons it may use are still there. The room
    // pointer is used before endLife(), and the transport factory and resolver are reset so that
    // the next test starts without them.
    void TearDown() override {
        waiting = nullptr;
        room->setState(BingoGameRoom::kGameOffline);
        engine::testing::endLife();
        ExitGames::Photon::PhotonPeer::setTransportFactory({});
        ConnectivityCheck::setResolver({});
        UiTest::TearDown();
    }

    // In a game room with no cards: a purchase goes out.
    void seat(BingoGameRoom::_GameState state = BingoGameRoom::kGameInRoom) {
        // The calls are cleared last, so purchaseSent() does not see operations recorded before
        // the player was seated.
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
    // The assertion leaves only this helper, not the calling test, when the choice has no item.
    // The frame after the tap lets its effects run before the test looks.
    void tapChoice(int cards) {
        engine::MenuItem* item = waiting->choiceItem(cards);
        ASSERT_NE(item, nullptr);
        engine::testing::tap(item->convertToWorldSpace(engine::Point(20, 20)));
        runFrames(1);
    }
    bool purchaseSent() const { return script->lastOperation(1) != nullptr; }
    std::string status() const { return waiting->getStatusLabel()->getString(); }
    static std::string text(engine::Label* label) { return label ? label->getString() : "(none)"; }
    // "(none)" stands both for no visible pop-up with the tag and for one that is not a DialogBox,
    // because casting a null pointer gives null again.
    std::string dialogText(int tag) const {
        auto* dialog = dynamic_cast<DialogBox*>(popUpTagged(waiting.get(), tag));
        return dialog ? dialog->getMessage() : "(none)";
    }

    BingoGameRoom* room = nullptr;
    ExitGames::Photon::ScriptedTransport* script = nullptr;
    RoomData* roomData = nullptr;
    // Holds its own reference, since make() returns an autoreleased object.
    engine::RefPtr<TestRoom> waiting;
};

}  // namespace waitingtest
