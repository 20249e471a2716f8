#include "Data/GameConfigs.h"

#include "App/AppLog.h"

namespace {

engine::Singleton<GameConfigs> gInstance("GameConfigs");

}  // namespace

GameConfigs* GameConfigs::getInstance() { return singleton(gInstance); }

void GameConfigs::purgeForTests() { dropSingleton(gInstance); }

void GameConfigs::processData() {
    static bool noted = false;
    if (noted) return;
    noted = true;
    AppLog::warning("GameConfigs: the configuration's records are not read yet; defaults apply");
}
