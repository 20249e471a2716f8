#pragma once

// The result screen on the manual clock in a 480 x 320 window with the shipped art and data, its
// bingo game room on the scripted transport in a game room (so every claim goes out and is
// recorded), and helpers that make round records and walk the chain of pop-ups.

#include <gtest/gtest.h>
#include <jansson.h>

#include <string>
#include <vector>

#include "ExitGames/Photon.h"
#include "ExitGames/Photon/ScriptedTransport.h"
#include "UiTestSupport.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Values.h"

#include "BingoGame/BingoGameResult.h"
#include "BingoGame/CollectionReward.h"
#include "BingoGame/GameResultScene.h"
#include "BingoGame/MagicBoostActions.h"
#include "BingoGame/MagicEgg.h"
#include "BingoGame/StatsColumn.h"
#include "BingoGame/WaitingRoomScene.h"
#include "Data/User.h"
#include "Lobby/LobbyScene.h"
#include "Lobby/TutorialManager.h"
#include "Network/BingoGameRoom.h"
#include "Network/ConnectivityCheck.h"
#include "Network/NetworkLogic.h"
#include "Shop/AdManager.h"
#include "UI/PopUpLayer.h"
#include "UI/XPBar.h"

namespace resulttest {

using engine::testing::advance;
using engine::testing::runFrames;
using ExitGames::Photon::ParameterTable;
using ExitGames::Photon::ScriptedTransport;

// What a round record holds, as the round scene would have filled it.
struct Round {
    int bingos = 0;   // the player's own, ranked 1, 2, ...
    int winners = 0;  // announced by the server
    int trophiesPerBingo = 0;
    int coinsPerBingo = 0;
    int xp = 0;
    int collectionRewards = 0;
    int cards = 4;
};

inline CollectionReward* collectionReward(int coins, int diamonds, int ruby, const std::vector<int>& boosts) {
    CollectionReward* reward = CollectionReward::create();
    reward->setNumCoins(coins);
    reward->setNumDiamonds(diamonds);
    reward->setNumRuby(ruby);
    engine::Array* ids = engine::Array::create();
    for (int id : boosts) ids->addObject(engine::Integer::create(id));
    reward->setBoosts(ids);
    return reward;
}

inline BingoGameResult* makeResult(const Round& r) {
    BingoGameResult* result = BingoGameResult::create();
    for (int i = 0; i < r.bingos; ++i)
        result->addBingo(BingoWinner::create(r.coinsPerBingo, 0, 0, 0, 0, r.trophiesPerBingo, static_cast<short>(i + 1),
                                             100001, "gamer1", 0));
    for (int i = 0; i < r.winners; ++i)
        result->addWinner(BingoWinner::create(50, 0, 0, 0, 0, 0, static_cast<short>(i + 1), 200 + i, "Bob", 10 - i));
    for (int i = 0; i < r.collectionRewards; ++i) result->addCollectionReward(collectionReward(100, 0, 0, {}));
    result->setNumXP(r.xp);
    result->setNumCard(r.cards);
    return result;
}

// An egg with exactly these contents; boosts of kinds Electric (4) and FreeDaub (7) only.
inline MagicEgg* egg(int coins, int diamonds, int xp, int electric, int freeDaub) {
    MagicEgg* e = MagicEgg::create(1);
    e->setNumCoins(coins);
    e->setNumDiamonds(diamonds);
    e->setNumXP(xp);
    e->setNumCollectibles(0);
    engine::Array* boosts = engine::Array::create();
    for (int i = 0; i < electric; ++i) boosts->addObject(MagicBoostElectric::create());
    for (int i = 0; i < freeDaub; ++i) boosts->addObject(MagicBoostFreeDaub::create());
    e->setMagicBoosts(boosts);
    return e;
}

// The server's answer with the player's values.
inline BingoGameNetwork::_PlayerProperties properties(int level, int xp, int coins, int diamonds, int ruby,
                                                      std::vector<uint16_t> boosts = {}) {
    BingoGameNetwork::_PlayerProperties p;
    p.level = level;
    p.xp = xp;
    p.coins = coins;
    p.diamonds = diamonds;
    p.ruby = ruby;
    p.scissors = 3;
    p.trophy = 12;
    p.eventTrophy = 7;
    p.spinLeft = 1;
    for (size_t i = 0; i < boosts.size() && i < 8; ++i) p.boosts[i] = boosts[i];
    return p;
}

// A rewarded-video provider that answers as set.
class VideoProvider : public RewardVideoAdProvider {
public:
    bool loaded = true, showable = true;
    int amount = 5;
    bool isInitialized() override { return true; }
    bool isRewardVideoLoaded() override { return loaded; }
    bool showRewardVideo(const char*) override { return true; }
    bool canShowRewardVideo(const char*) override { return showable; }
    AdReward getAdRewardForAdPlacement(const char*) override { return {"diamond", amount}; }
};

// Where the screen went when it left.
enum class Went { Nowhere, WaitingRoom, Lobby, Other };

class ResultSceneTest : public uitest::UiTest {
protected:
    void SetUp() override {
        ConnectivityCheck::setResolver([](const std::string&) { return true; });
        ScriptedTransport::install();
        UiTest::SetUp();
        TutorialManager::getInstance()->setInTutorial(false);
        NetworkLogic* logic = NetworkLogic::getInstance();
        script = ScriptedTransport::latest();
        ASSERT_NE(script, nullptr);
        script->setPeerState(ExitGames::Photon::PeerState::Connected);
        script->setEncryptionAvailable(true);
        logic->getStateAccessor().initState(kNetJoined);
        BingoGameNetwork::BingoGameRoom::getInstance()->setState(BingoGameNetwork::BingoGameRoom::kGameInRoom);
        script->clearCalls();
        AdManager::getInstance()->setVideoProvider(&video);
        setAds(true, false);
        video.loaded = false;
    }
    void TearDown() override {
        AdManager::getInstance()->setVideoProvider(nullptr);
        scene = nullptr;
        holder = nullptr;
        UiTest::TearDown();
        ExitGames::Photon::PhotonPeer::setTransportFactory({});
        ConnectivityCheck::setResolver({});
    }

