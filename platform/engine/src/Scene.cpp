/*
 * Sets up scenes that fill the window, and a transition scene that turns touch dispatch off, waits
 * out its duration and then has the director replace it with the incoming scene.
 */
#include "engine/Scene.h"

#include "engine/Director.h"
#include "engine/TouchDispatcher.h"
#include "engine/standin/Create.h"

namespace engine {

Scene* Scene::create() {
    Scene* scene = new Scene();
    return createAutoreleased(scene, scene->init());
}

bool Scene::init() {
    if (!Node::init()) return false;
    fillWindow();
    return true;
}

FadeTransition* FadeTransition::create(float duration, Scene* scene) {
    if (!scene) return nullptr;
    FadeTransition* t = new FadeTransition();
    if (!t->init()) {
        delete t;
        return nullptr;
    }
    t->inScene_ = scene;
    t->duration_ = duration > 0 ? duration : 0;
    return createAutoreleased(t, true);
}

FadeTransition::~FadeTransition() = default;

void FadeTransition::onEnter() {
    Scene::onEnter();
    Director::getInstance()->getTouchDispatcher()->setDispatchEvents(false);
    // Even a zero duration goes through the timer, so the scene is not replaced from inside
    // onEnter().
    scheduleOnce(handler(&FadeTransition::finish), duration_);
}

void FadeTransition::onExit() {
    Scene::onExit();
    // Also restores touches when the transition is left before finish() has run.
    Director::getInstance()->getTouchDispatcher()->setDispatchEvents(true);
}

void FadeTransition::finish(float) { Director::getInstance()->replaceScene(inScene_); }

}  // namespace engine
