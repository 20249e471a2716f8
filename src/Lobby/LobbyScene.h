#pragma once

#include "engine/Layer.h"
#include "engine/LayoutReader.h"

namespace engine {
class Scene;
}

// The lobby, the hub screen: the first scene at start-up and the one every room returns to. It is
// laid out by "Lobby/LobbyScene.ccbi", whose node with tag 1 holds the room carousel.
//
// So far the lobby loads its document into a new scene, is the live lobby (sharedScene) from the
// end of its load until it goes away, and observes the nine notifications it answers. Each handler
// logs once that its work is still to come; the lobby's HUD, carousel, pop-ups and realtime
// returns complete it. Main thread only.
class LobbyScene : public engine::Layer, public engine::NodeLoadedListener {
public:
    // The tag of the layout node that holds the room carousel.
    static constexpr int kRoomCarouselHolderTag = 1;

    LobbyScene() = default;
    ~LobbyScene() override;

    // A new scene holding the lobby loaded from its layout document, with the room carousel at
    // roomNum (-1: the lobby chooses). returning: the player is coming back from a room. When the
    // document cannot be loaded the scene is empty (logged), so a caller always has a scene to run.
    static engine::Scene* loadScene(bool returning, int roomNum);
    // The live lobby, or null.
    static LobbyScene* sharedScene();

    // The document is loaded: this becomes the live lobby and starts observing.
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    // Stops observing.
    void cleanup() override;

    bool getReturnedFromRoom() const { return returnedFromRoom_; }

    // Notification handlers ("BingoNotification_" + the name in brackets).
    void gameDataUpdated(engine::Object* object);               // GameDataUpdate
    void gameConfigUpdated(engine::Object* object);             // ConfigUpdate
    void userLoggedIn(engine::Object* object);                  // UserLogin
    void dataReady(engine::Object* object);                     // DataReady
    void userTokenRenew(engine::Object* object);                // LoginTokenRenewed
    void priceInitialized(engine::Object* object);              // PriceInitialized
    void showFirstTimeFacebookRewards(engine::Object* object);  // FirstTimeFacebook
    void applicationEnterForeground(engine::Object* object);    // applicationEnterForeground
    void applicationEnterBackground(engine::Object* object);    // applicationEnterBackground

private:
    // Puts the room carousel at roomNum into the node with tag 1.
    void addRoomCarousel(int roomNum);

    bool returnedFromRoom_ = false;
};
