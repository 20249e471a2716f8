// The game manager's realtime service loop, its leave step and the connection-loss dialog, the
// push switch against in-memory replies, and the CA bundle it hands the HTTP client.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "App/GameManager.h"
#include "App/SceneUtils.h"
#include "ControllerRequestTest.h"
#include "Data/User.h"
#include "Lobby/LobbyScene.h"
#include "Network/BingoGameRoom.h"
#include "Network/NetworkLogic.h"
#include "UI/DialogBox.h"
#include "engine/Engine.h"
#include "engine/HttpClient.h"

namespace {

using BingoGameNetwork::BingoGameRoom;
using engine::Director;

// The waits of the service rounds, recorded in place of sleeping; a test may act at a round.
std::vector<int> sleeps;
// Runs after each recorded wait with the 1-based number of that wait; while it is null, waits are
// just recorded. SetUp clears it, so a hook set by one test doesn't act in the next.
void (*atSleep)(int round) = nullptr;
// The push comes before the hook, so the size is the number of the wait in progress: on the third
// wait it is 3 and atSleep(3) runs. Clearing sleeps restarts the count.
void recordSleep(int ms) {
    sleeps.push_back(ms);
    if (atSleep) atSleep(static_cast<int>(sleeps.size()));
}

// Swaps the manager's sleep for recordSleep for the length of one test, so the service rounds take
// no real time and can be counted and interrupted.
class GameManagerTest : public webtest::ControllerRequestTest {
protected:
    void SetUp() override {
        ControllerRequestTest::SetUp();
        sleeps.clear();
        atSleep = nullptr;
        GameManager::setRoundSleeper(recordSleep);
    }
    void TearDown() override {
        // Taken out before the base class tears down, the reverse of the order in SetUp.
        GameManager::setRoundSleeper(nullptr);
        ControllerRequestTest::TearDown();
    }
    static GameManager* manager() { return GameManager::getInstance(); }
    // The scheduler finds a timer by its selector and target together. The result is in seconds
    // while the manager's ping intervals are in milliseconds, so 100 reads back as 0.1; a negative
    // result means that the selector isn't scheduled.
    static float scheduledInterval() {
        return Director::getInstance()->getScheduler()->getInterval(engine::handler(&GameManager::pingGameServer),
                                                                    manager());
    }
    // A running scene whose first child is a layer.
    engine::Layer* runLayerScene() {
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* layer = engine::Layer::create();
        scene->addChild(layer);
        Director::getInstance()->runWithScene(scene);
        // The frame lets the director take up the scene before a test looks for dialogs on its
        // layer. The scene keeps the layer alive, so the plain pointer holds as long as the scene
        // does.
        engine::testing::runFrames(1);
        return layer;
    }
    // Looks at direct children only. A later match overwrites an earlier one, so with two dialogs
    // the last in child order is returned; a null layer ends the loop at once and gives null.
    static DialogBox* dialogOn(engine::Node* layer) {
        DialogBox* found = nullptr;
        for (int i = 0; layer && i < static_cast<int>(layer->getChildrenCount()); ++i)
            if (auto* d = dynamic_cast<DialogBox*>(layer->getChildren()->objectAtIndex(i))) found = d;
        return found;
    }
};

TEST_F(GameManagerTest, TheServiceLoopRunsEveryIntervalAndReschedulesOnlyOnAChange) {
    manager()->scheduleNetworkPing();
    EXPECT_FLOAT_EQ(scheduledInterval(), 0.1f);
    // 100 ms is the interval already running, so the timer stays at 0.1 s. The next call brings a
    // different value, and 10 / 1000 gives 0.01 s.
    manager()->onNetworkPingSpeedAdjust(100);
    EXPECT_FLOAT_EQ(scheduledInterval(), 0.1f);
    manager()->onNetworkPingSpeedAdjust(10);
    EXPECT_EQ(manager()->getPingInterval(), 10);
    EXPECT_FLOAT_EQ(scheduledInterval(), 0.01f);
    manager()->rescheduleNetworkPing(100);
    EXPECT_FLOAT_EQ(scheduledInterval(), 0.1f);

    // A rewarded video: the background thread services the client, the selector is off.
    manager()->startBackgroundPingGameServer();
    // The pings must come from one side at a time: while the background flag is up the scheduler
    // has no ping timer, and stopping the background service puts the timer back at the 0.1 s it
    // had before.
    EXPECT_LT(scheduledInterval(), 0);
    EXPECT_TRUE(NetworkLogic::getInstance()->isBackgroundBasicPing());
    manager()->stopBackgroundPingGameServer();
    EXPECT_FALSE(NetworkLogic::getInstance()->isBackgroundBasicPing());
    EXPECT_FLOAT_EQ(scheduledInterval(), 0.1f);
}

TEST_F(GameManagerTest, ExitGameServicesTheClientAtMostTenRoundsAndStopsWhenTheDisconnectIsReported) {
    BingoGameRoom* room = BingoGameRoom::getInstance();
    // Nobody reports the disconnection to the manager: ten rounds of 100 ms, then it gives up.
    manager()->setDataReady();
    // With the manager off the room's callback list, a disconnection can't reach it, which forces
    // the wait to its limit. It is registered again right after exitGame because the next part
    // needs the report.
    room->unregisterForCallback(manager());
    // The room has to be in a connected state for exitGame to wait at all, so this is set anew
    // before each of the calls that should wait.
    room->setState(BingoGameRoom::kGameInLobby);
    manager()->exitGame();
    room->registerForCallback(manager());
    // Ten elements of 100 each, one second in all. Giving up still ends the exiting state and
    // drops the data-ready mark, and the ping loop is scheduled at its usual interval afterwards.
    EXPECT_EQ(sleeps, std::vector<int>(10, 100));
    EXPECT_FALSE(manager()->isExiting());
    EXPECT_FALSE(manager()->isDataReady());
    EXPECT_FLOAT_EQ(scheduledInterval(), 0.1f);

    // The report ends the wait at its round, with no dialog.
    engine::Layer* layer = runLayerScene();
    sleeps.clear();
    room->setState(BingoGameRoom::kGameInLobby);
    manager()->exitGame();
    // The manager is registered this time, so the report arrives during the first round and no
    // second wait follows.
    EXPECT_EQ(sleeps.size(), 1u);
    EXPECT_FALSE(manager()->isExiting());
    EXPECT_EQ(dialogOn(layer), nullptr);

    // A report heard at the third round, from wherever it comes.
    room->unregisterForCallback(manager());
    sleeps.clear();
    // A lambda without captures converts to the plain function pointer atSleep needs, which is why
    // it fetches the manager itself. Waits 1 and 2 pass, wait 3 reports the disconnection, and the
    // count stops at 3.
    atSleep = [](int round) {
        if (round == 3) GameManager::getInstance()->onDisconnect(0);
    };
    room->setState(BingoGameRoom::kGameInLobby);
    manager()->exitGame();
    room->registerForCallback(manager());
    EXPECT_EQ(sleeps.size(), 3u);
    EXPECT_EQ(dialogOn(layer), nullptr);

    // Offline: nothing to disconnect, no wait.
    sleeps.clear();
    room->setState(BingoGameRoom::kGameOffline);
    manager()->exitGame();
    EXPECT_TRUE(sleeps.empty());
}

// Both rows expect the same single-button dialog and differ only in text and tag, which are chosen
// by the error code.
TEST_F(GameManagerTest, ALossShowsReconnectWithTheTextOfItsCode) {
    const struct {
        int error;
        const char* text;
        int tag;
    } rows[] = {
        {1043, "Server maintenance or\nyou have connected\nfrom another device.", GameManager::kMaintenanceDialogTag},
        {1040, "Connection Lost\nAny unfinished game\nhas been refunded.", GameManager::kDisconnectDialogTag},
    };
    engine::Layer* layer = runLayerScene();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error);
        // Set again for each row, since the loss before it cleared the mark and the check below
        // would otherwise pass without proving anything.
        manager()->setDataReady();
        manager()->onDisconnect(row.error);
        EXPECT_FALSE(manager()->isDataReady());
        DialogBox* dialog = dialogOn(layer);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getMessage(), row.text);
        EXPECT_EQ(dialog->getButtonTitle(), "Reconnect");
        EXPECT_EQ(dialog->getButton2Title(), "");
        EXPECT_EQ(dialog->getTag(), row.tag);
        EXPECT_EQ(dialog->getZOrder(), 150);
        // The manager is the dialog's delegate, so a press on the button comes back to it; the
        // last part of this test relies on that.
        EXPECT_EQ(dialog->getDelegate(), manager());
        // The layer is shared by the rows, so the dialog is removed to keep the next lookup from
        // finding the old one.
        dialog->removeFromParent();
    }

    // "Reconnect" goes back to the lobby.
    manager()->onDisconnect(1043);
    dialogOn(layer)->buttonPressed();
    // The change of scene takes effect with the next frame, so the lobby is looked for after it.
    engine::testing::runFrames(1);
    EXPECT_NE(LobbyScene::sharedScene(), nullptr);
    EXPECT_EQ(SceneUtils::getCurrentRunningSceneLayer(), LobbyScene::sharedScene());
}

