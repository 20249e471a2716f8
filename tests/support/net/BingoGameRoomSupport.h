/*
 * Turns the callbacks of a bingo game room into lines of text that a test can compare, and sets up
 * a room for it on a scripted transport. The fixture builds the room on the connection logic of
 * its base class and registers the recorder with it. A test then drives the room and reads the
 * recorded lines, the copied data or the operations sent. Each callback copies its data first and
 * then adds its line, which is stored before the optional hook is told.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Network/BingoGameProtocol.h"
#include "Network/BingoGameRoom.h"
#include "NetworkLogicSupport.h"

namespace nettest {

// The calls as one line, "|" between them.
inline std::string joined(const std::vector<std::string>& calls) {
    std::string out;
    // The bar depends on the text so far, not on the position: {"finish", "reload"} gives
    // "finish|reload", an empty list gives "", and an empty first entry leaves no bar behind it.
    for (const auto& c : calls) out += (out.empty() ? "" : "|") + c;
    return out;
}

// Remembers every call of the bingo game room as a line of text, and copies what the calls hand
// over (which lives only for the call).
class RecordingGameListener : public BingoGameNetwork::BingoGameProtocol {
public:
    void onEvent_GamePrepare(int ms) override { add("prepare " + std::to_string(ms)); }
    void onEvent_GameStart(int bingos, int players, int ms) override {
        add("start " + std::to_string(bingos) + " " + std::to_string(players) + " " + std::to_string(ms));
    }
    void onEvent_GameFinish() override { add("finish"); }
    void onEvent_GameBingoWin(const BingoGameNetwork::_GameWinner* w, int count) override {
        // Replaces the winners of the call before, so the list holds the latest call's only. w
        // must point to at least count entries.
        winners.assign(w, w + count);
        add("bingoWin " + std::to_string(count));
    }
    void onEvent_GameInfoUpdate(int players, int cardCount, int bingos) override {
        add("info " + std::to_string(players) + " " + std::to_string(cardCount) + " " + std::to_string(bingos));
    }
    void onEvent_UserGameDataReload() override { add("reload"); }
    void connectLobbyReturn(int e) override { add("connectLobbyReturn " + std::to_string(e)); }
    void switchUserReturn(int e) override { add("switchUserReturn " + std::to_string(e)); }
    void connectGameReturn(int e) override { add("connectGameReturn " + std::to_string(e)); }
    void buyCardReturn(int e, int count, BingoGameNetwork::_GameCard* c, BingoGameNetwork::_GameDetails d, bool stop,
                       int extendCost) override {
        // Both lists are emptied first, so a reply without cards does not leave those of an
        // earlier purchase behind.
        cards.clear();
        numbers.clear();
        // With null cards nothing is copied, but the line still reports the count as given: e = 3,
        // count = 2 and no cards gives "buyCardReturn 3 2 null 0" when stop is false and
        // extendCost is 0.
        for (int i = 0; i < count && c; ++i) {
            cards.push_back(c[i]);
            // Entry i here belongs to entry i of cards, so the two lists must grow together.
            numbers.emplace_back(c[i].numbers, c[i].numbers + c[i].numNumbers);
        }
        details = d;
        // Null balls make an empty range, whatever totalBalls says.
        balls.assign(d.balls, d.balls + (d.balls ? d.totalBalls : 0));
        add("buyCardReturn " + std::to_string(e) + " " + std::to_string(count) + (c ? " cards" : " null") +
            (stop ? " stop" : "") + " " + std::to_string(extendCost));
    }
    void winGameReturn(int e, int cardID, BingoGameNetwork::BingoWinType::WinType type, int16_t rank,
                       const BingoGameNetwork::_BingoPayout* p) override {
        // A null payout clears the flag but leaves the payout of an earlier call in place, so
        // check hasPayout before reading payout.
        hasPayout = p != nullptr;
        if (p) payout = *p;
        add("winGameReturn " + std::to_string(e) + " " + std::to_string(cardID) + " " + std::to_string(type) + " " +
            std::to_string(rank) + (p ? " payout" : " null"));
    }
    void extendGameReturn(int e) override { add("extendGameReturn " + std::to_string(e)); }
    void claimRewardsReturn(int e, const BingoGameNetwork::_PlayerProperties* p) override {
        // Runs before the line is added, so a hook on this call already sees the new properties.
        keep(p);
        add("claimRewardsReturn " + std::to_string(e) + (p ? " props" : " null"));
    }
    void claimEggsReturn(int e, const BingoGameNetwork::_PlayerProperties* p) override {
        keep(p);
        add("claimEggsReturn " + std::to_string(e) + (p ? " props" : " null"));
    }
    void consumeBoostsReturn(int e) override { add("consumeBoostsReturn " + std::to_string(e)); }
    void reloadUserGameDataReturn(int e) override { add("reloadUserGameDataReturn " + std::to_string(e)); }
    void flushUserGameDataReturn(int e) override { add("flushUserGameDataReturn " + std::to_string(e)); }
    void onNetworkPingSpeedAdjust(int ms) override { add("ping " + std::to_string(ms)); }
    void onReconnectLobbyAndLeaveGame() override { add("reconnectLobby"); }
    void onDisconnect(int e) override { add("onDisconnect " + std::to_string(e)); }

    bool has(const std::string& call) const {
        // Compares whole lines: "info 3" does not match "info 3 4 5". Use hasPrefix() for a part.
        for (const auto& c : calls)
            if (c == call) return true;
        return false;
    }

    bool hasPrefix(const std::string& prefix) const {
        // rfind from position 0 can match only at the start. "prepare 5" also matches "prepare
        // 5000", so end the prefix with a space, or give the whole line, where a number matters.
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }

    // The last call that begins with prefix ("" when none).
    std::string last(const std::string& prefix) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->rfind(prefix, 0) == 0) return *it;
        return std::string();
    }
    // The calls without the room-total updates (which come whenever the room changes).
    std::vector<std::string> withoutTotals() const {
        std::vector<std::string> out;
        // The others keep their order, so the result can go straight into joined().
        for (const auto& c : calls)
            if (c.rfind("info ", 0) != 0) out.push_back(c);
        return out;
    }

    std::vector<std::string> calls;
    std::function<void(const std::string&)> onCall;
    std::vector<BingoGameNetwork::_GameWinner> winners;
    std::vector<BingoGameNetwork::_GameCard> cards;
    std::vector<std::vector<uint8_t>> numbers;
    BingoGameNetwork::_GameDetails details;
    std::vector<uint8_t> balls;
    bool hasPayout = false;
    BingoGameNetwork::_BingoPayout payout;
    bool hasProperties = false;
    BingoGameNetwork::_PlayerProperties properties;

private:
    // Shared by both claim replies, so properties holds whichever came last; on null only the flag
    // changes.
    void keep(const BingoGameNetwork::_PlayerProperties* p) {
        hasProperties = p != nullptr;
        if (p) properties = *p;
    }
    void add(const std::string& call) {
        calls.push_back(call);
        // The line is already in calls here, so the hook can use has() or last() on it. It runs
        // inside the room's callback, before the room gets control back.
        if (onCall) onCall(call);
    }
};

// A bingo game room on a connection logic on the scripted transport. The peer answers as
// connected, so whatever the connection logic sends is recorded.
class BingoGameRoomTest : public NetworkLogicTest {
protected:
    void SetUp() override {
        // The base comes first: it makes the transport script and the connection logic used below.
        NetworkLogicTest::SetUp();
        script->setPeerState(ExitGames::Photon::PeerState::Connected);
        script->setEncryptionAvailable(true);
        room = std::make_unique<BingoGameNetwork::BingoGameRoom>(*logic);
        room->registerForCallback(&listener);
    }
    void TearDown() override {
        // The room was built on a reference to the connection logic, which the base destroys, so
        // the room has to go first.
        room.reset();
        NetworkLogicTest::TearDown();
    }

    // In a game room: the connection logic joined (told to nobody) and the room in state 4.
    void inRoom(BingoGameNetwork::BingoGameRoom::_GameState state = BingoGameNetwork::BingoGameRoom::kGameInRoom) {
        logic->getStateAccessor().initState(kNetJoined);
        room->setState(state);
        // Drops what the set-up left in the script's record, so that a test starts from its own
        // calls.
        script->clearCalls();
    }
    const ExitGames::Photon::ScriptedTransport::Call* sent(uint8_t op) const { return script->lastOperation(op); }

    RecordingGameListener listener;
    std::unique_ptr<BingoGameNetwork::BingoGameRoom> room;
};

}  // namespace nettest
