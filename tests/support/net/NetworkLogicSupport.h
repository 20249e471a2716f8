/*
 * Runs the connection logic on a scripted transport and a manual clock, and records what it tells
 * its listeners. The fixture installs the resolver and the transport before it makes the logic,
 * then registers the recorder. Tests script the transport, step the logic with run() and read the
 * recorder's lines. Host lookups still use real threads, so a test has to wait for them before the
 * step that takes their answer.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ExitGames/Photon.h"
#include "Network/ConnectivityCheck.h"
#include "Network/NetworkLogic.h"
#include "Network/NetworkLogicListener.h"
#include "testsupport/ManualClockFixture.h"

namespace nettest {

// Remembers what the connection logic tells its listeners.
class RecordingLogicListener : public NetworkLogicListener {
public:
    void stateUpdate(_State s) override {
        // Each state is kept twice: as a number for checks of the state sequence alone, and as a
        // line that shows its place among the other callbacks.
        states.push_back(s);
        calls.push_back("state " + std::to_string(s));
    }
    void joinRoomReturn(int code, const ExitGames::Common::Hashtable& room) override {
        roomProperties = room;
        calls.push_back("joinRoomReturn " + std::to_string(code));
    }
    void switchUserReturn(int code) override { calls.push_back("switchUserReturn " + std::to_string(code)); }
    void customEventHandler(int64_t sender, uint8_t code, const ExitGames::Common::Hashtable& content) override {
        lastContent = content;
        calls.push_back("event " + std::to_string(code) + " from " + std::to_string(sender));
    }
    void customOperationReturn(uint8_t op, const ExitGames::Photon::ParameterTable&, int code,
                               const ExitGames::Common::JString&) override {
        // Parameters and message text are left out of the line: op 5 with code 0 gives "op 5 rc
        // 0".
        calls.push_back("op " + std::to_string(op) + " rc " + std::to_string(code));
    }

    std::vector<int> states;
    std::vector<std::string> calls;
    ExitGames::Common::Hashtable roomProperties;
    ExitGames::Common::Hashtable lastContent;
};

// A connection logic on the SDK's scripted transport, under the manual clock; host names resolve
// unless a test says otherwise.
class NetworkLogicTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // Set before the logic exists, so its lookups get this answer and do not depend on the
        // machine's name service.
        ConnectivityCheck::setResolver([](const std::string&) { return true; });
        ExitGames::Photon::ScriptedTransport::install();
        logic = std::make_unique<NetworkLogic>(nullptr, L"127.0.0.1:5055", L"2.1");
        script = ExitGames::Photon::ScriptedTransport::latest();
        ASSERT_NE(script, nullptr);
        // Registered after construction, so the recorder starts with what comes later.
        logic->registerForStateUpdates(&recorder);
    }
    void TearDown() override {
        // The logic goes while the scripted factory and the resolver are still set; only then are
        // both put back for the next test.
        logic.reset();
        ExitGames::Photon::PhotonPeer::setTransportFactory({});
        ConnectivityCheck::setResolver({});
        ManualClockTest::TearDown();
    }

    // Waits for every lookup thread to finish, then runs one step (which takes the answer).
    void runPastConnectivity() {
        // The manual clock does not move the lookup threads, so this spins in real time until the
        // counts meet. With no lookup started they are equal at once and only the step runs.
        const ConnectivityCheck& check = logic->getConnectivityCheck();
        while (check.threadsFinished() < check.threadsStarted()) std::this_thread::yield();
        logic->run();
    }

    RecordingLogicListener recorder;
    std::unique_ptr<NetworkLogic> logic;
    ExitGames::Photon::ScriptedTransport* script = nullptr;
};

}  // namespace nettest
