#pragma once

#include "Network/BingoGameProtocol.h"
#include "UI/PopUpLayer.h"
#include "engine/Layer.h"
#include "engine/LayoutReader.h"

namespace engine {
class Scene;
}

// The lobby, the hub screen: the first scene at start-up and the one every room returns to. It is
// laid out by "Lobby/LobbyScene.ccbi", whose node with tag 1 holds the room carousel.
//
// So far the lobby loads its document into a new scene, is the live lobby (sharedScene) from the
// end of its load until it goes away, observes the nine notifications it answers and keeps the
// realtime client connected to the lobby of the game server: it connects when it is made and
// when the player logs in, shows "Connecting∙∙∙" meanwhile and offers "Reconnect" when the
// connection fails. The other handlers log once that their work is still to come; the lobby's HUD,
// carousel and pop-ups complete it. Main thread only.
class LobbyScene : public engine::Layer,
                   public engine::NodeLoadedListener,
                   public BingoGameNetwork::BingoGameProtocol,
                   public PopUpDelegate {
public:
    // The tag of the layout node that holds the room carousel.
    static constexpr int kRoomCarouselHolderTag = 1;
    // The z-order of the lobby's "Connecting∙∙∙" notice.
    static constexpr int kConnectingNoticeZ = 50;

    // A game-event listener of the bingo game room from here on; connects to the lobby.
    LobbyScene();
    ~LobbyScene() override;

    // Asks the bingo game room to connect to the lobby, unless it is there already or the player
    // is not logged in; shows "Connecting∙∙∙" (tagged with the lobby) while it connects. Whether a
    // connection started.
    bool connectLobbyServer();
    // The tag of the lobby's own notices.
    long noticeTag() const { return reinterpret_cast<long>(this); }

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
    // The lobby position the carousel was asked to show (-1: the lobby's choice).
    int getRoomNum() const { return roomNum_; }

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

    // --- BingoGameNetwork::BingoGameProtocol: only the lobby connection's two returns do anything
    void connectLobbyReturn(int error) override;
    void switchUserReturn(int error) override;

    // --- PopUpDelegate: the reconnect dialog's button connects again.
    void buttonPressed(PopUpLayer* popUp) override;

private:
    void hideNotice();
    // Puts the room carousel at roomNum into the node with tag 1.
    void addRoomCarousel(int roomNum);

    bool returnedFromRoom_ = false;
    int roomNum_ = -1;
};
