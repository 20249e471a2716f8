/*
 * Keeps a stack of live applications through previous_: constructing one makes it current, and
 * destroying the current one restores its predecessor.
 */
#include "engine/Application.h"

#include "engine/Director.h"

namespace engine {

namespace {
Application* currentApplication = nullptr;
}

Application::Application() : previous_(currentApplication) { currentApplication = this; }

Application::~Application() {
    if (currentApplication == this) currentApplication = previous_;
}

Application* Application::getInstance() { return currentApplication; }

bool Application::run() {
    if (launched_) return launchResult_;
    // Set before the launch, so a nested run() returns at once instead of launching twice.
    launched_ = true;
    launchResult_ = applicationDidFinishLaunching();
    return launchResult_;
}

void Application::setAnimationInterval(double seconds) { Director::getInstance()->setAnimationInterval(seconds); }

}  // namespace engine
