#pragma once

#include <string>

#include "engine/Application.h"
#include "engine/Geometry.h"
#include "engine/Types.h"

// One art tier: the size of its art in pixels, the frame height above which the next tier up is
// chosen, and its folder (searched before the assets' root).
struct tagResource {
    engine::Size size;
    float bound;
    char directory[100];
};

// The design size and the three art tiers.
extern const engine::Size kDesignResolutionSize;
extern const tagResource kSmallResource;
extern const tagResource kMediumResource;
extern const tagResource kLargeResource;

// What a frame size makes of the screen: the design policy, the art tier and the content scale.
struct ScreenSetup {
    engine::ResolutionPolicy policy;
    const tagResource* tier;
    float contentScale;
};
ScreenSetup chooseScreenSetup(float frameWidth, float frameHeight);

// The application object. Exactly one is made, by the first surface-created call of the Java side
// (see the renderer natives in Platform/android), and it lives until the life cycle's shutdown.
// It runs the start-up sequence and the steps for leaving and re-entering the game. Main thread.
class GameApplication : public engine::Application {
public:
    GameApplication() = default;
    ~GameApplication() override = default;

    // The start-up sequence: file migration, the transport, the screen and art tier, the managers,
    // the lobby as the first scene, the login and the update check. Always true.
    bool applicationDidFinishLaunching() override;
    // Android stop: the settings written, the realtime client disconnected, the session time kept.
    void applicationDidEnterBackground() override;
    // Android start: back to the lobby with a login when needed, and the update information.
    void applicationWillEnterForeground() override;
    // Android pause: inactive, music paused, effects stopped.
    void applicationWillResignActive() override;
    // Android resume and the end of start-up: active again; a new ad session once 30 minutes have
    // passed since the last background step.
    void applicationDidBecomeActive() override;

    // The save files of earlier builds' writable folder, moved into the current one in this order.
    static const char* const kSaveFiles[5];
    // Moves one save file from the old writable folder into the writable folder when it is there
    // and missing in the new one. The copy is written under a temporary name and renamed into
    // place, and the old file is deleted only after that; an old file that cannot be read, or a
    // copy that cannot be written, leaves the old file where it is (and no partial copy behind).
    // True when the file was moved.
    static bool migrateFiles(const std::string& name);
    static void migrateSaveFiles();

    // The seconds after the last background step from which becoming active starts a new ad
    // session.
    static constexpr int64_t kAdSessionSeconds = 1800;
};