TEST_F(GameManagerTest, ALossRightAfterDisconnectLobbyIsSwallowedWhole) {
    engine::Layer* layer = runLayerScene();
    BingoGameRoom* room = BingoGameRoom::getInstance();
    manager()->setDataReady();
    // The disconnection reported during its ten rounds is swallowed.
    room->setState(BingoGameRoom::kGameInLobby);
    manager()->disconnectLobby();
    // Unlike exitGame, this wait isn't cut short by the report: all ten rounds of 10 ms run, 100
    // ms in total. The report does lower the disconnecting flag, and the data-ready mark survives
    // because the loss was swallowed.
    EXPECT_EQ(sleeps, std::vector<int>(10, 10));
    EXPECT_FALSE(manager()->isDisconnectingLobby());
    EXPECT_TRUE(manager()->isDataReady());
    EXPECT_EQ(dialogOn(layer), nullptr);

    // One reported after them as well; the next one is a real loss.
    room->unregisterForCallback(manager());
    // With the manager unregistered the ten rounds pass without a report, so the disconnecting
    // flag is still up when disconnectLobby returns.
    room->setState(BingoGameRoom::kGameInLobby);
    manager()->disconnectLobby();
    room->registerForCallback(manager());
    EXPECT_TRUE(manager()->isDisconnectingLobby());
    // This loss uses up the flag and changes nothing else. The same call a few lines down finds
    // the flag lowered and is handled in full, with the mark cleared and a dialog shown.
    manager()->onDisconnect(1043);
    EXPECT_TRUE(manager()->isDataReady());
    EXPECT_FALSE(manager()->isDisconnectingLobby());
    EXPECT_EQ(dialogOn(layer), nullptr);
    manager()->onDisconnect(1043);
    EXPECT_FALSE(manager()->isDataReady());
    EXPECT_NE(dialogOn(layer), nullptr);
}

