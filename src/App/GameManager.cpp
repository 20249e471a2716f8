#include "App/GameManager.h"

#include "App/GameNodeLoaders.h"
#include "Data/UserData.h"
#include "Shop/AdManager.h"
#include "engine/AudioEngine.h"
#include "engine/ClickSound.h"
#include "engine/LayoutReader.h"
#include "engine/NotificationCenter.h"
#include "engine/Singleton.h"

namespace {

// The player's switches, as the player keeps them in the settings store.
constexpr const char* kEffectsOffKey = "EffectsOff";
constexpr const char* kMusicOffKey = "MusicOff";
constexpr const char* kHasPurchaseSyncKey = "HasPurchaseSync";

bool playerSwitch(const char* key) { return UserData::getInstance()->getBoolForKey(key, UserData::kGlobal, false); }

std::string soundFile(const std::string& name) { return name + ".ogg"; }

engine::Singleton<GameManager> gManager("GameManager");

}  // namespace

GameManager* GameManager::getInstance() {
    return gManager.get([](GameManager* manager) {
        // Menus and control buttons click through the game's own effect rules.
        engine::ClickSound::setPlayer(
            [] { GameManager::getInstance()->playEffect("Audio/Effects/buttonPress", false); });
        manager->nodeLoaderLibrary_ = engine::NodeLoaderLibrary::newDefaultLibrary();
        manager->loadGameLoaderLibs();
    });
}

GameManager::~GameManager() = default;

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