    // The player's ads on or off, and today's cap of one video reached or not.
    static void setAds(bool on, bool capped) {
        User::getCurrentUser()->setAdEnabled(on);
        json_t* settings = json_pack("{s:b, s:i}", "enable", on, "daily_frequency", capped ? 1 : 0);
        AdManager::getInstance()->updateAdSettings(settings);
        json_decref(settings);
        User::getCurrentUser()->setAdDailyShownCount(capped ? 1 : 0);
    }

    static void setPlayer(int level, int xp, int coins = 1000, int diamonds = 50, int ruby = 10) {
        User* user = User::getCurrentUser();
        user->setLevel(level);
        user->setXP(xp);
        user->setCoins(coins);
        user->setDiamonds(diamonds);
        user->setRuby(ruby);
    }

    // Builds the screen for the record as the round scene does and shows it.
    GameResultScene* open(BingoGameResult* result, int bet = 1, int roomNum = 1) {
        scene = GameResultScene::create(roomNum, result);
        if (!scene) return nullptr;
        scene->setBetMultiplier(bet);
        holder = engine::Scene::create();
        holder->addChild(scene.get());
        engine::Director::getInstance()->replaceScene(holder.get());
        runFrames(2);
        return scene.get();
    }

    // Closes the pop-up on the screen and lets its closing run.
    void closeCurrent() {
        if (PopUpLayer* popUp = scene->getCurrentPopUp()) popUp->close();
        advance(1.0);
    }

