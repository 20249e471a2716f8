#include "BingoGame/GameResultScene.h"

#include "App/AppLog.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/StatsColumn.h"
#include "UI/Autorelease.h"

namespace {
GameResultScene* gSharedScene = nullptr;
}  // namespace

GameResultScene* GameResultScene::sharedScene() { return gSharedScene; }

GameResultScene* GameResultScene::create(int roomNum, BingoGameResult* result) {
    GameResultScene* scene = new GameResultScene();
    return autoreleasedOrNull(scene, scene->initWithResult(roomNum, result));
}

GameResultScene::GameResultScene() { gSharedScene = this; }

GameResultScene::~GameResultScene() {
    if (gSharedScene == this) gSharedScene = nullptr;
}

StatsColumn* GameResultScene::getStatsColumn() const { return statsColumn_.get(); }

void GameResultScene::setStatsColumn(StatsColumn* column) { statsColumn_ = column; }

bool GameResultScene::initWithResult(int roomNum, BingoGameResult* result) {
    if (!engine::Layer::init()) return false;
    roomNum_ = roomNum;
    result_ = result;
    static bool noted = false;
    if (!noted) {
        noted = true;
        AppLog::warning("GameResultScene: the result screen is not built yet; it holds the round's record");
    }
    return true;
}
