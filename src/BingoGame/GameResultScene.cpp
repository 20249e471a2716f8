#include "BingoGame/GameResultScene.h"

#include "App/AppLog.h"
#include "BingoGame/BingoGameResult.h"
#include "UI/Autorelease.h"

GameResultScene* GameResultScene::create(int roomNum, BingoGameResult* result) {
    GameResultScene* scene = new GameResultScene();
    return autoreleasedOrNull(scene, scene->initWithResult(roomNum, result));
}

GameResultScene::GameResultScene() = default;

GameResultScene::~GameResultScene() = default;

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
