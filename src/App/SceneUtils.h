#pragma once

#include <string>

namespace engine {
class Layer;
class Node;
class Scene;
}  // namespace engine

// Layout-document loading with the game's node loaders, and the layer that pop-ups, dialogs and
// busy notices are shown on. Each scene or pop-up class names its own document; nothing here
// loads one by name. Main thread only.
class SceneUtils {
public:
    // The root of the layout document at path (relative to the assets, such as
    // "Lobby/LobbyScene.ccbi"), autoreleased; null when the file cannot be read or its root
    // cannot be made. Nodes of a class no loader knows are left out with everything under them.
    static engine::Node* loadNodeFromCCB(const std::string& path);
    // The same root placed in a new scene (autoreleased); null when there is no root.
    static engine::Scene* loadSceneFromCCB(const std::string& path);
    // The running scene's first child when it is a layer; null when no scene runs, the scene has
    // no children or its first child is not a layer.
    static engine::Layer* getCurrentRunningSceneLayer();
};
