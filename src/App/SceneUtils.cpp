#include "App/SceneUtils.h"

#include "App/GameManager.h"
#include "engine/Array.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/LayoutReader.h"
#include "engine/RefPtr.h"
#include "engine/Scene.h"

engine::Node* SceneUtils::loadNodeFromCCB(const std::string& path) {
    // A reader of our own per load, with the game's library and no assigner, resolver or
    // listener: bindings go to the document's root, which the pool then owns.
    auto reader = engine::RefPtr<engine::LayoutReader>::adopt(
        new engine::LayoutReader(GameManager::getInstance()->getNodeLoaderLibrary()));
    return reader->readFile(path);
}

engine::Scene* SceneUtils::loadSceneFromCCB(const std::string& path) {
    engine::Node* root = loadNodeFromCCB(path);
    if (!root) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(root);
    return scene;
}

engine::Layer* SceneUtils::getCurrentRunningSceneLayer() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildrenCount() == 0) return nullptr;
    return dynamic_cast<engine::Layer*>(scene->getChildren()->objectAtIndex(0));
}
