#pragma once

#include "engine/Types.h"

namespace engine {

// What the platform tells the application, in slot order.
class ApplicationProtocol {
public:
    virtual ~ApplicationProtocol() = default;
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationWillResignActive() = 0;
    virtual void applicationDidBecomeActive() = 0;
};

// The application object; the game derives from it. The most recently constructed one is the
// instance until it is destroyed.
class Application : public ApplicationProtocol {
public:
    Application();
    ~Application() override;

    static Application* getInstance();

    // Calls applicationDidFinishLaunching once; later calls return its first answer.
    bool run();
    bool hasLaunched() const { return launched_; }
    void setAnimationInterval(double seconds);
    LanguageType getCurrentLanguage() const { return LanguageType::English; }
    TargetPlatform getTargetPlatform() const { return TargetPlatform::Android; }

private:
    Application* previous_ = nullptr;
    bool launched_ = false;
    bool launchResult_ = false;
};

}  // namespace engine