    // Closes each pop-up of the chain in turn, up to (not closing) one tagged `stopAt`; the tags
    // in the order they showed. `beforeClose` runs with each tag before its pop-up closes.
    template <class F>
    std::vector<int> walkChain(F beforeClose, int stopAt = 0) {
        std::vector<int> tags;
        for (int i = 0; i < 12 && !scene->isLeaving(); ++i) {
            PopUpLayer* popUp = scene->getCurrentPopUp();
            if (!popUp) break;
            // A pop-up that hands over to one of its own with the same tag (the trophies' completed
            // event stage) counts once.
            if (tags.empty() || tags.back() != popUp->getTag()) tags.push_back(popUp->getTag());
            if (popUp->getTag() == stopAt) break;
            beforeClose(popUp->getTag());
            closeCurrent();
        }
        return tags;
    }
    std::vector<int> walkChain() {
        return walkChain([](int) {});
    }

    // Answers every egg claim still waiting, with the player as he is.
    void answerPendingClaims() {
        User* user = User::getCurrentUser();
        const BingoGameNetwork::_PlayerProperties same =
            properties(user->getLevel(), user->getXP(), user->getCoins(), user->getDiamonds(), user->getRuby());
        for (int i = 0; i < 8 && scene->getPendingClaims() > 0; ++i) scene->claimEggsReturn(0, &same);
    }

    // The scene now running, after the leaving has had time to finish.
    static Went wentTo() {
        advance(2.0);
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        if (!running) return Went::Nowhere;
        engine::Array* children = running->getChildren();
        if (!children || children->count() == 0) return Went::Other;
        for (engine::Object* o : *children) {
            if (dynamic_cast<WaitingRoomScene*>(o)) return Went::WaitingRoom;
            if (dynamic_cast<LobbyScene*>(o)) return Went::Lobby;
            if (dynamic_cast<GameResultScene*>(o)) return Went::Nowhere;
        }
        return Went::Other;
    }

    // The operations of that code sent so far.
    std::vector<ParameterTable> sent(uint8_t op) const {
        std::vector<ParameterTable> out;
        for (const ScriptedTransport::Call& call : script->operations())
            if (call.opCode == op) out.push_back(call.parameters);
        return out;
    }
    // The amount table (key 1) of a claim: experience, coins, diamonds, scissors, double payouts,
    // rubies; missing entries read 0.
    static std::vector<int> amounts(const ParameterTable& p) {
        std::vector<int> out(6, 0);
        const ExitGames::Common::Object* table = p.getValue(static_cast<uint8_t>(1));
        if (!table) return out;
        ExitGames::Common::Hashtable h = ExitGames::Common::TypedValue<ExitGames::Common::Hashtable>(*table).value();
        for (uint8_t k = 0; k < 6; ++k)
            if (const ExitGames::Common::Object* v = h.getValue(k))
                out[k] = ExitGames::Common::TypedValue<int16_t>(*v).value();
        return out;
    }
    // The boost table (key 2): eight counts.
    static std::vector<int> boostCounts(const ParameterTable& p) {
        std::vector<int> out(8, 0);
        const ExitGames::Common::Object* table = p.getValue(static_cast<uint8_t>(2));
        if (!table) return out;
        ExitGames::Common::Hashtable h = ExitGames::Common::TypedValue<ExitGames::Common::Hashtable>(*table).value();
        for (uint8_t k = 0; k < 8; ++k)
            if (const ExitGames::Common::Object* v = h.getValue(k))
                out[k] = ExitGames::Common::TypedValue<uint8_t>(*v).value();
        return out;
    }
    static int byteAt(const ParameterTable& p, uint8_t key) {
        const ExitGames::Common::Object* v = p.getValue(key);
        return v ? ExitGames::Common::TypedValue<uint8_t>(*v).value() : 0;
    }
    static int shortAt(const ParameterTable& p, uint8_t key) {
        const ExitGames::Common::Object* v = p.getValue(key);
        return v ? ExitGames::Common::TypedValue<int16_t>(*v).value() : 0;
    }

    ScriptedTransport* script = nullptr;
    VideoProvider video;
    engine::RefPtr<GameResultScene> scene;
    engine::RefPtr<engine::Scene> holder;
};

}  // namespace resulttest
