/*
 * Turns the callbacks of the room client into a list of plain records that a test can search and
 * compare. Each override except debugReturn fills one Call and hands it to push, which stores it
 * and then runs the optional onCall hook. Debug output is kept in a separate list, so log lines do
 * not disturb comparisons of the call order. Tests usually act, wait until has or last finds a
 * name, and call clear before the next phase.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ExitGames/Common.h"
#include "ExitGames/Photon.h"
#include "Network/LoadBalancing/Client.h"
#include "Network/LoadBalancing/Listener.h"
#include "Network/LoadBalancing/Player.h"

namespace nettest {

// Remembers every call of the room client on its listener, in order.
class RecordingClientListener : public ExitGames::LoadBalancing::Listener {
public:
    // One shape serves all callbacks, and fields a callback does not use keep their defaults. A
    // zero code can therefore mean success or simply that the callback has no code.
    struct Call {
        std::string name;
        // Also holds the operation code for customOperationReturn, which has no player number.
        int64_t playerNr = 0;
        // Not only a result code: it holds the event code for customEventAction, 1 or 0 for
        // inactive in leaveRoomEventAction, and the number of entries for onLobbyStatsResponse.
        int code = 0;
        ExitGames::Common::JString text;
        ExitGames::Common::Hashtable roomProperties;
        ExitGames::Common::Hashtable playerProperties;
        ExitGames::Common::Object content;
        std::vector<int64_t> playerNrs;
    };

    // Goes to debugLines and does not run onCall, so names() stays free of log output at every
    // debug level.
    void debugReturn(int level, const ExitGames::Common::JString& text) override {
        debugLines.emplace_back(level, text.toUtf8());
    }
    void connectionErrorReturn(int code) override { add("connectionErrorReturn", code); }
    void clientErrorReturn(int code) override { add("clientErrorReturn", code); }
    void warningReturn(int code) override { add("warningReturn", code); }
    void serverErrorReturn(int code) override { add("serverErrorReturn", code); }
    void joinRoomEventAction(int64_t playerNr, const ExitGames::Common::JVector<int64_t>& playerNrs,
                             const ExitGames::LoadBalancing::Player& player) override {
        Call c = make("joinRoomEventAction", 0);
        c.playerNr = playerNr;
        c.playerNrs = playerNrs.stdVector();
        // The text field carries the name of the player who joined, not a message.
        c.text = player.getName();
        push(c);
    }
    void leaveRoomEventAction(int64_t playerNr, bool isInactive) override {
        Call c = make("leaveRoomEventAction", isInactive ? 1 : 0);
        c.playerNr = playerNr;
        push(c);
    }
    void customEventAction(int64_t playerNr, uint8_t eventCode, const ExitGames::Common::Object& content) override {
        Call c = make("customEventAction", eventCode);
        c.playerNr = playerNr;
        c.content = content;
        push(c);
    }
    void connectReturn(int code, const ExitGames::Common::JString& text) override { add("connectReturn", code, text); }
    void disconnectReturn() override { add("disconnectReturn", 0); }
    void createRoomReturn(int64_t nr, const ExitGames::Common::Hashtable& room,
                          const ExitGames::Common::Hashtable& players, int code,
                          const ExitGames::Common::JString& text) override {
        joinResult("createRoomReturn", nr, room, players, code, text);
    }
    void joinOrCreateRoomReturn(int64_t nr, const ExitGames::Common::Hashtable& room,
                                const ExitGames::Common::Hashtable& players, int code,
                                const ExitGames::Common::JString& text) override {
        joinResult("joinOrCreateRoomReturn", nr, room, players, code, text);
    }
    void joinRoomReturn(int64_t nr, const ExitGames::Common::Hashtable& room,
                        const ExitGames::Common::Hashtable& players, int code,
                        const ExitGames::Common::JString& text) override {
        joinResult("joinRoomReturn", nr, room, players, code, text);
    }
    void joinRandomRoomReturn(int64_t nr, const ExitGames::Common::Hashtable& room,
                              const ExitGames::Common::Hashtable& players, int code,
                              const ExitGames::Common::JString& text) override {
        joinResult("joinRandomRoomReturn", nr, room, players, code, text);
    }
    void joinCreateRandomRoomReturn(int64_t nr, const ExitGames::Common::Hashtable& room,
                                    const ExitGames::Common::Hashtable& players, int code,
                                    const ExitGames::Common::JString& text) override {
        joinResult("joinCreateRandomRoomReturn", nr, room, players, code, text);
    }
    void leaveRoomReturn(int code, const ExitGames::Common::JString& text) override {
        add("leaveRoomReturn", code, text);
    }
    void joinLobbyReturn() override { add("joinLobbyReturn", 0); }
    void leaveLobbyReturn() override { add("leaveLobbyReturn", 0); }
    // The returned parameters are not recorded; only the operation code, the result code and the
    // text are.
    void customOperationReturn(uint8_t operationCode, const ExitGames::Photon::ParameterTable&, int code,
                               const ExitGames::Common::JString& text) override {
        Call c = make("customOperationReturn", code, text);
        c.playerNr = operationCode;
        push(c);
    }
    void onFindFriendsResponse() override { add("onFindFriendsResponse", 0); }
    void onRoomListUpdate() override { add("onRoomListUpdate", 0); }
    void onRoomPropertiesChange(const ExitGames::Common::Hashtable& changes) override {
        Call c = make("onRoomPropertiesChange", 0);
        c.roomProperties = changes;
        push(c);
    }
    void onPlayerPropertiesChange(int64_t playerNr, const ExitGames::Common::Hashtable& changes) override {
        Call c = make("onPlayerPropertiesChange", 0);
        c.playerNr = playerNr;
        c.playerProperties = changes;
        push(c);
    }
    void onAppStatsUpdate() override { add("onAppStatsUpdate", 0); }
    void onLobbyStatsResponse(
        const ExitGames::Common::JVector<ExitGames::LoadBalancing::LobbyStatsResponse>& stats) override {
        // Stored before add, so an onCall hook already finds the new statistics. The Call itself
        // has only their count, and each response replaces the one before.
        lobbyStats = stats;
        add("onLobbyStatsResponse", stats.getSize());
    }
    // The secret is kept as the text of the call, so a test can read it from
    // last("onSecretReceival").
    void onSecretReceival(const ExitGames::Common::JString& secret) override { add("onSecretReceival", 0, secret); }

    // Names in order of arrival with repeats kept, made for comparing a whole sequence at once.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.name);
        return out;
    }
    // Searches from the back, so the newest call of that name wins; null if there was none. The
    // pointer refers into calls and is valid only until the next recorded call or clear, so do not
    // hold it while the client is serviced.
    const Call* last(const std::string& name) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
    bool has(const std::string& name) const { return last(name) != nullptr; }
    // A case-sensitive search for part of a line, at any debug level.
    bool loggedContaining(const std::string& part) const {
        for (const auto& line : debugLines)
            if (line.second.find(part) != std::string::npos) return true;
        return false;
    }
    // lobbyStats and onCall stay as they are. A test that checks statistics over several phases
    // must reset lobbyStats itself.
    void clear() {
        calls.clear();
        debugLines.clear();
    }

    std::vector<Call> calls;
    std::vector<std::pair<int, std::string>> debugLines;
    ExitGames::Common::JVector<ExitGames::LoadBalancing::LobbyStatsResponse> lobbyStats;
    // Runs after a call was recorded (a test may call back into the client from here).
    std::function<void(const Call&)> onCall;

private:
    // Fills the fields that nearly all callbacks share. Callers with more to record add it to the
    // returned copy before push, since changes made after push would not reach the list.
    static Call make(const std::string& name, int code,
                     const ExitGames::Common::JString& text = ExitGames::Common::JString()) {
        Call c;
        c.name = name;
        c.code = code;
        c.text = text;
        return c;
    }
    void add(const std::string& name, int code, const ExitGames::Common::JString& text = ExitGames::Common::JString()) {
        push(make(name, code, text));
    }
    // The single way into calls. The hook gets the caller's own copy rather than the stored
    // element, so the reference stays good even if the hook calls clear or causes further
    // callbacks that make the vector grow.
    void push(const Call& c) {
        calls.push_back(c);
        if (onCall) onCall(c);
    }
    // Shared by the five callbacks that end a create or join, which differ only in name. The
    // player number, both property tables, the code and the text are recorded for failures as
    // well.
    void joinResult(const std::string& name, int64_t nr, const ExitGames::Common::Hashtable& room,
                    const ExitGames::Common::Hashtable& players, int code, const ExitGames::Common::JString& text) {
        Call c = make(name, code, text);
        c.playerNr = nr;
        c.roomProperties = room;
        c.playerProperties = players;
        push(c);
    }
};

}  // namespace nettest
