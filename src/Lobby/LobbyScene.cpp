/*
 * Carries the lobby from layout load to destruction and drives its realtime connection. The
 * constructor registers with the game room and tries to connect; once the layout is loaded,
 * onNodeLoaded makes the lobby the live one and subscribes it to the notifications in the table.
 * Login, a renewed token, a return to the foreground and the reconnect button all lead to another
 * attempt. The room answers through connectLobbyReturn or switchUserReturn, and both take down the
 * notice that the attempt put up under noticeTag.
 */
#include "Lobby/LobbyScene.h"

#include <set>
#include <string>

#include "App/AppLog.h"
#include "App/LoginManager.h"
#include "App/SceneUtils.h"
#include "App/UpdateManager.h"
#include "Data/User.h"
#include "Network/BingoGameRoom.h"
#include "Shop/PurchaseManager.h"
#include "UI/DialogBox.h"
#include "UI/HudLabel.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Singleton.h"

namespace {

const char* const kLayoutFile = "Lobby/LobbyScene.ccbi";
const char* const kConnecting = "Connecting∙∙∙";

using BingoGameNetwork::BingoGameRoom;

bool playerLoggedIn() { return LoginManager::getInstance()->isLoggedIn(); }

// A plain pointer that owns nothing: onNodeLoaded sets it and the destructor clears it.
LobbyScene* liveLobby = nullptr;

struct Observer {
    const char* notification;
    void (LobbyScene::*handler)(engine::Object*);
};

// Both subscribing and unsubscribing walk this table, so an entry added here is also removed
// again.
const Observer kObservers[] = {
    {"BingoNotification_applicationEnterBackground", &LobbyScene::applicationEnterBackground},
    {"BingoNotification_applicationEnterForeground", &LobbyScene::applicationEnterForeground},
    {"BingoNotification_LoginTokenRenewed", &LobbyScene::userTokenRenew},
    {"BingoNotification_ConfigUpdate", &LobbyScene::gameConfigUpdated},
    {"BingoNotification_DataReady", &LobbyScene::dataReady},
    {"BingoNotification_UserLogin", &LobbyScene::userLoggedIn},
    {"BingoNotification_GameDataUpdate", &LobbyScene::gameDataUpdated},
    {"BingoNotification_PriceInitialized", &LobbyScene::priceInitialized},
    {"BingoNotification_FirstTimeFacebook", &LobbyScene::showFirstTimeFacebookRewards},
};

// What has been told in this life of the game; a shutdown forgets it.
std::set<std::string> noted;

// One line per handler and life: the lobby heard the notification, its answer is to come.
void noteNotBuilt(const char* what) {
    // The set is empty only before the first note of a life, so the shutdown hook is registered
    // once; after it has cleared the set, the next note registers it anew.
    if (noted.empty()) engine::Lifecycle::atShutdown("LobbyScene notes", [] { noted.clear(); });
    if (noted.insert(what).second) AppLog::warning("LobbyScene: %s is not built yet", what);
}

void stopObserving(LobbyScene* lobby) {
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    for (const Observer& observer : kObservers) center->removeObserver(lobby, observer.notification);
}

}  // namespace

LobbyScene::LobbyScene() {
    // Registered before connecting, so the lobby is already a listener when the room answers.
    BingoGameRoom::getInstance()->registerForCallback(this);
    connectLobbyServer();
}

LobbyScene::~LobbyScene() {
    BingoGameRoom::getInstance()->unregisterForCallback(this);
    // A lobby that never ran (its scene was dropped) is not cleaned up: it must not stay observed.
    stopObserving(this);
    // A newer lobby may have loaded while this one was still alive; the pointer then belongs to
    // the newer one and must stay.
    if (liveLobby == this) liveLobby = nullptr;
}

engine::Scene* LobbyScene::loadScene(bool returning, int roomNum) {
    engine::Scene* scene = engine::Scene::create();
    // The cast gives null both when nothing was loaded and when the document's root is of another
    // type.
    auto* lobby = dynamic_cast<LobbyScene*>(SceneUtils::loadNodeFromCCB(kLayoutFile));
    if (!lobby) {
        AppLog::error("LobbyScene: %s did not load a lobby", kLayoutFile);
        return scene;
    }
    // Without the holder node the arguments are dropped, and the getters keep answering false and
    // -1.
    if (lobby->getChildByTag(kRoomCarouselHolderTag)) {
        lobby->returnedFromRoom_ = returning;
        lobby->roomNum_ = roomNum;
        lobby->addRoomCarousel(roomNum);
    }
    scene->addChild(lobby);
    return scene;
}

