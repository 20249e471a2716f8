#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ExitGames/Photon.h"
#include "Network/LoadBalancing/ClientInterface.h"
#include "Network/LoadBalancing/Peer.h"
#include "testsupport/ManualClockFixture.h"

namespace nettest {

using ExitGames::Common::Hashtable;
using ExitGames::Common::JString;
using ExitGames::Common::Object;
using ExitGames::Common::toObject;
using ExitGames::Photon::ParameterTable;

// Typed values, named after their type letters.
inline Object b(uint8_t v) { return toObject(v); }
// k(1), i(1) and l(1) hold the same number as different types, so choose the letter by the width
// the code under test uses.
inline Object k(int16_t v) { return toObject(v); }
inline Object i(int32_t v) { return toObject(v); }
inline Object l(int64_t v) { return toObject(v); }
inline Object o(bool v) { return toObject(v); }
inline Object s(const wchar_t* v) { return toObject(JString(v)); }
inline Object h(const Hashtable& v) { return toObject(v); }
template <class T>
Object array(std::vector<T> items) {
    // T sets the element type of the array. It can't be deduced from bare braces, so name it
    // there: array<int32_t>({1, 2}).
    return ExitGames::Common::TypedValue<T*>(items);
}

inline Hashtable table(std::initializer_list<std::pair<Object, Object>> entries) {
    Hashtable t;
    // Entries go in by list order, and keys and values may mix types within one table.
    for (const auto& e : entries) t.putObject(e.first, e.second);
    return t;
}

inline ParameterTable params(std::initializer_list<std::pair<uint8_t, Object>> entries) {
    ParameterTable t;
    for (const auto& e : entries) t.put(e.first, e.second);
    return t;
}

// The text of a table or parameter table, with types, for failure messages.
template <class T>
std::string text(const T& t) {
    JString out;
    // The true asks for the types as well, so that values which differ only in type can be told
    // apart in a message.
    t.toString(out, true);
    return out.toUtf8();
}

// Stands in for the room client: remembers every set-properties request of rooms and players.
class RecordingClient : public ExitGames::LoadBalancing::ClientInterface {
public:
    struct Sent {
        bool ofPlayer = false;
        int64_t playerNr = 0;
        Hashtable properties;
        bool webForward = false;
    };

    bool opSetPropertiesOfPlayer(int64_t playerNr, const Hashtable& properties) override {
        // The braces fill Sent by position, so a change in the order of its fields must be made
        // here and in the room request too. True tells the caller that the request was accepted;
        // no property is applied.
        sent.push_back({true, playerNr, properties, false});
        return true;
    }
    bool opSetPropertiesOfRoom(const Hashtable& properties, bool webForward) override {
        // The 0 only fills the player's place; ofPlayer tells the two kinds apart.
        sent.push_back({false, 0, properties, webForward});
        return true;
    }

    std::vector<Sent> sent;
};

// A peer listener that keeps the debug lines and ignores everything else.
class DebugListener : public ExitGames::Photon::PhotonListener {
public:
    void debugReturn(int level, const JString& text) override { lines.emplace_back(level, text); }
    void onOperationResponse(const ExitGames::Photon::OperationResponse&) override {}
    void onStatusChanged(int) override {}
    void onEvent(const ExitGames::Photon::OperationEvent&) override {}
    void onPingResponse(const JString&, unsigned int) override {}

    std::vector<std::pair<int, JString>> lines;
};

// A Peer on the SDK's scripted transport, connected and with encryption established, so that
// every request is recorded and accepted.
class ScriptedPeerTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // Must come before the Peer is made, because the peer takes its transport from the
        // installed factory and latest() then finds that transport.
        ExitGames::Photon::ScriptedTransport::install();
        peer = std::make_unique<ExitGames::LoadBalancing::Peer>(listener, ExitGames::Photon::ConnectionProtocol::Tcp);
        script = ExitGames::Photon::ScriptedTransport::latest();
        ASSERT_NE(script, nullptr);
        script->setPeerState(ExitGames::Photon::PeerState::Connected);
        script->setEncryptionAvailable(true);
    }
    void TearDown() override {
        peer.reset();
        // An empty factory takes the scripted one out again, so it does not reach later tests. The
        // peer using it is gone by then.
        ExitGames::Photon::PhotonPeer::setTransportFactory({});
        ManualClockTest::TearDown();
    }

    DebugListener listener;
    std::unique_ptr<ExitGames::LoadBalancing::Peer> peer;
    ExitGames::Photon::ScriptedTransport* script = nullptr;
};

}  // namespace nettest
