#pragma once

// The round scene against the realtime server's rounds on 127.0.0.1, on the manual clock: the
// in-process servers fixture (the realtime server with its player store, stepped between frames),
// the connection logic pointed at it, a recorder of the room's calls, and the round scene built
// from the bought cards as the waiting room hands it over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BingoGameRoomSupport.h"
#include "ExitGames/Photon.h"
#include "InProcessServers.h"
#include "RoundTestSupport.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Values.h"
#include "servers/PlayerStore.h"
#include "servers/realtime/BingoRounds.h"
#include "servers/realtime/RealtimeServer.h"
#include "servers/realtime/RoomTable.h"

#include "App/TimeUtils.h"
#include "BingoGame/GameResultScene.h"
#include "BingoGame/InGameScene.h"
#include "Data/RoomsData.h"
#include "Network/BingoGameRoom.h"
#include "Network/ConnectivityCheck.h"
#include "Network/NetworkLogic.h"

namespace roundtest {

// The room's calls as the net tests record them, read back as the round needs them.
struct Recorder : nettest::RecordingGameListener {
    bool bought() const { return hasPrefix("buyCardReturn 0"); }
    bool started() const { return hasPrefix("start "); }
    bool finished() const { return has("finish"); }
    // "start <bingos> <players> <elapsed ms>", "buyCardReturn 0 <n> cards <extend cost>".
    int startValue(int index) const { return field(last("start "), index + 1); }
    int extendCost() const {
        const std::string buy = last("buyCardReturn 0");
        return std::stoi(buy.substr(buy.rfind(' ') + 1));
    }
    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // The error codes of the claim answers, in order.
    std::vector<int> claimAnswers() const {
        std::vector<int> out;
        for (const std::string& c : calls)
            if (c.rfind("winGameReturn ", 0) == 0) out.push_back(field(c, 1));
        return out;
    }
    static int field(const std::string& line, int index) {
        size_t at = 0;
        for (int i = 0; i < index && at != std::string::npos; ++i) at = line.find(' ', at + 1);
        return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 1);
    }
};

class RoundServerTest : public RoundTest {
protected:
    static constexpr double kFrame = 1.0 / 60;

    // The rounds' settings and the player, before the server opens.
    virtual void configureRounds(servers::rt::RoundSettings& settings) { (void)settings; }
    virtual void makePlayer(servers::Player& p) { (void)p; }

    // The rounds play by the room and level tables the app ships (as the backend serves them).
    static void playByShippedTables(servers::rt::RoundSettings& settings) {
        const char* assets = std::getenv("BINGO_ASSETS_DIR");
        servers::rt::RoomTable table;
        std::string error;
        ASSERT_TRUE(servers::rt::loadRoomTable(std::string(assets ? assets : "assets") + "/xml", table, &error))
            << error;
        servers::rt::applyRoomTable(table, settings);
    }

    // The server and the realtime settings come first: the game manager of the UI fixture makes
    // the connection logic with the master's address.
    void SetUp() override {
        store = servers.store();
        player = store->create([this](servers::Player& p) { makePlayer(p); });
        servertest::ServersOptions options;
        options.realtimeConfig.applicationId = "bingo-75-round";
        configureRounds(rounds);
        options.rounds = rounds;
        std::string error;
        ASSERT_TRUE(servers.start(options, &error)) << error;
        server = servers.realtime();
        RoundTest::SetUp();
        NetworkLogic* logic = NetworkLogic::getInstance();
        logic->setUserLoginInfo(player.account.id, ExitGames::Common::JString(player.account.passCode.c_str()));
        logic->setDeviceID(77);
        logic->setApplicationInfo(L"BingoBlitz", L"2.1", L"Android");
        BingoGameNetwork::BingoGameRoom::getInstance()->registerForCallback(&recorder);
    }
    void TearDown() override {
        BingoGameNetwork::BingoGameRoom::getInstance()->unregisterForCallback(&recorder);
        round = nullptr;
        engine::testing::endLife();
        server = nullptr;
        servers.stop();
        RoundTest::TearDown();
    }

    // One frame: settled as the host settles it (the server stepped on this thread, the
    // reachability test answered), the connection logic's run, then the engine's frame.
    void frame() {
        servers.settle(&NetworkLogic::getInstance()->getConnectivityCheck());
        NetworkLogic::getInstance()->run();
        runFrames(1);
    }
    // Frames until done, for up to that much time on the manual clock.
    bool frames(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    // Into the room of that level (the lobby first).
    void joinRoom(int level) {
        BingoGameNetwork::BingoGameRoom* room = BingoGameNetwork::BingoGameRoom::getInstance();
        ASSERT_TRUE(room->connectLobby());
        ASSERT_TRUE(frames([&] { return room->getState() == BingoGameNetwork::BingoGameRoom::kGameInLobby; }, 30))
            << "room " << room->getState() << " logic " << NetworkLogic::getInstance()->getState() << " master "
            << server->recorded(servers::rt::Role::Master).size() << " connections "
            << server->connectionCount(servers::rt::Role::Master) << " error "
            << NetworkLogic::getInstance()->getLastError();
        ASSERT_TRUE(room->connectGame(level, 12));
        ASSERT_TRUE(frames([&] { return room->getState() == BingoGameNetwork::BingoGameRoom::kGameInRoom; }, 30));
    }
    int called() const {
        return round && round->getCalledBallNums() ? static_cast<int>(round->getCalledBallNums()->count()) : 0;
    }
    double secondsSince(const engine::WallTime& t) const { return TimeUtils::timeDiffTilNowMS(t) / 1000.0; }
    static GameResultScene* resultScreen() {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        if (!running || !running->getChildren()) return nullptr;
        for (engine::Object* o : *running->getChildren())
            if (auto* r = dynamic_cast<GameResultScene*>(o)) return r;
        return nullptr;
    }

    // The round scene of the room of that level for the bought cards, as the waiting room hands
    // it over at the start.
    void buildScene(int level, int autoDaubCards, int bet = 1) {
        CardRecords records;
        for (size_t i = 0; i < recorder.cards.size(); ++i)
            records.add(recorder.cards[i].cardID, recorder.numbers[i], recorder.cards[i].specialPatternMask);
        RoundOptions o;
        o.roomNum = RoomsData::getRoomOrderByID(level);
        o.autoDaubCards = autoDaubCards;
        o.bet = bet;
        o.enter = false;
        o.bingosLeft = recorder.startValue(0);
        o.players = recorder.startValue(1);
        o.elapsedMs = recorder.startValue(2);
        round = startRound(records, o);
        ASSERT_NE(round, nullptr);
        round->setIsMultiBingo(false);
        round->setBallInterval(recorder.details.ballIntervalMs / 1000.0f);
        round->setTotalBalls(static_cast<int>(recorder.balls.size()));
        engine::Array* order = engine::Array::create();
        for (uint8_t b : recorder.balls) order->addObject(engine::Integer::create(b));
        round->setBingoBallNums(order);
        engine::Director::getInstance()->replaceScene(holder);
    }

    servertest::InProcessServers servers;
    std::shared_ptr<servers::PlayerStore> store;
    servers::Player player;
    servers::rt::RoundSettings rounds;
    servers::rt::RealtimeServer* server = nullptr;
    Recorder recorder;
    engine::RefPtr<InGameScene> round;
};

}  // namespace roundtest
