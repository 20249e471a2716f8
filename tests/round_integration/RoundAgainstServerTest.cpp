// One round of the round scene against the realtime server's rounds on 127.0.0.1, on the manual
// clock: the player's room, cards and round come from the server, the scene calls the balls on
// its own clock, claims at the server, sees the simulated players win, and ends with the banner,
// the extra balls and the hand-over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BingoGameRoomSupport.h"
#include "ExitGames/Photon.h"
#include "RoundTestSupport.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Values.h"
#include "servers/PlayerStore.h"
#include "servers/realtime/BingoRounds.h"
#include "servers/realtime/RealtimeServer.h"

#include "App/TimeUtils.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/GameResultScene.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/MagicBoost.h"
#include "Data/RoomsData.h"
#include "Network/BingoGameRoom.h"
#include "Network/ConnectivityCheck.h"
#include "Network/LoadBalancing/RealtimeSettings.h"
#include "Network/NetworkLogic.h"

namespace roundtest {
namespace {

using BingoGameNetwork::BingoGameRoom;
namespace LB = ExitGames::LoadBalancing;

constexpr int kLevel = 3;  // farm: 6 s between balls
constexpr double kFrame = 1.0 / 60;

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

class RoundAgainstServerTest : public RoundTest {
protected:
    // The server and the realtime settings come first: the game manager of the UI fixture makes
    // the connection logic with the master's address.
    void SetUp() override {
        ConnectivityCheck::setResolver([](const std::string&) { return true; });
        store = std::make_shared<servers::PlayerStore>();
        player = store->create([](servers::Player& p) {
            p.account.displayName = "Ann";
            p.game.diamond = 100;
            p.game.ruby = 20;
            p.game.boost[5] = 1;  // one Bomb
        });
        servers::rt::RealtimeConfig config;
        config.applicationId = "bingo-75-round";
        server = std::make_unique<servers::rt::RealtimeServer>(config, servers::rt::playerStoreVerifier(store));
        rounds.countdownMs = 5000;
        rounds.bots = 3;
        // One fewer than the cards in play: the round finishes once every card but the one never
        // claimed has won, so the auto-daub card wins and balls are left for the extra ones.
        rounds.bingosPerRound = 7;
        rounds.seed = 11;
        server->setRoomModuleFactory(servers::rt::bingoRoundModules(store, rounds));
        ASSERT_TRUE(server->open()) << server->lastError();
        LB::RealtimeSettings::setApplicationID(L"bingo-75-round");
        LB::RealtimeSettings::setMasterServerAddress(ExitGames::Common::JString(server->masterAddress().c_str()));
        ExitGames::Photon::PeerSettings::setPinnedServerKey(
            ExitGames::Common::JString(server->identityPublicKeyHex().c_str()));
        ExitGames::Photon::PhotonPeer::setTransportFactory({});
        RoundTest::SetUp();
        NetworkLogic* logic = NetworkLogic::getInstance();
        logic->setUserLoginInfo(player.account.id, ExitGames::Common::JString(player.account.passCode.c_str()));
        logic->setDeviceID(77);
        logic->setApplicationInfo(L"BingoBlitz", L"2.1", L"Android");
        BingoGameRoom::getInstance()->registerForCallback(&recorder);
    }
    void TearDown() override {
        BingoGameRoom::getInstance()->unregisterForCallback(&recorder);
        round = nullptr;
        engine::testing::endLife();
        server.reset();
        ExitGames::Photon::PeerSettings::setPinnedServerKey(L"");
        LB::RealtimeSettings::reset();
        ConnectivityCheck::setResolver({});
        RoundTest::TearDown();
    }

    // One frame: the server's step, the connection logic's run, then the engine's frame.
    void frame(int waitMs = 0) {
        server->step(waitMs);
        NetworkLogic::getInstance()->run();
        runFrames(1);
    }
    // Frames until done, for up to that much time on the manual clock; each waits up to 1 ms of
    // real time for the server's traffic.
    bool frames(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            frame(1);
        }
        return done();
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

