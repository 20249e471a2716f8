#include "Data/GameConfigs.h"

#include "engine/Log.h"

namespace {

GameConfigs* gInstance = nullptr;

}  // namespace

GameConfigs* GameConfigs::getInstance() {
    if (!gInstance) {
        // Stored before init, so code reached from processData finds the object being built.
        gInstance = new GameConfigs();
        gInstance->init();
    }
    return gInstance;
}

void GameConfigs::purgeForTests() {
    if (gInstance) gInstance->release();
    gInstance = nullptr;
}

void GameConfigs::processData() {
    static bool noted = false;
    if (noted) return;
    noted = true;
    engine::log(engine::LogLevel::Warning,
                "GameConfigs: the configuration's records are not read yet; defaults apply");
}
