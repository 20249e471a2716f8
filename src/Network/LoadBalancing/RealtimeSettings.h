#pragma once

#include "ExitGames/Common.h"

namespace ExitGames {
namespace LoadBalancing {

// Deployment settings of the realtime connection: the application id the servers know the game
// by, the master server's address and the name server's address. Each starts from its
// environment variable when that is set and not empty ("BINGO_REALTIME_APP_ID",
// "BINGO_REALTIME_MASTER_SERVER", "BINGO_REALTIME_NAME_SERVER"), else from the built-in default;
// the application (or a test) may replace them at start-up. Addresses are "host" or "host:port";
// the client adds its default port to an address without one. Thread-safe.
class RealtimeSettings {
public:
    static Common::JString getApplicationID();
    static void setApplicationID(const Common::JString& applicationID);
    static Common::JString getMasterServerAddress();
    static void setMasterServerAddress(const Common::JString& address);
    static Common::JString getNameServerAddress();
    static void setNameServerAddress(const Common::JString& address);
    // Back to the values of the environment and the defaults.
    static void reset();
};

}  // namespace LoadBalancing
}  // namespace ExitGames
