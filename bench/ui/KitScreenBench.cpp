// One main-loop pass of the busiest screen the UI kit builds: the five HUD bars counting, a paged
// scroll menu of eight batched items, a pop-up holding a 40-row selectable table whose rows carry
// outlined labels, and the shared notice, on the manual clock. The frame budget is 16.67 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "App/GameManager.h"
#include "Data/UserData.h"
#include "Data/testing/UserDataTesting.h"
#include "UI/HudLabel.h"
#include "UI/LabelWithStroke.h"
#include "UI/MenuItemSpriteWithBatch.h"
#include "UI/PopUpLayer.h"
#include "UI/ScrollMenu.h"
#include "UI/StatsBar.h"
#include "UI/TableView.h"
#include "UI/XPBar.h"
#include "engine/Engine.h"
#include "engine/SpriteFrame.h"
#include "engine/standin/Log.h"

namespace {

using namespace engine;

// A selectable table whose rows show a name in an outlined label.
class FriendsTable : public SelectableTableView {
public:
    // Returns nullptr when the set-up fails, after freeing the half-built table; on success the
    // caller gets an autoreleased table and must hand it to an owner to keep it.
    static FriendsTable* create() {
        auto* table = new FriendsTable();
        if (!table->initWithInfo(Size(380, 226), Point(-190, -120), 4.5f, 40, 0, 3, nullptr)) {
            delete table;
            return nullptr;
        }
        table->autorelease();
        return table;
    }
    // The base class fills the row first and the label goes on top of that. The cast is unchecked,
    // so the rows handed in here must be SelectableTableRow objects.
    void setUpRow(TableRow* row, int index) override {
        SelectableTableView::setUpRow(row, index);
        auto* selectable = static_cast<SelectableTableRow*>(row);
        const std::string name = "Player " + std::to_string(index + 1);
        LabelWithStroke* label = LabelWithStroke::create(Color3B(255, 255, 255), Point(selectable->getLeftMargin(), 24),
                                                         2, Color3B(0, 0, 0), name.c_str(), "fonts/grobold.ttf", 17);
        if (label) {
            // With the anchor at the middle of its left edge, the label starts exactly at the
            // row's left margin whatever the name's length, and is centred on height 24.
            label->setAnchorPoint(Point(0, 0.5f));
            row->addChild(label, 3);
        }
    }
};

// Eight room cards, each a batch item of four sprites of the common sheet.
Array* roomCards() {
    Array* items = Array::create();
    for (int i = 0; i < 8; ++i) {
        Sprite* normal = Sprite::createWithSpriteFrameName("yellowButton.png");
        Sprite* selected = Sprite::createWithSpriteFrameName("yellowButtonPressed.png");
        // The batch is made on the normal sprite's texture, so the pressed frame and both
        // decorations have to come from the same sheet.
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(normal->getTexture());
        MenuItemSpriteWithBatch* card = MenuItemSpriteWithBatch::create(batch, normal, selected, nullptr);
        for (const char* decor : {"xpStar.png", "coinBar.png"}) {
            Sprite* sprite = Sprite::createWithSpriteFrameName(decor);
            sprite->setPosition(Point(20, 20));
            batch->addChild(sprite, 4);
        }
        items->addObject(card);
    }
    return items;
}

// Borrowed pointers to the bars: nothing here frees them, so they may be used only while the scene
// that holds the bars is alive.
struct Screen {
    CoinBar* coins = nullptr;
    DiamondBar* diamonds = nullptr;
    MagicBoostBar* boosts = nullptr;
    RubyBar* rubies = nullptr;
    XPBar* xp = nullptr;
    int round = 0;

