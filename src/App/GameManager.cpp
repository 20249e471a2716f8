#include "App/GameManager.h"

#include "App/GameNodeLoaders.h"
#include "Data/User.h"
#include "Shop/AdManager.h"
#include "engine/AudioEngine.h"
#include "engine/ClickSound.h"
#include "engine/LayoutReader.h"
#include "engine/NotificationCenter.h"
#include "engine/Singleton.h"

namespace {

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
    User* player = User::getCurrentUser();
    if (!player->getHasPurchaseSync()) player->setHasPurchaseSync(true);
    engine::NotificationCenter::getInstance()->postNotification("BingoNotification_DataReady");
}

unsigned GameManager::playEffect(const std::string& name, bool loop) {
    if (!getIsGameActive() || User::getCurrentUser()->getEffectsOff()) return 0;
    return engine::AudioEngine::getInstance()->playEffect(soundFile(name).c_str(), loop);
}

void GameManager::stopEffect(unsigned soundId) { engine::AudioEngine::getInstance()->stopEffect(soundId); }

bool GameManager::musicAllowed() {
    return getIsGameActive() && !User::getCurrentUser()->getMusicOff() && !AdManager::getInstance()->isAdShowing();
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
