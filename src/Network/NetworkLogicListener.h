#pragma once

#include <cstdint>

#include "ExitGames/Common.h"
#include "ExitGames/Photon.h"

// The connection states of NetworkLogic.
enum _State {
    kNetCheckingConnectivity = 1,  // the connectivity check runs
    kNetConnecting = 2,
    kNetConnected = 3,  // on the master server, not in a game room
    kNetJoining = 4,    // create, join or join-or-create issued
    kNetJoined = 5,     // in a game room: the only state in which custom operations go out
    kNetLeaving = 6,
    kNetLeft = 7,           // the next run step moves on to kNetConnected
    kNetDisconnecting = 8,  // disconnect issued, or a connect or leave failed
    kNetDisconnected = 9,   // initial
};

// The request the next run step consumes; a new one replaces one not yet consumed.
enum _Input {
    kInputNone = 0,
    kInputConnect = 1,
    kInputCreateGame = 2,
    kInputJoinRandomGame = 3,
    kInputJoinCreateRandomGame = 4,
    kInputLeaveGame = 5,
    kInputDisconnect = 6,
    kInputSwitchUser = 7,
};

// What the connection logic tells the game (the bingo game room is the one listener). Every call
// comes on the main thread; tables handed over live for the duration of the call.
class NetworkLogicListener : public ExitGames::Common::ToString {
public:
    ~NetworkLogicListener() override = default;
    ExitGames::Common::JString& toString(ExitGames::Common::JString& retStr,
                                         bool /*withTypes*/ = false) const override {
        return retStr;
    }

    virtual void stateUpdate(_State newState) = 0;
    // The result of a join-or-create of a random room: 0 and the room's properties, or the error.
    virtual void joinRoomReturn(int errorCode, const ExitGames::Common::Hashtable& roomProperties) = 0;
    // The return code of the switch-user operation, or -1 when it was not sent.
    virtual void switchUserReturn(int returnCode) = 0;
    // A game event of the joined room; content is empty when the event carried no table.
    virtual void customEventHandler(int64_t senderNr, uint8_t eventCode,
                                    const ExitGames::Common::Hashtable& content) = 0;
    // The reply of a game operation.
    virtual void customOperationReturn(uint8_t operationCode, const ExitGames::Photon::ParameterTable& reply,
                                       int returnCode, const ExitGames::Common::JString& debugMessage) = 0;
};

// Debug text of the connection logic. The defaults drop everything.
class OutputListener {
public:
    virtual ~OutputListener() = default;
    virtual void write(const ExitGames::Common::JString& /*text*/) {}
    virtual void writeLine(const ExitGames::Common::JString& /*text*/) {}
    virtual void debugReturn(const ExitGames::Common::JString& /*text*/) {}
};

class StdOutputListener : public OutputListener {};