TEST_F(GameManagerTest, ALossWithoutAScreenToShowItOnGoesToTheLobby) {
    // No running scene: the lobby runs.
    ASSERT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    manager()->onDisconnect(1043);
    engine::testing::runFrames(1);
    EXPECT_EQ(SceneUtils::getCurrentRunningSceneLayer(), LobbyScene::sharedScene());
    EXPECT_NE(LobbyScene::sharedScene(), nullptr);

    // A scene without children is replaced by the lobby.
    Director::getInstance()->replaceScene(engine::Scene::create());
    engine::testing::runFrames(1);
    // Confirms the precondition: the scene is running and has no first child on which a dialog
    // could be placed.
    ASSERT_EQ(Director::getInstance()->getRunningScene()->getChildrenCount(), 0u);
    manager()->onDisconnect(0);
    engine::testing::runFrames(1);
    EXPECT_NE(LobbyScene::sharedScene(), nullptr);
    EXPECT_EQ(SceneUtils::getCurrentRunningSceneLayer(), LobbyScene::sharedScene());

    // A first child that is no layer: nothing.
    engine::Scene* scene = engine::Scene::create();
    // A plain node is a child but not a layer, so the dialog has no place and the childless case
    // doesn't apply either; the same scene must still be running a frame later.
    scene->addChild(engine::Node::create());
    Director::getInstance()->replaceScene(scene);
    engine::testing::runFrames(1);
    manager()->onDisconnect(0);
    engine::testing::runFrames(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
}

TEST_F(GameManagerTest, ThePushSwitchIsStoredOnlyOnceTheBackendTookIt) {
    User* player = User::getCurrentUser();
    player->setID(42);
    player->setPushNotification(true);  // the device's switch reads off without the Java side
    // Counts by address, so other requests in the list don't disturb the result. It captures by
    // reference and therefore reads the list as it is at each call.
    auto switchRequests = [&] {
        int n = 0;
        for (const auto& r : sent)
            if (std::string(r->getUrl()).find("/info/notificationupdate?enabled=0") != std::string::npos) ++n;
        return n;
    };

    manager()->updateRemoteNotificationSettings();
    ASSERT_EQ(switchRequests(), 1);
    EXPECT_EQ(std::string(sent.back()->getUrl()), "https://backend.test/info/notificationupdate?enabled=0");
    EXPECT_EQ(sent.back()->getRequestType(), engine::HttpRequest::Type::Post);
    EXPECT_EQ(bodyOf(sent.back().get()), "");
    // While it is out, another check does not send it again.
    manager()->updateRemoteNotificationSettings();
    EXPECT_EQ(switchRequests(), 1);

    // Refused (a 500, then a 200 whose status is not 0): not stored, the next check sends it again.
    reply(500, "");
    // The stored value still says on while the device says off. That difference is what makes the
    // next check send the request again.
    EXPECT_TRUE(player->getPushNotification());
    manager()->updateRemoteNotificationSettings();
    EXPECT_EQ(switchRequests(), 2);
    // A 200 alone isn't acceptance: the status inside the reply must be 0 as well.
    reply(200, R"({"status":3,"response":{}})");
    EXPECT_TRUE(player->getPushNotification());

    manager()->updateRemoteNotificationSettings();
    EXPECT_EQ(switchRequests(), 3);
    reply(200, R"({"status":0,"response":{}})");
    // Now the stored value equals the device's, so the check that follows has nothing to send and
    // the count stays at 3.
    EXPECT_FALSE(player->getPushNotification());
    manager()->updateRemoteNotificationSettings();
    EXPECT_EQ(switchRequests(), 3);

    // Logged out: nothing at all.
    player->setPushNotification(true);
    // The switch was just set back to on, so there is a difference to send again; only the missing
    // login can be what holds the request back.
    player->setID(0);
    const size_t before = sent.size();
    manager()->updateRemoteNotificationSettings();
    EXPECT_EQ(sent.size(), before);
}

// The id and the token are compared as a pair: the last ignored row matches the stored pair in
// both, while "id-1" with "token-2" differs in one half and is sent. The other ignored rows lack
// one half, as null or as empty text.
TEST_F(GameManagerTest, APushTokenIsSentOnlyWhenItIsNewAndKeptOnlyWhenTaken) {
    User* player = User::getCurrentUser();
    player->setPush_OneSignalID("id-1");
    player->setPush_DeviceToken("token-1");
    const struct {
        const char* id;
        const char* token;
    } ignored[] = {{nullptr, "t"}, {"i", nullptr}, {"", "t"}, {"i", ""}, {"id-1", "token-1"}};
    for (const auto& row : ignored) GameManager::RemoteNotificationTokenQueryComplete(row.id, row.token);
    EXPECT_TRUE(sent.empty());

    GameManager::RemoteNotificationTokenQueryComplete("id-1", "token-2");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(lastRequest().find("/notification/updatetoken"), std::string::npos) << lastRequest();
    reply(200, R"({"status":1,"response":{}})");
    EXPECT_EQ(player->getPush_DeviceToken(), "token-1");
    // The refused token wasn't kept, so the same pair still counts as new and goes out a second
    // time.
    GameManager::RemoteNotificationTokenQueryComplete("id-1", "token-2");
    reply(200, R"({"status":0,"response":{}})");
    EXPECT_EQ(player->getPush_OneSignalID(), "id-1");
    EXPECT_EQ(player->getPush_DeviceToken(), "token-2");
}

TEST_F(GameManagerTest, ALoginRenewalSendsThePushSettingsFiveSecondsLater) {
    User::getCurrentUser()->setID(42);
    User::getCurrentUser()->setPushNotification(true);
    // Called for its effect: the manager must exist before the notification is posted in order to
    // hear it.
    manager();
    engine::NotificationCenter::getInstance()->postNotification("BingoNotification_LoginTokenRenewed");
    engine::testing::runFrames(1);
    // 4.9 s is just short of the delay and the 0.2 s after it brings the total to about 5.1 s,
    // past the mark. The further ten seconds show that the timer fires once and doesn't repeat.
    engine::testing::step(4.9);
    EXPECT_TRUE(sent.empty());
    engine::testing::step(0.2);
    EXPECT_EQ(sent.size(), 1u) << lastRequest();
    engine::testing::step(10);
    EXPECT_EQ(sent.size(), 1u);
}

// The CA bundle: the writable copy as it is, written from the assets when missing, or none.
class CABundleTest : public webtest::ControllerRequestTest {
protected:
    // The names in the writable folder.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.path().c_str())) {
            // Names that begin with a dot are kept when longer than two characters, so a leftover
            // such as ".tmp-1" shows up in the list while "." and ".." don't.
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.' || std::string(e->d_name).size() > 2) names.push_back(e->d_name);
            closedir(d);
        }
        names.erase(std::remove(names.begin(), names.end(), ".."), names.end());
        names.erase(std::remove(names.begin(), names.end(), "."), names.end());
        return names;
    }
    std::string bundlePath() const { return dir.file("gd_bundle.crt"); }
    // Reads the bytes unchanged, line ends included, which the check for the added newline needs.
    // A file that can't be opened reads as empty, so absence is tested with exists instead.
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Kept apart from the writable folder, so a test can place a bundle in one, both or neither.
    testsupport::TempDir assets{"ca-assets"};
};