LobbyScene* LobbyScene::sharedScene() { return liveLobby; }

void LobbyScene::onNodeLoaded(engine::Node* node, engine::NodeLoader*) {
    // Only the lobby's own load counts; reacting to another node would subscribe the handlers
    // again.
    if (node != this) return;
    liveLobby = this;
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    for (const Observer& observer : kObservers)
        center->addObserver(this, engine::handler(observer.handler), observer.notification, nullptr);
    // An update announced before the lobby existed is shown now.
    UpdateManager* updates = UpdateManager::getInstance();
    if (updates->isUpdatePromptPending()) updates->showUpdatePrompt(this);
}

void LobbyScene::cleanup() {
    // Only the observing ends here: sharedScene still returns this lobby until it is destroyed.
    stopObserving(this);
    engine::Layer::cleanup();
}

bool LobbyScene::connectLobbyServer() {
    BingoGameRoom* room = BingoGameRoom::getInstance();
    if (room->getState() == BingoGameRoom::kGameInLobby || !playerLoggedIn()) return false;
    if (!room->connectLobby()) return false;
    // Shown only once the room has accepted the request, so a false result never leaves a notice
    // behind.
    HudLabel::showGlobalLabelByTag(kConnecting, this, noticeTag(), 0, kConnectingNoticeZ);
    return true;
}

void LobbyScene::hideNotice() { HudLabel::hideGlobalLabelByTag(noticeTag(), !isRunning()); }

void LobbyScene::connectLobbyReturn(int error) {
    // Comes before the early return, so the notice goes on success, on failure and while the game
    // is paused.
    hideNotice();
    if (error == 0 || engine::Director::getInstance()->isPaused()) return;
    // The lobby is the dialog's delegate, so a press on "Reconnect" arrives in buttonPressed.
    DialogBox* dialog = DialogBox::create("Connection failed\nPlease try again", "Reconnect", this, 0);
    if (dialog) dialog->show(this, PopUpLayer::kPopUpPriorityNormal);
}

void LobbyScene::switchUserReturn(int) { hideNotice(); }

void LobbyScene::buttonPressed(PopUpLayer* popUp) {
    // The reconnect dialog (the lobby's other pop-ups come with their screens).
    if (connectLobbyServer()) UpdateManager::getInstance()->requestUpdateInfo(true);
    if (popUp) popUp->close();
}

void LobbyScene::addRoomCarousel(int) { noteNotBuilt("the room carousel"); }

void LobbyScene::gameDataUpdated(engine::Object*) { noteNotBuilt("gameDataUpdated"); }
void LobbyScene::gameConfigUpdated(engine::Object*) { noteNotBuilt("gameConfigUpdated"); }
void LobbyScene::userLoggedIn(engine::Object*) {
    if (!playerLoggedIn()) return;
    BingoGameRoom* room = BingoGameRoom::getInstance();
    // Someone already in the lobby needs a change of user, which connectLobbyServer would refuse
    // in that state; in other states an ordinary connection is made.
    const bool started = room->getState() == BingoGameRoom::kGameInLobby ? room->switchUser() : room->connectLobby();
    if (started) HudLabel::showGlobalLabelByTag(kConnecting, this, noticeTag(), 0, kConnectingNoticeZ);
}
void LobbyScene::dataReady(engine::Object*) { noteNotBuilt("dataReady"); }
void LobbyScene::userTokenRenew(engine::Object*) {
    connectLobbyServer();
    PurchaseManager* purchases = PurchaseManager::getInstance();
    // Tokens can be renewed repeatedly, so pricing is started only while it is not yet
    // initialized.
    if (!purchases->hasInitializedPricing()) purchases->initializePricing();
    noteNotBuilt("userTokenRenew (its bonus claim and prompts)");
}
void LobbyScene::priceInitialized(engine::Object*) { noteNotBuilt("priceInitialized"); }
void LobbyScene::showFirstTimeFacebookRewards(engine::Object*) { noteNotBuilt("showFirstTimeFacebookRewards"); }
void LobbyScene::applicationEnterForeground(engine::Object*) {
    // Does nothing if the room still counts as in the lobby; otherwise it replaces a connection
    // lost in the meantime.
    connectLobbyServer();
    noteNotBuilt("applicationEnterForeground (its prompts and pricing)");
}
void LobbyScene::applicationEnterBackground(engine::Object*) { noteNotBuilt("applicationEnterBackground"); }
