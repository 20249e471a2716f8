#pragma once

#include "ExitGames/Common.h"

// The application version the room client presents until the platform bridge reports it.
inline ExitGames::Common::JString networkApplicationVersion() { return ExitGames::Common::JString(); }
