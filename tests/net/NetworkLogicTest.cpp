/*
 * Checks the network logic through its own getters, on a fixture's logic object in the first two
 * tests and on the shared instance in the last. The last test also covers lifetime: the room
 * registers itself with the logic, a shutdown takes both down, and the next getInstance builds a
 * new logic with no listeners. It installs the scripted transport before the first getInstance and
 * clears the transport factory only after the final shutdown.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ExitGames/Photon.h"
#include "Network/BingoGameRoom.h"
#include "Network/NetworkLogic.h"
#include "engine/Singleton.h"
#include "NetworkLogicSupport.h"

namespace nettest {
namespace {

TEST_F(NetworkLogicTest, ConstructionSetsTheGamesTuningAndStartsDisconnected) {
    EXPECT_EQ(logic->getState(), kNetDisconnected);
    EXPECT_EQ(logic->getLastInput(), kInputNone);
    EXPECT_EQ(logic->getClient().getTimePingInterval(), 5000);
    EXPECT_EQ(logic->getClient().getDisconnectTimeout(), 15000);
    EXPECT_EQ(logic->getClient().getDebugOutputLevel(), 2);
    EXPECT_EQ(ExitGames::Common::Base::getDebugOutputLevel(), 2);
    EXPECT_EQ(recorder.states, std::vector<int>{}) << "nobody is told the initial state";
}

// The rows share one client, so each expects what the rows before it left. The third sets 3000, 9
// and 20000, the fourth repeats them without effect, and the last raises only the sent count to
// 12, because 0 and -1 leave ping and timeout at 3000 and 20000.
TEST_F(NetworkLogicTest, PhotonSettingsApplyOnlyPositiveValuesThatDiffer) {
    struct Case {
        int ping, sent, timeout;
        int wantPing, wantSent, wantTimeout;
    };
    const int sent0 = logic->getClient().getSentCountAllowance();
    const Case cases[] = {
        {0, 0, 0, 5000, sent0, 15000},
        {-1, -7, -15000, 5000, sent0, 15000},
        {3000, 9, 20000, 3000, 9, 20000},
        {3000, 9, 20000, 3000, 9, 20000},
        {0, 12, -1, 3000, 12, 20000},
    };
    for (const Case& c : cases) {
        logic->setPhotonSettings(c.ping, c.sent, c.timeout);
        EXPECT_EQ(logic->getClient().getTimePingInterval(), c.wantPing) << c.ping;
        EXPECT_EQ(logic->getClient().getSentCountAllowance(), c.wantSent) << c.sent;
        EXPECT_EQ(logic->getClient().getDisconnectTimeout(), c.wantTimeout) << c.timeout;
    }
}

TEST(NetworkLogicSingleton, GetInstanceIsOneObjectWithTheDefaults) {
    ExitGames::Photon::ScriptedTransport::install();
    NetworkLogic* first = NetworkLogic::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, NetworkLogic::getInstance());
    EXPECT_EQ(first->getClient().getTimePingInterval(), 5000);
    EXPECT_EQ(first->getClient().getDisconnectTimeout(), 15000);

    // The room stands on the logic: it goes first at a shutdown, and both come back fresh.
    BingoGameNetwork::BingoGameRoom* room = BingoGameNetwork::BingoGameRoom::getInstance();
    EXPECT_EQ(first->getStateAccessor().listenerCount(), 1);
    // The list is in order of creation, and teardown runs backwards through it, so the room goes
    // while the logic it listens to still exists.
    EXPECT_EQ(engine::Lifecycle::live(), (std::vector<std::string>{"NetworkLogic", "BingoGameRoom"}));
    room->connectLobby();
    engine::Lifecycle::shutdown();
    EXPECT_TRUE(engine::Lifecycle::live().empty());
    // The pointers first and room are dangling from here on and must not be used. The count of 0
    // below holds because nobody has asked for the room again.
    NetworkLogic* second = NetworkLogic::getInstance();
    EXPECT_EQ(second->getState(), kNetDisconnected);
    EXPECT_EQ(second->getStateAccessor().listenerCount(), 0);
    engine::Lifecycle::shutdown();
    ExitGames::Photon::PhotonPeer::setTransportFactory({});
}

}  // namespace
}  // namespace nettest
