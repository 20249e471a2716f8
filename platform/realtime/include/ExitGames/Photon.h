#pragma once

// The SDK's transport layer: the peer, its listener, operations and status codes.
#include "ExitGames/Common.h"
#include "ExitGames/Photon/Codes.h"
#include "ExitGames/Photon/Operations.h"
#include "ExitGames/Photon/PeerEnvironment.h"
#include "ExitGames/Photon/PeerSettings.h"
#include "ExitGames/Photon/PeerTransport.h"
#include "ExitGames/Photon/PhotonListener.h"
#include "ExitGames/Photon/PhotonPeer.h"
#include "ExitGames/Photon/ScriptedTransport.h"
#include "ExitGames/Photon/TrafficStats.h"
