// One main-loop pass of the busiest round scene: four cards on one page of a large-screen window,
// the tube full and bubbling with a revealed boost's sparkle, the rack with six balls, a bingo
// celebration on one card and a chain of Bombs going off on another, on the manual clock. The
// round is set up again (outside the timing) every 90 passes, so the celebration and the
// explosions are always running. The frame budget is 16.67 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "App/GameManager.h"
#include "App/SceneUtils.h"
#include "BingoGame/BingoBallsLayer.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoCardCell.h"
#include "BingoGame/BingoCardScrollView.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/MagicBoost.h"
#include "BingoGame/PowerBoostTube.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "Data/testing/UserDataTesting.h"
#include "Data/testing/UserTesting.h"
#include "Network/BingoGameProtocol.h"
#include "engine/Engine.h"
#include "engine/SpriteFrame.h"
#include "engine/Values.h"
#include "engine/standin/Log.h"

namespace {

using namespace engine;

constexpr int kCards = 4;
constexpr int kPassesPerRound = 90;

struct Round {
    RefPtr<InGameScene> scene;
    std::vector<std::vector<uint8_t>> numbers;
    std::vector<BingoGameNetwork::_GameCard> records;

    BingoCard* card(unsigned i) const {
        return dynamic_cast<BingoCard*>(scene->getCardView()->getAllCards()->objectAtIndex(i));
    }
};

void step(ManualClock& clock, int frames) {
    for (int i = 0; i < frames; ++i) {
        clock.advance(1.0 / 60);
        Director::getInstance()->mainLoop();
    }
}

// The round set up and brought to its busiest state.
bool buildRound(Round& round, ManualClock& clock) {
    round.scene = dynamic_cast<InGameScene*>(SceneUtils::loadNodeFromCCB("BingoGame/InGameScene.ccbi"));
    if (!round.scene) return false;
    InGameScene* s = round.scene;
    s->setCardNumRows(5);
    s->setCardNumCols(5);
    s->setIsMultiBingo(true);
    s->setRoomNum(1);
    s->setFreeDaubIndex(12);
    s->setWinningPatterns(BingoCard::createWinningPatterns(false));
    s->setTotalBalls(75);
    Array* order = Array::create();
    for (int n = 1; n <= 75; ++n) order->addObject(Integer::create(n));
    s->setBingoBallNums(order);
    round.numbers.assign(kCards, std::vector<uint8_t>(25));
    round.records.assign(kCards, BingoGameNetwork::_GameCard());
    for (int c = 0; c < kCards; ++c) {
        for (int i = 0; i < 25; ++i) round.numbers[c][i] = static_cast<uint8_t>(15 * (i % 5) + 1 + i / 5);
        round.records[c].cardID = c + 1;
        round.records[c].numNumbers = 25;
        round.records[c].numbers = round.numbers[c].data();
    }
    s->prepareScene(kCards, round.records.data(), 0, false, 5);
    s->prepareScene(30, 80, 0);
    Scene* holder = Scene::create();
    holder->addChild(s);
    Director::getInstance()->replaceScene(holder);
    step(clock, 150);  // the room comes in
    // Every number counts as called; the rack shows six balls.
    for (int n = 1; n <= 75; ++n) s->getCalledBallNums()->addObject(Integer::create(n));
    if (BingoBallsLayer* rack = s->getBallsLayer())
        for (int n : {3, 18, 33, 48, 63, 7}) rack->bingoBallCalled(n, true);
    // The tube: three daubs fill it, a boost shows with its sparkle, the bubbles keep going.
    BingoCard* quiet = round.card(3);
    for (int i : {0, 1, 2}) quiet->daub(quiet->getCellByIndex(i));
    step(clock, 90);
    // A bingo celebration on the first card (its first column).
    BingoCard* winner = round.card(0);
    for (int i : {0, 5, 10, 15, 20}) winner->daub(winner->getCellByIndex(i));
    winner->bingoApproval(true);
    // A chain of Bombs on the second card.
    BingoCard* bombs = round.card(1);
    for (int i = 0; i < 6; ++i)
        if (MagicBoost* bomb = createMagicBoost(kMagicBoostBomb)) bombs->addMagicBoost(bomb, false);
    int count = 0;
    const RefPtr<MagicBoost>* slots = bombs->getMagicBoostList(count);
    std::vector<int> boosted;
    for (int i = 0; i < count; ++i)
        if (slots[i]) boosted.push_back(i);
    for (int i : boosted) bombs->daub(bombs->getCellByIndex(i));
    step(clock, 2);
    return true;
}

void BM_RoundSceneMainLoopPass(benchmark::State& state) {
    setLogLevel(LogLevel::Error);
    auto clock = ManualClock::install();
    char dir[] = "/tmp/round-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    EngineFileUtils::getInstance()->setWriteablePathOverride(std::string(dir) + "/");
    GLView* view = GLView::create("bench");
    view->setFrameSize(1280, 800);
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    GameManager::getInstance()->setIsGameActive(true);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Common/common.plist");
    User* player = User::getCurrentUser();
    player->setLevel(30);
    player->setBoostCount(kMagicBoostFreeDaub, 50);
    Scene* first = Scene::create();
    if (director->getRunningScene())
        director->replaceScene(first);
    else
        director->runWithScene(first);
    step(*clock, 1);

    Round round;
    if (!buildRound(round, *clock)) {
        state.SkipWithError("no round scene");
        return;
    }
    int passes = 0;
    for (auto _ : state) {
        if (++passes % kPassesPerRound == 0) {
            state.PauseTiming();
            if (!buildRound(round, *clock)) {
                state.SkipWithError("no round scene");
                break;
            }
            state.ResumeTiming();
        }
        clock->advance(1.0 / 60);
        director->mainLoop();
    }
    PowerBoostTube* tube = round.scene->getPowerBoostTube();
    state.counters["drawn"] = static_cast<double>(director->getLastDrawOrder().size());
    state.counters["tube_boost"] = tube && tube->hasMagicBoost() ? 1 : 0;
    state.counters["cards_in_view"] = static_cast<double>(round.scene->getCardView()->getCardsInView()->count());
    state.counters["frame_budget_us"] = 1e6 / 60;

    round.scene = nullptr;
    director->replaceScene(Scene::create());
    step(*clock, 2);
    UserTesting::purge();
    UserDataTesting::purge();
    EngineFileUtils::getInstance()->clearOverrides();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_RoundSceneMainLoopPass)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(false);

}  // namespace
