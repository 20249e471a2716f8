#pragma once

#include "engine/Node.h"

namespace engine {

// The root of a screen: window-sized, anchor (0.5, 0.5) ignored for placement. By convention its
// first child is the screen's layer.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

// A scene that shows nothing for `duration` seconds and then replaces itself with the scene it
// leads to. Touches are not dispatched while it runs.
class FadeTransition : public Scene {
public:
    static FadeTransition* create(float duration, Scene* scene);
    ~FadeTransition() override;

    Scene* getInScene() const { return inScene_; }
    float getDuration() const { return duration_; }

    void onEnter() override;
    void onExit() override;

private:
    void finish(float dt);
    RefPtr<Scene> inScene_;
    float duration_ = 0;
};

}  // namespace engine
