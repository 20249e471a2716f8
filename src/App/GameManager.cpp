#include "App/GameManager.h"

#include "App/GameNodeLoaders.h"
#include "Data/UserData.h"
#include "Shop/AdManager.h"
#include "engine/AudioEngine.h"
#include "engine/LayoutReader.h"
#include "engine/NotificationCenter.h"

namespace {

// The player's switches, as the player keeps them in the settings store.
constexpr const char* kEffectsOffKey = "EffectsOff";
constexpr const char* kMusicOffKey = "MusicOff";
constexpr const char* kHasPurchaseSyncKey = "HasPurchaseSync";

bool playerSwitch(const char* key) { return UserData::getInstance()->getBoolForKey(key, UserData::kGlobal, false); }

std::string soundFile(const std::string& name) { return name + ".ogg"; }

}  // namespace

GameManager* GameManager::getInstance() {
    static GameManager* instance = [] {
        auto* manager = new GameManager();
        manager->nodeLoaderLibrary_ = engine::NodeLoaderLibrary::newDefaultLibrary();
        manager->nodeLoaderLibrary_->retain();
        manager->loadGameLoaderLibs();
        return manager;
    }();
    return instance;
}

void GameManager::loadGameLoaderLibs() { registerGameNodeLoaders(nodeLoaderLibrary_); }

void GameManager::setDataReady() {
    isDataReady_ = true;
    if (!playerSwitch(kHasPurchaseSyncKey))
        UserData::getInstance()->setBoolForKey(kHasPurchaseSyncKey, true, UserData::kGlobal);
    engine::NotificationCenter::getInstance()->postNotification("BingoNotification_DataReady");
}

unsigned GameManager::playEffect(const std::string& name, bool loop) {
    if (!getIsGameActive() || playerSwitch(kEffectsOffKey)) return 0;
    return engine::AudioEngine::getInstance()->playEffect(soundFile(name).c_str(), loop);
}

void GameManager::stopEffect(unsigned soundId) { engine::AudioEngine::getInstance()->stopEffect(soundId); }

bool GameManager::musicAllowed() {
    return getIsGameActive() && !playerSwitch(kMusicOffKey) && !AdManager::getInstance()->isAdShowing();
}

void GameManager::playBackgroundMusic(const std::string& name) {
    if (!musicAllowed()) return;
    engine::AudioEngine::getInstance()->playBackgroundMusic(soundFile(name).c_str(), true);
}

void GameManager::stopBackgroundMusic() { engine::AudioEngine::getInstance()->stopBackgroundMusic(false); }

void GameManager::pauseBackgroundMusic() {
    auto* audio = engine::AudioEngine::getInstance();
    if (audio->isBackgroundMusicPlaying()) audio->pauseBackgroundMusic();
}

void GameManager::resumeBackgroundMusic() {
    if (!musicAllowed()) return;
    auto* audio = engine::AudioEngine::getInstance();
    if (!audio->isBackgroundMusicPlaying()) audio->resumeBackgroundMusic();
}