TEST_F(CABundleTest, AWritableBundleIsUsedAsItIs) {
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // getInstance runs. The two copies hold different text, which tells afterwards whether the
    // writable one was overwritten.
    std::ofstream(bundlePath()) << "KEEP";
    engine::EngineFileUtils::getInstance()->setAssetsRoot(assets.path());
    std::ofstream(assets.file("gd_bundle.crt")) << "FROM ASSETS";
    GameManager::getInstance();
    EXPECT_EQ(engine::HttpClient::getInstance()->getSSLCAFile(), bundlePath());
    EXPECT_EQ(read(bundlePath()), "KEEP");
}

TEST_F(CABundleTest, AMissingBundleIsWrittenWholeFromTheAssets) {
    engine::EngineFileUtils::getInstance()->setAssetsRoot(assets.path());
    std::ofstream(assets.file("gd_bundle.crt")) << "-----BEGIN CERTIFICATE-----";
    GameManager::getInstance();
    EXPECT_EQ(engine::HttpClient::getInstance()->getSSLCAFile(), bundlePath());
    // The asset was written without a line end, and the copy has one added.
    EXPECT_EQ(read(bundlePath()), "-----BEGIN CERTIFICATE-----\n");
    // No temporary file left beside it.
    for (const std::string& name : entries()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

TEST_F(CABundleTest, WithoutABundleAnywhereNoCAFileIsSet) {
    // The assets root points at an empty folder, so no bundle can be found there.
    engine::EngineFileUtils::getInstance()->setAssetsRoot(assets.path());
    GameManager::getInstance();
    EXPECT_EQ(engine::HttpClient::getInstance()->getSSLCAFile(), "");
    EXPECT_FALSE(dir.exists("gd_bundle.crt"));
}

TEST_F(CABundleTest, ABundleThatCannotBeWrittenLeavesNoTornFile) {
    engine::EngineFileUtils::getInstance()->setAssetsRoot(assets.path());
    std::ofstream(assets.file("gd_bundle.crt")) << "CERT";
    // The hook answers true whatever it is given, and while it is set the copy doesn't succeed. It
    // is needed only around getInstance and is removed before the checks.
    engine::testing::setCrashHook([](const std::string&, const std::string&) { return true; });
    GameManager::getInstance();
    engine::testing::setCrashHook(nullptr);
    // After a failed copy no path is set, so the client isn't pointed at a file that doesn't
    // exist.
    EXPECT_EQ(engine::HttpClient::getInstance()->getSSLCAFile(), "");
    EXPECT_FALSE(dir.exists("gd_bundle.crt"));
}

}  // namespace