    // The round scene for the bought cards, as the waiting room hands it over at the start.
    void buildScene() {
        CardRecords records;
        for (size_t i = 0; i < recorder.cards.size(); ++i)
            records.add(recorder.cards[i].cardID, recorder.numbers[i], recorder.cards[i].specialPatternMask);
        RoundOptions o;
        o.roomNum = RoomsData::getRoomOrderByID(kLevel);
        o.autoDaubCards = 1;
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

    std::shared_ptr<servers::PlayerStore> store;
    servers::Player player;
    servers::rt::RoundSettings rounds;
    std::unique_ptr<servers::rt::RealtimeServer> server;
    Recorder recorder;
    engine::RefPtr<InGameScene> round;
};

TEST_F(RoundAgainstServerTest, ARoundOnTheServersClockFromTheFirstBallToTheResultScreen) {
    BingoGameRoom* room = BingoGameRoom::getInstance();
    ASSERT_TRUE(room->connectLobby());
    ASSERT_TRUE(frames([&] { return room->getState() == BingoGameRoom::kGameInLobby; }, 30))
        << "room " << room->getState() << " logic " << NetworkLogic::getInstance()->getState() << " master "
        << server->recorded(servers::rt::Role::Master).size() << " connections "
        << server->connectionCount(servers::rt::Role::Master) << " error "
        << NetworkLogic::getInstance()->getLastError();
    ASSERT_TRUE(room->connectGame(kLevel, 12));
    ASSERT_TRUE(frames([&] { return room->getState() == BingoGameRoom::kGameInRoom; }, 30));
    ASSERT_TRUE(room->buyCard(2, 1, 1));
    ASSERT_TRUE(frames([&] { return recorder.bought(); }, 30));
    ASSERT_EQ(recorder.cards.size(), 2u);
    ASSERT_TRUE(frames([&] { return recorder.started(); }, 30));
    const int interval = recorder.details.ballIntervalMs;
    ASSERT_GE(interval, 3000);
    buildScene();
    engine::WallTime start;
    TimeUtils::getCurrTimeInStruct(start);
    TimeUtils::addTimeMS(start, -recorder.startValue(2));

    // Every ball within a frame of the server's due time, until the round's finish.
    int lastCalled = 0;
    std::string offTime;  // balls called more than a frame off their due time (the scene opens a frame late)
    BingoCard* autoCard = nullptr;
    BingoCard* handCard = nullptr;
    for (int id : {recorder.cards[0].cardID, recorder.cards[1].cardID}) {
        BingoCard* c = round->getBingoCardByID(id);
        ASSERT_NE(c, nullptr);
        (c->getAutoDaub() ? autoCard : handCard) = c;
    }
    ASSERT_TRUE(autoCard && handCard);

    bool refusedOnce = false;
    servers::rt::RoundFaults& faults = *rounds.faults;
    while (!recorder.finished() && secondsSince(start) < 1.5 + 76.0 * interval / 1000.0) {
        frame();
        const int now = called();
        if (now > lastCalled) {
            for (int k = lastCalled; k < now; ++k) {
                const double due = 1.5 + k * interval / 1000.0;
                if (std::abs(secondsSince(start) - due) > 1.5 * kFrame)
                    offTime += " " + std::to_string(k) + "@" + std::to_string(secondsSince(start));
            }
            lastCalled = now;
        }
        // The hand card: daub what is called; when a pattern completes, press BINGO once with the
        // server told to refuse it.
        if (!refusedOnce && handCard->getBingoButton() && handCard->getBingoButton()->isEnabled()) {
            for (engine::Object* o : *round->getCalledBallNums()) {
                const int n = static_cast<engine::Integer*>(o)->getValue();
                for (engine::Object* c : *handCard->getBingoCardCells()) {
                    auto* cell = static_cast<BingoCardCell*>(c);
                    if (cell->getCellNumber() == n && !cell->hasDaub) handCard->daub(cell);
                }
            }
            if (handCard->getMatchedPatterns()->count() == 0 && [&] {
                    for (uint32_t p : BingoCard::kWinningPatterns)
                        if ((handCard->getCoveredMask() & p) == p) return true;
                    return false;
                }()) {
                faults.forceBadBingo = 1;
                const size_t answers = recorder.claimAnswers().size();
                handCard->callBingo(nullptr, 0);
                EXPECT_FALSE(handCard->getBingoButton()->isEnabled()) << "pending";
                ASSERT_TRUE(frames([&] { return recorder.claimAnswers().size() > answers; }, 5));
                EXPECT_EQ(recorder.claimAnswers().back(), 5);
                EXPECT_TRUE(handCard->getBingoButton()->isEnabled()) << "refused: the button works again";
                EXPECT_FALSE(handCard->getIsBingo());
                refusedOnce = true;
            }
        }
    }
    ASSERT_TRUE(recorder.finished());
    // A tube boost used is reported to the server; the scissors are no boost of the player's.
    round->consumeMagicBoost(kMagicBoostToolScissors);
    round->consumeMagicBoost(kMagicBoostBomb);
    ASSERT_TRUE(frames([&] { return recorder.hasPrefix("consumeBoostsReturn"); }, 2));
    EXPECT_EQ(recorder.count("consumeBoostsReturn"), 1);
    EXPECT_EQ(recorder.last("consumeBoostsReturn"), "consumeBoostsReturn 0");
    EXPECT_EQ(store->find(player.account.id)->game.boost[5], 0);
    EXPECT_EQ(offTime, "") << "balls off the server's due time by more than a frame";
    EXPECT_GT(lastCalled, 10);
    EXPECT_GT(recorder.count("bingoWin"), 0) << "the simulated players won";
    EXPECT_GT(round->getGameResult()->getWinnerList()->count(), 0u);
    ASSERT_TRUE(autoCard->getIsBingo());
    {
        auto* own = dynamic_cast<BingoWinner*>(round->getGameResult()->getBingoList()->lastObject());
        ASSERT_NE(own, nullptr);
        EXPECT_GE(own->getRank(), 1);
        EXPECT_GE(own->getNumCoins(), rounds.room(kLevel)->minCoins) << "the server's payout";
        int approved = 0;
        for (int e : recorder.claimAnswers()) approved += e == 0;
        EXPECT_EQ(approved, 1) << "the auto card claimed once while its claim was out";
    }

    // The banner, the offer, the extra balls and the hand-over.
    ASSERT_TRUE(frames([&] { return round->getChildByTag(InGameScene::kExtraBallsOfferTag) != nullptr; }, 5));
    const int rubies = store->find(player.account.id)->game.ruby;
    const int beforeExtra = called();
    round->buttonPressed(static_cast<PopUpLayer*>(round->getChildByTag(InGameScene::kExtraBallsOfferTag)));
    ASSERT_TRUE(frames([&] { return recorder.hasPrefix("extendGameReturn"); }, 5));
    EXPECT_EQ(recorder.last("extendGameReturn"), "extendGameReturn 0");
    EXPECT_EQ(store->find(player.account.id)->game.ruby, rubies - recorder.extendCost()) << "the server charged";
    EXPECT_TRUE(round->getInExtraBallsState());
    ASSERT_TRUE(frames([&] { return round->getIsRoundOver(); }, 6.0 * interval / 1000.0));
    EXPECT_EQ(called(), beforeExtra + 5) << "auto " << autoCard->getIsBingo() << " hand " << handCard->getIsBingo()
                                         << " left " << round->getCardsStillToWin();
    ASSERT_TRUE(frames([&] { return resultScreen() != nullptr; }, 6));
    EXPECT_EQ(resultScreen()->getGameResult(), round->getGameResult());
}

}  // namespace
}  // namespace roundtest
