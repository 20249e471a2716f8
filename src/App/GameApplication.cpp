/*
 * Drives the game's life cycle: launch, leaving the screen, coming back, and gaining or losing
 * focus. Launch first moves save files out of an older folder, then fits the screen, starts the
 * managers, runs the lobby scene and logs in, and ends by calling the become-active handler
 * itself. The pausing handlers stop the frame loop, the music and the active flag, and their
 * counterparts start them again. The user's last session time links the two sides: it is set on
 * entering the background and read on becoming active.
 */
#include "App/GameApplication.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "App/AppLog.h"
#include "App/FileLog.h"
#include "App/FileUtils.h"
#include "App/GameManager.h"
#include "App/LoginManager.h"
#include "App/RandomUtils.h"
#include "App/TimeUtils.h"
#include "App/UpdateManager.h"
#include "Data/DataStorage.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "Lobby/DailyChallengeInfo.h"
#include "Lobby/LobbyScene.h"
#include "Network/NetworkLogic.h"
#include "Platform/android/Appsflyer.h"
#include "Platform/android/EventLogging.h"
#include "Platform/android/GoogleSignIn.h"
#include "Platform/android/PlatformSettings.h"
#include "Shop/AdManager.h"
#include "Shop/AppRatingManager.h"
#include "Shop/PurchaseManager.h"
#include "Social/FacebookController.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "foundation/AtomicFile.h"

const engine::Size kDesignResolutionSize(480, 320);
// The middle number is the greatest frame height the tier serves: 384 still takes the small tier,
// 385 the medium one. The last field is the art folder handed to the file utilities at launch.
const tagResource kSmallResource = {engine::Size(480, 320), 384, ""};
const tagResource kMediumResource = {engine::Size(960, 640), 768, "medium"};
const tagResource kLargeResource = {engine::Size(1920, 1280), 1536, "large"};

// Names are relative to both the old and the new folder. A save file that is not listed here is
// not moved at launch.
const char* const GameApplication::kSaveFiles[5] = {"UserDefault.xml", "GameConfigs.xml", "LevelData.xml",
                                                    "RoomData.xml", "cookiejar.txt"};

namespace {

// The whole file; false when it cannot be opened or a read fails (a folder, an I/O error).
bool readWhole(const std::string& path, std::string& out) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error, so only ferror tells a complete
    // read from a broken one. Bytes read before an error stay in out.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

void requestUpdateInfo(bool sync) { UpdateManager::getInstance()->requestUpdateInfo(sync); }

}  // namespace

ScreenSetup chooseScreenSetup(float frameWidth, float frameHeight) {
    ScreenSetup setup;
    const float designAspect = kDesignResolutionSize.height / kDesignResolutionSize.width;
    // The width test guards the division, and a zero width falls to FixedHeight. The design's
    // aspect is 320 / 480 = 0.667: a 2048x1536 frame has 0.75 and gets FixedWidth, a 1920x1080
    // frame has 0.5625 and gets FixedHeight.
    setup.policy = frameWidth > 0 && frameHeight / frameWidth > designAspect ? engine::ResolutionPolicy::FixedWidth
                                                                             : engine::ResolutionPolicy::FixedHeight;
    // The tiers are tested from the largest down, by height alone. A height of 1080 is above 768
    // and takes the large tier; 640 is above 384 only and takes the medium one.
    if (frameHeight > kMediumResource.bound) {
        setup.tier = &kLargeResource;
    } else if (frameHeight > kSmallResource.bound) {
        setup.tier = &kMediumResource;
    } else {
        setup.tier = &kSmallResource;
    }
    // Art pixels per design unit, taking the smaller ratio if the two differ. The large tier gives
    // min(1920 / 480, 1280 / 320) = 4, the medium one 2 and the small one 1.
    setup.contentScale = std::min(setup.tier->size.width / kDesignResolutionSize.width,
                                  setup.tier->size.height / kDesignResolutionSize.height);
    return setup;
}

// True only when the file was copied by this call. Equal folders count as nothing to move.
bool GameApplication::migrateFiles(const std::string& name) {
    engine::EngineFileUtils* files = engine::EngineFileUtils::getInstance();
    const std::string writable = files->getWriteablePath();
    const std::string oldFolder = files->getOldWriteablePath();
    if (writable.empty() || oldFolder.empty() || writable == oldFolder) return false;
    const std::string newPath = writable + name;
    const std::string oldPath = oldFolder + name;
    // A file already in the writable folder wins, so newer progress is not overwritten by an old
    // copy.
    if (!FileUtils::FileExists(oldPath) || FileUtils::FileExists(newPath)) return false;

    std::string content;
    if (!readWhole(oldPath, content)) {
        AppLog::warning("GameApplication: %s of the old folder cannot be read; it stays there", name.c_str());
        return false;
    }
    // A temporary name in the writable folder, renamed into place once complete: an interrupted
    // copy never stands as the new file.
    if (!foundation::AtomicFile::write(newPath, content)) {
        AppLog::warning("GameApplication: %s cannot be written to the writable folder; the old one stays",
                        name.c_str());
        return false;
    }
    // The old file goes only after the new one is in place, so a failure before this point loses
    // nothing. If the removal itself fails, the next launch finds the new file and leaves both
    // alone.
    std::remove(oldPath.c_str());
    return true;
}

void GameApplication::migrateSaveFiles() {
    // Results are ignored so that one file that cannot be moved does not hold back the rest.
    for (const char* name : kSaveFiles) migrateFiles(name);
}

