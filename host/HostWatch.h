#pragma once

#include <set>
#include <string>

#include "Network/NetworkLogicListener.h"

namespace engine {
class HttpRequest;
class HttpResponse;
}  // namespace engine

namespace host {

// What the host prints of a running game, one line per thing a player or developer follows:
// each scene, each pop-up with its text and buttons and its closing, each notice shown and
// hidden, each web request with its status (its path only: no form field or query value, so no
// secret or pass code), and each realtime connection state. Main thread.
// The connection logic's warnings and errors (its logger runs at level 2).
class HostRealtimeLog : public OutputListener {
public:
    void debugReturn(const ExitGames::Common::JString& text) override;
};

class HostWatch : public NetworkLogicListener {
public:
    // Starts printing web replies and connection states.
    void attach();
    void detach();
    // Looks at the screen once (after a frame).
    void look();

    static void printWebReply(const engine::HttpRequest& request, const engine::HttpResponse& response);

    // --- NetworkLogicListener: only the state is of interest.
    void stateUpdate(_State newState) override;
    void joinRoomReturn(int, const ExitGames::Common::Hashtable&) override {}
    void switchUserReturn(int) override {}
    void customEventHandler(int64_t, uint8_t, const ExitGames::Common::Hashtable&) override {}
    void customOperationReturn(uint8_t, const ExitGames::Photon::ParameterTable&, int,
                               const ExitGames::Common::JString&) override {}

private:
    std::string scene_;
    std::set<const void*> popUps_;
    std::string notice_;
    bool attached_ = false;
    HostRealtimeLog realtimeLog_;
};

// The printed name of an object's class ("LobbyScene").
std::string className(const void* object, const std::type_info& type);

}  // namespace host