    // Starts a new count on every bar that has finished its last one.
    void keepCounting() {
        ++round;
        // The sign follows the round, not the bar's own last change: a bar started in round 1 and
        // idle again in round 31 gets +250 twice, while one idle again in round 32 gets -250. A
        // bar still counting is left alone.
        for (StatsBar* bar : {static_cast<StatsBar*>(coins), static_cast<StatsBar*>(diamonds),
                              static_cast<StatsBar*>(boosts), static_cast<StatsBar*>(rubies)})
            if (!bar->isCounting()) bar->addValue(round % 2 ? 250 : -250, true);
        if (!xp->isCounting()) xp->addValue(120, false, true);
    }
};

void BM_KitScreenMainLoopPass(benchmark::State& state) {
    setLogLevel(LogLevel::Warning);
    auto clock = ManualClock::install();
    // mkdtemp writes the real name over the six X characters, so this must be a writable array;
    // the clean-up at the end removes the folder by the same array.
    char dir[] = "/tmp/kit-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    EngineFileUtils::getInstance()->setWriteablePathOverride(std::string(dir) + "/");
    GLView* view = GLView::create("bench");
    view->setFrameSize(480, 320);
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    GameManager::getInstance()->setIsGameActive(true);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Common/common.plist");
    UserData::getInstance()->setIntForKey("NumCoins", 5000);
    UserData::getInstance()->setIntForKey("CurrLevel", 1);

    Scene* scene = Scene::create();
    // The benchmark library calls this function several times in one process: the first call finds
    // no running scene, later ones find the empty scene left by the call before.
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    Layer* hud = Layer::create();
    scene->addChild(hud, 1);

    Screen screen;
    screen.coins = new CoinBar();
    screen.diamonds = new DiamondBar();
    screen.boosts = new MagicBoostBar();
    screen.rubies = new RubyBar();
    int x = 60;
    // The casts give the braced list a single element type, without which the loop would not
    // compile. The bars land at x = 60, 160, 260 and 360.
    for (StatsBar* bar : {static_cast<StatsBar*>(screen.coins), static_cast<StatsBar*>(screen.diamonds),
                          static_cast<StatsBar*>(screen.boosts), static_cast<StatsBar*>(screen.rubies)}) {
        bar->initWithInfo(nullptr, nullptr);
        bar->autorelease();
        bar->setPosition(Point(static_cast<float>(x), 300));
        hud->addChild(bar);
        x += 100;
    }
    screen.xp = XPBar::create();
    screen.xp->setPosition(Point(440, 300));
    hud->addChild(screen.xp);

    ScrollMenu* rooms = ScrollMenu::create(roomCards(), 30, 220, 160, "smallCheck.png", "checkBox.png", 18, 30, 2);
    scene->addChild(rooms, 0);

    FriendsTable* friends = FriendsTable::create();
    PopUpLayer* popUp = PopUpLayer::create(nullptr, friends, "Invite friends", "Send");
    popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);

    HudLabel::showGlobalLabelByTag("Connecting to the room...", hud, 1, 0, 50);

    // The manual clock stands still between passes, so each pass is preceded by its own step of a
    // sixtieth of a second. With the 30 passes below, 31/60 s, about 0.52 s, goes by before timing
    // starts.
    clock->advance(1.0 / 60);
    director->mainLoop();           // enters the scene
    for (int i = 0; i < 30; ++i) {  // the pop-in has run
        clock->advance(1.0 / 60);
        director->mainLoop();
    }

    // Starting new counts and moving the clock are part of the measured time. Every pass simulates
    // one sixtieth of a second, however long it really takes.
    for (auto _ : state) {
        screen.keepCounting();
        clock->advance(1.0 / 60);
        director->mainLoop();
    }
    // Read after timing but before the teardown, while the table and the last pass's draw list
    // still belong to the busy screen.
    state.counters["drawn"] = static_cast<double>(director->getLastDrawOrder().size());
    state.counters["rows_shown"] = static_cast<double>(friends->getTable()->getCellsInView()->count());
    state.counters["notice"] = HudLabel::isGlobalLabelShowing() ? 1 : 0;
    state.counters["frame_budget_us"] = 1e6 / 60;

    // The shared notice is purged separately from the scene. One more pass then lets the director
    // switch to the empty scene before the user data and the folder go.
    HudLabel::purgeSharedLabel();
    director->replaceScene(Scene::create());
    clock->advance(1.0 / 60);
    director->mainLoop();
    UserDataTesting::purge();
    EngineFileUtils::getInstance()->clearOverrides();
    // The overload taking an error code reports a failed removal there instead of throwing.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_KitScreenMainLoopPass)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(false);

}  // namespace