bool GameApplication::applicationDidFinishLaunching() {
    PlatformSettings::crashLog("applicationDidFinishLaunching");
    // This must precede the UserData read below: a save file created in the writable folder first
    // would block the move of the old one.
    migrateSaveFiles();
    NetworkLogic::setNetworkProtocol(
        UserData::getInstance()->getBoolForKey("Network_Protocol_TCP", UserData::kGlobal, false));

    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    // Without a view the design size, art folder and content scale keep their earlier values, and
    // the launch goes on.
    if (view) {
        const engine::Size frame = view->getFrameSize();
        const ScreenSetup screen = chooseScreenSetup(frame.width, frame.height);
        view->setDesignSize(kDesignResolutionSize.width, kDesignResolutionSize.height, screen.policy);
        // The art folder and the content scale come from the same tier and must change together,
        // or images would be drawn at the wrong size. Both are set before the lobby scene loads.
        engine::EngineFileUtils::getInstance()->setArtFolder(screen.tier->directory);
        director->setContentScaleFactor(screen.contentScale);
    }
    setAnimationInterval(1.0 / 60);
    engine::Texture::setPvrPremultipliedAlpha(false);

    AdManager::getInstance();
    GameManager::getInstance()->scheduleNetworkPing();
    FileLog::log("Game launched");
    // The invitation sync comes here, before the login below: on a first launch it goes out
    // before any account exists and the backend answers it with status 2. This is the start-up's
    // order; it stays.
    if (!User::getCurrentUser()->getFBInviteTransition()) FacebookController::getInstance()->syncServerInviteList();
    // libcurl's global initialisation comes here, after the game manager made the web client
    // (whose construction already initialised libcurl) and after the sync above went to its
    // worker. This is the start-up's order; it stays: libcurl counts its initialisations, so this
    // one only counts up (safe beside a running transfer with libcurl's "threadsafe" feature).
    curl_global_init(CURL_GLOBAL_ALL);
    PurchaseManager::getInstance()->initializePricing();

    engine::Scene* scene = LobbyScene::loadScene(false, -1);
    director->runWithScene(scene);
    randseed(startupSeed());
    GameManager::getInstance()->setIsGameActive(true);
    engine::AudioEngine::getInstance()->setBackgroundMusicVolume(User::getCurrentUser()->getMusicVolume());
    LoginManager::getInstance()->login(scene, 0, nullptr, false);

    AppRatingManager* rating = AppRatingManager::getInstance();
    DataStorage* config = GameConfigs::getInstance()->getDataFile();
    // Without a config file, or without the key in it, the fallback given at the call applies.
    auto configured = [config](const char* key, int fallback) {
        return config ? config->getIntegerForKey(key, fallback) : fallback;
    };
    rating->setDaysUntilPrompt(configured("RatePrompt2_Day", 5));
    rating->setUsesUntilPrompt(configured("RatePrompt2_Use", 20));
    rating->setTimeBeforeReminding(configured("RatePrompt2_RemindDay", 2));
    rating->setSignificantEventsUntilPrompt(configured("RatePrompt2_Event", 10));
    rating->appLaunched();
    EventLogging::setUserLevel(User::getCurrentUser()->getLevel());
    // Called directly to share the resume steps; it sets the active flag a second time, which does
    // no harm.
    applicationDidBecomeActive();
    GoogleSignIn::GoogleAccountLogin();
    requestUpdateInfo(false);
    Appsflyer::trackEvent("fv_app_activate");
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    PlatformSettings::crashLog("applicationDidEnterBackground");
    FileLog::log("Game paused");
    engine::NotificationCenter::getInstance()->postNotification("BingoNotification_applicationEnterBackground");
    DailyChallengeTask::incrementTasks();
    engine::Director* director = engine::Director::getInstance();
    // Runs one more pass of the main loop after the notification and the task update, before the
    // animation stops and the director pauses.
    director->mainLoop();
    director->stopAnimation();
    director->pause();
    UserData::getInstance()->flush();
    GameManager::getInstance()->exitGame();
    // applicationDidBecomeActive measures the time away from this moment.
    User::getCurrentUser()->setLastSessionTime(TimeUtils::getCurrTimeInSec());
}

void GameApplication::applicationWillEnterForeground() {
    PlatformSettings::crashLog("applicationWillEnterForeground");
    FileLog::log("Game resumed");
    AppRatingManager::getInstance()->appEnteredForeground();
    GameManager::getInstance()->resumeGame();
    engine::NotificationCenter::getInstance()->postNotification("BingoNotification_applicationEnterForeground");
    // No update request is made when the return to the foreground happens with an ad still
    // showing.
    if (!AdManager::getInstance()->isAdShowing()) requestUpdateInfo(true);
}

void GameApplication::applicationWillResignActive() {
    PlatformSettings::crashLog("applicationWillResignActive");
    GameManager* manager = GameManager::getInstance();
    // applicationDidBecomeActive undoes this flag and the music pause; the stopped effects are not
    // restarted.
    manager->setIsGameActive(false);
    manager->pauseBackgroundMusic();
    engine::AudioEngine::getInstance()->stopAllEffects();
}

void GameApplication::applicationDidBecomeActive() {
    PlatformSettings::crashLog("applicationDidBecomeActive");
    GameManager* manager = GameManager::getInstance();
    manager->setIsGameActive(true);
    // The count of shown reward videos starts afresh only when kAdSessionSeconds or more have
    // passed since the stored session time; a shorter break keeps it.
    if (TimeUtils::timeReached(User::getCurrentUser()->getLastSessionTime() + kAdSessionSeconds))
        AdManager::getInstance()->clearRewardVideoSessionShownCount();
    engine::Director* director = engine::Director::getInstance();
    // Stopping first gives the same sequence whether the loop was still running, as after a mere
    // loss of focus, or was stopped on entering the background.
    director->stopAnimation();
    director->resume();
    director->startAnimation();
    manager->resumeBackgroundMusic();
}
